#include <zelvo/zelvo.h>

#include <cstdio>

namespace {

constexpr int kEscapeKey = 1;  // the keyboard code of Escape

// Says on stderr why the program stops, and gives its exit status.
int Stop(const char* reason) {
  std::fprintf(stderr, "first_program: %s\n", reason);
  return 1;
}

bool FileExists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

// Loads the picture and the sound from the working folder and shows 120 frames, or fewer when the
// window is closed or Escape is pressed. The sound loops meanwhile, if there is a sound device.
int ShowPicture() {
  const int picture = LoadGraphFile("picture.bmp", ZELVO_LOAD_TEXTURE);
  if (picture == -1) return Stop("picture.bmp is not in the working folder or is not a picture");
  if (!FileExists("sound.wav")) return Stop("sound.wav is not in the working folder");
  const int sound = LoadSoundFile("sound.wav", 1, -1);
  if (sound == -1) {
    std::fprintf(stderr, "first_program: no sound device (or sound.wav is not a WAVE file it can "
                         "play); going on without sound\n");
  } else {
    StartSound(sound, ZELVO_PLAY_LOOP, 1);
  }
  for (int frame = 0; frame < 120 && PumpMessages() == 0 && IsKeyDown(kEscapeKey) == 0; ++frame) {
    ClearDrawTarget();
    SetBlendMode(ZELVO_BLEND_ALPHA, 15 + frame * 2);  // fades in
    BlitGraphRotated(320, 240, 2.0, frame * 0.05, picture, 1, 0);
    SetBlendMode(ZELVO_BLEND_NONE, 0);
    PresentBackBuffer();
  }
  if (sound != -1) HaltSound(sound);
  return 0;
}

}  // namespace

int main() {
  // The library starts full screen unless a window is asked for before start-up.
  SwitchWindowMode(ZELVO_WINDOWED);
  SetWindowTitleText("Zelvo first program");
  if (StartUpLibrary() != 0) return Stop("the library did not start (Log.txt, in CP932, says why)");
  // Drawing goes to the front buffer, the screen itself, until another target is selected: each
  // frame is drawn whole on the back buffer instead and shown by PresentBackBuffer.
  SelectDrawTarget(ZELVO_BACK_BUFFER);
  const int status = ShowPicture();
  ShutDownLibrary();
  return status;
}
