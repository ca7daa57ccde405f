#pragma once
// What the drawing layers (DirectDraw and GDI) need of the window system: the pixels they draw
// into a window's client area, and the report of a display mode set over the desktop.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/window/window.h"

namespace pf::window_system {

// A window's client pixels: 0x00RRGGBB, rows of `width` packed, sized to the client area;
// `client` is that area in screen coordinates.
using ClientPixelsDraw = std::function<void(std::uint32_t* pixels, int width, int height, const Rect& client)>;

// Runs `draw` over the client pixels of `window` (null: the window shown through the host) and,
// when `present` is set and the window is the host's, shows them. False when there is no such
// window or its client area is empty.
bool DrawClientPixels(WindowHandle window, bool present, const ClientPixelsDraw& draw);

// Shows the host window's client area straight from the display's pixels (0x00RRGGBB rows at
// `pitchBytes`, screen coordinates, `width` x `height`), with no copy into the client pixels until
// something draws on or reads the window. False, showing nothing, when there is no host window or
// its client area is empty or not wholly on the display.
bool ShowClientFromDisplay(const std::uint32_t* display, int width, int height, std::ptrdiff_t pitchBytes);

// The display layer reports the mode it set over the desktop, so that the desktop queries
// (GetDesktopMode, GetSystemMetrics) follow a full-screen mode; false while none is set.
using DisplayModeSource = bool (*)(int* width, int* height, int* bitsPerPixel);
void SetDisplayModeSource(DisplayModeSource source);

}  // namespace pf::window_system
