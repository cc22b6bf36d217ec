// The scan text operations and the fifteen signature checks of mFileScan.
#include <algorithm>

#include "ByteRules.h"
#include "CheckTable.h"
#include "ScanPass.h"
#include "tarnovel/mFileScan.h"

namespace mFileScan {

namespace {

using tarnovel::detail::IsDroppedByte;
using tarnovel::detail::LowerByte;

}  // namespace

// Drops bytes but keeps case, so the result is not yet what the patterns are compared with;
// LowerCaseText does the other half.
std::string NormalizeText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // The cast matters where char is signed: a byte from 0x80 up would otherwise reach the
        // test as a negative number.
        if (!IsDroppedByte(static_cast<unsigned char>(c))) {
            result.push_back(c);
        }
    }
    return result;
}

// Changes bytes one for one and drops none, so the length and every position stay as they were in
// text.
std::string LowerCaseText(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
    });
    return result;
}

// Gives the same bytes as LowerCaseText(NormalizeText(scanText)), but in one walk and without the
// string between them. The five bytes "A", zero, "b", space, "C" become "abc".
SearchText::SearchText(std::string_view scanText) {
    text_.reserve(scanText.size());
    for (const char c : scanText) {
        const auto byte = static_cast<unsigned char>(c);
        if (!IsDroppedByte(byte)) {
            text_.push_back(static_cast<char>(LowerByte(byte)));
        }
    }
}

std::array<std::string_view, 4> PatternsOf(Signature signature) {
    return tarnovel::detail::EntryOf(signature).patterns;
}

// Searches text that is already squeezed and lowered, so one SearchText can serve many signatures.
// Any one pattern is enough for a yes.
bool Check(Signature signature, const SearchText& text) {
    const std::string_view haystack = text.View();
    for (const std::string_view pattern : tarnovel::detail::EntryOf(signature).patterns) {
        // An entry may leave some of its four slots empty. find reports an empty pattern at
        // position 0 of any text, so without this test such an entry would match everything.
        if (!pattern.empty() && haystack.find(pattern) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Takes the raw bytes, not a SearchText: the pass squeezes and lowers as it reads.
SignatureAnswers CheckAll(std::string_view text) {
    return tarnovel::detail::CheckAllWith(text, tarnovel::detail::FastestPass());
}

namespace {

// One check is the pass asked for one answer: it stops at the first of its patterns.
bool CheckOne(Signature signature, std::string_view text) {
    // The enumerator's value doubles as the position of its answer, so the two orders must stay in
    // step.
    const auto index = static_cast<std::size_t>(signature);
    const SignatureAnswers wanted = SignatureAnswers().set(index);
    // Only the answer asked for is read, since a pass that stops early leaves the others
    // unsettled.
    return tarnovel::detail::CheckAllWith(text, tarnovel::detail::FastestPass(), wanted)[index];
}

}  // namespace

// Each of these single checks starts a pass of its own over text; a caller that needs several
// answers gets them from one CheckAll.
bool CheckUPX(std::string_view text) {
    return CheckOne(Signature::UPX, text);
}
bool CheckASPACK(std::string_view text) {
    return CheckOne(Signature::ASPACK, text);
}
bool CheckMSINET(std::string_view text) {
    return CheckOne(Signature::MSINET, text);
}
bool CheckWinsock(std::string_view text) {
    return CheckOne(Signature::Winsock, text);
}
bool CheckInternetApp(std::string_view text) {
    return CheckOne(Signature::InternetApp, text);
}
bool CheckYahooRegistry(std::string_view text) {
    return CheckOne(Signature::YahooRegistry, text);
}
bool CheckRegistryDll(std::string_view text) {
    return CheckOne(Signature::RegistryDll, text);
}
bool CheckEOptions(std::string_view text) {
    return CheckOne(Signature::EOptions, text);
}
bool CheckMagic(std::string_view text) {
    return CheckOne(Signature::Magic, text);
}
bool CheckUserID(std::string_view text) {
    return CheckOne(Signature::UserID, text);
}
bool CheckBrowser(std::string_view text) {
    return CheckOne(Signature::Browser, text);
}
bool CheckYahooDir(std::string_view text) {
    return CheckOne(Signature::YahooDir, text);
}
bool CheckLogin(std::string_view text) {
    return CheckOne(Signature::Login, text);
}
bool CheckWinRun(std::string_view text) {
    return CheckOne(Signature::WinRun, text);
}
bool CheckVBApp(std::string_view text) {
    return CheckOne(Signature::VBApp, text);
}

}  // namespace mFileScan
