// Where every control of the two windows sits, in twips: 1440
// twips to the inch, 15 to the pixel at 96 dots per inch. A control's left and top are
// measured from the top left corner of the control that contains it. Qt works in
// device-independent pixels and scales them itself on high-DPI screens, so one pixel
// here is 15 twips everywhere.
#pragma once

#include <QLine>
#include <QRect>
#include <QSize>

namespace Layout {

inline constexpr int kTwipsPerPixel = 15;

// Rounded to the nearest pixel; a few sizes (355, 160) are not whole pixels.
constexpr int Pixels(int twips) {
    return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

struct Box {
    int left, top, width, height;
    [[nodiscard]] QRect Rect() const {
        return {Pixels(left), Pixels(top), Pixels(width), Pixels(height)};
    }
};

struct Line {
    int x1, y1, x2, y2;
    [[nodiscard]] QLine Pixels() const {
        return {Layout::Pixels(x1), Layout::Pixels(y1), Layout::Pixels(x2), Layout::Pixels(y2)};
    }
};

// ---- Form1, the main window ------------------------------------------------------------
namespace Form1 {

// The client area under the menu bar, status bar included.
inline constexpr int kClientWidth = 6105;
inline constexpr int kClientHeight = 4950;

// Each box is {left, top, width, height}; the comment names the control it lies in.
inline constexpr Box kFrame1{0, 0, 6135, 4695};         // Form1; 30 wider than the client area
inline constexpr Box kFrame2{120, 240, 5895, 855};      // Frame1, "&File"
inline constexpr Box kLabel1{120, 360, 1095, 255};      // Frame2, partly beneath Text1
inline constexpr Box kText1{960, 360, 4215, 255};       // Frame2
inline constexpr Box kCommand1{5280, 360, 495, 255};    // Frame2, "..."
inline constexpr Box kFrame3{120, 1200, 5895, 3255};    // Frame1, "&Results"
inline constexpr Box kListView1{120, 240, 5655, 2895};  // Frame3
inline constexpr Box kStatusBar1{0, 4695, 6105, 255};   // Form1, docked to the bottom

// ListView1's columns: the icon, "Options Scanned", "Status".
inline constexpr int kColumnWidths[3] = {355, 3750, 1440};

// ImageList1 draws its pictures at this size.
inline constexpr int kImageSize = 16;

}  // namespace Form1

// ---- frminfo, the information dialog ---------------------------------------------------
namespace frminfo {

inline constexpr int kClientWidth = 4680;
inline constexpr int kClientHeight = 3000;

// Each box is {left, top, width, height} in the dialog's client area.
inline constexpr Box kImage1{240, 120, 480, 480};
inline constexpr Box kLabel1{1080, 160, 3735, 255};   // "Tarnovel", Arial 12 bold
inline constexpr Line kLine1{840, 600, 4680, 600};    // from (x1, y1) to (x2, y2)
inline constexpr Box kLabel2{0, 720, 975, 255};       // "&File Name:", right-aligned
inline constexpr Box kLabel8{1080, 720, 2175, 255};   // "Tarnovel"
inline constexpr Box kLabel3{-120, 1080, 1095, 255};  // "&Version:", right-aligned
inline constexpr Box kLabel9{1080, 1080, 2295, 255};  // the version
inline constexpr Box kLabel4{-120, 1440, 1095, 255};  // "About:", right-aligned
inline constexpr Box kLabel5{1080, 1440, 3495, 495};  // the authorship note, two lines
inline constexpr Box kLabel6{0, 2040, 975, 255};      // "&Web Site:", right-aligned
inline constexpr Box kLabel7{1080, 2040, 2055, 255};  // the address, a link
inline constexpr Line kLine2{840, 2520, 4680, 2520};
inline constexpr Box kCommand1{3720, 2640, 855, 255};  // "&Ok"

}  // namespace frminfo

}  // namespace Layout
