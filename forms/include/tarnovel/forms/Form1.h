// Form1, the main window: the path box and its "..." button in the frame "&File", the
// report list in the frame "&Results", the status bar, the menus, and the texts the window
// shows by itself.
#pragma once

#include <string_view>

#include "tarnovel/forms/Description.h"

namespace forms::Form1 {

// Every control inside Frame1 takes its font. MS Sans Serif is found on Windows only;
// elsewhere Arial (or its metric-compatible twin) stands in, so that the captions keep
// their widths instead of taking whatever wider face the font matcher would offer.
inline constexpr Font kFrameFont{
    .face = "MS Sans Serif", .points = kFormFont.points, .standIn = kFormFont.face};

// Frame1 is 30 twips wider than the client area, so its right edge is cut off.
inline constexpr Control kFrame1{.name = "Frame1",
                                 .kind = ControlKind::Frame,
                                 .box = {0, 0, 6135, 4695},
                                 .font = &kFrameFont,
                                 .accessibleName = kProgramName};
inline constexpr Control kFrame2{.name = "Frame2",
                                 .kind = ControlKind::Frame,
                                 .container = &kFrame1,
                                 .caption = "&File",
                                 .box = {120, 240, 5895, 855}};
inline constexpr Control kText1{.name = "Text1",
                                .kind = ControlKind::TextBox,
                                .container = &kFrame2,
                                .box = {960, 360, 4215, 255},
                                .toolTip = "File Name"};
// Made before Text1 (kControls), which then lies above the label's right end.
inline constexpr Control kLabel1{.name = "Label1",
                                 .kind = ControlKind::Label,
                                 .container = &kFrame2,
                                 .caption = "&File Name:",
                                 .box = {120, 360, 1095, 255},
                                 .names = &kText1};
inline constexpr Control kCommand1{.name = "Command1",
                                   .kind = ControlKind::CommandButton,
                                   .container = &kFrame2,
                                   .caption = "...",
                                   .box = {5280, 360, 495, 255},
                                   .toolTip = "Open A File"};
inline constexpr Control kFrame3{.name = "Frame3",
                                 .kind = ControlKind::Frame,
                                 .container = &kFrame1,
                                 .caption = "&Results",
                                 .box = {120, 1200, 5895, 3255}};
// ListView1 in report style: the icon, then the two sub-items a scan writes.
inline constexpr Column kColumns[] = {{"", 355}, {"Options Scanned", 3750}, {"Status", 1440}};
inline constexpr Control kListView1{.name = "ListView1",
                                    .kind = ControlKind::ListView,
                                    .container = &kFrame3,
                                    .box = {120, 240, 5655, 2895},
                                    .accessibleName = "Results",
                                    .columns = kColumns};
// Docked to the bottom of the client area; its one panel takes the whole width. Screen
// readers read it as its status line.
inline constexpr Control kStatusBar1{.name = "StatusBar1",
                                     .kind = ControlKind::StatusBar,
                                     .box = {0, 4695, 6105, 255},
                                     .valueIsText = true};

inline constexpr const Control* kControls[] = {&kFrame1,   &kFrame2, &kLabel1,    &kText1,
                                               &kCommand1, &kFrame3, &kListView1, &kStatusBar1};
inline constexpr const Control* kTabOrder[] = {&kText1, &kCommand1, &kListView1};

inline constexpr Form kForm{.name = "Form1",
                            .caption = "Tarnovel - Dovrask",
                            .clientWidth = 6105,
                            .clientHeight = 4950,
                            .font = &kFormFont,
                            .controls = kControls,
                            .tabOrder = kTabOrder,
                            .firstFocus = &kText1};

// ImageList1: the pictures of the report's first column, numbered from 1, drawn at this
// size in pixels.
inline constexpr int kImageCount = 8;
inline constexpr int kImageSize = 16;

// ---- Menus -----------------------------------------------------------------------------

inline constexpr MenuEntry kFileEntries[] = {
    {"scan", "&Scan..", MenuCommand::Scan},
    {"break", ""},
    {"exit", "E&xit", MenuCommand::Exit},
};
inline constexpr MenuEntry kHelpEntries[] = {
    {"about", "About", MenuCommand::About},
    {"break2", ""},
    {"Information", "Information", MenuCommand::Information},
};
inline constexpr Menu kFileMenu{"file", "&File", kFileEntries};
inline constexpr Menu kHelpMenu{"help", "&Help", kHelpEntries};
inline constexpr const Menu* kMenuBar[] = {&kFileMenu, &kHelpMenu};

// ---- What the window says by itself ----------------------------------------------------

inline constexpr std::string_view kMessageTitle = kProgramName;
inline constexpr std::string_view kEmptyPathMessage = "Please Select A File For Scanning...";
inline constexpr std::string_view kAboutMessage =
    "This Program Was Created To Help Keep Your Overall Yahoo! Experience More "
    "Enjoyable\r\nJust Choose A File To Scan!";
// The file-open dialog's filter: its description, with the pattern in parentheses.
inline constexpr std::string_view kBrowseFilter = ".exe Files (*.exe*)";
// The status bar before the first scan: this, then the author's web-site address.
inline constexpr std::string_view kWebSitePrefix = "Web Site: ";
// The status bar while the list is emptied for a scan.
inline constexpr std::string_view kScanStarted = "File Scanning Started";

}  // namespace forms::Form1
