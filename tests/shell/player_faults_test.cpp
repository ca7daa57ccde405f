// The built game started as a player starts it, on the faults a player's machine and data folder
// bring: a second copy, no display, a data folder without the game's files or without save/,
// damaged or left-over save files, a key tapped between two frames, sound without a sound card,
// input scripts named from where the program was started, and the play folder of the run command
// across a rebuild.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/program_entry.h"
#include "dumped_frame.h"
#include "platform/window/window.h"
#include "program_entry_fixture.h"

namespace horundel {
namespace {

class BuiltGame : public ProgramEntryTest {
 protected:
  void SetUp() override {
    ProgramEntryTest::SetUp();
    // A runtime folder of the test's own: the game's single-instance lock lives there, so parallel
    // tests never meet it.
    runtime_ = folder_ + "/runtime";
    std::filesystem::create_directories(runtime_);
    chmod(runtime_.c_str(), 0700);
  }

  std::vector<std::string> Environment(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime_, "ZELVO_HOST=headless",
                                            "ZELVO_VIRTUAL_CLOCK=1", "ZELVO_AUDIO=headless", "ZELVO_AUDIO_CAPTURE",
                                            "ZELVO_INPUT_SCRIPT=" + folder_ + "/input.txt"};
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
  }

  void Script(const std::string& text) const { std::ofstream(folder_ + "/input.txt") << text; }

  bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ + "/" + name); }

  // The seconds of sound a capture file holds.
  double CapturedSeconds(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    if (bytes.size() < 44) return -1;
    auto word = [&](std::size_t at) {
      std::uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
      return value;
    };
    return static_cast<double>(word(40) / 4) / static_cast<double>(word(24));
  }

  // One run of the play folder's script (scripts/play_folder.sh) with the arguments given, from
  // `workFolder`, with the environment changed as for RunBuiltGame; its status and what it printed.
  struct ScriptRun {
    int status;
    std::string printed;
  };
  ScriptRun RunPlayFolderScript(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                                const std::string& workFolder) const {
    const std::string outputPath = folder_ + "/script-output.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      ApplyEnvironment(environment);
      if (chdir(workFolder.c_str()) != 0 || std::freopen(outputPath.c_str(), "w", stdout) == nullptr) _exit(126);
      std::vector<char*> argv = {const_cast<char*>("bash"), const_cast<char*>(ZELVO_PLAY_FOLDER_SCRIPT)};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv("/bin/bash", argv.data());
      _exit(127);
    }
    ScriptRun run{-1, ""};
    run.status = WaitForRun(child, outputPath, &run.printed);
    return run;
  }

  std::string runtime_;
};

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under the folder with its bytes, by its path within the folder.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[std::filesystem::relative(entry.path(), folder).string()] = FileBytes(entry.path());
  }
  return files;
}

TEST_F(BuiltGame, ASecondCopySaysItIsAlreadyRunningAndWritesNothing) {
  setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  ASSERT_EQ(pf::AcquireInstanceLock(kWindowTitle), 1) << "the first copy's lock";
  Script("3 close\n");
  const GameRun run = RunBuiltGame(folder_, Environment());
  pf::ReleaseInstanceLock();
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.errors.find("already running"), std::string::npos) << run.errors;
  EXPECT_TRUE(std::filesystem::is_empty(folder_ + "/save"));
}

TEST_F(BuiltGame, WithoutADisplayTheGameSaysSoUnlessHeadlessIsAsked) {
  Script("3 close\n");
  const GameRun run = RunBuiltGame(folder_, Environment({"ZELVO_HOST", "DISPLAY", "WAYLAND_DISPLAY"}));
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.errors.find("no display"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("ZELVO_HOST=headless"), std::string::npos) << run.errors;
}

// Every file the game cannot be played without is named, with the folder it was looked for in and
// with '/' between its folders as a player types it, and the folder is left as it was.
TEST_F(BuiltGame, ADataFolderWithoutTheGamesFilesIsNamedAndRefused) {
  struct Case {
    const char* what;
    std::vector<const char*> removed;   // under the folder; "" empties mot/mot_tank.dat instead
    std::vector<const char*> named;
  };
  const Case cases[] = {
      {"no map folder", {"map"}, {"map/easy/c0000.dat", "map/hard/c0100.dat"}},
      {"no training text", {"text/battle0000.dat"}, {"text/battle0000.dat"}},
      {"an empty motion table", {""}, {"mot/mot_tank.dat"}},
      {"nothing at all", {"map", "mot", "text"}, {"mot/mot_mychr.dat", "map/easy/c0000.dat", "text/advice00.dat"}},
  };
  Script("3 close\n");
  for (const Case& c : cases) {
    WriteRequiredGameFiles();
    for (const char* removed : c.removed) {
      if (*removed == '\0') {
        std::ofstream(folder_ + "/mot/mot_tank.dat", std::ios::trunc);
      } else {
        std::filesystem::remove_all(folder_ + "/" + removed);
      }
    }
    const GameRun run = RunBuiltGame(folder_, Environment());
    EXPECT_EQ(run.status, kMissingGameFiles) << c.what << "\n" << run.errors;
    for (const char* name : c.named) {
      const std::string line = "the data folder " + folder_ + " has no readable " + name + ";";
      EXPECT_NE(run.errors.find(line), std::string::npos) << c.what << ": " << name << "\n" << run.errors;
    }
    EXPECT_EQ(run.errors.find('\\'), std::string::npos) << c.what << "\n" << run.errors;
    EXPECT_FALSE(Exists("save/saveconfig.dat")) << c.what;
  }
}

// Pictures and sounds the game can go without are named on stderr, one line each however often the
// game asks for them (the title and the load screen both load the tiled background), and the game
// runs on without them.
TEST_F(BuiltGame, MissingPicturesAndSoundsAreNamedOnceAndTolerated) {
  Script("220 key Down down\n222 key Down up\n230 key Return down\n232 key Return up\n280 close\n");
  const GameRun run = RunBuiltGame(folder_, Environment());
  EXPECT_EQ(run.status, 0) << run.errors;
  auto times = [&](const std::string& text) {
    int count = 0;
    for (std::size_t at = run.errors.find(text); at != std::string::npos; at = run.errors.find(text, at + 1)) ++count;
    return count;
  };
  for (const char* name : {"bmp/system/hpbar.bmp", "wav/sound_cursor1.wav", "bmp/system/quorvane.bmp",
                           "bmp/system/titleback.bmp", "bmp/system/sback.bmp"}) {
    EXPECT_EQ(times(std::string(name) + " cannot be loaded"), 1) << name << "\n" << run.errors;
  }
  // The game's lines (a sanitizer may add its own) are each said once.
  std::set<std::string> said;
  std::istringstream lines(run.errors);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("horundel: ", 0) == 0) {
      EXPECT_TRUE(said.insert(line).second) << "said again: " << line;
    }
  }
  EXPECT_GT(said.size(), 20u);
  EXPECT_TRUE(Exists("save/saveconfig.dat"));
}

// Without a sound device no sound loads, though the files are there: one line says so, in place of
// a line for each sound, and a sound file that is not there is still named.
TEST_F(BuiltGame, WithoutASoundDeviceOneLineSaysSoAndOnlyMissingSoundsAreNamed) {
  std::filesystem::copy(std::string(ZELVO_GAMEDATA_DIR) + "/loose/wav", folder_ + "/wav");
  std::filesystem::remove(folder_ + "/wav/sound_jump.wav");
  Script("3 close\n");
  struct Case {
    const char* device;
    int noSoundLines;
  };
  for (const Case& c : {Case{"ZELVO_AUDIO=none", 1}, Case{"ZELVO_AUDIO=headless", 0}}) {
    const GameRun run = RunBuiltGame(folder_, Environment({c.device}));
    EXPECT_EQ(run.status, 0) << c.device << "\n" << run.errors;
    auto times = [&](const std::string& text) {
      int count = 0;
      for (std::size_t at = run.errors.find(text); at != std::string::npos; at = run.errors.find(text, at + 1)) ++count;
      return count;
    };
    EXPECT_EQ(times("no sound device"), c.noSoundLines) << c.device << "\n" << run.errors;
    EXPECT_EQ(times(".wav cannot be loaded"), 1) << c.device << "\n" << run.errors;
    EXPECT_EQ(times("wav/sound_jump.wav cannot be loaded"), 1) << c.device;
  }
}

// Each damaged configuration is kept under a name of its own, numbered, and stderr names the file
// kept: a second damaged file never replaces the first, nor a file an older copy of the game kept.
TEST_F(BuiltGame, DamagedConfigurationsAreEachKeptAsideAndTheDefaultsWritten) {
  std::ofstream(folder_ + "/save/saveconfig.dat.bad", std::ios::binary) << "kept by an older copy";
  Script("3 close\n");
  const std::string damaged[] = {"1\r\n100\r\n7\r\n", "garbage", "0\r\n"};
  for (int n = 1; n <= 3; ++n) {
    const std::string& bytes = damaged[n - 1];
    std::ofstream(folder_ + "/save/saveconfig.dat", std::ios::binary) << bytes;
    const GameRun run = RunBuiltGame(folder_, Environment());
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string kept = "save/saveconfig.dat." + std::to_string(n) + ".bad";
    EXPECT_NE(run.errors.find("saveconfig.dat is damaged; the game starts from the default settings and keeps the "
                              "damaged file as " + kept + "\n"),
              std::string::npos)
        << run.errors;
    const std::vector<std::string> lines = ReadLines("save/saveconfig.dat");
    ASSERT_EQ(lines.size(), 68u);
    EXPECT_EQ(lines[1], "60") << "the default music volume";
  }
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(ReadFile("save/saveconfig.dat." + std::to_string(n) + ".bad"), damaged[n - 1]);
  EXPECT_EQ(ReadFile("save/saveconfig.dat.bad"), "kept by an older copy");
}

// Without save/ the game makes no folder and keeps nothing, and says so on stderr once.
TEST_F(BuiltGame, AFolderWithoutSaveSaysOnceThatNothingIsKept) {
  std::filesystem::remove_all(folder_ + "/save");
  Script("3 close\n");
  const GameRun run = RunBuiltGame(folder_, Environment());
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string line = "the data folder has no save/ folder; settings and saves are not kept";
  const std::size_t first = run.errors.find(line);
  EXPECT_NE(first, std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find(line, first + 1), std::string::npos) << run.errors;
  EXPECT_FALSE(Exists("save"));
}

// A new game's slot file with the money given, saved on 2026-12-09 with mission 2 shown, on easy.
std::string SlotForBuiltGame(const std::string& money) {
  std::string slot = "2026,12,9,10,5\r\n2\r\n1\r\n" + money + "\r\n2\r\n0\r\n2\r\n0\r\n0\r\n";
  for (int w = 1; w <= 6; ++w) slot += "1\r\n";
  for (int i = 0; i < 16 + 8; ++i) slot += "0\r\n";
  for (int m = 0; m < 5; ++m) slot += "0,72000,0,0\r\n";
  return slot;
}

// Slots cut short, of garbage, with a value out of its range, empty or far too large to be a slot
// cannot be loaded: confirming on them brings no "loaded" window, as confirming on a whole slot
// does, and the list walks on past them.
TEST_F(BuiltGame, DamagedSlotsCannotBeLoaded) {
  const std::string whole = SlotForBuiltGame("1500");
  const std::string slots[] = {whole.substr(0, whole.size() - 5), std::string("\x89\0garbage\xff\r\n", 12),
                               SlotForBuiltGame("-100"), ""};
  for (int slot = 0; slot < 4; ++slot) {
    std::ofstream(folder_ + "/save/save0" + std::to_string(slot) + ".dat", std::ios::binary) << slots[slot];
  }
  std::filesystem::resize_file(folder_ + "/save/save03.dat", 50 << 20);
  std::ofstream(folder_ + "/save/save04.dat", std::ios::binary) << whole;
  std::filesystem::create_directories(folder_ + "/frames");
  // The window pieces, so that the window a load brings shows.
  std::filesystem::create_directories(folder_ + "/bmp");
  std::filesystem::copy(std::string(ZELVO_GAMEDATA_DIR) + "/loose/bmp/system", folder_ + "/bmp/system");
  // LOAD GAME from the title; then confirm on each slot from the first, stepping down between.
  std::string script = "220 key Down down\n222 key Down up\n230 key Return down\n232 key Return up\n";
  for (int slot = 0; slot < 5; ++slot) {
    const int at = 280 + 20 * slot;
    script += std::to_string(at) + " key Return down\n" + std::to_string(at + 2) + " key Return up\n";
    script += std::to_string(at + 10) + " key Down down\n" + std::to_string(at + 12) + " key Down up\n";
  }
  Script(script + "390 close\n");
  const GameRun run = RunBuiltGame(folder_, Environment({"ZELVO_FRAME_DUMP=" + folder_ + "/frames"}));
  EXPECT_EQ(run.status, 0) << run.errors;
  for (int slot = 0; slot < 5; ++slot) {
    const DumpedFrame frame = ReadDumpedFrame(folder_ + "/frames", 280 + 20 * slot + 8);
    ASSERT_TRUE(frame.Loaded()) << slot;
    // The top line of the window that says the slot was loaded.
    const int loadedWindow = frame.Count(200, 138, 420, 141, kDumpedFrameBlue, 8);
    if (slot < 4) {
      EXPECT_EQ(loadedWindow, 0) << "slot " << slot + 1 << " was loaded";
    } else {
      EXPECT_GT(loadedWindow, 0) << "the whole slot was not loaded";
    }
  }
}

// What a process killed during a save left behind is removed at the next start; a replacement of
// a process still running, and files of other shapes, stay.
TEST_F(BuiltGame, ReplacementsLeftByAKilledSaveAreRemovedAtStart) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(getpid());
  const std::vector<std::string> stale = {".save00.dat." + dead + "-0.new", ".saveconfig.dat." + dead + "-12.new"};
  const std::vector<std::string> kept = {".save01.dat." + alive + "-0.new", ".notes.new", "save02.dat." + dead + "-0.new"};
  for (const std::string& name : stale) std::ofstream(folder_ + "/save/" + name) << "half a save";
  for (const std::string& name : kept) std::ofstream(folder_ + "/save/" + name) << "kept";
  Script("3 close\n");
  const GameRun run = RunBuiltGame(folder_, Environment());
  EXPECT_EQ(run.status, 0) << run.errors;
  for (const std::string& name : stale) EXPECT_FALSE(Exists("save/" + name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(Exists("save/" + name)) << name;
}

// Escape pressed and let go between two frames still ends the game at the next frame; the sound
// captured meanwhile runs with the frames, a refresh each, however far the virtual clock runs.
TEST_F(BuiltGame, AnEscapeTappedBetweenTwoFramesEndsTheGame) {
  Script("200 key Escape down\n200 key Escape up\n600 close\n");
  const GameRun run = RunBuiltGame(folder_, Environment({"ZELVO_AUDIO_CAPTURE=" + folder_ + "/sound.wav"}));
  EXPECT_EQ(run.status, 0) << run.errors;
  const double seconds = CapturedSeconds("sound.wav");
  EXPECT_GT(seconds, 180.0 / 60) << "the capture follows the frames, from the start of the sound";
  EXPECT_LT(seconds, 400.0 / 60) << "the game went on after the tap";
}

TEST_F(BuiltGame, SoundIsCapturedWithoutASoundDevice) {
  Script("120 close\n");
  const GameRun run = RunBuiltGame(folder_, Environment({"ZELVO_AUDIO=sdl", "SDL_AUDIODRIVER=zelvo-no-such-driver",
                                                         "ZELVO_AUDIO_CAPTURE=" + folder_ + "/sound.wav"}));
  EXPECT_EQ(run.status, 0) << run.errors;
  const double seconds = CapturedSeconds("sound.wav");
  EXPECT_GT(seconds, 100.0 / 60);
  EXPECT_LT(seconds, 120.0 / 60 + 3);
}

// A relative script path names a file from where the game was started, not from its data folder.
TEST_F(BuiltGame, ARelativeInputScriptIsFoundFromTheStartFolder) {
  std::filesystem::create_directories(folder_ + "/started-here");
  std::ofstream(folder_ + "/started-here/keys.txt") << "3 close\n";
  const GameRun run = RunBuiltGame(folder_, Environment({"ZELVO_INPUT_SCRIPT=keys.txt"}), folder_ + "/started-here");
  EXPECT_EQ(run.status, 0) << run.errors;
}

TEST_F(BuiltGame, AnInputScriptThatCannotBeReadIsAnError) {
  const GameRun run = RunBuiltGame(folder_, Environment({"ZELVO_INPUT_SCRIPT=" + folder_ + "/no-such-script.txt"}));
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.errors.find("no-such-script.txt cannot be read"), std::string::npos) << run.errors;
}

// The folder the run command plays in: the folder given (a relative one from where the command was
// typed), or the play folder under the user's data home (its default when XDG_DATA_HOME is unset or
// relative), which the script makes.
TEST_F(BuiltGame, ThePlayFolderScriptNamesTheFolderToPlayIn) {
  const std::string typedHere = folder_ + "/typed-here";
  std::filesystem::create_directories(typedHere);
  const std::string generated = std::string(ZELVO_GAMEDATA_DIR) + "/loose";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string folder;
  };
  const Case cases[] = {
      {"a relative folder", {generated, "data"}, {}, typedHere + "/data"},
      {"a relative folder above", {generated, "../other/data"}, {}, typedHere + "/../other/data"},
      {"an absolute folder", {generated, "/srv/data"}, {}, "/srv/data"},
      {"the data home", {generated}, {"XDG_DATA_HOME=" + folder_ + "/data-home"}, folder_ + "/data-home/horundel"},
      {"no data home", {generated}, {"XDG_DATA_HOME", "HOME=" + folder_ + "/home"}, folder_ + "/home/.local/share/horundel"},
      {"a relative data home", {generated}, {"XDG_DATA_HOME=relative", "HOME=" + folder_ + "/home"},
       folder_ + "/home/.local/share/horundel"},
  };
  for (const Case& c : cases) {
    const ScriptRun run = RunPlayFolderScript(c.arguments, c.environment, typedHere);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.printed, c.folder + "\n") << c.what;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_ + "/home/.local/share/horundel/map/easy/c0000.dat"));
  EXPECT_FALSE(std::filesystem::exists(typedHere + "/data")) << "a folder given is played in as it is";
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/typed-here/relative")) << "a relative data home is no base";
}

// A player's session outlives a rebuild: saved to a slot, a screenshot taken and a setting changed in
// the play folder; the data set made again (with a stray save and screenshot of its own); the play
// folder refreshed from it as the run command does; the game run again loads the slot with the
// setting kept. The refresh brings the generator's files up to date and leaves save/, ss/ and cg/ be.
TEST_F(BuiltGame, SavesScreenshotsAndSettingsOutliveARegeneratedDataSet) {
  const std::vector<std::string> home = {"XDG_DATA_HOME=" + folder_ + "/data-home"};
  const std::string play = folder_ + "/data-home/horundel";
  ASSERT_EQ(RunPlayFolderScript({std::string(ZELVO_GAMEDATA_DIR) + "/loose"}, home, folder_).printed, play + "\n");

  // START GAME, EASY, the training; its texts paged through with the pad; the pause menu's SCREEN
  // SHOT, then ESCAPE; in the hangar's menu SAVE, slot 1, and the window that says it was saved.
  std::ostringstream script;
  auto press = [&](const char* key, int frame) {
    script << frame << " key " << key << " down\n" << frame + 2 << " key " << key << " up\n";
  };
  script << "0 pad 0 plug Test Pad\n";
  for (int frame : {220, 240, 260}) press("Return", frame);
  for (int frame = 300; frame < 600; frame += 8) script << frame << " pad 0 button 1 down\n" << frame + 2 << " pad 0 button 1 up\n";
  press("Space", 650);
  for (int frame : {670, 680, 690, 700}) press("Down", frame);
  press("Return", 710);
  press("Down", 760);
  press("Return", 780);
  press("Right", 900);
  press("Down", 920);
  press("Down", 940);
  for (int frame : {960, 1040, 1080}) press("Return", frame);
  script << "1120 close\n";
  Script(script.str());
  GameRun run = RunBuiltGame(play, Environment());
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(ReadLines("data-home/horundel/save/save00.dat").size(), 44u) << "the slot was not saved";
  std::vector<std::string> config = ReadLines("data-home/horundel/save/saveconfig.dat");
  ASSERT_EQ(config.size(), 68u);
  config[1] = "200";   // the music volume the player chose
  std::string configBytes;
  for (const std::string& line : config) configBytes += line + "\r\n";
  std::ofstream(play + "/save/saveconfig.dat", std::ios::binary) << configBytes;
  std::ofstream(play + "/cg/brlcg01_640.bmp", std::ios::binary) << "an exported picture";
  const std::map<std::string, std::string> saves = FolderFiles(play + "/save");
  const std::map<std::string, std::string> shots = FolderFiles(play + "/ss");
  ASSERT_EQ(shots.size(), 1u) << "the screenshot was not taken";
  // A file of the set the player's folder holds an old copy of.
  std::ofstream(play + "/text/advice00.dat", std::ios::binary) << "an old text";
  const timespec longAgo[2] = {{0, 0}, {0, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (play + "/text/advice00.dat").c_str(), longAgo, 0), 0);

  // The rebuild: the generator writes the set anew, here into a scratch folder.
  const std::string rebuilt = folder_ + "/rebuilt";
  ASSERT_EQ(std::system((std::string(ZELVO_DATAGEN_PATH) + " " + rebuilt + " >/dev/null").c_str()), 0);
  std::ofstream(rebuilt + "/loose/save/save00.dat", std::ios::binary) << "not the player's";
  std::ofstream(rebuilt + "/loose/ss/brkss20000101000000.bmp", std::ios::binary) << "not the player's";
  ASSERT_EQ(RunPlayFolderScript({rebuilt + "/loose"}, home, folder_).printed, play + "\n");
  EXPECT_EQ(FolderFiles(play + "/save"), saves);
  EXPECT_EQ(FolderFiles(play + "/ss"), shots);
  EXPECT_EQ(FileBytes(play + "/cg/brlcg01_640.bmp"), "an exported picture");
  EXPECT_EQ(FileBytes(play + "/text/advice00.dat"), FileBytes(rebuilt + "/loose/text/advice00.dat"));

  // LOAD GAME, slot 1: the window that says it was loaded.
  std::filesystem::create_directories(folder_ + "/frames");
  Script("220 key Down down\n222 key Down up\n230 key Return down\n232 key Return up\n"
         "280 key Return down\n282 key Return up\n300 close\n");
  run = RunBuiltGame(play, Environment({"ZELVO_FRAME_DUMP=" + folder_ + "/frames"}));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors.find("damaged"), std::string::npos) << run.errors;
  const DumpedFrame frame = ReadDumpedFrame(folder_ + "/frames", 288);
  ASSERT_TRUE(frame.Loaded());
  EXPECT_GT(frame.Count(200, 138, 420, 141, kDumpedFrameBlue, 8), 0) << "the slot was not loaded";
  config = ReadLines("data-home/horundel/save/saveconfig.dat");
  ASSERT_EQ(config.size(), 68u);
  EXPECT_EQ(config[1], "200") << "the setting was not kept";
}

}  // namespace
}  // namespace horundel
