// The headless host: frame readback and dump, scripted input, and host events turned into the
// window's messages.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/frame_fit.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/kernel/kernel.h"
#include "platform/testing.h"
#include "platform/window/window.h"
#include "support/test_paths.h"

namespace {

std::vector<pf::Message> g_received;

pf::LResult KeepingProc(pf::WindowHandle window, std::uint32_t message, pf::WParam wParam, pf::LParam lParam) {
  g_received.push_back(pf::Message{window, message, wParam, lParam, 0});
  return pf::DefWindowProc(window, message, wParam, lParam);
}

pf::WindowHandle OpenHostWindow() {
  pf::WindowClass windowClass{0, KeepingProc, nullptr, 0, 0, 0, nullptr, "host-test"};
  pf::RegisterClass(&windowClass);
  return pf::CreateWindowEx(0, "host-test", "\x83\x65\x83\x58\x83\x67", pf::WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                            nullptr);   // "テスト" in CP932
}

// Pumps the window's queue, dispatching everything, and returns the messages of the given kinds.
std::vector<pf::Message> Pump(std::initializer_list<std::uint32_t> kinds) {
  g_received.clear();
  pf::Message message{};
  while (pf::PeekMessage(&message, nullptr, 0, 0, pf::PM_REMOVE)) {
    pf::TranslateMessage(&message);
    pf::DispatchMessage(&message);
  }
  std::vector<pf::Message> wanted;
  for (const pf::Message& m : g_received) {
    for (std::uint32_t kind : kinds) {
      if (m.message == kind) wanted.push_back(m);
    }
  }
  return wanted;
}

TEST(HeadlessHost, PresentedFrameReadsBackAndOpensAsPng) {
  std::string folder = zelvo_test::MakeScratchFolder("frame_dump");
  setenv("ZELVO_FRAME_DUMP", folder.c_str(), 1);
  pf::host::Host* host = pf::host::CurrentHost();
  ASSERT_NE(host, nullptr);
  EXPECT_STREQ(host->Name(), "headless");
  std::vector<std::uint32_t> frame(4 * 3, 0x00112233u);
  frame[5] = 0x00FF8000u;
  host->Present(frame.data(), 4, 3, 16);
  std::vector<std::uint32_t> back;
  int width = 0, height = 0;
  EXPECT_EQ(pf::testing::LastPresentedFrame(&back, &width, &height), 1u);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(back, frame);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder + "/frame000001.png").c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 4u);
  EXPECT_EQ(rgb[5 * 3 + 0], 0xFF);
  EXPECT_EQ(rgb[5 * 3 + 1], 0x80);
  EXPECT_EQ(rgb[0], 0x11);
  zelvo_test::RemoveFolderTree(folder);
}

struct WatchedFrame {
  std::uint64_t number;
  std::vector<std::uint32_t> pixels;
  int width;
  int height;
};
std::vector<WatchedFrame> g_watched;

void KeepWatchedFrame(std::uint64_t number, const std::uint32_t* pixels, int width, int height) {
  g_watched.push_back({number, std::vector<std::uint32_t>(pixels, pixels + width * height), width, height});
}

// Frames presented back to back, with no readback between them, each reach the watcher: the
// readback only ever shows the latest.
TEST(HeadlessHost, WatcherSeesEveryPresentedFrameUntilStopped) {
  pf::host::Host* host = pf::host::CurrentHost();
  ASSERT_NE(host, nullptr);
  g_watched.clear();
  const std::uint64_t before = pf::testing::LastPresentedFrame(nullptr, nullptr, nullptr);
  pf::testing::WatchPresentedFrames(KeepWatchedFrame);
  // Rows three pixels apart in memory, two wide: the watcher gets them packed.
  const std::uint32_t first[6] = {1, 2, 99, 3, 4, 99};
  const std::uint32_t second[6] = {5, 6, 99, 7, 8, 99};
  host->Present(first, 2, 2, 12);
  host->Present(second, 2, 2, 12);
  pf::testing::WatchPresentedFrames(nullptr);
  host->Present(first, 2, 2, 12);
  ASSERT_EQ(g_watched.size(), 2u);
  EXPECT_EQ(g_watched[0].number, before + 1);
  EXPECT_EQ(g_watched[0].pixels, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(g_watched[1].number, before + 2);
  EXPECT_EQ(g_watched[1].pixels, (std::vector<std::uint32_t>{5, 6, 7, 8}));
  EXPECT_EQ(g_watched[1].width, 2);
  EXPECT_EQ(g_watched[1].height, 2);
  EXPECT_EQ(pf::testing::LastPresentedFrame(nullptr, nullptr, nullptr), before + 3);
}

TEST(HeadlessHost, InputScriptParsesEveryEventKindAndReportsBadLines) {
  std::vector<int> errors;
  auto events = pf::host::ParseInputScript(
      "# comment\n"
      "3 key Escape down\r\n"
      "4 key Escape up\n"
      "5 text \xE3\x81\x82\n"
      "6 compose 1 \xE3\x81\x8B\n"
      "7 focus 0\n"
      "8 wheel -2\n"
      "9 mouse 10 20\n"
      "10 drop /tmp/a b.bmp\n"
      "11 close\n"
      "12 key NoSuchKey down\n"
      "x key Escape down\n"
      "13 fly\n",
      &errors);
  ASSERT_EQ(events.size(), 10u);   // the drop brings its completion
  EXPECT_EQ(events[0].frame, 3u);
  EXPECT_EQ(events[0].event.kind, pf::host::EventKind::kKeyDown);
  EXPECT_EQ(events[0].event.key, 41);
  EXPECT_STREQ(events[2].event.text, "\xE3\x81\x82");
  EXPECT_EQ(events[3].event.value, 1);
  EXPECT_EQ(events[5].event.value, -2);
  EXPECT_EQ(events[6].event.y, 20);
  EXPECT_STREQ(events[7].event.text, "/tmp/a b.bmp");
  EXPECT_EQ(events[8].event.kind, pf::host::EventKind::kDropComplete);
  EXPECT_EQ(events[9].event.kind, pf::host::EventKind::kClose);
  EXPECT_EQ(errors, (std::vector<int>{11, 12, 13}));
}

// SDL's key names may hold a space: the name is everything before the last word, quoted or not.
TEST(InputScript, KeyNamesMayHoldSpaces) {
  std::vector<int> errors;
  auto events = pf::host::ParseInputScript(
      "1 key Right Shift down\n"
      "2 key \"Right Shift\" up\n"
      "3 key  Left Ctrl   down \n"
      "4 key \"Right Shift down\"\n"
      "5 key Right Shift\n"
      "6 key down\n",
      &errors);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].event.key, 229);
  EXPECT_EQ(events[0].event.kind, pf::host::EventKind::kKeyDown);
  EXPECT_EQ(events[1].event.key, 229);
  EXPECT_EQ(events[1].event.kind, pf::host::EventKind::kKeyUp);
  EXPECT_EQ(events[2].event.key, 224);
  EXPECT_EQ(errors, (std::vector<int>{4, 5, 6}));
}

// A key pressed and let go before any read saw it is down for the reads of the next frame, even when
// a frame is presented before them; one a read saw down goes up when it is let go.
TEST(HeadlessHost, AKeyTappedBetweenTwoReadsIsDownForOneFrame) {
  pf::host::Host* host = pf::host::CurrentHost();
  ASSERT_NE(host, nullptr);
  constexpr int kA = 4;
  std::uint32_t pixel = 0;
  auto poll = [&] {
    for (pf::host::Event event{}; host->PollEvent(&event);) {
    }
  };
  pf::testing::InjectKey(kA, true);
  pf::testing::InjectKey(kA, false);
  poll();
  host->Present(&pixel, 1, 1, 4);
  EXPECT_TRUE(host->IsKeyDown(kA)) << "no read had seen it yet";
  EXPECT_TRUE(host->IsKeyDown(kA)) << "every read of the frame sees it";
  host->Present(&pixel, 1, 1, 4);
  EXPECT_FALSE(host->IsKeyDown(kA));

  pf::testing::InjectKey(kA, true);
  poll();
  EXPECT_TRUE(host->IsKeyDown(kA));
  pf::testing::InjectKey(kA, false);
  poll();
  EXPECT_FALSE(host->IsKeyDown(kA));
}

TEST(HeadlessHost, ScriptedEventsWaitForTheirFrame) {
  std::string folder = zelvo_test::MakeScratchFolder("script");
  std::string path = folder + "/input.txt";
  std::ofstream(path) << "0 key A down\n2 close\n";
  setenv("ZELVO_INPUT_SCRIPT", path.c_str(), 1);
  pf::WindowHandle window = OpenHostWindow();
  ASSERT_NE(window, nullptr);
  auto first = Pump({pf::WM_KEYDOWN, pf::WM_CLOSE});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].wParam, static_cast<pf::WParam>('A'));
  EXPECT_TRUE(pf::testing::HostWindowState(nullptr, nullptr, nullptr));
  std::uint32_t pixel = 0;
  pf::host::CurrentHost()->Present(&pixel, 1, 1, 4);
  EXPECT_TRUE(Pump({pf::WM_CLOSE}).empty());   // one frame presented, the close waits for two
  pf::host::CurrentHost()->Present(&pixel, 1, 1, 4);
  EXPECT_EQ(Pump({pf::WM_DESTROY}).size(), 1u);   // the default procedure destroyed it
  EXPECT_FALSE(pf::testing::HostWindowState(nullptr, nullptr, nullptr));
  zelvo_test::RemoveFolderTree(folder);
}

TEST(HeadlessHost, KeysTextAndFocusBecomeMessages) {
  pf::WindowHandle window = OpenHostWindow();
  ASSERT_NE(window, nullptr);
  int width = 0, height = 0;
  std::string title;
  ASSERT_TRUE(pf::testing::HostWindowState(&width, &height, &title));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(title, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");   // the CP932 title as UTF-8
  pf::WINNLSEnableIME(window, false);
  pf::testing::InjectKey(40, true);                        // Enter
  pf::testing::InjectKey(79, true, 0);                     // Right
  pf::testing::InjectText("x\xE3\x81\x82");                // "xあ"
  auto keys = Pump({pf::WM_KEYDOWN, pf::WM_CHAR});
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys[0].wParam, static_cast<pf::WParam>(pf::VK_RETURN));
  EXPECT_EQ(keys[1].message, pf::WM_CHAR);                 // made by the translation, read next
  EXPECT_EQ(keys[1].wParam, 13u);
  EXPECT_EQ(keys[2].wParam, static_cast<pf::WParam>(pf::VK_RIGHT));
  EXPECT_EQ(keys[3].wParam, static_cast<pf::WParam>('x'));
  EXPECT_EQ(keys[4].wParam, 0x82u);
  EXPECT_EQ(keys[5].wParam, 0xA0u);
  EXPECT_TRUE(pf::host::CurrentHost()->IsKeyDown(40));

  pf::testing::InjectFocus(false);
  auto focus = Pump({pf::WM_ACTIVATE, pf::WM_ACTIVATEAPP});
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_EQ(focus[0].message, pf::WM_ACTIVATE);
  EXPECT_EQ(focus[0].wParam & 0xFFFF, 0u);
  EXPECT_FALSE(pf::host::CurrentHost()->IsKeyDown(40));    // released while away
  pf::DestroyWindow(window);
}

TEST(HeadlessHost, EditorOnTurnsTextIntoCompositionMessages) {
  pf::WindowHandle window = OpenHostWindow();
  ASSERT_NE(window, nullptr);
  pf::testing::InjectComposition("\xE3\x81\x8B", 1);
  auto composing = Pump({pf::WM_IME_STARTCOMPOSITION, pf::WM_IME_COMPOSITION});
  ASSERT_EQ(composing.size(), 2u);
  EXPECT_EQ(composing[1].lParam, static_cast<pf::LParam>(pf::GCS_COMPSTR | pf::GCS_CURSORPOS));
  pf::InputContext context = pf::ImmGetContext(window);
  char text[8] = {};
  EXPECT_EQ(pf::ImmGetCompositionString(context, pf::GCS_COMPSTR, text, sizeof text), 2);
  EXPECT_STREQ(text, "\x82\xA9");
  EXPECT_EQ(pf::ImmGetCompositionString(context, pf::GCS_CURSORPOS, nullptr, 0), 2);
  pf::testing::InjectText("\xE8\x9A\x8A");   // 蚊
  auto result = Pump({pf::WM_IME_COMPOSITION, pf::WM_IME_ENDCOMPOSITION, pf::WM_CHAR});
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].lParam, static_cast<pf::LParam>(pf::GCS_RESULTSTR));
  EXPECT_EQ(result[1].message, pf::WM_IME_ENDCOMPOSITION);
  EXPECT_EQ(pf::ImmGetCandidateList(context, 0, nullptr, 0), 0u);
  pf::DestroyWindow(window);
}

TEST(FrameFit, KeepsTheFrameShapeCentredBetweenBars) {
  struct Case {
    int outputWidth, outputHeight;
    pf::host::FrameFit fit;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},       // the frame's own size
      {1280, 720, {160, 0, 960, 720}},    // wider: bars at the sides
      {1280, 1024, {0, 32, 1280, 960}},   // taller: bars above and below
      {1023, 768, {0, 0, 1023, 767}},     // a pixel narrower than the shape: one row left over
      {320, 500, {0, 130, 320, 240}},     // smaller than the frame
      {0, 480, {0, 0, 0, 480}},           // no window yet
  };
  for (const Case& c : cases) {
    const pf::host::FrameFit fit = pf::host::FitFrame(640, 480, c.outputWidth, c.outputHeight);
    EXPECT_EQ(fit.x, c.fit.x) << c.outputWidth << "x" << c.outputHeight;
    EXPECT_EQ(fit.y, c.fit.y) << c.outputWidth << "x" << c.outputHeight;
    EXPECT_EQ(fit.width, c.fit.width) << c.outputWidth << "x" << c.outputHeight;
    EXPECT_EQ(fit.height, c.fit.height) << c.outputWidth << "x" << c.outputHeight;
  }
  // Window pixels back to frame pixels: both edges of the frame, and a bar left of it.
  const pf::host::FrameFit fit = pf::host::FitFrame(640, 480, 1280, 720);
  const int points[][4] = {{160, 0, 0, 0}, {1119, 719, 639, 479}, {640, 360, 320, 240}, {159, 10, -1, 6}};
  for (const auto& point : points) {
    int x = point[0], y = point[1];
    pf::host::WindowPointToFrame(fit, 640, 480, &x, &y);
    EXPECT_EQ(x, point[2]) << point[0] << "," << point[1];
    EXPECT_EQ(y, point[3]) << point[0] << "," << point[1];
  }
}

// A 640x480 frame of four coloured quarters in a white edge, as the host window shows it when the
// desktop gives the window another size (a full screen of another shape or size, a window manager's
// choice): the whole frame fitted between black bars, and a mouse position in the window's pixels
// read as the frame pixel shown under it, by the window system too.
TEST(HeadlessHost, WindowOfAnotherSizeShowsTheWholeFrameAndMapsTheMouse) {
  std::vector<std::uint32_t> card(640 * 480, 0x00FFFFFFu);
  for (int y = 8; y < 472; ++y) {
    for (int x = 8; x < 632; ++x) {
      card[static_cast<std::size_t>(y) * 640 + x] =
          y < 240 ? (x < 320 ? 0x00FF0000u : 0x0000FF00u) : (x < 320 ? 0x000000FFu : 0x00FFFF00u);
    }
  }
  pf::WindowClass windowClass{0, KeepingProc, nullptr, 0, 0, 0, nullptr, "host-fit-test"};
  pf::RegisterClass(&windowClass);
  pf::WindowHandle window =
      pf::CreateWindowEx(0, "host-fit-test", "fit", pf::WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  pf::host::Host* host = pf::host::CurrentHost();
  struct Case {
    int givenWidth, givenHeight;   // 0: as asked
    pf::host::FrameFit fit;
  };
  const Case cases[] = {
      {1280, 720, {160, 0, 960, 720}},     // a 16:9 full screen
      {1024, 768, {0, 0, 1024, 768}},      // a full screen of the frame's shape
      {1280, 1024, {0, 32, 1280, 960}},    // a window manager's 5:4 window
      {800, 900, {0, 150, 800, 600}},
      {0, 0, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.givenWidth) + "x" + std::to_string(c.givenHeight));
    pf::testing::SetHeadlessWindowOutput(c.givenWidth, c.givenHeight);
    host->Present(card.data(), 640, 480, 640 * 4);
    std::vector<std::uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(pf::testing::ShownWindowPicture(&shown, &width, &height));
    ASSERT_EQ(width, c.fit.x * 2 + c.fit.width);
    ASSERT_EQ(height, c.fit.y * 2 + c.fit.height);
    auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * width + x]; };
    if (c.fit.x > 0) {
      EXPECT_EQ(at(c.fit.x - 1, height / 2), 0u);
    }
    if (c.fit.y > 0) {
      EXPECT_EQ(at(width / 2, c.fit.y - 1), 0u);
    }
    const int right = c.fit.x + c.fit.width - 1, bottom = c.fit.y + c.fit.height - 1;
    EXPECT_EQ(at(c.fit.x, c.fit.y), 0x00FFFFFFu);
    EXPECT_EQ(at(right, bottom), 0x00FFFFFFu);
    EXPECT_EQ(at(c.fit.x + c.fit.width / 4, c.fit.y + c.fit.height / 4), 0x00FF0000u);
    EXPECT_EQ(at(c.fit.x + c.fit.width * 3 / 4, c.fit.y + c.fit.height * 3 / 4), 0x00FFFF00u);
    // The window's middle and its frame's bottom-right pixel, through the host and the window system.
    const int points[][4] = {{width / 2, height / 2, 320, 240}, {right, bottom, 639, 479}};
    for (const auto& point : points) {
      pf::testing::InjectMouseMove(point[0], point[1]);
      auto moves = Pump({pf::WM_MOUSEMOVE});
      ASSERT_EQ(moves.size(), 1u);
      EXPECT_EQ(moves[0].lParam, static_cast<pf::LParam>(point[3] << 16 | point[2]));
      pf::Point cursor{};
      ASSERT_TRUE(pf::GetCursorPos(&cursor));
      EXPECT_EQ(cursor.x, point[2]);
      EXPECT_EQ(cursor.y, point[3]);
    }
  }
  pf::testing::SetHeadlessWindowOutput(0, 0);
  pf::DestroyWindow(window);
}

}  // namespace
