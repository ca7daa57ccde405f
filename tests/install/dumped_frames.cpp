// Reads the frames first_program presented (ZELVO_FRAME_DUMP's PNG files) and checks that they
// show its picture steadily: at least the given number of frames, no black frame once the picture
// has shown, and the picture's yellow square and red frame in the last one. Exit 0 when they do.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct PictureCounts {
  int lit = 0;     // pixels that are not black
  int yellow = 0;  // pixels of the picture's square at full strength
  int red = 0;     // pixels of the picture's frame at full strength
};

// False when the file is missing or unreadable.
bool ReadFrame(const std::string& path, PictureCounts* counts) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return false;
  *counts = PictureCounts{};
  for (std::size_t at = 0; at + 2 < rgb.size(); at += 3) {
    const int red = rgb[at], green = rgb[at + 1], blue = rgb[at + 2];
    counts->lit += red + green + blue > 0;
    counts->yellow += red > 200 && green > 180 && blue < 60;
    counts->red += red > 160 && green < 60 && blue < 60;
  }
  return true;
}

std::string FramePath(const std::string& folder, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame%06d.png", number);
  return folder + name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dumped_frames <folder> <least number of frames>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int least = std::atoi(argv[2]);
  int frames = 0;
  int firstShown = 0;
  int blackAfter = 0;
  PictureCounts counts;
  for (PictureCounts next; ReadFrame(FramePath(folder, frames + 1), &next);) {
    ++frames;
    counts = next;
    if (counts.lit > 0 && firstShown == 0) firstShown = frames;
    if (counts.lit == 0 && firstShown != 0 && blackAfter == 0) blackAfter = frames;
  }
  std::printf("%d frames, picture first shown in frame %d, last frame: %d lit, %d yellow, %d red\n", frames,
              firstShown, counts.lit, counts.yellow, counts.red);
  bool steady = true;
  if (frames < least) {
    std::printf("fewer than %d frames\n", least);
    steady = false;
  }
  if (blackAfter != 0) {
    std::printf("frame %d is black after the picture was shown\n", blackAfter);
    steady = false;
  }
  if (counts.yellow < 1000 || counts.red < 300) {
    std::printf("the last frame does not show the picture\n");
    steady = false;
  }
  return steady ? 0 : 1;
}
