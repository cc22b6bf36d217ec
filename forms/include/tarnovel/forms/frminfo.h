// frminfo, the information dialog: the program's name, its version, the authorship note
// and the author's web-site address, which a click opens.
#pragma once

#include <string>
#include <string_view>

#include "tarnovel/forms/BuildInfo.h"
#include "tarnovel/forms/Description.h"

namespace forms::frminfo {

// Controls keep a pointer to their font, so these fonts are namespace constants that live as long
// as the program. Both take their face from kFormFont and follow a change to it.
inline constexpr Font kTitleFont{.face = kFormFont.face, .points = 12, .weight = kWeightBold};
// The size comes from the form font too, so the link stays as large as the text around it when
// that changes.
inline constexpr Font kLinkFont{
    .face = kFormFont.face, .points = kFormFont.points, .underline = true};

// A picture has no caption to read out, so accessibleName supplies one. The 480 twips make it 32
// pixels square at 96 DPI.
inline constexpr Control kImage1{.name = "Image1",
                                 .kind = ControlKind::Image,
                                 .box = {240, 120, 480, 480},
                                 .accessibleName = kProgramName};
// Its top of 160 twips is not a whole pixel at 96 DPI: 10.67 rounds to 11.
inline constexpr Control kLabel1{.name = "Label1",
                                 .kind = ControlKind::Label,
                                 .caption = kProgramName,
                                 .box = {1080, 160, 3735, 255},
                                 .font = &kTitleFont};
// A line is given by its two ends, not by a box: equal heights keep it level, and it runs to 4680,
// the form's clientWidth.
inline constexpr Control kLine1{
    .name = "Line1", .kind = ControlKind::Line, .line = {840, 600, 4680, 600}};
// Each value, then the caption on the left that names it; the captions end at 975 twips.
// Screen readers read each value as its own text.
inline constexpr Control kLabel8{.name = "Label8",
                                 .kind = ControlKind::Label,
                                 .caption = kProgramName,
                                 .box = {1080, 720, 2175, 255},
                                 .valueIsText = true};
// The value is declared before its caption because names takes its address.
inline constexpr Control kLabel2{.name = "Label2",
                                 .kind = ControlKind::Label,
                                 .caption = "&File Name:",
                                 .box = {0, 720, 975, 255},
                                 .alignment = Alignment::Right,
                                 .names = &kLabel8};
// Its text, the version, is set when the form loads (VersionText).
inline constexpr Control kLabel9{.name = "Label9",
                                 .kind = ControlKind::Label,
                                 .box = {1080, 1080, 2295, 255},
                                 .valueIsText = true};
// The box starts left of the form, but -120 + 1095 still gives the shared right edge of 975, and
// right alignment keeps the text there.
inline constexpr Control kLabel3{.name = "Label3",
                                 .kind = ControlKind::Label,
                                 .caption = "&Version:",
                                 .box = {-120, 1080, 1095, 255},
                                 .alignment = Alignment::Right,
                                 .names = &kLabel9};
// At 495 twips the box is 33 pixels high at 96 DPI against 17 for the one-line labels, which
// leaves room for the wrapped text. It ends at 1935, above the next row at 2040.
inline constexpr Control kLabel5{.name = "Label5",
                                 .kind = ControlKind::Label,
                                 .caption = "Tarnovel was written by Dovrask for public release.",
                                 .box = {1080, 1440, 3495, 495},
                                 .wordWrap = true,
                                 .valueIsText = true};
// One line high, so it stands beside the first line of the wrapped value.
inline constexpr Control kLabel4{.name = "Label4",
                                 .kind = ControlKind::Label,
                                 .caption = "About:",
                                 .box = {-120, 1440, 1095, 255},
                                 .alignment = Alignment::Right,
                                 .names = &kLabel5};
// A link: a click, or Enter or Space while it has the focus, opens the address, which the
// program's constant gives, not the caption.
inline constexpr Control kLabel7{.name = "Label7",
                                 .kind = ControlKind::Label,
                                 .caption = BuildInfo::kWebSite,
                                 .box = {1080, 2040, 2055, 255},
                                 .font = &kLinkFont,
                                 .foreColour = Colour{0, 0, 255},
                                 .link = true,
                                 .valueIsText = true};
// The letter after each ampersand (F, V, W and the button's O) differs from the others; a new
// caption should keep them distinct.
inline constexpr Control kLabel6{.name = "Label6",
                                 .kind = ControlKind::Label,
                                 .caption = "&Web Site:",
                                 .box = {0, 2040, 975, 255},
                                 .alignment = Alignment::Right,
                                 .names = &kLabel7};
// Same left and right ends as kLine1, so the two rules stay aligned if both are changed together.
inline constexpr Control kLine2{
    .name = "Line2", .kind = ControlKind::Line, .line = {840, 2520, 4680, 2520}};
// The accessible name repeats the caption without its ampersand. The box ends 105 twips short of
// both the right and the bottom edge of the form.
inline constexpr Control kCommand1{.name = "Command1",
                                   .kind = ControlKind::CommandButton,
                                   .caption = "&Ok",
                                   .box = {3720, 2640, 855, 255},
                                   .accessibleName = "Ok"};

inline constexpr const Control* kControls[] = {&kImage1, &kLabel1, &kLine1,   &kLabel2, &kLabel8,
                                               &kLabel3, &kLabel9, &kLabel4,  &kLabel5, &kLabel6,
                                               &kLabel7, &kLine2,  &kCommand1};
// Ok, then the link, which a keyboard opens with Enter or Space.
inline constexpr const Control* kTabOrder[] = {&kCommand1, &kLabel7};

// At 96 DPI the client area is 312 by 200 pixels. One button is first focus, default and cancel,
// so Enter and Escape both lead to Ok.
inline constexpr Form kForm{.name = "frminfo",
                            .caption = "Information",
                            .clientWidth = 4680,
                            .clientHeight = 3000,
                            .font = &kFormFont,
                            .controls = kControls,
                            .tabOrder = kTabOrder,
                            .firstFocus = &kCommand1,
                            .defaultButton = &kCommand1,
                            .cancelButton = &kCommand1,
                            .dialog = true};

// Label9's text: major, minor and revision, with a dot between.
inline std::string VersionText() {
    // Numbers are not padded: 2, 0 and 13 give "2.0.13". The string is built at run time, so
    // kLabel9 cannot hold it as a constant caption.
    return std::to_string(BuildInfo::kVersionMajor) + "." +
           std::to_string(BuildInfo::kVersionMinor) + "." +
           std::to_string(BuildInfo::kVersionRevision);
}

}  // namespace forms::frminfo
