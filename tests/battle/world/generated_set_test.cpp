// LoadAll, the maps and the enemy sets on the data set the build generated, loose and packed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <zelvo/zelvo.h>

#include "game/battle/data/battle_state.h"
#include "game/battle/data/game_tables.h"
#include "game/battle/world/map_file.h"
#include "game/battle/data/motion_tables.h"
#include "game/battle/data/resources.h"
#include "game/battle/data/stage_resources.h"
#include "support/test_paths.h"

namespace horundel {
namespace {

// Fixture run once per data set folder named by the parameter; each test starts the library inside
// a scratch folder linked to that set, and TearDown shuts it down and returns to the folder the
// test began in.
class GeneratedSet : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    char saved[4096];
    // If getcwd fails, "/" is kept so that TearDown still has a folder to change back to.
    savedFolder_ = getcwd(saved, sizeof saved) != nullptr ? saved : "/";
    // The set is read through links from a folder of the test's own, never in place.
    const std::string folder = zelvo_test::MakeScratchFolder(std::string("generated_") + GetParam());
    zelvo_test::LinkDataSet(std::string(ZELVO_GAMEDATA_DIR) + "/" + GetParam(), folder);
    // ASSERT ends SetUp here if the change fails, so the library is never started in the wrong
    // working folder.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // The data folder is the start folder: no log file may be written into it.
    SetLogFileEnabled(0);
    SwitchWindowMode(1);
    // The process id goes into the title, so test processes running at the same time get different
    // window titles.
    std::snprintf(title_, sizeof title_, "zelvo-battle-%d", static_cast<int>(getpid()));
    SetWindowTitleText(title_);
    ASSERT_EQ(StartUpLibrary(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(ShutDownLibrary(), 0);
    EXPECT_EQ(chdir(savedFolder_.c_str()), 0);
  }
  // Every one of the first count handles must be non-negative; a failure names the kind and the
  // index.
  static void ExpectLoaded(const int* handles, int count, const char* what) {
    for (int i = 0; i < count; ++i) EXPECT_GE(handles[i], 0) << what << " " << i;
  }
  // Only the first record of each motion table is checked: a non-negative last part and a positive
  // duration.
  static void ExpectMotions(const MotionRecord* table, const char* what) {
    EXPECT_GE(table[0].lastPart, 0) << what;
    EXPECT_GT(table[0].duration, 0) << what;
  }
  std::string savedFolder_;
  char title_[64] = {};
};

TEST_P(GeneratedSet, LoadAllFindsEveryPictureAndMotionFile) {
  LoadAll();
  // The picture block is read as a flat run of ints, so this count holds only while it holds
  // nothing but int handles.
  ExpectLoaded(reinterpret_cast<const int*>(&g_pictures), sizeof g_pictures / sizeof(int), "picture");
  for (int i = 0; i < kHeroinePictures; ++i) {
    if (i != kHeroineWeaponPicture) {
      EXPECT_GE(HeroinePictures[i], 0) << i;
    }
  }
  // Plier pictures are checked only below the weapon picture's index, so the weapon picture itself
  // is left out.
  ExpectLoaded(PlierPictures, kPlierWeaponPicture, "plier");
  ExpectLoaded(TankPictures, kTankPictures, "tank");
  ExpectLoaded(HoberPictures, kHoberPictures, "hober");
  ExpectLoaded(HeliPictures, 5, "heli");
  EXPECT_GE(RiveterPictures[21], 0);
  for (const WeaponRecord& weapon : WeaponRecords) EXPECT_GE(weapon.picture, 0) << weapon.price;
  ExpectMotions(HeroineMotions, "heroine");
  ExpectMotions(RiveterMotions, "riveter");
  ExpectMotions(PlierMotions, "plier");
  ExpectMotions(TankMotions, "tank");
  ExpectMotions(HoberMotions, "hober");
  ExpectMotions(HeliMotions, "heli");
  EXPECT_EQ(HeroineMotions[kHeroineMotionBound].lastPart, 0);   // the record after the limit stays zero
  EXPECT_EQ(HeroineMotions[kHeroineMotionBound].duration, 0);

  for (int set = 0; set <= 5; ++set) LoadEnemySet(set);
  EXPECT_GE(HeliPictures[10], 0);
  LoadEnemySet(0);
  ExpectLoaded(RiveterPictures, 21, "riveter set");
}

TEST_P(GeneratedSet, MissionMapsLoadWithAPlayerAndObjects) {
  LoadAll();
  for (int difficulty : {1, 3}) {
    g_battle.Difficulty = difficulty;
    for (int mission = 0; mission <= 5; ++mission) {
      // The trace packs both loop values, e.g. difficulty 3 and mission 4 show as 34.
      SCOPED_TRACE(difficulty * 10 + mission);
      // Both tables are cleared before each load, so the player and the objects found afterwards
      // can only come from this map.
      std::memset(CharacterTable, 0, sizeof CharacterTable);
      std::memset(TileMap, 0, sizeof TileMap);
      g_battle.LastColumn = g_battle.LastRow = 10;
      LoadMap(kMapSourceMission, mission, 0);
      EXPECT_EQ(CharacterTable[kPlayerSlot].type, kTypePlayer);
      int objects = 0;
      // Counts the slots from 2 up to kLastFreeSlot whose state is not zero; slots 0 and 1 are not
      // counted.
      for (int slot = 2; slot <= kLastFreeSlot; ++slot) objects += CharacterTable[slot].state != 0;
      EXPECT_GT(objects, 0);
      EXPECT_GE(g_stage.currentBackground, 0);
      EXPECT_GE(g_stage.backgroundHandle, 0);
    }
  }
  // The temporary map is loaded last, after every mission map, and it too must place the player.
  LoadMap(kMapSourceTemporary, 0, 0);
  EXPECT_EQ(CharacterTable[kPlayerSlot].type, kTypePlayer);
}

// The same tests run once on the loose set and once on the packed one.
INSTANTIATE_TEST_SUITE_P(Loose, GeneratedSet, ::testing::Values("loose"));
INSTANTIATE_TEST_SUITE_P(Packed, GeneratedSet, ::testing::Values("packed"));

}  // namespace
}  // namespace horundel
