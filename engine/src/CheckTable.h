// The report's content as data: one line per check, in scan order, holding its row key,
// patterns, whether it is counted, its icon, texts, status messages, tooltips and colour.
// mFileScan takes the patterns from here and mReport walks the rest.
#pragma once

#include <array>
#include <optional>
#include <string_view>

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

// clang-format off
inline constexpr std::array<CheckEntry, mFileScan::kSignatureCount> kChecks{{
    {Signature::UPX,           "UPX",         {"upx!"},                                                                   true,  kIconFound,    "Found UPX Compression",                          "UPX Compression Not Found",                           "UPX Compression Found",               "UPX Compression Not Found",                "Found",    "Clean", kBlue,  "UPX Is A Compresion Program, May or may not be Dangerous",                                          kNoTip},
    {Signature::ASPACK,        "ASPACK",      {"aspack"},                                                                 true,  kIconFound,    "Found ASPACK Compression",                       "ASPACK Compression Not Found",                        "ASPACK Compression Found",            "ASPACK Compression Not Found",             "Found",    "Clean", kBlue,  "ASPACK Is A Compresion Program, May or may not be Dangerous",                                       kNoTip},
    {Signature::MSINET,        "MSINET",      {"msinet"},                                                                 true,  kIconFound,    "Found MSINET Control",                           "MSINET Control Not Found",                            "MSINET Control Found",                "MSINET Control Not Found",                 "Found",    "Clean", kSteel, "MSINET Is Used With Programs For Internet Transfer Controls, May Be Harmfull",                     kNoTip},
    {Signature::Winsock,       "Winsck",      {"winsock", "insck.ocx", "wins"},                                           true,  kIconFound,    "Found Winsock Library",                          "Winsock Library Not Found",                           "Winsock Library Found",               "Winsock Library Not Found",                "Found",    "Clean", kSteel, "Winsock Is Used With Programs For Internet Transfer Controls, May Be Harmfull",                    "Program Is an Internet Application, Uses MSWINSOCK.OCX"},
    {Signature::InternetApp,   "InternetApp", {"internetexplorer.application"},                                           true,  kIconFound,    "Found Internet Application Shell",               "Internet Application Shell Not Found",                "Internet Application Shell Found",    "Internet Application Shell Not Found",     "Found",    "Clean", kSteel, "Shelling Internet Application is a more secrative way to hide Internet Controls, May Be Harmfull", kNoTip},
    {Signature::YahooRegistry, "Registry",    {"software\\yahoo!", "software\\yahoo\\pager"},                             true,  kIconFound,    "Found Yahoo Registry Query",                     "Yahoo Registry Query Not Found",                      "Yahoo Registry Query Found",          "Yahoo Registry Query Not Found",           "Found",    "Clean", kBlue,  kThePath, "Program Calls The Yahoo! Registry"},
    {Signature::RegistryDll,   "Registrydll", {"advapi32.dll", "registry", "regdelete", "regwrite"},                      true,  kIconFound,    "Program Uses The Registry",                      "Program Does Not Use The Registry",                   "Registry DLL Found",                  "Registry DLL Not Found",                   "Found",    "Clean", kSteel, kThePath, "Program Uses The Registry"},
    {Signature::EOptions,      "EOptions",    {"eoptionsstring"},                                                         true,  kIconInfected, "Program Decrypts Yahoo! Password",               "EOptions Query Not Found",                            "EOptions Query Found",                "EOptions Query Not Found",                 "Infected", "Clean", kRed,   kThePath, "Program Decrypts Saved Yahoo! User Name Passwords"},
    {Signature::Magic,         "Magic",       {"magic", kMagicBox},                                                       true,  kIconInfected, "Program Is Infected With Magic Password Stealer", "Program Is Not Infected With Magic Password Stealer", "Magic Password Stealer Found",        "Magic Password Stealer Not Found",         "Infected", "Clean", kRed,   kThePath, "Program Is A Password Stealer"},
    {Signature::UserID,        "User ID",     {"yahoo!userid"},                                                           true,  kIconFound,    "Program Retrieves Yahoo! User ID",               "Yahoo! User ID Query Not Found",                      "Yahoo! User ID Query Found",          "Yahoo! User ID Query Not Found",           "Found",    "Clean", kSteel, kThePath, "Program Does A Registry Query For The Default Yahoo! User Name"},
    {Signature::Browser,       "Browser",     {"shdocvwctl.webbrowser", "webbrowser1"},                                   true,  kIconFound,    "Program Uses WebBrowser Control",                "WebBrowser Control Not Found",                        "WebBrowser Control Found",            "WebBrowser Control Not Found",             "Found",    "Clean", kBlue,  kThePath, kNoTip},
    {Signature::YahooDir,      "YahooDir",    {"c:\\programfiles\\yahoo!\\messenger", "\\programfiles\\yahoo!\\messenger"}, true, kIconFound,   "Program Calls Default Yahoo! Directory",         "Program Does Not Call Default Yahoo! Directory",      "Default Yahoo! Directory Call Found", "Default Yahoo! Directory Call  Not Found", "Found",    "Clean", kBlue,  kThePath, kNoTip},
    {Signature::Login,         "Login",       {"/config/login?", "config?login"},                                         true,  kIconFound,    "Program Uses Yahoo! HTTP Login",                 "Yahoo! HTTP Login Not Found",                         "Yahoo! HTTP Login Found",             "Yahoo! HTTP Login Not Found",              "Found",    "Clean", kBlue,  kThePath, "Program Calls For An HTTP Login Request"},
    {Signature::WinRun,        "WinRun",      {"software\\microsoft\\windows\\currentversion\\run"},                      true,  kIconFound,    "Program Runs On Windows Startup",                "Program Does Not Run On Windows Startup",             "Windows Startup Found",               "Windows Startup Not Found",                "Found",    "Clean", kRed,   kThePath, "Program Is Placed In Windows Startup"},
    {Signature::VBApp,         "VBApp",       {"msvbvm60.dll"},                                                           false, kIconFound,    "Visual Basic Program",                           "Not Visual Basic Program",                            "Visual Basic Application",            "Visual Basic Application",                 "Yes",      "No",    kBlue,  kThePath, "Program Is A Visual Basic Application"},
}};
// clang-format on

constexpr const CheckEntry& EntryOf(Signature signature) {
    return kChecks[static_cast<std::size_t>(signature)];
}

}  // namespace tarnovel::detail
