#pragma once
// Where a presented frame shows in the window the desktop gave: as large as it fits with its shape
// kept, centred, with black bars at the sides or at the top and bottom. Drawing and the mouse both
// go through this one mapping, so a click lands on the pixel shown under it.
namespace pf::host {

struct FrameFit {
  int x, y, width, height;   // the frame's place in the window's pixels
};

// The place of a frameWidth x frameHeight frame in an outputWidth x outputHeight window; the whole
// window when either size is empty.
FrameFit FitFrame(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

// A window pixel as a frame pixel (a point in the bars comes out beyond the frame's edge).
void WindowPointToFrame(const FrameFit& fit, int frameWidth, int frameHeight, int* x, int* y);

}  // namespace pf::host
