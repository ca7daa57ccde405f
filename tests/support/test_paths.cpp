/*
 * Gives each test process a scratch base in the system temporary folder, named after its process
 * id, with one folder per test under it, and removes that base when the process exits. Data sets
 * are copied or symlinked entry by entry into such a folder, always leaving out the player's
 * folders and then creating them empty. ScratchFolderTest makes a folder in SetUp and makes it the
 * platform's current folder; TearDown clears the fault switches, leaves the folder and removes it.
 */
#include "support/test_paths.h"

#include <cstdlib>
#include <filesystem>

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_testing.h"
#include <unistd.h>

namespace zelvo_test {

namespace {

std::filesystem::path ProcessScratchBase() {
  // The process id keeps concurrent test processes apart; test names then keep tests apart inside
  // one base.
  return std::filesystem::temp_directory_path() / ("zelvo_test_" + std::to_string(getpid()));
}

// The process's scratch base goes when the process ends: left behind, one folder per test process
// piles up in the temporary folder, and every lookup there that needs its listing reads them all.
void RemoveProcessScratchBase() {
  std::error_code ec;
  // The error_code overload never throws, so a failure here cannot escape the exit handler.
  std::filesystem::remove_all(ProcessScratchBase(), ec);
}

}  // namespace

std::string MakeScratchFolder(const std::string& name) {
  namespace fs = std::filesystem;
  // A function-local static runs its initialiser once, so the exit handler is registered on the
  // first call only, however many folders are made.
  static const bool removalRegistered = std::atexit(RemoveProcessScratchBase) == 0;
  (void)removalRegistered;
  fs::path base = ProcessScratchBase();
  fs::path dir = base / name;
  // A folder left by an earlier test of the same name in this process is emptied first; these
  // overloads throw on failure instead of returning it.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

void RemoveFolderTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::string MakeScratchFolderForCurrentTest() {
  return MakeScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

bool IsPlayersFolder(const std::string& name) { return name == "save" || name == "ss" || name == "cg"; }

namespace {

void MakePlayersFolders(const std::string& to) {
  for (const char* folder : {"save", "ss", "cg"}) std::filesystem::create_directories(to + "/" + folder);
}

}  // namespace

void CopyDataSet(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    if (IsPlayersFolder(name)) continue;
    fs::copy(entry.path(), fs::path(to) / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  MakePlayersFolders(to);
}

void LinkDataSet(const std::string& from, const std::string& to, std::initializer_list<const char*> ownEntries) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    bool own = IsPlayersFolder(name);
    // A name counts as the test's own when it is a player's folder or matches any entry of
    // ownEntries.
    for (const char* ownEntry : ownEntries) own = own || name == ownEntry;
    if (own) continue;
    // The game writes this map, so it gets a real copy; a link would let that write reach the
    // generated set. create_symlink throws if `to` already holds a name.
    if (name == "tempmap.dat") {
      fs::copy_file(entry.path(), fs::path(to) / name, fs::copy_options::overwrite_existing);
    } else {
      fs::create_symlink(entry.path(), fs::path(to) / name);
    }
  }
  MakePlayersFolders(to);
}

void ScratchFolderTest::SetUp() {
  root_ = MakeScratchFolderForCurrentTest();
  // An ASSERT failing in SetUp stops the test before its body runs.
  ASSERT_TRUE(pf::SetCurrentDirectory(pf::HostPathToWindows(root_).c_str()));
}

void ScratchFolderTest::TearDown() {
  pf::testing::ClearFaults();
  // The folder stops being the current folder before it is removed.
  pf::SetCurrentDirectory("Z:\\");
  RemoveFolderTree(root_);
}

}  // namespace zelvo_test
