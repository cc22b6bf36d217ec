// The headless driver bench/compare runs as a whole process, one subcommand a run:
//   generate KIND SIZE PATH   writes benchmark data (KIND: random, executable, patterns,
//                             hostile-readers)
//   patterns                  the checks' patterns, one a line, as compared
//   regex-patterns            the same as regular expressions, bytes above 0x7F escaped
//   yara-rules                one rule per check whose strings are its patterns
//   load-plain PATH           the minimal loader with a malloc buffer
//   load-huge PATH            the minimal loader with a huge-page buffer
//   scan PATH                 a whole scan through a view that draws nothing
//   stages PATH               in one process: load, the pass, the readers, a memcpy of
//                             the content, each timed
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CheckTable.h"
#include "DataGenerator.h"
#include "FileLoader.h"
#include "ScanPass.h"

namespace {

using tarnovel::bench::DataKind;

int Usage() {
    std::cerr << "usage: tarnovel_benchtool generate KIND SIZE PATH | patterns | yara-rules |"
                 " load-plain PATH | load-huge PATH | scan PATH | stages PATH\n";
    return 2;
}

// A yara text string: printable bytes as they are, the rest as \xHH.
std::string YaraString(std::string_view pattern) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : pattern) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 15]);
        }
    }
    return out;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

int Stages(const char* path) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    tarnovel::detail::LoadResult loaded = tarnovel::detail::LoadWholeFile(path);
    if (loaded.failure) {
        std::cerr << "cannot read " << path << ": " << loaded.failure->reason << '\n';
        return 1;
    }
    const std::string_view text = loaded.content.View();
    const auto t1 = Clock::now();
    const auto pass = tarnovel::detail::ScanPass(text, tarnovel::detail::FastestPass());
    const auto t2 = Clock::now();
    // As the scan reads them: only names short enough to be shown are built.
    constexpr std::size_t kShown = 31;
    const std::string product =
        tarnovel::detail::ProductNameAt(text, pass.productKeyAt, kShown).value_or("(too long)");
    const std::string internal =
        tarnovel::detail::InternalNameAt(text, pass.internalKeyAt, kShown).value_or("(too long)");
    const auto t3 = Clock::now();
    tarnovel::detail::ScanBuffer copy;
    if (!copy.Allocate(text.size())) {
        return 1;
    }
    std::memset(copy.Data(), 1, text.size());  // fault the pages in first
    const auto t4 = Clock::now();
    std::memcpy(copy.Data(), text.data(), text.size());
    const auto t5 = Clock::now();
    const auto portableStart = Clock::now();
    const auto portable = tarnovel::detail::CheckAllWith(text, tarnovel::detail::kPortablePass);
    const auto portableEnd = Clock::now();
    std::printf("load %.4f\npass %.4f\nreaders %.4f\nmemcpy %.4f\nportable-pass %.4f\n",
                Seconds(t1 - t0), Seconds(t2 - t1), Seconds(t3 - t2), Seconds(t5 - t4),
                Seconds(portableEnd - portableStart));
    std::printf("answers %s portable %s product \"%s\" internal \"%s\"\n",
                pass.answers.to_string().c_str(), portable.to_string().c_str(), product.c_str(),
                internal.c_str());
    return copy.Data()[text.size() / 2] == 2 ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command == "generate" && argc == 5) {
        const auto kind = tarnovel::bench::KindNamed(argv[2]);
        const auto size = tarnovel::bench::ParseSize(argv[3]);
        if (!kind || !size) {
            return Usage();
        }
        tarnovel::bench::WriteData(*kind, *size, argv[4]);
        return 0;
    }
    if (command == "patterns" && argc == 2) {
        for (const auto& entry : tarnovel::detail::kChecks) {
            for (const std::string_view pattern : entry.patterns) {
                if (!pattern.empty()) {
                    std::fwrite(pattern.data(), 1, pattern.size(), stdout);
                    std::fputc('\n', stdout);
                }
            }
        }
        return 0;
    }
    if (command == "regex-patterns" && argc == 2) {
        static const char* digits = "0123456789ABCDEF";
        for (const auto& entry : tarnovel::detail::kChecks) {
            for (const std::string_view pattern : entry.patterns) {
                std::string line;
                for (const char c : pattern) {
                    const auto b = static_cast<unsigned char>(c);
                    if (b >= 0x80 || b < 0x20) {
                        line += "(?-u:\\x";
                        line.push_back(digits[b >> 4]);
                        line.push_back(digits[b & 15]);
                        line += ")";
                    } else {
                        if (std::string_view("\\.+*?()|[]{}^$#&-~").find(c) !=
                            std::string_view::npos) {
                            line.push_back('\\');
                        }
                        line.push_back(c);
                    }
                }
                if (!line.empty()) {
                    std::cout << line << '\n';
                }
            }
        }
        return 0;
    }
    if (command == "yara-rules" && argc == 2) {
        for (const auto& entry : tarnovel::detail::kChecks) {
            std::string name(entry.key);
            std::erase(name, ' ');
            std::cout << "rule check_" << name << " {\n  strings:\n";
            int n = 0;
            for (const std::string_view pattern : entry.patterns) {
                if (!pattern.empty()) {
                    std::cout << "    $p" << n++ << " = \"" << YaraString(pattern)
                              << "\" nocase ascii wide\n";
                }
            }
            std::cout << "  condition:\n    any of them\n}\n";
        }
        return 0;
    }
    if (argc != 3) {
        return Usage();
    }
    if (command == "load-plain" || command == "load-huge") {
        return tarnovel::bench::MinimalLoad(argv[2], command == "load-huge") == 256 ? 1 : 0;
    }
    if (command == "scan") {
        tarnovel::bench::NullView view;
        mReport::ScanFile(argv[2], view);
        std::cout << view.status << '\n';
        return 0;
    }
    if (command == "stages") {
        return Stages(argv[2]);
    }
    return Usage();
}
