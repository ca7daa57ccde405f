// The client pixels the drawing layers share with the window system.
#include "platform/window/display_link.h"

#include <mutex>
#include <vector>

#include "platform/host/host.h"
#include "platform/window/window_internal.h"

namespace pf::window_system {

// Mutex stays held across `draw`, so the callback runs with the registry and this record locked.
// The mutex is recursive, so `draw` may call window functions on the same thread.
bool DrawClientPixels(WindowHandle window, bool present, const ClientPixelsDraw& draw) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = window == nullptr ? HostWindow() : Find(window);
  if (record == nullptr) return false;
  const Rect client = ClientScreenRect(*record);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return false;
  // Sizing first takes back a frame the host holds after ShowClientFromDisplay, so `draw` paints
  // over what was last shown rather than over zeros.
  SizeClientPixels(record, width, height);
  std::vector<std::uint32_t>& clientPixels = record->clientPixels;
  draw(clientPixels.data(), width, height, client);
  if (present && record->hostWindow) {
    // The pitch is width * 4 because the client pixels are packed 32-bit rows with no padding.
    if (host::Host* current = host::CurrentHost()) current->Present(clientPixels.data(), width, height, width * 4);
  }
  return true;
}

bool ShowClientFromDisplay(const std::uint32_t* display, int width, int height, std::ptrdiff_t pitchBytes) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  WindowRecord* record = HostWindow();
  host::Host* current = host::CurrentHost();
  if (record == nullptr || current == nullptr) return false;
  const Rect client = ClientScreenRect(*record);
  // The client area must lie wholly inside the display. A client at (10, 20)-(650, 500) on a
  // 640-wide display is refused, since 650 > 640.
  if (client.left < 0 || client.top < 0 || client.right > width || client.bottom > height ||
      client.right <= client.left || client.bottom <= client.top) {
    return false;
  }
  // This is the byte offset of the client's top-left pixel: whole rows at the pitch, then 4 bytes
  // per pixel. Top 20, left 10 and pitch 2560 give 20 * 2560 + 40 = 51240.
  const auto* origin = reinterpret_cast<const std::uint8_t*>(display) + client.top * pitchBytes +
                       static_cast<std::ptrdiff_t>(client.left) * 4;
  current->Present(reinterpret_cast<const std::uint32_t*>(origin), client.right - client.left,
                   client.bottom - client.top, static_cast<int>(pitchBytes));
  // After this the host holds the only copy of this frame, so the next SizeClientPixels copies it
  // back before anything draws on or reads the window.
  record->clientPixelsInHost = true;
  return true;
}

void SizeClientPixels(WindowRecord* record, int width, int height) {
  std::vector<std::uint32_t>& clientPixels = record->clientPixels;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // When the host holds the last frame, the flag is cleared and the frame is copied back. With no
  // host, or a failed copy, the buffer falls back to zeros.
  if (record->clientPixelsInHost) {
    record->clientPixelsInHost = false;
    clientPixels.resize(count);
    host::Host* current = host::CurrentHost();
    if (current != nullptr && current->CopyLastFrame(clientPixels.data(), width, height)) return;
    clientPixels.assign(count, 0);
  }
  // Otherwise the contents persist across calls, and only a change of size discards them, leaving
  // a zero-filled buffer.
  if (clientPixels.size() != count) clientPixels.assign(count, 0);
}

}  // namespace pf::window_system
