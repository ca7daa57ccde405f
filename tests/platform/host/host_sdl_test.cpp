// The SDL2 host in a real window. Runs under a virtual X server (the "window" label); elsewhere,
// where the headless host is chosen, it is skipped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/testing.h"
#include "platform/window/window.h"

namespace {

class SdlHost : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = pf::host::CurrentHost();
    if (host_ == nullptr || std::string(host_->Name()) != "sdl") GTEST_SKIP() << "not on the SDL host";
  }
  // A 64x48 window of a class of its own, shown, and the SDL renderer drawing it (null, with the
  // window, on failure).
  SDL_Renderer* ShowWindowOfRenderer(const char* className, pf::WindowHandle* window, SDL_RendererInfo* info) {
    pf::WindowClass windowClass{0, pf::DefWindowProc, nullptr, 0, 0, 0, nullptr, className};
    EXPECT_NE(pf::RegisterClass(&windowClass), 0);
    *window = pf::CreateWindowEx(0, className, className, pf::WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr);
    if (*window == nullptr) return nullptr;
    pf::ShowWindow(*window, pf::SW_SHOW);
    SDL_Renderer* renderer = nullptr;
    for (Uint32 id = 1; id < 64 && renderer == nullptr; ++id) {
      if (SDL_Window* shown = SDL_GetWindowFromID(id)) renderer = SDL_GetRenderer(shown);
    }
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, info) != 0) {
      ADD_FAILURE() << "no renderer for the window";
      pf::DestroyWindow(*window);
      *window = nullptr;
      return nullptr;
    }
    return renderer;
  }

  pf::host::Host* host_ = nullptr;
};

TEST_F(SdlHost, DepthTwentyFourDisplayReadsThirtyTwoBits) {
  int width = 0, height = 0, bits = 0;
  pf::GetDesktopMode(&width, &height, &bits);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  EXPECT_EQ(bits, 32);   // four bytes a pixel in memory, though the X depth is 24
}

TEST_F(SdlHost, WindowShowsFramesAndTakesItsTitleAsUtf8) {
  pf::WindowClass windowClass{0, pf::DefWindowProc, nullptr, 0, 0, 0, nullptr, "sdl-test"};
  ASSERT_NE(pf::RegisterClass(&windowClass), 0);
  pf::WindowHandle window = pf::CreateWindowEx(0, "sdl-test", "\x83\x65\x83\x58\x83\x67", pf::WS_POPUP, 0, 0, 320,
                                               200, nullptr, nullptr, nullptr);   // "テスト" in CP932
  ASSERT_NE(window, nullptr);
  pf::ShowWindow(window, pf::SW_SHOW);
  int width = 0, height = 0;
  std::string title;
  ASSERT_TRUE(pf::testing::HostWindowState(&width, &height, &title));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
  EXPECT_EQ(title, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
  std::vector<std::uint32_t> frame(320 * 200, 0x00336699u);
  host_->Present(frame.data(), 320, 200, 320 * 4);
  std::vector<std::uint32_t> back;
  EXPECT_EQ(pf::testing::LastPresentedFrame(&back, &width, &height), 1u);
  EXPECT_EQ(back, frame);
  pf::testing::InjectClose();
  pf::Message message{};
  bool closed = false;
  for (int i = 0; i < 100 && !closed; ++i) {
    while (pf::PeekMessage(&message, nullptr, 0, 0, pf::PM_REMOVE)) {
      closed = closed || message.message == pf::WM_CLOSE;
      pf::DispatchMessage(&message);
    }
  }
  EXPECT_TRUE(closed);
  EXPECT_FALSE(pf::IsWindow(window));   // the default procedure destroyed it
  EXPECT_FALSE(host_->HasWindow());
}

// Whether OpenGL here rasterizes on the processor (or is missing), asked of a context of the test's own.
bool OpenGlWithoutHardware() {
  SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return true;
  bool soft = true;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString != nullptr ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;
    soft = name == nullptr || std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr ||
           std::strstr(name, "Software Rasterizer") != nullptr;
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return soft;
}

// Without graphics hardware (a virtual X server) frames are drawn by SDL's software renderer straight
// into the window's pixels, not through an OpenGL rasterizing on the processor; with it, through OpenGL.
TEST_F(SdlHost, WindowWithoutGraphicsHardwareDrawsInSoftware) {
  pf::WindowHandle window = nullptr;
  SDL_RendererInfo info{};
  ShowWindowOfRenderer("sdl-renderer-test", &window, &info);
  ASSERT_NE(window, nullptr);
  const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  EXPECT_EQ(software, OpenGlWithoutHardware()) << info.name;
  std::vector<std::uint32_t> frame(64 * 48, 0x00996633u);
  host_->Present(frame.data(), 64, 48, 64 * 4);
  pf::DestroyWindow(window);
  EXPECT_FALSE(host_->HasWindow());
}

// A frame of the window's own shape fills it; one of another shape is shown scaled between borders
// cleared to black, whatever an earlier frame left there.
TEST_F(SdlHost, FramesOfAnotherShapeShowBetweenClearedBorders) {
  pf::WindowHandle window = nullptr;
  SDL_RendererInfo info{};
  SDL_Renderer* renderer = ShowWindowOfRenderer("sdl-border-test", &window, &info);
  ASSERT_NE(window, nullptr);
  if ((info.flags & SDL_RENDERER_SOFTWARE) == 0) GTEST_SKIP() << "the window's pixels are read back in software only";
  // The whole window as shown, each pixel's colour without its unused byte.
  const auto shown = [&] {
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    SDL_RenderSetViewport(renderer, nullptr);
    std::vector<std::uint32_t> pixels(64 * 48);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), 64 * 4), 0);
    for (std::uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;
    return pixels;
  };
  const auto show = [&](int width, std::uint32_t colour) {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * 48, colour);
    host_->Present(frame.data(), width, 48, width * 4);
  };
  show(64, 0x00996633u);
  EXPECT_EQ(shown(), std::vector<std::uint32_t>(64 * 48, 0x00996633u));
  show(32, 0x00336699u);   // half as wide: 16 columns of border either side
  const std::vector<std::uint32_t> bordered = shown();
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t expected = x >= 16 && x < 48 ? 0x00336699u : 0;
      ASSERT_EQ(bordered[static_cast<std::size_t>(y) * 64 + x], expected) << x << "," << y;
    }
  }
  show(64, 0x00669933u);
  EXPECT_EQ(shown(), std::vector<std::uint32_t>(64 * 48, 0x00669933u));
  pf::DestroyWindow(window);
}

// Pumps the window's messages until `done` holds, for at most about two seconds: the X server
// answers a resize or a pointer move in its own time.
template <typename Done>
bool PumpUntil(Done done) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    pf::Message message{};
    while (pf::PeekMessage(&message, nullptr, 0, 0, pf::PM_REMOVE)) pf::DispatchMessage(&message);
    if (done()) return true;
    SDL_Delay(10);
  }
  return false;
}

// Full screen with no window manager: the window covers the whole 1024x768 display itself, shows
// the 640x480 frame scaled over all of it, and a pointer over the display reads as the frame pixel
// shown under it. Leaving full screen gives the window its client size back.
TEST_F(SdlHost, FullScreenCoversTheDisplayAndReadsThePointerThroughTheFit) {
  pf::WindowClass windowClass{0, pf::DefWindowProc, nullptr, 0, 0, 0, nullptr, "sdl-full-test"};
  ASSERT_NE(pf::RegisterClass(&windowClass), 0);
  pf::WindowHandle window =
      pf::CreateWindowEx(0, "sdl-full-test", "full", pf::WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  pf::ShowWindow(window, pf::SW_SHOW);
  SDL_Window* shown = nullptr;
  for (Uint32 id = 1; id < 64 && shown == nullptr; ++id) shown = SDL_GetWindowFromID(id);
  ASSERT_NE(shown, nullptr);
  host_->SetFullscreen(true);
  std::vector<std::uint32_t> frame(640 * 480, 0x00336699u);
  host_->Present(frame.data(), 640, 480, 640 * 4);
  int outputWidth = 0, outputHeight = 0;
  EXPECT_TRUE(PumpUntil([&] {
    host_->Present(frame.data(), 640, 480, 640 * 4);
    host_->OutputSize(&outputWidth, &outputHeight);
    return outputWidth == 1024 && outputHeight == 768;
  })) << outputWidth << "x" << outputHeight;
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(shown, &windowWidth, &windowHeight);
  EXPECT_EQ(windowWidth, 1024);
  EXPECT_EQ(windowHeight, 768);
  SDL_WarpMouseInWindow(shown, 800, 600);
  pf::Point cursor{};
  EXPECT_TRUE(PumpUntil([&] { return pf::GetCursorPos(&cursor) && cursor.x == 500 && cursor.y == 375; }))
      << cursor.x << "," << cursor.y;
  host_->SetFullscreen(false);
  EXPECT_TRUE(PumpUntil([&] {
    SDL_GetWindowSize(shown, &windowWidth, &windowHeight);
    return windowWidth == 640 && windowHeight == 480;
  })) << windowWidth << "x" << windowHeight;
  pf::DestroyWindow(window);
}

}  // namespace
