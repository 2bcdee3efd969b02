// The display density a window is drawn at. The program declares itself
// aware of each monitor's density: the system then neither stretches nor
// blurs its windows, and the windows scale themselves (core/dpi_scale.h).
// The functions that tell the density per window came with later systems;
// on older ones every window has the density of the whole desktop.
#pragma once

#include "common/win32.h"

namespace zirk {

// The desktop's density, fixed for the session on every system.
int SystemDpi();

// The density of the monitor window is on (the desktop's on older systems).
int WindowDpi(HWND window);

// AdjustWindowRectEx with the frame and caption sizes of dpi.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

// GetSystemMetrics at dpi (the desktop's metrics scaled on older systems).
int SystemMetricForDpi(int index, int dpi);

// The system's message font at dpi, with the Cyrillic character set (its
// name and height, as the user chose them).
LOGFONTW MessageFontForDpi(int dpi);

}  // namespace zirk
