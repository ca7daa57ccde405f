// Reads a window showing the test card (test_card.cpp) back from the X server, whatever size the
// window has, and checks that the whole 640x480 frame is shown in it scaled to fit with its shape
// kept: each quarter's colour, the white edge at all four corners, and black bars beside or above
// and below it. With "screen" the window must also cover the whole screen. Exit 0 once seen, 1
// when the time runs out; a PNG path, when given, gets the window as last read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../demo/x11_window.h"

namespace {

// The card's own size in pixels; sample points below are given in these frame coordinates, and the
// fit keeps this 4:3 shape.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

struct Picture {
  int width = 0, height = 0;
  // Row-major, width entries per row; At does no range check, so callers keep x below width and y
  // below height.
  std::vector<unsigned> rgb;   // 0xRRGGBB
  unsigned At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// Shifts the mask down to its lowest set bit, takes those bits of the value and scales them to
// 0..255: a green mask 0x07E0 shifts by 5 to 0x3F, so green bits 0x20 give 32 * 255 / 63 = 129. A
// zero mask gives 0 instead of dividing by zero.
int Channel(unsigned long value, unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
  return static_cast<int>(((value >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
}

bool Read(Display* display, Window window, Picture* out) {
  XWindowAttributes attributes{};
  // An unmapped or vanished window leaves out untouched and returns false, so the caller simply
  // tries again next round.
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  out->width = attributes.width;
  out->height = attributes.height;
  out->rgb.resize(static_cast<std::size_t>(out->width) * out->height);
  for (int y = 0; y < out->height; ++y) {
    for (int x = 0; x < out->width; ++x) {
      // XGetPixel gives the pixel in the image's own layout; the image's masks turn it into 8-bit
      // channels whatever depth the server uses.
      const unsigned long v = XGetPixel(image, x, y);
      out->rgb[static_cast<std::size_t>(y) * out->width + x] =
          static_cast<unsigned>(Channel(v, image->red_mask) << 16 | Channel(v, image->green_mask) << 8 |
                                Channel(v, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return true;
}

// Compares blue, green and red (shifts 0, 8, 16) each on its own; any channel more than 40 away
// fails the match.
bool Near(unsigned colour, unsigned target) {
  for (int shift = 0; shift <= 16; shift += 8) {
    if (std::abs(static_cast<int>((colour >> shift) & 255) - static_cast<int>((target >> shift) & 255)) > 40) {
      return false;
    }
  }
  return true;
}

struct Fit {
  int x, y, width, height;
};

// Compares width * 480 with height * 640 to find which side limits the fit. A 1920x1080 window
// gives 921600 > 691200, so width = 691200 / 480 = 1440 and x = (1920 - 1440) / 2 = 240. An
// exactly 4:3 window keeps the whole window with no offset.
Fit FitOf(const Picture& picture) {
  const long long wideBy = static_cast<long long>(picture.width) * kFrameHeight;
  const long long tallBy = static_cast<long long>(picture.height) * kFrameWidth;
  Fit fit{0, 0, picture.width, picture.height};
  if (wideBy > tallBy) {
    fit.width = static_cast<int>(tallBy / kFrameHeight);
    fit.x = (picture.width - fit.width) / 2;
  } else if (wideBy < tallBy) {
    fit.height = static_cast<int>(wideBy / kFrameWidth);
    fit.y = (picture.height - fit.height) / 2;
  }
  return fit;
}

// The first place where the window does not show the card, or an empty text.
std::string Mismatch(const Picture& picture) {
  const Fit fit = FitOf(picture);
  struct Sample {
    int frameX, frameY;
    unsigned colour;
    const char* what;
  };
  // Quarter samples sit at each quarter's centre; edge samples sit 3 frame pixels in from each
  // corner, inside the 8-pixel white edge.
  static const Sample kSamples[] = {
      {160, 120, 0xFF0000, "red quarter"},   {480, 120, 0x00FF00, "green quarter"},
      {160, 360, 0x0000FF, "blue quarter"},  {480, 360, 0xFFFF00, "yellow quarter"},
      {3, 3, 0xFFFFFF, "top-left edge"},     {636, 3, 0xFFFFFF, "top-right edge"},
      {3, 476, 0xFFFFFF, "bottom-left edge"}, {636, 476, 0xFFFFFF, "bottom-right edge"},
  };
  char text[160];
  for (const Sample& sample : kSamples) {
    // Integer scaling from frame to window pixels: with the 1920x1080 fit, frameX 636 maps to 240
    // + 636 * 1440 / 640 = 1671.
    const int x = fit.x + sample.frameX * fit.width / kFrameWidth;
    const int y = fit.y + sample.frameY * fit.height / kFrameHeight;
    if (!Near(picture.At(x, y), sample.colour)) {
      std::snprintf(text, sizeof text, "%s at (%d, %d) is %06X", sample.what, x, y, picture.At(x, y));
      return text;
    }
  }
  // The middle of each bar wider than a pixel or two.
  const int bars[][2] = {{fit.x / 2, picture.height / 2},
                         {picture.width - 1 - fit.x / 2, picture.height / 2},
                         {picture.width / 2, fit.y / 2},
                         {picture.width / 2, picture.height - 1 - fit.y / 2}};
  for (int i = 0; i < 4; ++i) {
    // Side bars are checked only when fit.x exceeds 2, top and bottom bars only when fit.y exceeds
    // 2; unlike the samples, a bar pixel must be exactly black.
    const bool present = i < 2 ? fit.x > 2 : fit.y > 2;
    if (present && picture.At(bars[i][0], bars[i][1]) != 0) {
      std::snprintf(text, sizeof text, "bar at (%d, %d) is %06X", bars[i][0], bars[i][1],
                    picture.At(bars[i][0], bars[i][1]));
      return text;
    }
  }
  // An empty text means every sample and bar matched, which main takes as success.
  return std::string();
}

bool CoversScreen(Display* display, Window window, const Picture& picture) {
  int x = 0, y = 0;
  Window child = 0;
  const Window root = DefaultRootWindow(display);
  // The window's origin in root coordinates must be (0, 0), and its size must equal the default
  // screen's.
  XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  return x == 0 && y == 0 && picture.width == DisplayWidth(display, DefaultScreen(display)) &&
         picture.height == DisplayHeight(display, DefaultScreen(display));
}

void WritePng(const char* path, const Picture& picture) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here with a nonzero value, which skips the writing and
  // goes straight to the cleanup below.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const unsigned colour = picture.At(x, y);
        row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(colour >> 16);
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(colour >> 8);
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(colour);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: whole_frame_watch <utf-8 title> <seconds> screen|any [picture.png]\n");
    return 2;
  }
  Display* display = zelvo_x11::OpenWatchedDisplay("whole_frame_watch");
  if (display == nullptr) return 2;
  const bool wholeScreen = std::strcmp(argv[3], "screen") == 0;
  // atoi turns a non-numeric seconds argument into 0, so the deadline is already reached, the loop
  // never runs and the result is "no window" with exit 1.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  Picture picture;
  // Starts non-empty so that the loop runs, and so that a title never found before the deadline is
  // reported this way.
  std::string mismatch = "no window";
  while (!mismatch.empty() && std::chrono::steady_clock::now() < deadline) {
    // The window is looked up again each round, as it may appear or be replaced while the watch
    // runs.
    const Window window = zelvo_x11::FindByTitle(display, DefaultRootWindow(display), argv[1]);
    if (window != 0 && Read(display, window, &picture)) {
      mismatch = Mismatch(picture);
      if (mismatch.empty() && wholeScreen && !CoversScreen(display, window, picture)) {
        mismatch = "the window does not cover the screen";
      }
    }
    if (!mismatch.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Written from the last successful read, whether it matched or not; skipped when no read ever
  // succeeded.
  if (argc > 4 && argv[4][0] != '\0' && picture.width > 0) WritePng(argv[4], picture);
  XCloseDisplay(display);
  std::printf("window %dx%d: %s\n", picture.width, picture.height,
              mismatch.empty() ? "the whole frame is shown" : mismatch.c_str());
  // 0 when the card was seen, 1 on timeout; usage and display failures returned 2 above.
  return mismatch.empty() ? 0 : 1;
}
