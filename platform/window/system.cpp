// The cursor's show count, system metrics, the desktop mode, system parameters, the OEM code page
// and message boxes.
#include "platform/host/host.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_testing.h"

#include <atomic>

namespace pf {
namespace {

// The cursor is visible while the count is 0 or more. One ShowCursor(false) takes it to -1 and
// hides it, and a matching ShowCursor(true) brings it back to 0 and shows it.
std::atomic<int> cursorShowCount{0};
std::atomic<std::uint32_t> foregroundLockTimeout{200000};
std::atomic<bool> screenSaverActive{true};
std::atomic<window_system::DisplayModeSource> displayModeSource{nullptr};

}  // namespace

int ShowCursor(bool show) {
  // Pre-increment or pre-decrement on the atomic yields the new count in one step, so concurrent
  // callers each get their own result.
  int count = show ? ++cursorShowCount : --cursorShowCount;
  host::Host* current = host::CurrentHost();
  if (current != nullptr) current->SetCursorVisible(count >= 0);
  return count;
}

bool GetCursorPos(Point* out) {
  if (out == nullptr) return false;
  int x = 0, y = 0;
  host::Host* current = host::CurrentHost();
  // The host's position is taken as client-relative. Adding the host window's client origin below
  // turns it into screen coordinates. With no host, the point starts at (0, 0).
  if (current != nullptr) current->MousePosition(&x, &y);
  std::lock_guard<std::recursive_mutex> lock(window_system::Mutex());
  WindowRecord* record = window_system::HostWindow();
  if (record != nullptr) {
    Rect client = window_system::ClientScreenRect(*record);
    x += client.left;
    y += client.top;
  }
  *out = Point{x, y};
  return true;
}

void window_system::SetDisplayModeSource(DisplayModeSource source) { displayModeSource = source; }

void GetDesktopMode(int* width, int* height, int* bitsPerPixel) {
  host::Host* current = host::CurrentHost();
  host::DesktopMode mode = current != nullptr ? current->Desktop() : host::DesktopMode{0, 0, 0};
  // The source is read once into a local, so a concurrent SetDisplayModeSource cannot swap it
  // between the check and the call. The source's return value is ignored: `mode` keeps whatever
  // values the source leaves in it.
  window_system::DisplayModeSource source = displayModeSource;
  if (source != nullptr) source(&mode.width, &mode.height, &mode.bitsPerPixel);
  if (width != nullptr) *width = mode.width;
  if (height != nullptr) *height = mode.height;
  if (bitsPerPixel != nullptr) *bitsPerPixel = mode.bitsPerPixel;
}

int GetSystemMetrics(int index) {
  int width = 0, height = 0;
  switch (index) {
    // The screen size follows GetDesktopMode, so a full-screen mode reported by the display layer
    // replaces the desktop's size here.
    case SM_CXSCREEN: GetDesktopMode(&width, nullptr, nullptr); return width;
    case SM_CYSCREEN: GetDesktopMode(nullptr, &height, nullptr); return height;
    case SM_CXFRAME:
    // These frame, caption, menu, edge and border sizes match the constants AdjustWindowRectEx
    // uses in window placement, so sizes computed from these metrics agree with it. Unknown
    // indexes give 0.
    case SM_CYFRAME: return 4;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return 3;
    case SM_CYCAPTION:
    case SM_CYMENU: return 19;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    default: return 0;
  }
}

bool SystemParametersInfo(std::uint32_t action, std::uint32_t param, void* data, std::uint32_t) {
  host::Host* current = host::CurrentHost();
  switch (action) {
    case SPI_SETSCREENSAVEACTIVE:
      // Any nonzero `param` turns the screen saver on, both in the stored flag and on the host.
      screenSaverActive = param != 0;
      if (current != nullptr) current->SetScreenSaver(param != 0);
      return true;
    case SPI_SCREENSAVERRUNNING:
      // A system that believes its screen saver runs keeps the system keys from the user: here the
      // host's keyboard grab, as the message-hook module takes it on later systems.
      if (current != nullptr) current->SetKeyboardGrab(param != 0);
      return true;
    case SPI_GETFOREGROUNDLOCKTIMEOUT:
      if (data == nullptr) return false;
      *static_cast<std::uint32_t*>(data) = foregroundLockTimeout;
      return true;
    case SPI_SETFOREGROUNDLOCKTIMEOUT:
      // The new timeout travels in the pointer value itself, not in what the pointer points to,
      // and `param` is ignored.
      foregroundLockTimeout = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
      return true;
    default: return false;
  }
}

namespace {
std::atomic<std::uint32_t> g_oemCodePage{932};
}  // namespace

std::uint32_t GetOEMCP() { return g_oemCodePage.load(); }
// Tests replace the value GetOEMCP returns. The atomic lets this happen while other threads read
// it.
void testing::SetOemCodePage(std::uint32_t codePage) { g_oemCodePage.store(codePage); }

// Caption and text are read as CP932 and converted to UTF-8 for the host, with null taken as
// empty. The function returns 1 whether or not a host showed the box.
int MessageBox(WindowHandle, const char* text, const char* caption, std::uint32_t) {
  host::Host* current = host::CurrentHost();
  std::string captionUtf8 = Cp932ToUtf8(caption != nullptr ? caption : "");
  std::string textUtf8 = Cp932ToUtf8(text != nullptr ? text : "");
  if (current != nullptr) current->ShowMessageBox(captionUtf8.c_str(), textUtf8.c_str());
  return 1;
}

}  // namespace pf
