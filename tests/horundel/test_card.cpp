// A small program on the library that shows a test card until Escape, a close of its window or 30
// seconds: four coloured quarters (red, green / blue, yellow) inside an 8-pixel white edge, so a
// reader of the real window can tell whether the whole 640x480 frame is shown. Starts in the
// library's default full-screen mode, or in a window with the argument "window".
#include <zelvo/zelvo.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kEscapeKey = 1;
constexpr int kLifetimeMs = 30000;

void DrawCard() {
  DrawRectangle(0, 0, 640, 480, PackColor(255, 255, 255), 1);
  DrawRectangle(8, 8, 320, 240, PackColor(255, 0, 0), 1);
  DrawRectangle(320, 8, 632, 240, PackColor(0, 255, 0), 1);
  DrawRectangle(8, 240, 320, 472, PackColor(0, 0, 255), 1);
  DrawRectangle(320, 240, 632, 472, PackColor(255, 255, 0), 1);
}

}  // namespace

int main(int argc, char** argv) {
  SetLogFileEnabled(0);
  SetWindowTitleText("ゼルボ テストカード");
  if (argc > 1 && std::strcmp(argv[1], "window") == 0) SwitchWindowMode(ZELVO_WINDOWED);
  if (StartUpLibrary() != 0) {
    std::fprintf(stderr, "test_card: the library did not start\n");
    return 1;
  }
  std::printf("started\n");
  std::fflush(stdout);
  SelectDrawTarget(ZELVO_BACK_BUFFER);
  const int start = GetTickMilliseconds(0);
  while (PumpMessages() == 0 && IsKeyDown(kEscapeKey) != 1 && GetTickMilliseconds(0) - start < kLifetimeMs) {
    DrawCard();
    if (PresentBackBuffer() != 0) SleepWithMessages(16);
  }
  ShutDownLibrary();
  return 0;
}
