/*
 * Loads every regular file of the generated loose set into memory once, on first use, keyed by its
 * path relative to the set in the game's backslash form, leaving out the player's folders.
 * GeneratedFile looks one file up and records a test failure when it is absent; CrLfLines splits a
 * text file on CRLF.
 */
#include "tools/generated_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelvo_test {

std::string GeneratedLooseRoot() { return std::string(ZELVO_GAMEDATA_DIR) + "/loose"; }
std::string GeneratedPackedRoot() { return std::string(ZELVO_GAMEDATA_DIR) + "/packed"; }

const std::map<std::string, Bytes>& GeneratedFiles() {
  static const std::map<std::string, Bytes> files = [] {
    std::map<std::string, Bytes> all;
    const std::filesystem::path root = GeneratedLooseRoot();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::string path = std::filesystem::relative(entry.path(), root).string();
      // The generator leaves these folders empty for the game to write into: a game started on
      // the generated set (the README's run command) leaves its settings and saves there.
      const std::string top = path.substr(0, path.find('/'));
      // A top-level file has no slash, so find gives npos and top is its whole name.
      if (top == "save" || top == "ss" || top == "cg") continue;
      for (char& c : path)
        if (c == '/') c = '\\';
      std::ifstream in(entry.path(), std::ios::binary);
      all[path] = Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }();
  return files;
}

const Bytes& GeneratedFile(const std::string& gamePath) {
  // Returned on a miss, so the calling test carries on with empty bytes after the failure is
  // recorded.
  static const Bytes none;
  auto it = GeneratedFiles().find(gamePath);
  if (it == GeneratedFiles().end()) {
    ADD_FAILURE() << "not generated: " << gamePath;
    return none;
  }
  return it->second;
}

// "a\r\nb" gives {"a", "b"}; a trailing CRLF adds no empty line, an empty input gives none, and a
// lone "\n" stays inside its line.
std::vector<std::string> CrLfLines(const Bytes& bytes) {
  std::vector<std::string> lines;
  std::string text(bytes.begin(), bytes.end());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace zelvo_test
