// Window classes and windows: creation and destruction, visibility, title, rectangles and styles,
// placement, foreground and topmost, painting bookkeeping. The first top-level window of the
// process is shown through the host; its client area is the host window.
#include "platform/host/host.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_testing.h"

#include <algorithm>
#include <map>
#include <memory>

namespace pf {
namespace {

// This is a registered class. `info.className` is cleared on registration because that pointer
// belongs to the caller, so the name lives in `name` and in the map key.
struct ClassRecord {
  WindowClass info;
  std::string name;
};

std::map<std::string, ClassRecord>& Classes() {
  static std::map<std::string, ClassRecord> classes;
  return classes;
}

// This is a bare handle that nothing revalidates when it is stored. Readers pass it through Find,
// so a destroyed window reads as null, and DestroyWindow also clears it.
WindowHandle foreground = nullptr;

// Frame sizes of the styles: fixed dialog frame 3, sizable frame 4, thin border 1, client edge 2,
// caption 19, menu bar 19.
constexpr int kFixedFrame = 3;
constexpr int kSizableFrame = 4;
constexpr int kThinBorder = 1;
constexpr int kClientEdge = 2;
constexpr int kCaptionHeight = 19;
constexpr int kMenuHeight = 19;
constexpr std::uint32_t kDialogFrame = 0x00400000u;

// Only one of sizable frame, dialog frame and thin border counts, in that order of priority, and a
// client edge adds to it. For example, WS_THICKFRAME | WS_BORDER with WS_EX_CLIENTEDGE gives 4 + 2
// = 6.
int FrameWidth(std::uint32_t style, std::uint32_t exStyle) {
  int frame = 0;
  if (style & WS_THICKFRAME) {
    frame = kSizableFrame;
  } else if (style & kDialogFrame) {
    frame = kFixedFrame;
  } else if (style & WS_BORDER) {
    frame = kThinBorder;
  }
  if (exStyle & WS_EX_CLIENTEDGE) frame += kClientEdge;
  return frame;
}

// The host is looked up again on every call, so a host that goes away is seen as null at the next
// call.
host::Host* Host() { return host::CurrentHost(); }

}  // namespace

namespace window_system {

// The mutex is recursive so that a thread already holding it can lock it again. This happens when
// a caller's callback or window procedure re-enters these functions.
std::recursive_mutex& Mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::vector<WindowRecord*>& Windows() {
  static std::vector<WindowRecord*> windows;
  return windows;
}

// A handle is a record's address. Matching it against the registered pointers before use means a
// stale or foreign handle yields null instead of being dereferenced. The cost is linear in the
// number of windows.
WindowRecord* Find(WindowHandle window) {
  if (window == nullptr) return nullptr;
  auto& all = Windows();
  return std::find(all.begin(), all.end(), window) != all.end() ? window : nullptr;
}

// CreateWindowEx sets `hostWindow` only while no record has it, so at most one live record carries
// the flag.
WindowRecord* HostWindow() {
  for (WindowRecord* record : Windows()) {
    if (record->hostWindow) return record;
  }
  return nullptr;
}

// Adjusting an all-zero rectangle gives the frame insets, which are then taken off the window
// rectangle. With full WS_CAPTION and WS_THICKFRAME and no menu, zero becomes (-4, -23, 4, 4), so
// window (100, 100, 740, 580) gives client (104, 123, 736, 576).
Rect ClientScreenRect(const WindowRecord& record) {
  Rect zero{0, 0, 0, 0};
  AdjustWindowRectEx(&zero, record.style, record.menu != nullptr, record.exStyle);
  return Rect{record.windowRect.left - zero.left, record.windowRect.top - zero.top,
              record.windowRect.right - zero.right, record.windowRect.bottom - zero.bottom};
}

// State changes under the lock, but WM_MOVE and WM_SIZE go out only after the lock is released, so
// window procedures run without Mutex held.
void PlaceWindow(WindowHandle window, const Rect& newRect, bool redraw, const Rect* previousClient) {
  bool moved = false, sized = false;
  Rect client{};
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    WindowRecord* record = Find(window);
    if (record == nullptr) return;
    // Callers that have already changed the styles pass the client rectangle from before that
    // change. Otherwise the old client rectangle would be computed from the new styles, and a real
    // move or resize could go unreported.
    Rect oldClient = previousClient != nullptr ? *previousClient : ClientScreenRect(*record);
    record->windowRect = newRect;
    client = ClientScreenRect(*record);
    // Moved compares the client origins and sized compares the client extents. A pure move keeps
    // the existing paint region unless `redraw` is set.
    moved = client.left != oldClient.left || client.top != oldClient.top;
    sized = client.right - client.left != oldClient.right - oldClient.left ||
            client.bottom - client.top != oldClient.bottom - oldClient.top;
    if (record->hostWindow && Host() != nullptr) {
      if (moved) Host()->SetPosition(client.left, client.top);
      if (sized) Host()->SetClientSize(client.right - client.left, client.bottom - client.top);
    }
    // A resize or a redraw request invalidates the whole client area in client coordinates,
    // replacing any smaller pending region.
    if (sized || redraw) {
      record->needsPaint = true;
      record->paintRect = Rect{0, 0, client.right - client.left, client.bottom - client.top};
    }
  }
  // The low value keeps its low 16 bits and the high value is shifted above it. Client (-5, 10)
  // packs to 0x000AFFFB, so a negative x survives as a 16-bit two's complement value.
  auto pack = [](int low, int high) {
    return static_cast<LParam>((static_cast<std::uint32_t>(low) & 0xFFFF) | (static_cast<std::uint32_t>(high) << 16));
  };
  // WM_MOVE is sent before WM_SIZE, and each is sent only for what actually changed.
  if (moved) SendMessage(window, WM_MOVE, 0, pack(client.left, client.top));
  if (sized) SendMessage(window, WM_SIZE, SIZE_RESTORED, pack(client.right - client.left, client.bottom - client.top));
}

}  // namespace window_system

using window_system::Find;
using window_system::Mutex;

std::uint16_t RegisterClass(const WindowClass* windowClass) {
  if (windowClass == nullptr || windowClass->className == nullptr || windowClass->procedure == nullptr ||
      testing::ShouldFail("RegisterClass")) {
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  std::string name = windowClass->className;
  // A duplicate class name is refused with 0, and the first registration keeps its procedure.
  if (Classes().count(name) != 0) return 0;
  ClassRecord record{*windowClass, name};
  record.info.className = nullptr;
  Classes().emplace(name, record);
  // The returned atom is 0xC000 plus the number of registered classes after the insert, so the
  // first class yields 0xC001.
  return static_cast<std::uint16_t>(0xC000 + Classes().size());
}

bool UnregisterClass(const char* className, void*) {
  if (className == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // A class in use by any live window cannot be removed. Its name and procedure are copied into
  // each record, not looked up later.
  for (WindowRecord* record : window_system::Windows()) {
    if (record->className == className) return false;   // still in use
  }
  return Classes().erase(className) != 0;
}

WindowHandle CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title, std::uint32_t style,
                            int x, int y, int width, int height, WindowHandle parent, void* menu, void* /*instance*/) {
  if (className == nullptr || testing::ShouldFail("CreateWindowEx")) return nullptr;
  auto record = std::make_unique<WindowRecord>();
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    auto found = Classes().find(className);
    // An unknown class name returns null with nothing registered, and the unique_ptr frees the
    // record.
    if (found == Classes().end()) return nullptr;
    record->className = className;
    record->procedure = found->second.info.procedure;
    record->style = style;
    record->exStyle = exStyle;
    // A negative width or height is clamped to 0, so the window rectangle is never inverted. A
    // frame larger than that can still leave an empty client area.
    record->windowRect = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    record->title = title != nullptr ? title : "";
    record->threadId = GetCurrentThreadId();
    record->imeEnabled = true;
    record->menu = static_cast<MenuHandle>(menu);
    // Only a top-level window created while no host window exists becomes the host window. That is
    // the first one, or the next one after the host window is destroyed.
    record->hostWindow = parent == nullptr && window_system::HostWindow() == nullptr;
    if (record->hostWindow) {
      Rect client = window_system::ClientScreenRect(*record);
      host::Host* current = Host();
      // The host window opens at the client size with the title converted from CP932. If there is
      // no host or opening fails, the function returns null and the record is freed without ever
      // being registered.
      if (current == nullptr || !current->OpenWindow(Cp932ToUtf8(record->title).c_str(), client.right - client.left,
                                                     client.bottom - client.top, (style & WS_VISIBLE) != 0)) {
        return nullptr;
      }
      current->SetPosition(client.left, client.top);
    }
    // A window created visible starts with its whole client area invalid, so the first
    // UpdateWindow sends it WM_PAINT.
    record->visible = (style & WS_VISIBLE) != 0;
    if (record->visible) {
      Rect client = window_system::ClientScreenRect(*record);
      record->needsPaint = true;
      record->paintRect = Rect{0, 0, client.right - client.left, client.bottom - client.top};
    }
    window_system::Windows().push_back(record.get());
    // This makes sure the creating thread has a queue, so messages can be posted to its windows.
    window_system::QueueOf(record->threadId);
  }
  // Ownership passes to the registry, and DestroyWindow deletes the record. WM_CREATE is sent
  // after registration and after the lock is released, so Find succeeds inside the window
  // procedure.
  WindowHandle handle = record.release();
  SendMessage(handle, WM_CREATE, 0, 0);
  return handle;
}

bool DestroyWindow(WindowHandle window) {
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    // The lock is dropped before WM_DESTROY so the procedure runs unlocked. The window is then
    // looked up again, because the procedure may have destroyed it.
    if (Find(window) == nullptr) return false;
  }
  SendMessage(window, WM_DESTROY, 0, 0);
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr) return true;   // destroyed again from inside WM_DESTROY
  auto& all = window_system::Windows();
  all.erase(std::find(all.begin(), all.end(), record));
  // Posted messages still aimed at this window are removed from its thread's queue, so none are
  // delivered to a freed handle.
  auto& posted = window_system::QueueOf(record->threadId).posted;
  posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const Message& m) { return m.window == window; }),
               posted.end());
  window_system::ForgetInputState(window);
  window_system::ForgetHooks(window);
  // Once this record is gone, HostWindow returns null, so the next top-level window created
  // becomes the host window.
  if (record->hostWindow && Host() != nullptr) Host()->CloseWindow();
  if (foreground == window) foreground = nullptr;
  delete record;
  return true;
}

bool IsWindow(WindowHandle window) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  return Find(window) != nullptr;
}

// Any command other than SW_HIDE shows the window, and SW_MINIMIZE also marks it iconic. The
// previous visibility is returned, not success.
bool ShowWindow(WindowHandle window, int command) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  bool was = record->visible;
  record->visible = command != SW_HIDE;
  record->iconic = command == SW_MINIMIZE;
  if (record->visible) {
    record->style |= WS_VISIBLE;
  } else {
    record->style &= ~WS_VISIBLE;
  }
  if (record->hostWindow && Host() != nullptr) {
    Host()->Show(record->visible);
    if (record->iconic) Host()->Minimize();
  }
  // Only a hidden-to-visible change invalidates the whole client area, and it takes the foreground
  // unless the window is minimized.
  if (record->visible && !was) {
    Rect client = window_system::ClientScreenRect(*record);
    record->needsPaint = true;
    record->paintRect = Rect{0, 0, client.right - client.left, client.bottom - client.top};
    if (!record->iconic) foreground = window;
  }
  return was;
}

// WM_PAINT is sent only when paint is pending and the window is visible, and only after the lock
// is released. A window with no pending paint still returns true.
bool UpdateWindow(WindowHandle window) {
  bool paint;
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    paint = record->needsPaint && record->visible;
  }
  if (paint) SendMessage(window, WM_PAINT, 0, 0);
  return true;
}

bool SetWindowText(WindowHandle window, const char* text) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  record->title = text != nullptr ? text : "";
  if (record->hostWindow && Host() != nullptr) Host()->SetTitle(Cp932ToUtf8(record->title).c_str());
  return true;
}

// Regions merge into their bounding box: pending (0, 0, 10, 10) plus (20, 5, 30, 40) gives (0, 0,
// 30, 40). A null rectangle means the whole client area. The erase flag is ignored.
bool InvalidateRect(WindowHandle window, const Rect* rect, bool) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  Rect client = window_system::ClientScreenRect(*record);
  Rect whole{0, 0, client.right - client.left, client.bottom - client.top};
  Rect add = rect != nullptr ? *rect : whole;
  if (record->needsPaint) {
    Rect& r = record->paintRect;
    r = Rect{std::min(r.left, add.left), std::min(r.top, add.top), std::max(r.right, add.right),
             std::max(r.bottom, add.bottom)};
  } else {
    record->paintRect = add;
  }
  record->needsPaint = true;
  return true;
}

// Any pending paint is cleared in full, whatever rectangle is passed.
bool ValidateRect(WindowHandle window, const Rect*) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  record->needsPaint = false;
  return true;
}

// The pending region is handed out and cleared, or an empty rectangle when none is pending.
// Erasing is never requested.
bool BeginPaint(WindowHandle window, PaintInfo* out) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr || out == nullptr) return false;
  out->paint = record->needsPaint ? record->paintRect : Rect{0, 0, 0, 0};
  out->erase = false;
  record->needsPaint = false;
  return true;
}

// EndPaint only reports whether the handle is still a live window.
bool EndPaint(WindowHandle window, const PaintInfo*) { return IsWindow(window); }

// The rectangle is clipped to the client area: (-5, -5, 20, 20) on a 640 x 480 client fills rows 0
// to 19, columns 0 to 19. An empty client area returns true without drawing.
bool FillClientRect(WindowHandle window, const Rect* rect, std::uint32_t color) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr || rect == nullptr) return false;
  Rect client = window_system::ClientScreenRect(*record);
  int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return true;
  window_system::SizeClientPixels(record, width, height);
  auto& pixels = record->clientPixels;
  int left = std::max(rect->left, 0), right = std::min(rect->right, width);
  int top = std::max(rect->top, 0), bottom = std::min(rect->bottom, height);
  for (int y = top; y < bottom; ++y) {
    std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + left,
              pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + right, color & 0xFFFFFFu);
  }
  // After each fill the whole client buffer is presented at once, not just the filled rectangle.
  if (record->hostWindow && Host() != nullptr) Host()->Present(pixels.data(), width, height, width * 4);
  return true;
}

std::int32_t GetWindowLong(WindowHandle window, int index) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr) return 0;
  // Only the style and extended style are readable. Any other index, or a dead handle, gives 0.
  if (index == GWL_STYLE) return static_cast<std::int32_t>(record->style);
  if (index == GWL_EXSTYLE) return static_cast<std::int32_t>(record->exStyle);
  return 0;
}

std::int32_t SetWindowLong(WindowHandle window, int index, std::int32_t value) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr) return 0;
  std::uint32_t* field = index == GWL_STYLE ? &record->style : index == GWL_EXSTYLE ? &record->exStyle : nullptr;
  if (field == nullptr) return 0;
  std::int32_t old = static_cast<std::int32_t>(*field);
  *field = static_cast<std::uint32_t>(value);
  return old;
}

bool GetWindowRect(WindowHandle window, Rect* out) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr || out == nullptr) return false;
  *out = record->windowRect;
  return true;
}

bool GetClientRect(WindowHandle window, Rect* out) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr || out == nullptr) return false;
  Rect client = window_system::ClientScreenRect(*record);
  *out = Rect{0, 0, std::max(client.right - client.left, 0), std::max(client.bottom - client.top, 0)};
  return true;
}

bool ClientToScreen(WindowHandle window, Point* point) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr || point == nullptr) return false;
  Rect client = window_system::ClientScreenRect(*record);
  point->x += client.left;
  point->y += client.top;
  return true;
}

bool AdjustWindowRectEx(Rect* rect, std::uint32_t style, bool menu, std::uint32_t exStyle) {
  if (rect == nullptr) return false;
  int frame = FrameWidth(style, exStyle);
  // The caption counts only when every bit of WS_CAPTION is set. The caption and menu bar extend
  // only the top, while the frame grows all four sides.
  int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
  rect->left -= frame;
  rect->right += frame;
  rect->top -= frame + caption + (menu ? kMenuHeight : 0);
  rect->bottom += frame;
  return true;
}

bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height,
                  std::uint32_t flags) {
  Rect rect;
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    WindowRecord* record = Find(window);
    if (record == nullptr) return false;
    rect = record->windowRect;
    // Only topmost and not-topmost change z-order here, and any other `insertAfter` is ignored.
    // The host follows only for the host window.
    if (!(flags & SWP_NOZORDER) && (insertAfter == kTopmost || insertAfter == kNoTopmost)) {
      bool topmost = insertAfter == kTopmost;
      record->exStyle = topmost ? (record->exStyle | WS_EX_TOPMOST) : (record->exStyle & ~WS_EX_TOPMOST);
      if (record->hostWindow && Host() != nullptr) Host()->SetAlwaysOnTop(topmost);
    }
    if (flags & SWP_SHOWWINDOW) {
      record->visible = true;
      record->style |= WS_VISIBLE;
      if (record->hostWindow && Host() != nullptr) Host()->Show(true);
    }
  }
  // Moving keeps the size: (0, 0, 100, 50) moved to (10, 20) becomes (10, 20, 110, 70). With
  // SWP_NOSIZE the size is kept, and with SWP_NOMOVE the position is kept.
  if (!(flags & SWP_NOMOVE)) {
    rect.right += x - rect.left;
    rect.bottom += y - rect.top;
    rect.left = x;
    rect.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    rect.right = rect.left + std::max(width, 0);
    rect.bottom = rect.top + std::max(height, 0);
  }
  // PlaceWindow takes the lock again itself. If the window was destroyed since the rectangle was
  // read, it finds nothing and sends nothing, yet this still returns true.
  window_system::PlaceWindow(window, rect, !(flags & SWP_NOREDRAW));
  return true;
}

bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  if (!IsWindow(window)) return false;
  window_system::PlaceWindow(window, Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)}, repaint);
  return true;
}

WindowHandle GetForegroundWindow() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  // Find turns a foreground window that has since been destroyed into null.
  return Find(foreground);
}

bool SetForegroundWindow(WindowHandle window) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  foreground = window;
  if (record->hostWindow && Host() != nullptr) Host()->Raise();
  return true;
}

bool BringWindowToTop(WindowHandle window) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr) return false;
  if (record->hostWindow && Host() != nullptr) Host()->Raise();
  return true;
}

WindowHandle SetActiveWindow(WindowHandle window) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowHandle previous = Find(foreground);
  // The previous foreground is returned even when `window` is unknown, and in that case the
  // foreground is left as it was.
  if (Find(window) != nullptr) foreground = window;
  return previous;
}

bool IsIconic(WindowHandle window) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  return record != nullptr && record->iconic;
}

std::uint32_t GetWindowThreadProcessId(WindowHandle window, std::uint32_t* processId) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  // Every live window reports process id 1 and a dead handle reports 0.
  if (processId != nullptr) *processId = record != nullptr ? 1 : 0;
  return record != nullptr ? record->threadId : 0;
}

// Thread input is not linked. The call only reports success.
bool AttachThreadInput(std::uint32_t, std::uint32_t, bool) { return true; }

void BroadcastDisplayChange(int bitsPerPixel, int width, int height) {
  std::vector<WindowHandle> targets;
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    // The handles are copied under the lock and posted after it is released. A window destroyed in
    // between only misses the message, since DestroyWindow purges its queued messages.
    targets.assign(window_system::Windows().begin(), window_system::Windows().end());
  }
  // Width and height are each cut to 16 bits: 640 x 480 packs to 0x01E00280.
  LParam size = static_cast<LParam>((static_cast<std::uint32_t>(width) & 0xFFFF) |
                                    ((static_cast<std::uint32_t>(height) & 0xFFFF) << 16));
  for (WindowHandle window : targets) PostMessage(window, WM_DISPLAYCHANGE, static_cast<WParam>(bitsPerPixel), size);
}

namespace testing {

WindowHandle HostWindowHandle() {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  return window_system::HostWindow();
}

bool WindowNeedsPaint(WindowHandle window) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  return record != nullptr && record->needsPaint;
}

bool ClientPixels(WindowHandle window, std::vector<std::uint32_t>* pixels) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = Find(window);
  if (record == nullptr || pixels == nullptr) return false;
  // A frame still held by the host is copied back first, so tests see what was last shown rather
  // than a stale buffer.
  if (record->clientPixelsInHost) {
    const Rect client = window_system::ClientScreenRect(*record);
    window_system::SizeClientPixels(record, client.right - client.left, client.bottom - client.top);
  }
  *pixels = record->clientPixels;
  return true;
}

}  // namespace testing
}  // namespace pf
