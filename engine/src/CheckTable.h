// The report's content as data: one row per check, in scan order, holding its row key,
// patterns, whether it is counted, its icon, texts, status messages, tooltips and colour;
// and beside it every other text of the report. mFileScan takes the patterns from here and
// mReport walks the rest.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "ByteRules.h"
#include "tarnovel/mFileScan.h"
#include "tarnovel/mReport.h"

namespace tarnovel::detail {

using Patterns = std::array<std::string_view, 4>;  // unused places stay empty

// An option tooltip of kThePath shows the scanned path itself.
inline constexpr std::optional<std::string_view> kThePath = std::nullopt;
// A finding tooltip of kNoTip leaves the option tooltip in place.
inline constexpr std::string_view kNoTip{};

inline constexpr mReport::Colour kBlue{0, 0, 255};
inline constexpr mReport::Colour kSteel{49, 105, 182};
inline constexpr mReport::Colour kRed{255, 0, 0};

struct CheckEntry {
    mFileScan::Signature signature;
    std::string_view key;
    Patterns patterns;  // compared form: normalised and lower-cased
    bool counted;
    int foundIcon;                                 // a not-found row always shows the clean icon
    std::string_view foundStatus, notFoundStatus;  // status bar, before the row
    std::string_view foundOption, notFoundOption;  // "Options Scanned"
    std::string_view foundText, notFoundText;      // "Status"
    mReport::Colour colour;                        // of "Status", found rows only
    std::optional<std::string_view> optionTip;     // kThePath: the scanned path
    std::string_view findingTip;                   // found rows only; kNoTip: none
};

using mFileScan::Signature;
using mReport::kIconFound;
using mReport::kIconInfected;

// The Magic check's second pattern: 0xFF, "onnectbox+dit", 0x03. Its first byte also meets
// a 0x9F in the file, which lower-casing turns into 0xFF.
inline constexpr std::string_view kMagicBox{
    "\xff"
    "onnectbox+dit"
    "\x03",
    15};

// One row per check, one field per line, in the order of mFileScan::Signature. The shape
// of the table is checked below as it compiles.
// clang-format off
inline constexpr std::array<CheckEntry, mFileScan::kSignatureCount> kChecks{{
    {
        .signature      = Signature::UPX,
        .key            = "UPX",
        .patterns       = {"upx!"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Found UPX Compression",
        .notFoundStatus = "UPX Compression Not Found",
        .foundOption    = "UPX Compression Found",
        .notFoundOption = "UPX Compression Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kBlue,
        .optionTip      = "UPX Is A Compresion Program, May or may not be Dangerous",
        .findingTip     = kNoTip,
    },
    {
        .signature      = Signature::ASPACK,
        .key            = "ASPACK",
        .patterns       = {"aspack"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Found ASPACK Compression",
        .notFoundStatus = "ASPACK Compression Not Found",
        .foundOption    = "ASPACK Compression Found",
        .notFoundOption = "ASPACK Compression Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kBlue,
        .optionTip      = "ASPACK Is A Compresion Program, May or may not be Dangerous",
        .findingTip     = kNoTip,
    },
    {
        .signature      = Signature::MSINET,
        .key            = "MSINET",
        .patterns       = {"msinet"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Found MSINET Control",
        .notFoundStatus = "MSINET Control Not Found",
        .foundOption    = "MSINET Control Found",
        .notFoundOption = "MSINET Control Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kSteel,
        .optionTip      = "MSINET Is Used With Programs For Internet Transfer Controls, May Be Harmfull",
        .findingTip     = kNoTip,
    },
    {
        .signature      = Signature::Winsock,
        .key            = "Winsck",
        .patterns       = {"winsock", "insck.ocx", "wins"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Found Winsock Library",
        .notFoundStatus = "Winsock Library Not Found",
        .foundOption    = "Winsock Library Found",
        .notFoundOption = "Winsock Library Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kSteel,
        .optionTip      = "Winsock Is Used With Programs For Internet Transfer Controls, May Be Harmfull",
        .findingTip     = "Program Is an Internet Application, Uses MSWINSOCK.OCX",
    },
    {
        .signature      = Signature::InternetApp,
        .key            = "InternetApp",
        .patterns       = {"internetexplorer.application"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Found Internet Application Shell",
        .notFoundStatus = "Internet Application Shell Not Found",
        .foundOption    = "Internet Application Shell Found",
        .notFoundOption = "Internet Application Shell Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kSteel,
        .optionTip      = "Shelling Internet Application is a more secrative way to hide Internet Controls, May Be Harmfull",
        .findingTip     = kNoTip,
    },
    {
        .signature      = Signature::YahooRegistry,
        .key            = "Registry",
        .patterns       = {"software\\yahoo!", "software\\yahoo\\pager"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Found Yahoo Registry Query",
        .notFoundStatus = "Yahoo Registry Query Not Found",
        .foundOption    = "Yahoo Registry Query Found",
        .notFoundOption = "Yahoo Registry Query Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kBlue,
        .optionTip      = kThePath,
        .findingTip     = "Program Calls The Yahoo! Registry",
    },
    {
        .signature      = Signature::RegistryDll,
        .key            = "Registrydll",
        .patterns       = {"advapi32.dll", "registry", "regdelete", "regwrite"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Program Uses The Registry",
        .notFoundStatus = "Program Does Not Use The Registry",
        .foundOption    = "Registry DLL Found",
        .notFoundOption = "Registry DLL Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kSteel,
        .optionTip      = kThePath,
        .findingTip     = "Program Uses The Registry",
    },
    {
        .signature      = Signature::EOptions,
        .key            = "EOptions",
        .patterns       = {"eoptionsstring"},
        .counted        = true,
        .foundIcon      = kIconInfected,
        .foundStatus    = "Program Decrypts Yahoo! Password",
        .notFoundStatus = "EOptions Query Not Found",
        .foundOption    = "EOptions Query Found",
        .notFoundOption = "EOptions Query Not Found",
        .foundText      = "Infected",
        .notFoundText   = "Clean",
        .colour         = kRed,
        .optionTip      = kThePath,
        .findingTip     = "Program Decrypts Saved Yahoo! User Name Passwords",
    },
    {
        .signature      = Signature::Magic,
        .key            = "Magic",
        .patterns       = {"magic", kMagicBox},
        .counted        = true,
        .foundIcon      = kIconInfected,
        .foundStatus    = "Program Is Infected With Magic Password Stealer",
        .notFoundStatus = "Program Is Not Infected With Magic Password Stealer",
        .foundOption    = "Magic Password Stealer Found",
        .notFoundOption = "Magic Password Stealer Not Found",
        .foundText      = "Infected",
        .notFoundText   = "Clean",
        .colour         = kRed,
        .optionTip      = kThePath,
        .findingTip     = "Program Is A Password Stealer",
    },
    {
        .signature      = Signature::UserID,
        .key            = "User ID",
        .patterns       = {"yahoo!userid"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Program Retrieves Yahoo! User ID",
        .notFoundStatus = "Yahoo! User ID Query Not Found",
        .foundOption    = "Yahoo! User ID Query Found",
        .notFoundOption = "Yahoo! User ID Query Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kSteel,
        .optionTip      = kThePath,
        .findingTip     = "Program Does A Registry Query For The Default Yahoo! User Name",
    },
    {
        .signature      = Signature::Browser,
        .key            = "Browser",
        .patterns       = {"shdocvwctl.webbrowser", "webbrowser1"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Program Uses WebBrowser Control",
        .notFoundStatus = "WebBrowser Control Not Found",
        .foundOption    = "WebBrowser Control Found",
        .notFoundOption = "WebBrowser Control Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kBlue,
        .optionTip      = kThePath,
        .findingTip     = kNoTip,
    },
    {
        .signature      = Signature::YahooDir,
        .key            = "YahooDir",
        .patterns       = {"c:\\programfiles\\yahoo!\\messenger", "\\programfiles\\yahoo!\\messenger"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Program Calls Default Yahoo! Directory",
        .notFoundStatus = "Program Does Not Call Default Yahoo! Directory",
        .foundOption    = "Default Yahoo! Directory Call Found",
        .notFoundOption = "Default Yahoo! Directory Call  Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kBlue,
        .optionTip      = kThePath,
        .findingTip     = kNoTip,
    },
    {
        .signature      = Signature::Login,
        .key            = "Login",
        .patterns       = {"/config/login?", "config?login"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Program Uses Yahoo! HTTP Login",
        .notFoundStatus = "Yahoo! HTTP Login Not Found",
        .foundOption    = "Yahoo! HTTP Login Found",
        .notFoundOption = "Yahoo! HTTP Login Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kBlue,
        .optionTip      = kThePath,
        .findingTip     = "Program Calls For An HTTP Login Request",
    },
    {
        .signature      = Signature::WinRun,
        .key            = "WinRun",
        .patterns       = {"software\\microsoft\\windows\\currentversion\\run"},
        .counted        = true,
        .foundIcon      = kIconFound,
        .foundStatus    = "Program Runs On Windows Startup",
        .notFoundStatus = "Program Does Not Run On Windows Startup",
        .foundOption    = "Windows Startup Found",
        .notFoundOption = "Windows Startup Not Found",
        .foundText      = "Found",
        .notFoundText   = "Clean",
        .colour         = kRed,
        .optionTip      = kThePath,
        .findingTip     = "Program Is Placed In Windows Startup",
    },
    {
        .signature      = Signature::VBApp,
        .key            = "VBApp",
        .patterns       = {"msvbvm60.dll"},
        .counted        = false,
        .foundIcon      = kIconFound,
        .foundStatus    = "Visual Basic Program",
        .notFoundStatus = "Not Visual Basic Program",
        .foundOption    = "Visual Basic Application",
        .notFoundOption = "Visual Basic Application",
        .foundText      = "Yes",
        .notFoundText   = "No",
        .colour         = kBlue,
        .optionTip      = kThePath,
        .findingTip     = "Program Is A Visual Basic Application",
    },
}};
// clang-format on

constexpr const CheckEntry& EntryOf(Signature signature) {
    return kChecks[static_cast<std::size_t>(signature)];
}

// ---- The report's other texts ------------------------------------------------------------

// An information row: a name read from the version resource, shown after its label.
struct NameRowEntry {
    std::string_view key;
    std::string_view label;  // "Options Scanned", before the name
};

// Every text a scan shows that is not one check's: the status line around the checks, the
// two name rows and the summary row. A count is shown in decimal, then its text.
struct ReportTexts {
    std::string_view loading;       // status, before the file is read
    std::string_view stopped;       // status, after the last check
    std::string_view foundCount;    // status at the end, after the count
    std::string_view readFailure;   // status when the file cannot be read, before why
    std::string_view noMemory;      // why, where memory ran out
    std::string_view changed;       // why, where the file changed while it was opened
    std::string_view notRegular;    // why, where it is no regular file
    std::string_view ambiguous;     // why, where a window's name for it fits more than one
    std::string_view scanNoMemory;  // status when the scan itself runs out of memory
    NameRowEntry internalName;      // the two name rows, written before VBApp's
    NameRowEntry productName;
    std::string_view nameStatus;          // "Status" of both name rows
    std::string_view summaryKey;          // the summary row, written last
    std::string_view summaryFoundTip;     // "Options Scanned" tooltip, after the count
    std::string_view summaryFoundStatus;  // "Status", after the count
    std::string_view summaryCleanTip;     // the same where nothing counted was found
    std::string_view summaryCleanStatus;
};

// clang-format off
inline constexpr ReportTexts kReportTexts{
    .loading            = "Loading Program Into Temp",
    .stopped            = "File Scanning Stopped",
    .foundCount         = " Item(s) Found...",
    .readFailure        = "Unable To Read File: ",
    .noMemory           = "Not Enough Memory",
    .changed            = "File Changed While Opening",
    .notRegular         = "Not A Regular File",
    .ambiguous          = "More Than One File Has This Name",
    .scanNoMemory       = "Unable To Scan File: Not Enough Memory",
    .internalName       = {"Internal", "Internal Name: "},
    .productName        = {"Product", "Product Name: "},
    .nameStatus         = "Information",
    .summaryKey         = "Report",
    .summaryFoundTip    = " Item(s) Found",
    .summaryFoundStatus = " Item(s)",
    .summaryCleanTip    = "File Appears Clean",
    .summaryCleanStatus = "Clean",
};
// clang-format on

// ---- The table's shape, checked as it compiles ------------------------------------------

namespace check_table {

// A row left out leaves its place in the array value-initialized, with no key.
constexpr std::size_t RowCount() {
    std::size_t rows = 0;
    for (const CheckEntry& entry : kChecks) {
        rows += entry.key.empty() ? 0 : 1;
    }
    return rows;
}

constexpr bool RowsInSignatureOrder() {
    for (std::size_t index = 0; index < kChecks.size(); ++index) {
        if (kChecks[index].signature != static_cast<Signature>(index)) {
            return false;
        }
    }
    return true;
}

constexpr bool KeysUnique() {
    for (std::size_t first = 0; first < kChecks.size(); ++first) {
        for (std::size_t second = first + 1; second < kChecks.size(); ++second) {
            if (kChecks[first].key == kChecks[second].key) {
                return false;
            }
        }
    }
    return true;
}

// Every text is shown somewhere; only the two tooltips have a "none" (kThePath, kNoTip).
constexpr bool TextsPresent() {
    for (const CheckEntry& entry : kChecks) {
        for (const std::string_view text :
             {entry.key, entry.foundStatus, entry.notFoundStatus, entry.foundOption,
              entry.notFoundOption, entry.foundText, entry.notFoundText}) {
            if (text.empty()) {
                return false;
            }
        }
        if (entry.optionTip.has_value() && entry.optionTip->empty()) {
            return false;
        }
    }
    return true;
}

constexpr bool FoundIconsKnown() {
    for (const CheckEntry& entry : kChecks) {
        if (entry.foundIcon != kIconFound && entry.foundIcon != kIconInfected) {
            return false;
        }
    }
    return true;
}

// Compared form: what normalising and lower-casing leave, so no dropped byte and no byte
// that lower-casing changes; a pattern holding one could never be met. The first place
// is used and the unused places come last.
constexpr bool PatternsInComparedForm() {
    for (const CheckEntry& entry : kChecks) {
        bool unusedSeen = false;
        // By reference: GCC 12 cannot copy an unused place in a constant expression.
        for (const std::string_view& pattern : entry.patterns) {
            if (pattern.empty()) {
                unusedSeen = true;
                continue;
            }
            if (unusedSeen) {
                return false;
            }
            for (const char c : pattern) {
                const auto byte = static_cast<unsigned char>(c);
                if (IsDroppedByte(byte) || LowerByte(byte) != byte) {
                    return false;
                }
            }
        }
        if (entry.patterns[0].empty()) {
            return false;
        }
    }
    return true;
}

static_assert(RowCount() == mFileScan::kSignatureCount, "one row per check");
static_assert(RowsInSignatureOrder(), "rows in the order of mFileScan::Signature");
static_assert(KeysUnique(), "row keys tell the rows apart");
static_assert(TextsPresent(), "a text is empty");
static_assert(FoundIconsKnown(), "a found row shows the found or the infected icon");
static_assert(PatternsInComparedForm(), "a pattern is not in compared form");

// The name rows and the summary row take keys of their own, apart from every check's.
constexpr bool ReportKeysApart() {
    for (const CheckEntry& entry : kChecks) {
        for (const std::string_view key : {kReportTexts.internalName.key,
                                           kReportTexts.productName.key, kReportTexts.summaryKey}) {
            if (entry.key == key) {
                return false;
            }
        }
    }
    return kReportTexts.internalName.key != kReportTexts.productName.key;
}
static_assert(ReportKeysApart(), "a report row shares its key with another");

}  // namespace check_table

}  // namespace tarnovel::detail
