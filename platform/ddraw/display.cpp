// The virtual display: desktop and display modes, the vertical blank on the layer's clock (the
// virtual clock moves 20 us at each blank query, so polling loops end), and showing the primary
// through the host window.
#include "platform/ddraw/display.h"

#include <algorithm>
#include <ctime>
#include <mutex>

#include "platform/host/host.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/virtual_clock.h"
#include "platform/window/display_link.h"

namespace pf::display {
namespace {

// The refresh rate given to the desktop and to any mode set with refresh 0.
constexpr int kDefaultRefresh = 60;
// The amount the virtual clock moves at each blank or scan-line query.
constexpr std::uint64_t kBlankQueryStepNs = 20000;

// Guards modeSet and setMode only; the settings record has no lock.
std::mutex modeMutex;
bool modeSet = false;
Mode setMode{};

// Three sizes times three depths gives nine modes, all at 60 Hz.
std::vector<Mode> DefaultModes() {
  std::vector<Mode> modes;
  const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const auto& size : sizes) {
    for (int bpp : {8, 16, 32}) modes.push_back(Mode{size[0], size[1], bpp, kDefaultRefresh});
  }
  return modes;
}

// Built on first use with the default modes and both flags off; ResetSettings restores the same
// state.
Settings& SettingsRecord() {
  static Settings settings{DefaultModes(), false, false};
  return settings;
}

// Given to the window system as the source of the set mode; it fills the outputs only while a mode
// is set.
bool ReportSetMode(int* width, int* height, int* bitsPerPixel) {
  std::lock_guard<std::mutex> lock(modeMutex);
  if (!modeSet) return false;
  *width = setMode.width;
  *height = setMode.height;
  *bitsPerPixel = setMode.bitsPerPixel;
  return true;
}

// The static initializer runs once, so the source is registered on the first SetMode and never
// again.
void RegisterWithWindowSystem() {
  static bool registered = [] {
    window_system::SetDisplayModeSource(&ReportSetMode);
    return true;
  }();
  (void)registered;
}

// With the virtual clock on, each call moves time 20 us forward and returns the new time;
// otherwise it returns the performance counter's count.
std::uint64_t NowNs() {
  if (virtual_clock::On()) return virtual_clock::Advance(kBlankQueryStepNs);
  std::int64_t count = 0;
  QueryPerformanceCounter(&count);
  return static_cast<std::uint64_t>(count);
}

// For example, 60 Hz gives a period of 1000000000 / 60 = 16666666 ns; a refresh of 0 or less falls
// back to 60.
std::uint64_t PeriodNs() {
  int refresh = Current().refresh;
  return 1000000000ull / static_cast<std::uint64_t>(refresh > 0 ? refresh : kDefaultRefresh);
}

// The blank is the last twentieth of each period: at 60 Hz it starts at 16666666 - 833333 =
// 15833333 ns into the period.
std::uint64_t BlankStartNs(std::uint64_t period) { return period - period / 20; }

}  // namespace

Mode Desktop() {
  host::Host* current = host::CurrentHost();
  host::DesktopMode mode = current != nullptr ? current->Desktop() : host::DesktopMode{0, 0, 0};
  return Mode{mode.width, mode.height, mode.bitsPerPixel, kDefaultRefresh};
}

// The mode lock is released before Desktop runs, so the host is queried without holding it.
Mode Current() {
  {
    std::lock_guard<std::mutex> lock(modeMutex);
    if (modeSet) return setMode;
  }
  return Desktop();
}

bool Changed() {
  std::lock_guard<std::mutex> lock(modeMutex);
  return modeSet;
}

// A refresh of 0 matches a mode of any refresh rate.
bool Accepts(int width, int height, int bitsPerPixel, int refresh) {
  for (const Mode& mode : SettingsRecord().acceptedModes) {
    if (mode.width == width && mode.height == height && mode.bitsPerPixel == bitsPerPixel &&
        (refresh == 0 || mode.refresh == refresh)) {
      return true;
    }
  }
  return false;
}

// The stored refresh replaces 0 with 60, but the broadcast takes the size and depth from the mode
// as given.
void SetMode(const Mode& mode) {
  RegisterWithWindowSystem();
  {
    std::lock_guard<std::mutex> lock(modeMutex);
    modeSet = true;
    setMode = mode;
    if (setMode.refresh == 0) setMode.refresh = kDefaultRefresh;
  }
  if (host::Host* current = host::CurrentHost()) current->SetFullscreen(true);
  BroadcastDisplayChange(mode.bitsPerPixel, mode.width, mode.height);
}

// Nothing happens, not even a broadcast, when no mode is set.
void RestoreDesktop() {
  {
    std::lock_guard<std::mutex> lock(modeMutex);
    if (!modeSet) return;
    modeSet = false;
  }
  if (host::Host* current = host::CurrentHost()) current->SetFullscreen(false);
  Mode desktop = Desktop();
  BroadcastDisplayChange(desktop.bitsPerPixel, desktop.width, desktop.height);
}

// The 16-bit layout follows the use555 setting; any depth other than 8, 16 or 24 is treated as
// 32-bit.
pixels::Layout LayoutForDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return pixels::Palette8();
    case 16: return SettingsRecord().use555 ? pixels::Rgb555() : pixels::Rgb565();
    case 24: return pixels::Rgb888();
    default: return pixels::Xrgb8888();
  }
}

// The clock is read before the stopped check, so a stopped blank still moves the virtual clock.
bool InVerticalBlank() {
  std::uint64_t now = NowNs();
  if (SettingsRecord().blankStopped) return false;
  std::uint64_t period = PeriodNs();
  return now % period >= BlankStartNs(period);
}

// line = phase * height / start: with 480 lines and phase at half of start, the result is 240.
// Inside the blank the value runs past the last line and the result is false. A stopped blank pins
// the phase at start - 1, the last visible line.
bool ScanLine(std::uint32_t* line) {
  std::uint64_t now = NowNs();
  std::uint64_t period = PeriodNs();
  std::uint64_t start = BlankStartNs(period);
  std::uint64_t phase = SettingsRecord().blankStopped ? start - 1 : now % period;
  std::uint64_t height = static_cast<std::uint64_t>(std::max(Current().height, 1));
  *line = static_cast<std::uint32_t>(phase * height / start);
  return phase < start;
}

void WaitForBlankStart() {
  if (SettingsRecord().blankStopped) return;
  std::uint64_t now = NowNs();
  std::uint64_t period = PeriodNs();
  std::uint64_t start = BlankStartNs(period);
  std::uint64_t phase = now % period;
  // Before the blank the wait reaches this period's start; inside the blank it reaches the next
  // period's start. At 60 Hz with phase 16000000, the wait is 16666666 - 16000000 + 15833333 =
  // 16499999 ns.
  std::uint64_t wait = phase < start ? start - phase : period - phase + start;
  if (virtual_clock::On()) {
    virtual_clock::Advance(wait);
    return;
  }
  timespec pause{static_cast<time_t>(wait / 1000000000ull), static_cast<long>(wait % 1000000000ull)};
  // An interrupted nanosleep leaves the remaining time in pause, so the loop sleeps only for what
  // is left.
  while (nanosleep(&pause, &pause) != 0) {
  }
}

void ShowPrimary(const pixels::View& primary) {
  // A primary in the client pixels' own layout is shown from its memory: the present then copies
  // the frame once, as a GDI copy into the window does.
  if (primary.pitch > 0 && pixels::SameLayout(primary.layout, pixels::Xrgb8888()) &&
      window_system::ShowClientFromDisplay(reinterpret_cast<const std::uint32_t*>(primary.origin), primary.width,
                                           primary.height, primary.pitch)) {
    return;
  }
  // The general path: the client pixels are drawn through a callback with the client rectangle
  // expressed in primary coordinates.
  window_system::DrawClientPixels(nullptr, true, [&primary](std::uint32_t* pixelsOfClient, int width, int height,
                                                            const Rect& client) {
    pixels::View clientView{reinterpret_cast<std::uint8_t*>(pixelsOfClient), width, height, width * 4,
                            pixels::Xrgb8888(), nullptr};
    // Only the overlap of the client rectangle and the primary is copied; a client left of -10
    // puts primary column 0 at client column 10.
    int left = std::max(client.left, 0), top = std::max(client.top, 0);
    int right = std::min(client.right, primary.width), bottom = std::min(client.bottom, primary.height);
    if (right > left && bottom > top) {
      pixels::CopyPixels(clientView, left - client.left, top - client.top, primary, left, top, right - left,
                         bottom - top);
    }
  });
}

// The record itself is returned, so changes made through it apply to every later query.
Settings& CurrentSettings() { return SettingsRecord(); }

void ResetSettings() { SettingsRecord() = Settings{DefaultModes(), false, false}; }

}  // namespace pf::display
