#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace zelvo_test {

// A fresh, empty folder under the build tree for one test; removed again by the caller's fixture.
std::string MakeScratchFolder(const std::string& name);
void RemoveFolderTree(const std::string& path);
// A fresh scratch folder named after the running test.
std::string MakeScratchFolderForCurrentTest();

// The folders of a data folder that its player's game writes into: settings and saves, screenshots,
// exported pictures. A copy or a link of a data set never takes them, so a test never meets a
// player's files and never writes through a link into the set.
bool IsPlayersFolder(const std::string& name);
// Copies the data set `from` (the generated loose or packed set, say) into the folder `to`, files
// already there replaced, without the player's folders; those are made empty when missing.
void CopyDataSet(const std::string& from, const std::string& to);
// The same set linked entry by entry into `to`, for tests that only read it: the player's folders,
// the temporary map the game writes (copied instead) and the entries named in `ownEntries` (a
// test's own maps, say) are left to `to`; the player's folders are made empty.
void LinkDataSet(const std::string& from, const std::string& to, std::initializer_list<const char*> ownEntries = {});

// A test that runs in its own scratch folder as the platform's current folder; afterwards the fault
// switches are cleared, the current folder goes back to the root and the folder is removed.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string root_;
};

}  // namespace zelvo_test
