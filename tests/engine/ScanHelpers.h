// Small helpers of the tests that scan whole files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "RecordingView.h"
#include "tarnovel/mReport.h"

namespace tarnovel::testing {

// Every call the scan of path makes on its view.
inline std::vector<std::string> Scan(const std::filesystem::path& path) {
    RecordingView view;
    mReport::ScanFile(path.string(), view);
    return view.calls;
}

// Text holding every pattern of the fifteen checks, each in a form the file could hold.
inline std::string EveryPattern() {
    return "UPX!|ASPack|MSINet|Winsock|InternetExplorer.Application|Software\\Yahoo!|"
           "advapi32.dll|EOptions String|Magic|Yahoo! User ID|WebBrowser1|"
           "C:\\Program Files\\Yahoo!\\Messenger|/config/login?|"
           "Software\\Microsoft\\Windows\\CurrentVersion\\Run|MSVBVM60.DLL";
}

}  // namespace tarnovel::testing
