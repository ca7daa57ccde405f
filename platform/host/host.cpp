// The parts every host shares: injected events first, the key and mouse-button state seen through
// the events, the virtual pads of tests and scripts, the last presented frame and its optional dump
// as PNG, and the choice of host.
#include "platform/host/host.h"

#include "platform/host/frame_dump.h"
#include "platform/host/frame_fit.h"
#include "platform/host/host_testing.h"
#include "platform/host/hosts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <ctime>
#include <memory>

namespace pf::host {
namespace {

// Atomic so that a test can swap the watcher while Present reads it.
std::atomic<pf::testing::PresentedFrameWatcher> g_frameWatcher{nullptr};

// Guards the injected events, which tests add from their own thread while PollEvent takes them in
// order of arrival.
std::mutex injectedMutex;
std::deque<Event> injectedEvents;

bool TakeInjected(Event* out) {
  std::lock_guard<std::mutex> lock(injectedMutex);
  if (injectedEvents.empty()) return false;
  *out = injectedEvents.front();
  injectedEvents.pop_front();
  return true;
}

void Inject(const Event& event) {
  std::lock_guard<std::mutex> lock(injectedMutex);
  injectedEvents.push_back(event);
}

Event MakeEvent(EventKind kind) {
  Event event{};
  event.kind = kind;
  return event;
}

// The text is cut to 255 bytes plus the terminator, and a null source gives an empty string.
void CopyText(char (&dst)[256], const char* src) {
  std::snprintf(dst, sizeof dst, "%s", src != nullptr ? src : "");
}

// Pads that tests and input scripts plug in; on every host, listed before the host's own.
constexpr int kVirtualPadSlots = 16;
struct VirtualPad {
  // The slot index is also the pad's id, which is how ReadPad and RumblePad find it.
  bool plugged;
  PadInfo info;
  PadReading reading;
  // The last rumble asked for, kept only so that PadRumble can report it.
  int rumbleLow, rumbleHigh, rumbleMilliseconds;
};
std::mutex virtualPadMutex;
VirtualPad virtualPads[kVirtualPadSlots];

// Returns null for any slot outside 0 to 15, and every caller ignores the request then.
VirtualPad* VirtualPadAt(int slot) { return slot >= 0 && slot < kVirtualPadSlots ? &virtualPads[slot] : nullptr; }

void PlugVirtualPad(int slot, const char* name, int axes, int buttons, int hats, bool rumble) {
  std::lock_guard<std::mutex> lock(virtualPadMutex);
  VirtualPad* pad = VirtualPadAt(slot);
  if (pad == nullptr) return;
  *pad = VirtualPad{};
  pad->plugged = true;
  pad->info.id = slot;
  std::snprintf(pad->info.name, sizeof pad->info.name, "%s", name != nullptr && *name != '\0' ? name : "Virtual Pad");
  std::snprintf(pad->info.path, sizeof pad->info.path, "virtual/%d", slot);
  // Counts are clamped to 0 through the kMax limits, never refused.
  pad->info.axisCount = std::clamp(axes, 0, kMaxPadAxes);
  pad->info.buttonCount = std::clamp(buttons, 0, kMaxPadButtons);
  pad->info.hatCount = std::clamp(hats, 0, kMaxPadHats);
  pad->info.rumble = rumble;
}

// One scripted change: plug, unplug, a button, an axis or a hat.
void ApplyPadEvent(const Event& event) {
  if (event.value == kPadPlug) {
    // A scripted plug always gets the full counts and rumble, and takes its name from event.text.
    PlugVirtualPad(event.key, event.text, kMaxPadAxes, kMaxPadButtons, kMaxPadHats, true);
    return;
  }
  std::lock_guard<std::mutex> lock(virtualPadMutex);
  VirtualPad* pad = VirtualPadAt(event.key);
  // Changes for a slot that is unplugged or out of range are dropped.
  if (pad == nullptr || !pad->plugged) return;
  switch (event.value) {
    case kPadUnplug: pad->plugged = false; break;
    case kPadButton:
      if (event.x >= 0 && event.x < kMaxPadButtons) {
        // event.x is the button index and event.y says whether it is pressed.
        const std::uint32_t bit = 1u << event.x;
        pad->reading.buttons = event.y != 0 ? (pad->reading.buttons | bit) : (pad->reading.buttons & ~bit);
      }
      break;
    case kPadAxis:
      if (event.x >= 0 && event.x < kMaxPadAxes) {
        pad->reading.axes[event.x] = static_cast<std::int16_t>(std::clamp(event.y, -32768, 32767));
      }
      break;
    case kPadHat:
      // Only the low four bits of a hat value are kept.
      if (event.x >= 0 && event.x < kMaxPadHats) pad->reading.hats[event.x] = static_cast<std::uint8_t>(event.y & 15);
      break;
    default: break;
  }
}

std::uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Nanoseconds from a monotonic clock, used as the deadline for held taps.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

bool DisplayPresent() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Without a display the window cannot be shown; running on unseen would leave the user with a
// program that never ends, so headless must be asked for.
std::unique_ptr<Host> ChooseHost() {
  const char* chosen = std::getenv("ZELVO_HOST");
  // Unset or empty means SDL when a display exists; any other value that is not "headless" also
  // picks SDL.
  if (chosen == nullptr || *chosen == '\0') {
    if (!DisplayPresent()) {
      std::fprintf(stderr,
                   "%s: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "set ZELVO_HOST=headless to run without one\n",
                   program_invocation_short_name);
      // CurrentHost then returns null for the whole run, and every caller checks for that.
      return nullptr;
    }
    return MakeSdlHost();
  }
  return std::strcmp(chosen, "headless") == 0 ? MakeHeadlessHost() : MakeSdlHost();
}

}  // namespace

bool Host::PollEvent(Event* out) {
  for (;;) {
    // Injected events go first and the host's own come after; pad events are applied here and
    // never returned, so the loop goes on to the next event.
    if (!TakeInjected(out) && !PollHostEvent(out)) return false;
    if (out->kind != EventKind::kPad) break;
    ApplyPadEvent(*out);
    // The notice code is 2 for pads, 0 for keys and 1 for mouse buttons.
    if (inputNotice_ != nullptr) inputNotice_(2);
  }
  // A key outside 0 to 511 is still returned, but its state is not tracked.
  if ((out->kind == EventKind::kKeyDown || out->kind == EventKind::kKeyUp) && out->key >= 0 && out->key < 512) {
    NoteKey(out->key, out->kind == EventKind::kKeyDown);
    if (inputNotice_ != nullptr) inputNotice_(0);
  }
  if (out->kind == EventKind::kMouseMove || out->kind == EventKind::kMouseButton) {
    // The stored mouse position is in frame pixels, the same ones the event reports.
    MapWindowPointToFrame(&out->x, &out->y);
    mouseX_ = out->x;
    mouseY_ = out->y;
  }
  if (out->kind == EventKind::kMouseButton) {
    static const int kBits[] = {0, 1, 4, 2};   // left, middle, right as bits 0, 2, 1
    // Button numbers other than 1 to 3 change no bit but still send the notice.
    const int bit = out->key >= 1 && out->key <= 3 ? kBits[out->key] : 0;
    mouseButtons_ = out->value != 0 ? (mouseButtons_ | bit) : (mouseButtons_ & ~bit);
    if (inputNotice_ != nullptr) inputNotice_(1);
  }
  if (out->kind == EventKind::kFocus) focused_ = out->value != 0;
  if (out->kind == EventKind::kFocus && out->value == 0) {
    // Keys and buttons released while away are never reported.
    std::lock_guard<std::mutex> lock(keyMutex_);
    std::memset(keyDown_, 0, sizeof keyDown_);
    std::memset(unseenDown_, 0, sizeof unseenDown_);
    std::memset(tapHeld_, 0, sizeof tapHeld_);
    mouseButtons_ = 0;
  }
  return true;
}

// Virtual pads fill the front of out, and the host's pads go into whatever room is left.
int Host::ListPads(PadInfo* out, int max) {
  int count = 0;
  {
    std::lock_guard<std::mutex> lock(virtualPadMutex);
    for (const VirtualPad& pad : virtualPads) {
      if (pad.plugged && count < max) out[count++] = pad.info;
    }
  }
  return count + ListHostPads(out + count, max - count);
}

bool Host::ReadPad(int id, PadReading* out) {
  {
    std::lock_guard<std::mutex> lock(virtualPadMutex);
    // Ids 0 to 15 are always answered by the virtual slot, even when it is unplugged, so host pads
    // are read only for other ids.
    if (const VirtualPad* pad = VirtualPadAt(id)) {
      if (!pad->plugged) return false;
      *out = pad->reading;
      return true;
    }
  }
  return ReadHostPad(id, out);
}

bool Host::RumblePad(int id, int lowStrength, int highStrength, int milliseconds) {
  {
    std::lock_guard<std::mutex> lock(virtualPadMutex);
    if (VirtualPad* pad = VirtualPadAt(id)) {
      if (!pad->plugged || !pad->info.rumble) return false;
      // Only recorded, for PadRumble to report; nothing vibrates.
      pad->rumbleLow = lowStrength;
      pad->rumbleHigh = highStrength;
      pad->rumbleMilliseconds = milliseconds;
      return true;
    }
  }
  return RumbleHostPad(id, lowStrength, highStrength, milliseconds);
}

void Host::SetInputNotice(InputNotice notice) { inputNotice_ = notice; }

int Host::MouseButtons() const { return mouseButtons_; }

bool Host::HasFocus() const { return focused_; }

void Host::SetKeyboardGrab(bool on) {
  keyboardGrab_ = on;
  ApplyKeyboardGrab(on);
}

bool Host::KeyboardGrabbed() const { return keyboardGrab_; }

void Host::Present(const std::uint32_t* pixels, int width, int height, int pitchBytes) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  std::uint64_t number;
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    // Stores the frame packed at width * 4 bytes per row, whatever pitchBytes the caller used.
    lastFrame_.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(pixels) +
                                                               static_cast<std::ptrdiff_t>(y) * pitchBytes);
      std::memcpy(&lastFrame_[static_cast<std::size_t>(y) * width], row, static_cast<std::size_t>(width) * 4);
    }
    lastWidth_ = width;
    lastHeight_ = height;
    // Frame numbers start at 1, so a count of 0 means no frame has been presented.
    number = ++framesPresented_;
    // Takes keyMutex_ while frameMutex_ is held, so these two locks are always taken in that
    // order.
    ReleaseTappedKeys();
    DumpFrameIfAsked(number, lastFrame_.data(), width, height);
    // The watcher and ShowFrame run under frameMutex_, so they must not call a method that takes
    // it again.
    if (const pf::testing::PresentedFrameWatcher watcher = g_frameWatcher.load()) {
      watcher(number, lastFrame_.data(), width, height);
    }
    ShowFrame(lastFrame_.data(), width, height);
  }
}

std::uint64_t Host::ReadLastFrame(std::vector<std::uint32_t>* pixels, int* width, int* height) {
  std::lock_guard<std::mutex> lock(frameMutex_);
  if (pixels != nullptr) *pixels = lastFrame_;
  if (width != nullptr) *width = lastWidth_;
  if (height != nullptr) *height = lastHeight_;
  // Returns 0 when nothing has been presented; the outputs are then empty or 0.
  return framesPresented_;
}

bool Host::CopyLastFrame(std::uint32_t* pixels, int width, int height) {
  std::lock_guard<std::mutex> lock(frameMutex_);
  // The caller must give exactly the last frame's size, or nothing is copied.
  if (pixels == nullptr || lastFrame_.empty() || width != lastWidth_ || height != lastHeight_) return false;
  std::memcpy(pixels, lastFrame_.data(), lastFrame_.size() * sizeof lastFrame_[0]);
  return true;
}

std::uint64_t Host::PresentedFrameCount() {
  std::lock_guard<std::mutex> lock(frameMutex_);
  return framesPresented_;
}

bool Host::IsKeyDown(int scancode) const {
  if (scancode < 0 || scancode >= 512) return false;
  std::lock_guard<std::mutex> lock(keyMutex_);
  if (keyDown_[scancode]) {
    // A read that sees the key down means that a later release is not held as a tap.
    unseenDown_[scancode] = false;
    return true;
  }
  // A tap stays down until a read has seen it and a frame has released it, or until its deadline
  // passes when no frames come.
  if (tapHeld_[scancode] && MonotonicNs() < heldUntilNs_[scancode]) {
    tapSeen_[scancode] = true;
    return true;
  }
  return false;
}

// A key let go before any read saw it down (pressed and released between two frames) stays down
// until a read has seen it and the next frame is presented, so the tap counts for one frame. A
// program that presents no frames sees it for a short while instead.
void Host::NoteKey(int scancode, bool down) {
  std::lock_guard<std::mutex> lock(keyMutex_);
  // Trace: a key goes down and then up with no read between, so the release sets tapHeld_ with a
  // deadline of now + kTapHoldNs; the next IsKeyDown returns true and marks it seen, and the next
  // Present lets it go.
  keyDown_[scancode] = down;
  if (down) {
    unseenDown_[scancode] = true;
    tapHeld_[scancode] = false;
  } else if (unseenDown_[scancode]) {
    unseenDown_[scancode] = false;
    tapHeld_[scancode] = true;
    tapSeen_[scancode] = false;
    heldUntilNs_[scancode] = MonotonicNs() + kTapHoldNs;
  }
}

void Host::ForgetTappedKeys() {
  std::lock_guard<std::mutex> lock(keyMutex_);
  // Drops every pending tap at once, seen or not.
  std::memset(tapHeld_, 0, sizeof tapHeld_);
}

void Host::ReleaseTappedKeys() {
  std::lock_guard<std::mutex> lock(keyMutex_);
  for (int scancode = 0; scancode < 512; ++scancode) {
    // tapSeen_ is not cleared here; the next tap of the key resets it in NoteKey.
    if (tapSeen_[scancode]) tapHeld_[scancode] = false;
  }
}

void Host::MousePosition(int* x, int* y) const {
  if (x != nullptr) *x = mouseX_;
  if (y != nullptr) *y = mouseY_;
}

void Host::OutputSize(int* width, int* height) const {
  // The host's own output size is used only when both sides are positive; otherwise the client
  // size is used.
  const bool own = outputWidth_ > 0 && outputHeight_ > 0;
  if (width != nullptr) *width = own ? outputWidth_ : clientWidth_;
  if (height != nullptr) *height = own ? outputHeight_ : clientHeight_;
}

// The frames are the client area the library drew, so a window of the client size shows them as
// they are and reads the mouse unchanged.
void Host::MapWindowPointToFrame(int* x, int* y) const {
  int outputWidth = 0, outputHeight = 0;
  OutputSize(&outputWidth, &outputHeight);
  // No scaling, so the point is left as it is.
  if (outputWidth == clientWidth_ && outputHeight == clientHeight_) return;
  WindowPointToFrame(FitFrame(clientWidth_, clientHeight_, outputWidth, outputHeight), clientWidth_, clientHeight_, x,
                     y);
}

bool Host::WindowInfo(int* width, int* height, std::string* titleUtf8) const {
  if (width != nullptr) *width = clientWidth_;
  if (height != nullptr) *height = clientHeight_;
  if (titleUtf8 != nullptr) *titleUtf8 = title_;
  // The size and title are filled in even when no window is open.
  return windowOpen_;
}

Host* CurrentHost() {
  // Chosen once, on the first call; a null host stays null.
  static std::unique_ptr<Host> host = ChooseHost();
  return host.get();
}

}  // namespace pf::host

namespace pf::testing {

using host::Event;
using host::EventKind;

void InjectKey(int scancode, bool down, int modifiers) {
  Event event = host::MakeEvent(down ? EventKind::kKeyDown : EventKind::kKeyUp);
  event.key = scancode;
  event.modifiers = modifiers;
  // Queued, so it takes effect only at the next PollEvent, ahead of the host's own events.
  host::Inject(event);
}

void InjectText(const char* utf8) {
  Event event = host::MakeEvent(EventKind::kText);
  host::CopyText(event.text, utf8);
  host::Inject(event);
}

void InjectComposition(const char* utf8, int cursor) {
  Event event = host::MakeEvent(EventKind::kEditing);
  host::CopyText(event.text, utf8);
  event.value = cursor;
  host::Inject(event);
}

void InjectFocus(bool focused) {
  Event event = host::MakeEvent(EventKind::kFocus);
  event.value = focused ? 1 : 0;
  host::Inject(event);
}

void InjectClose() { host::Inject(host::MakeEvent(EventKind::kClose)); }

void InjectMouseWheel(int steps) {
  Event event = host::MakeEvent(EventKind::kMouseWheel);
  event.value = steps;
  host::Inject(event);
}

void InjectMouseMove(int x, int y) {
  Event event = host::MakeEvent(EventKind::kMouseMove);
  event.x = x;
  event.y = y;
  host::Inject(event);
}

void InjectMouseButton(int button, bool down) {
  Event event = host::MakeEvent(EventKind::kMouseButton);
  event.key = button;
  event.value = down ? 1 : 0;
  host::Inject(event);
}

void InjectDropFile(const char* utf8Path) {
  Event event = host::MakeEvent(EventKind::kDropFile);
  host::CopyText(event.text, utf8Path);
  host::Inject(event);
  // A dropped file is always followed by a drop-complete event.
  host::Inject(host::MakeEvent(EventKind::kDropComplete));
}

void InjectExposed() { host::Inject(host::MakeEvent(EventKind::kExposed)); }

void ForgetTappedKeys() {
  if (host::Host* current = host::CurrentHost()) current->ForgetTappedKeys();
}

void PlugPad(int slot, const char* name, int axes, int buttons, int hats, bool rumble) {
  host::PlugVirtualPad(slot, name, axes, buttons, hats, rumble);
}

namespace {
void ChangePad(int slot, int change, int index, int value) {
  Event event = host::MakeEvent(EventKind::kPad);
  event.key = slot;
  event.value = change;
  event.x = index;
  event.y = value;
  // Applied at once instead of being queued, so no input notice fires.
  host::ApplyPadEvent(event);
}
}  // namespace

void UnplugPad(int slot) { ChangePad(slot, host::kPadUnplug, 0, 0); }
void SetPadButton(int slot, int button, bool down) { ChangePad(slot, host::kPadButton, button, down ? 1 : 0); }
void SetPadAxis(int slot, int axis, int value) { ChangePad(slot, host::kPadAxis, axis, value); }
void SetPadHat(int slot, int hat, int bits) { ChangePad(slot, host::kPadHat, hat, bits); }

bool PadRumble(int slot, int* lowStrength, int* highStrength, int* milliseconds) {
  std::lock_guard<std::mutex> lock(host::virtualPadMutex);
  const host::VirtualPad* pad = host::VirtualPadAt(slot);
  if (pad == nullptr || !pad->plugged) return false;
  // Reports the last values RumblePad recorded, all 0 until a rumble is asked for.
  if (lowStrength != nullptr) *lowStrength = pad->rumbleLow;
  if (highStrength != nullptr) *highStrength = pad->rumbleHigh;
  if (milliseconds != nullptr) *milliseconds = pad->rumbleMilliseconds;
  return true;
}

void WatchPresentedFrames(PresentedFrameWatcher watcher) { host::g_frameWatcher.store(watcher); }

std::uint64_t LastPresentedFrame(std::vector<std::uint32_t>* pixels, int* width, int* height) {
  host::Host* current = host::CurrentHost();
  return current != nullptr ? current->ReadLastFrame(pixels, width, height) : 0;
}

bool HostWindowState(int* width, int* height, std::string* titleUtf8) {
  host::Host* current = host::CurrentHost();
  return current != nullptr && current->WindowInfo(width, height, titleUtf8);
}

bool ShownWindowPicture(std::vector<std::uint32_t>* pixels, int* width, int* height) {
  host::Host* current = host::CurrentHost();
  std::vector<std::uint32_t> frame;
  int frameWidth = 0, frameHeight = 0;
  // A count of 0 means no frame has been presented yet.
  if (current == nullptr || current->ReadLastFrame(&frame, &frameWidth, &frameHeight) == 0 || frame.empty()) {
    return false;
  }
  int outputWidth = 0, outputHeight = 0;
  current->OutputSize(&outputWidth, &outputHeight);
  if (outputWidth <= 0 || outputHeight <= 0) return false;
  const host::FrameFit fit = host::FitFrame(frameWidth, frameHeight, outputWidth, outputHeight);
  // The bars stay 0, which is black.
  pixels->assign(static_cast<std::size_t>(outputWidth) * outputHeight, 0);
  for (int y = 0; y < fit.height; ++y) {
    // Nearest-neighbour sampling: a 640x480 frame in a 1280x720 window fits as 960 wide at x =
    // 160, and column x reads frame column x * 640 / 960.
    const int sourceY = static_cast<int>(static_cast<long long>(y) * frameHeight / fit.height);
    for (int x = 0; x < fit.width; ++x) {
      const int sourceX = static_cast<int>(static_cast<long long>(x) * frameWidth / fit.width);
      (*pixels)[static_cast<std::size_t>(fit.y + y) * outputWidth + fit.x + x] =
          frame[static_cast<std::size_t>(sourceY) * frameWidth + sourceX];
    }
  }
  *width = outputWidth;
  *height = outputHeight;
  return true;
}

bool HostKeyboardGrabbed() {
  host::Host* current = host::CurrentHost();
  return current != nullptr && current->KeyboardGrabbed();
}

}  // namespace pf::testing
