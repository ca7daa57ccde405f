// Watches first_program's real window on the X server: waits until it shows the picture (its
// yellow square and red frame), then reads it again a few times while the program goes on, and
// fails when one of those reads finds the window black. Exit 0 when the picture was seen and
// stayed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "../demo/x11_window.h"

namespace {

constexpr int kLaterReads = 8;

struct WindowCounts {
  int lit = 0;     // pixels that are not black
  int yellow = 0;  // pixels of the picture's square (dimmed at most to half while it fades in)
  int red = 0;     // pixels of the picture's frame, likewise
};

int Channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
  return static_cast<int>(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
}

// False when the window is not there or cannot be read.
bool ReadWindow(Display* display, const char* title, WindowCounts* counts) {
  const Window window = zelvo_x11::FindByTitle(display, DefaultRootWindow(display), title);
  XWindowAttributes attributes{};
  if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return false;
  }
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  *counts = WindowCounts{};
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const int red = Channel(pixel, image->red_mask);
      const int green = Channel(pixel, image->green_mask);
      const int blue = Channel(pixel, image->blue_mask);
      counts->lit += red + green + blue > 0;
      counts->yellow += red > 110 && green > 100 && blue < 40;
      counts->red += red > 90 && green < 30 && blue < 30;
    }
  }
  XDestroyImage(image);
  return true;
}

bool ShowsPicture(const WindowCounts& counts) { return counts.yellow > 1000 && counts.red > 300; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_picture <utf-8 title> <seconds>\n");
    return 2;
  }
  Display* display = zelvo_x11::OpenWatchedDisplay("window_picture");
  if (display == nullptr) return 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  WindowCounts counts;
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    seen = ReadWindow(display, argv[1], &counts) && ShowsPicture(counts);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::printf("picture %s: %d lit, %d yellow, %d red\n", seen ? "seen" : "not seen", counts.lit, counts.yellow,
              counts.red);
  // The program draws every frame whole on the back buffer, so no later read may find the window
  // black; reads after the program has ended find no window and count for nothing.
  int blackReads = 0;
  for (int read = 0; seen && read < kLaterReads; ++read) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (ReadWindow(display, argv[1], &counts) && counts.lit == 0) ++blackReads;
  }
  XCloseDisplay(display);
  if (blackReads != 0) std::printf("the window was black in %d of %d later reads\n", blackReads, kLaterReads);
  return seen && blackReads == 0 ? 0 : 1;
}
