// mFileScan: the text operations of a scan, the fifteen signature checks, the two
// version-string readers and the shell's Open action.
//
// Text here is a string of bytes, one character per byte of the scanned file; every
// byte value 0-255 can occur, zero included, and bytes compare as unsigned char.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

namespace mFileScan {

// ---- Scan text operations ------------------------------------------------------------

// The text less every space, 0x00, 0x1C and 0x16, other bytes kept in order. Programs
// store their strings as 8-bit or 16-bit text and pad them freely; with these four
// bytes gone, both forms of a word read alike.
std::string NormalizeText(std::string_view text);

// The text with A-Z lowered to a-z and 0x9F (Windows-1252 capital Y with diaeresis)
// lowered to 0xFF. No locale is consulted; every other byte is kept.
std::string LowerCaseText(std::string_view text);

// A scan text made ready for the checks once: normalised and lower-cased, a whole copy.
// The scan driver does without it (CheckAll prepares the text as it goes); it serves
// callers that search one prepared text many times.
class SearchText {
  public:
    explicit SearchText(std::string_view scanText);
    [[nodiscard]] std::string_view View() const noexcept { return text_; }

  private:
    std::string text_;
};

// ---- Signature checks -----------------------------------------------------------------

// The fifteen checks in scan order. Each answers whether one of its patterns occurs in
// the normalised, lower-cased text.
enum class Signature : std::size_t {
    UPX,
    ASPACK,
    MSINET,
    Winsock,
    InternetApp,
    YahooRegistry,
    RegistryDll,
    EOptions,
    Magic,
    UserID,
    Browser,
    YahooDir,
    Login,
    WinRun,
    VBApp,
};
inline constexpr std::size_t kSignatureCount = 15;

// The fifteen answers, indexed by Signature: set means found.
using SignatureAnswers = std::bitset<kSignatureCount>;

// The patterns of one check, in the compared form (normalised and lower-cased).
std::array<std::string_view, 4> PatternsOf(Signature signature);

// Answers one check on a prepared text.
bool Check(Signature signature, const SearchText& text);

// All fifteen answers from one pass over any text (raw or already prepared), the same as
// the fifteen checks one by one. The text is normalised and lower-cased as it is read; no
// copy of it is made.
SignatureAnswers CheckAll(std::string_view text);

// Each check takes any text (raw or already prepared) and answers the same for both.
bool CheckUPX(std::string_view text);
bool CheckASPACK(std::string_view text);
bool CheckMSINET(std::string_view text);
bool CheckWinsock(std::string_view text);
bool CheckInternetApp(std::string_view text);
bool CheckYahooRegistry(std::string_view text);
bool CheckRegistryDll(std::string_view text);
bool CheckEOptions(std::string_view text);
bool CheckMagic(std::string_view text);
bool CheckUserID(std::string_view text);
bool CheckBrowser(std::string_view text);
bool CheckYahooDir(std::string_view text);
bool CheckLogin(std::string_view text);
bool CheckWinRun(std::string_view text);
bool CheckVBApp(std::string_view text);

// ---- Version-string readers -----------------------------------------------------------

// The part of text after the first openMarker, up to the first closeMarker after it, or
// to the end when closeMarker does not follow. An empty openMarker is found at the
// start. A text that is empty or lacks openMarker gives the empty string.
std::string TextBetween(std::string_view text, std::string_view openMarker,
                        std::string_view closeMarker);

// The product name and the internal name, read heuristically from the raw bytes of a
// version resource's String table anywhere in scanText; empty when absent. The bytes
// are the file's own (Windows-1252 for display).
std::string GetProductName(std::string_view scanText);
std::string GetInternalName(std::string_view scanText);

// ---- Display --------------------------------------------------------------------------

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become U+0081 and so on, as Windows itself maps them.
std::string Windows1252ToUtf8(std::string_view bytes);

// ---- Shell ----------------------------------------------------------------------------

// Hands a document path or an address to the desktop's Open action without waiting
// for the program that opens it. The outcome is not reported.
void ShellOpen(std::string_view target);

}  // namespace mFileScan
