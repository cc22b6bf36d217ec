// The resource numbers of the window's pictures, shared by tarnovel_win32.rc and the code.
#pragma once

// The application icon (packaging/tarnovel.rc.in).
#define TARNOVEL_IDI_APPLICATION 1
// ImageList1's pictures 1 to 8 are this plus their number.
#define TARNOVEL_IDI_LIST_BASE 100
