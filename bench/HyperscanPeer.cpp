// The fifteen checks answered by Hyperscan, the multi-pattern regular expression engine, as
// a peer in bench/compare's table. One database holds one expression per check: its
// patterns as alternatives, caseless, with any run of the bytes the scan's normalisation
// drops allowed between two pattern bytes, so it answers what the scan answers. The
// database is compiled ahead of the timed run and read back from a file; the file to scan
// is read whole, and closed, by the scan's own loader.
//   expressions               the fifteen expressions, one a line, in check order
//   compile DATABASE          compiles them and writes the serialised database
//   answers DATABASE PATH     the fifteen answers for the file, as tarnovel_benchtool's
//                             answers prints them
//   stream-answers DATABASE PATH   the same in stream mode, as a file of 4 GiB or more is
//                             scanned, in pieces of PIECE bytes (default 1 GiB)
//   squeezed-answers DATABASE PATH  the strongest form: the dropped bytes squeezed out and
//                             the rest lowered first, 256 KiB at a time into a buffer that
//                             stays in cache, then plain literals matched in stream mode
//                             (a pattern may span two pieces)
#include <hs/hs.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ByteRules.h"
#include "CheckTable.h"
#include "DataGenerator.h"
#include "FileLoader.h"
#include "Printable.h"
#include "tarnovel/mFileScan.h"

namespace {

using tarnovel::detail::kChecks;
using tarnovel::testing::ByteCode;

// One pattern byte as a caseless expression matches it: a small letter or digit as itself
// (the caseless flag adds the capital), 0xFF also as 0x9F, which the scan lowers onto it,
// and every other byte by its code.
std::string ByteExpression(unsigned char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
        return std::string(1, static_cast<char>(byte));
    }
    for (unsigned other = 0; other < 256; ++other) {
        const auto b = static_cast<unsigned char>(other);
        if (b != byte && tarnovel::detail::LowerByte(b) == byte) {
            return "[" + ByteCode(byte) + ByteCode(b) + "]";
        }
    }
    return ByteCode(byte);
}

// Any run of the bytes normalisation drops, which may stand between two pattern bytes.
std::string DroppedRun() {
    std::string run = "[";
    for (unsigned b = 0; b < 256; ++b) {
        if (tarnovel::detail::IsDroppedByte(static_cast<unsigned char>(b))) {
            run += ByteCode(static_cast<unsigned char>(b));
        }
    }
    return run + "]*";
}

// The fifteen expressions: with squeezed, each check's patterns as plain literals for text
// whose dropped bytes are gone and whose letters are lowered.
std::vector<std::string> Expressions(bool squeezed = false) {
    const std::string between = squeezed ? "" : DroppedRun();
    std::vector<std::string> expressions;
    for (const auto& entry : kChecks) {
        std::string expression;
        for (const std::string_view& pattern : entry.patterns) {
            if (pattern.empty()) {
                continue;
            }
            expression += expression.empty() ? "(?:" : "|";
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                const auto byte = static_cast<unsigned char>(pattern[i]);
                expression +=
                    (i == 0 ? "" : between) + (squeezed ? ByteCode(byte) : ByteExpression(byte));
            }
        }
        expressions.push_back(expression + ")");
    }
    return expressions;
}

// Block mode for a file that one call can take, of fewer than 4 GiB; stream mode, fed in
// pieces, for a larger one. A match may run on over any number of dropped bytes, so pieces
// cut from one text would miss the matches across a cut.
std::string StreamPath(const char* databasePath) {
    return std::string(databasePath) + ".stream";
}

std::string SqueezedPath(const char* databasePath) {
    return std::string(databasePath) + ".squeezed";
}

bool CompileTo(unsigned mode, const std::string& path, bool squeezed = false) {
    const std::vector<std::string> expressions = Expressions(squeezed);
    std::vector<const char*> texts;
    std::vector<unsigned> flags;
    std::vector<unsigned> ids;
    for (std::size_t id = 0; id < expressions.size(); ++id) {
        texts.push_back(expressions[id].c_str());
        flags.push_back(squeezed ? HS_FLAG_SINGLEMATCH : HS_FLAG_CASELESS | HS_FLAG_SINGLEMATCH);
        ids.push_back(static_cast<unsigned>(id));
    }
    hs_database_t* database = nullptr;
    hs_compile_error_t* error = nullptr;
    if (hs_compile_multi(texts.data(), flags.data(), ids.data(),
                         static_cast<unsigned>(texts.size()), mode, nullptr, &database,
                         &error) != HS_SUCCESS) {
        std::cerr << "expression " << error->expression << " does not compile: " << error->message
                  << '\n';
        hs_free_compile_error(error);
        return false;
    }
    char* bytes = nullptr;
    std::size_t length = 0;
    const bool serialised = hs_serialize_database(database, &bytes, &length) == HS_SUCCESS;
    hs_free_database(database);
    if (!serialised) {
        std::cerr << "cannot serialise the database\n";
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes, static_cast<std::streamsize>(length));
    std::free(bytes);
    if (!out.flush()) {
        std::cerr << "cannot write " << path << '\n';
        return false;
    }
    return true;
}

int Compile(const char* databasePath) {
    return CompileTo(HS_MODE_BLOCK, databasePath) &&
                   CompileTo(HS_MODE_STREAM, StreamPath(databasePath)) &&
                   CompileTo(HS_MODE_STREAM, SqueezedPath(databasePath), true)
               ? 0
               : 1;
}

hs_database_t* ReadDatabase(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    hs_database_t* database = nullptr;
    if (bytes.empty() ||
        hs_deserialize_database(bytes.data(), bytes.size(), &database) != HS_SUCCESS) {
        std::cerr << "cannot read the database " << path << '\n';
        return nullptr;
    }
    return database;
}

struct Seen {
    mFileScan::SignatureAnswers answers;
};

int OnMatch(unsigned id, unsigned long long /*from*/, unsigned long long /*to*/, unsigned /*flags*/,
            void* context) {
    auto& seen = *static_cast<Seen*>(context);
    seen.answers.set(id);
    // Every check found: nothing more to learn, as the scan stops then too.
    return seen.answers.all() ? 1 : 0;
}

// Scans text with the database read from path: block mode in one call, or stream mode in
// pieces. False, having said why, when Hyperscan fails.
bool Scan(const std::string& path, bool stream, std::string_view text, Seen& seen) {
    hs_database_t* database = ReadDatabase(path);
    hs_scratch_t* scratch = nullptr;
    if (database == nullptr || hs_alloc_scratch(database, &scratch) != HS_SUCCESS) {
        hs_free_database(database);
        return false;
    }
    // Hyperscan takes no null pointer, even for no bytes; an empty file's buffer is one.
    const char* bytes = text.empty() ? "" : text.data();
    hs_error_t result = HS_SUCCESS;
    if (!stream) {
        result = hs_scan(database, bytes, static_cast<unsigned>(text.size()), 0, scratch, OnMatch,
                         &seen);
    } else {
        hs_stream_t* open = nullptr;
        result = hs_open_stream(database, 0, &open);
        const char* pieceText = std::getenv("PIECE");
        const std::optional<std::size_t> asked =
            pieceText != nullptr ? tarnovel::bench::ParseSize(pieceText) : std::nullopt;
        const std::size_t piece = asked.value_or(0) > 0 ? *asked : std::size_t{1} << 30;
        for (std::size_t at = 0; result == HS_SUCCESS && at < text.size(); at += piece) {
            const std::size_t length = std::min(piece, text.size() - at);
            result = hs_scan_stream(open, bytes + at, static_cast<unsigned>(length), 0, scratch,
                                    OnMatch, &seen);
        }
        if (open != nullptr) {
            const hs_error_t closed = hs_close_stream(open, scratch, OnMatch, &seen);
            result = result == HS_SUCCESS ? closed : result;
        }
    }
    hs_free_scratch(scratch);
    hs_free_database(database);
    if (result != HS_SUCCESS && result != HS_SCAN_TERMINATED) {
        std::cerr << "the scan failed (" << result << ")\n";
        return false;
    }
    return true;
}

int Answers(const char* databasePath, const char* path, bool forceStream) {
    tarnovel::detail::LoadResult loaded = tarnovel::detail::LoadWholeFile(path);
    if (loaded.failure) {
        std::cerr << "cannot read " << path << ": " << loaded.failure->reason << '\n';
        return 1;
    }
    const std::string_view text = loaded.content.View();
    const bool stream = forceStream || text.size() > std::numeric_limits<unsigned>::max();
    Seen seen;
    if (!Scan(stream ? StreamPath(databasePath) : std::string(databasePath), stream, text, seen)) {
        return 1;
    }
    std::printf("answers %s found %zu\n", seen.answers.to_string().c_str(), seen.answers.count());
    return 0;
}

// The strongest form: what the scan does first (drop, lower) done by hand a piece at a time,
// so that Hyperscan matches only plain literals in text that is still in cache.
int SqueezedAnswers(const char* databasePath, const char* path) {
    tarnovel::detail::LoadResult loaded = tarnovel::detail::LoadWholeFile(path);
    if (loaded.failure) {
        std::cerr << "cannot read " << path << ": " << loaded.failure->reason << '\n';
        return 1;
    }
    const std::string_view text = loaded.content.View();
    hs_database_t* database = ReadDatabase(SqueezedPath(databasePath));
    hs_scratch_t* scratch = nullptr;
    if (database == nullptr || hs_alloc_scratch(database, &scratch) != HS_SUCCESS) {
        hs_free_database(database);
        return 1;
    }
    std::array<unsigned char, 256> lowered{};
    std::array<unsigned char, 256> kept{};
    for (unsigned b = 0; b < 256; ++b) {
        lowered[b] = tarnovel::detail::LowerByte(static_cast<unsigned char>(b));
        kept[b] = tarnovel::detail::IsDroppedByte(static_cast<unsigned char>(b)) ? 0 : 1;
    }
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    std::vector<char> squeezed(kPiece);
    Seen seen;
    hs_stream_t* open = nullptr;
    hs_error_t result = hs_open_stream(database, 0, &open);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; result == HS_SUCCESS && at < text.size(); at += kPiece) {
        const std::size_t end = std::min(text.size(), at + kPiece);
        std::size_t filled = 0;
        for (std::size_t i = at; i < end; ++i) {
            squeezed[filled] = static_cast<char>(lowered[bytes[i]]);
            filled += kept[bytes[i]];
        }
        if (filled > 0) {
            result = hs_scan_stream(open, squeezed.data(), static_cast<unsigned>(filled), 0,
                                    scratch, OnMatch, &seen);
        }
    }
    if (open != nullptr) {
        const hs_error_t closed = hs_close_stream(open, scratch, OnMatch, &seen);
        result = result == HS_SUCCESS ? closed : result;
    }
    hs_free_scratch(scratch);
    hs_free_database(database);
    if (result != HS_SUCCESS && result != HS_SCAN_TERMINATED) {
        std::cerr << "the scan failed (" << result << ")\n";
        return 1;
    }
    std::printf("answers %s found %zu\n", seen.answers.to_string().c_str(), seen.answers.count());
    return 0;
}

int Usage() {
    std::cerr << "usage: tarnovel_hspeer expressions | compile DATABASE | answers DATABASE PATH |"
                 " stream-answers DATABASE PATH | squeezed-answers DATABASE PATH\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "expressions" && argc == 2) {
        for (const std::string& expression : Expressions()) {
            std::cout << expression << '\n';
        }
        return 0;
    }
    if (command == "compile" && argc == 3) {
        return Compile(argv[2]);
    }
    if (command == "answers" && argc == 4) {
        return Answers(argv[2], argv[3], false);
    }
    if (command == "squeezed-answers" && argc == 4) {
        return SqueezedAnswers(argv[2], argv[3]);
    }
    if (command == "stream-answers" && argc == 4) {
        return Answers(argv[2], argv[3], true);
    }
    return Usage();
}
