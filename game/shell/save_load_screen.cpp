/*
 * Runs the save or load screen. SaveLoadScreen resets the one file-scope state and reads each
 * slot's state and text line once. It then runs three loops in order: choosing, a confirmation
 * only when a slot was saved or loaded, and a fade to black. Each loop returns false once
 * BeginScreenFrame stops, and the screen then returns kQuitResult in place of its result. The
 * result is 1 after a stored save or a load, and 0 after RETURN, cancel or a failed save.
 */
#include "game/shell/save_load_screen.h"

#include <cstdio>

#include <zelvo/zelvo.h>

#include "game/battle/data/game_math.h"
#include "game/battle/data/resources.h"
#include "game/battle/data/shell_services.h"
#include "game/battle/data/stage_resources.h"
#include "game/shell/hud.h"
#include "game/shell/key_bindings.h"
#include "game/shell/save_files.h"
#include "game/shell/screen_frame.h"

namespace horundel {

namespace {

// Room for one slot's line, NUL included; snprintf cuts anything longer.
constexpr int kSummaryBytes = 100;
// RETURN follows the last slot as entry 20, so the cursor runs 0..20 and wraps at both ends.
constexpr int kReturnEntry = kSaveSlotCount;
constexpr int kPointerPicture = 8;
// The fade presents frames k = 1..60; its alpha 5 * k is already 255 from k = 51.
constexpr int kFadeFrames = 60;
// A slot's line stays inside the cursor bar (400 pixels, 36 characters of the default font), so its
// columns are kept narrow: a one-digit mission, seven digits of money (a larger sum shows as the most
// the column holds, so that it never pushes the date along) and the date without its year.
constexpr int kMostShownMoney = 9999999;
constexpr int kMostShownMission = 9;

enum Outcome { kChoosing = 0, kDone = 1, kBack = 2 };

// slots and lines are filled once on entry and not read again. pulse counts 32 down to 0 for the
// cursor bar, and scroll counts 0..200 for the background.
struct SaveLoadState {
  int mode;
  int slots[kSaveSlotCount];   // SlotState of each
  char lines[kSaveSlotCount][kSummaryBytes];
  int cursor;
  int pulse;
  int scroll;
  float pointerX;
  float pointerY;
  int outcome;
  int result;
  bool saveFailed;
  int background;
};

const char* DifficultyName(int difficulty) {
  static const char* const kNames[] = {"Easy", "Normal", "Hard", "Challange"};
  // A value no menu can set has no name of its own.
  return difficulty >= 1 && difficulty <= 4 ? kNames[difficulty - 1] : "?";
}

// scroll wraps at 200, the step between background tiles, so each tile lands where its neighbour
// stood.
void AdvanceCounters(SaveLoadState* s) {
  s->pulse = s->pulse > 0 ? s->pulse - 1 : 32;
  s->scroll = s->scroll < 200 ? s->scroll + 1 : 0;
}

// Six columns by four rows of tiles, 200 pixels apart, drifting right and up with scroll; column
// -1 fills the gap left at the edge.
void DrawBackground(const SaveLoadState& s) {
  SetBlendMode(ZELVO_BLEND_NONE, 255);
  for (int i = -1; i <= 4; ++i) {
    for (int j = 0; j <= 3; ++j) BlitGraph(200 * i + s.scroll, 200 * j - s.scroll, s.background, 1);
  }
}

// Takes one of four paths: RETURN, save to the slot, load a slot marked valid, or refuse.
void Choose(SaveLoadState* s) {
  if (s->cursor == kReturnEntry) {
    RestartSound(kSoundDecide);
    s->outcome = kBack;
    s->result = 0;
  } else if (s->mode == kSaveMode) {
    RestartSound(kSoundDecide);
    // A save that could not be stored is said so on the confirmation, and counts as no save.
    s->saveFailed = WriteSaveSlot(s->cursor) != 0;
    s->outcome = kDone;
    s->result = s->saveFailed ? 0 : 1;
  } else if (s->slots[s->cursor] == kSlotValid && ReadSaveSlot(s->cursor) == 0) {
    RestartSound(kSoundDecide);
    s->outcome = kDone;
    s->result = 1;
  } else {
    // An empty or damaged slot, or one that no longer reads whole, cannot be loaded.
    RestartSound(kSoundRefuse);
    KeyBindings[kKeyConfirm].latched = 1;
  }
  ClearMenuKeys();
}

const char* HelpText(const SaveLoadState& s) {
  if (s.mode == kSaveMode) {
    return s.cursor == kReturnEntry ? "データをセーブしないで進みます" : "データをセーブする場所を選んでください";
  }
  return s.cursor == kReturnEntry ? "タイトル画面に戻ります" : "ロードするデータを選んでください";
}

void DrawChoosing(SaveLoadState* s) {
  const unsigned int white = PackColor(255, 255, 255);
  ClearDrawTarget();
  DrawBackground(*s);
  DrawWindowFrame(30, 40, 30, 21, 5);
  if (s->mode == kSaveMode) {
    DrawTextDefaultFont(30, 5, "DATA SAVE", PackColor(255, 255, 0), 0);
  } else {
    DrawTextDefaultFont(30, 5, "DATA LOAD", PackColor(0, 255, 255), 0);
  }
  SetBlendMode(ZELVO_BLEND_ADD, 255);
  // The row at cursor c spans y 38 + 20c to 58 + 20c. With additive blending the bar brightens as
  // pulse rises; at 32 its colour is 0, 96, 192.
  DrawRectangle(28, 38 + 20 * s->cursor, 428, 58 + 20 * s->cursor, PackColor(0, 3 * s->pulse, 6 * s->pulse), 1);
  SetBlendMode(ZELVO_BLEND_NONE, 255);
  s->pointerX = StepTowardFraction(s->pointerX, 10.0f, 0.2f);
  s->pointerY = StepTowardFraction(s->pointerY, static_cast<float>(40 + 20 * s->cursor), 0.2f);
  BlitGraph(TruncateToInt(s->pointerX), TruncateToInt(s->pointerY), g_pictures.hudFrames[kPointerPicture], 1);
  // RETURN at y 440 sits on row 20, the row of kReturnEntry.
  for (int i = 0; i < kSaveSlotCount; ++i) DrawTextFormatted(30, 40 + 20 * i, white, "%s", s->lines[i]);
  DrawTextDefaultFont(30, 440, "RETURN", white, 0);
}

void DrawHelpBar(const SaveLoadState& s) {
  SetBlendMode(ZELVO_BLEND_ALPHA, 160);
  DrawRectangle(0, 460, 640, 480, PackColor(0, 0, 0), 1);
  SetBlendMode(ZELVO_BLEND_NONE, 255);
  DrawTextDefaultFont(50, 460, HelpText(s), PackColor(255, 255, 255), 0);
}

// The choosing loop; false when the program must end.
bool RunChoosing(SaveLoadState* s) {
  ClearMenuKeys();
  while (BeginScreenFrame()) {
    PollMenuKeys();
    AdvanceCounters(s);
    if (TakeAction(kKeyDown)) {
      s->cursor = s->cursor < kReturnEntry ? s->cursor + 1 : 0;
      RestartSound(kSoundCursorMove);
    }
    if (TakeAction(kKeyUp)) {
      s->cursor = s->cursor > 0 ? s->cursor - 1 : kReturnEntry;
      RestartSound(kSoundCursorMove);
    }
    DrawChoosing(s);
    // Confirm is taken after drawing, so a choice made here leaves the loop before this frame is
    // presented.
    if (TakeAction(kKeyConfirm)) Choose(s);
    DrawHelpBar(*s);
    if (TakeAction(kKeyCancel)) {
      s->outcome = kBack;
      s->result = 0;
      ClearMenuKeys();
    }
    if (s->outcome != kChoosing) return true;
    PresentBackBuffer();
    ScreenLogClear();
  }
  return false;
}

bool RunConfirmation(SaveLoadState* s) {
  // The text is chosen once, from the outcome of Choose.
  const char* text = s->mode == kLoadMode ? "ロードしました" : (s->saveFailed ? "セーブできませんでした" : "セーブしました");
  while (BeginScreenFrame()) {
    PollMenuKeys();
    AdvanceCounters(s);
    ClearDrawTarget();
    DrawBackground(*s);
    DrawWindowFrame(200, 150, 12, 3, 0);
    DrawTextDefaultFont(220, 170, text, PackColor(255, 255, 255), 0);
    PresentBackBuffer();
    // Both actions are taken every frame. A single || would skip taking cancel whenever confirm
    // was set.
    const bool confirm = TakeAction(kKeyConfirm);
    const bool cancel = TakeAction(kKeyCancel);
    if (confirm || cancel) return true;
  }
  return false;
}

bool RunFadeOut(SaveLoadState* s) {
  for (int k = 1; BeginScreenFrame(); ++k) {
    AdvanceCounters(s);
    ClearDrawTarget();
    DrawBackground(*s);
    SetBlendMode(ZELVO_BLEND_ALPHA, ClampInt(0, 5 * k, 255));
    DrawRectangle(0, 0, 640, 480, PackColor(0, 0, 0), 1);
    SetBlendMode(ZELVO_BLEND_NONE, 255);
    if (k > kFadeFrames) return true;
    PresentBackBuffer();
    ScreenLogClear();
  }
  return false;
}

SaveLoadState g_screen;

}  // namespace

// Returns the SlotState. Example: slot 0, Normal, shown mission 2, money 12345678 gives "01 Normal
// M2 9999999c " and then the date. The %-9s name and the %7d money keep each line to 36
// characters.
int ReadSlotSummary(int slot, char* line, int size) {
  SlotSummary summary{};
  const SlotState state = CheckSaveSlot(slot, &summary);
  const auto room = static_cast<std::size_t>(size);
  if (state == kSlotEmpty) {
    std::snprintf(line, room, "%2d: セーブデータがありません", slot + 1);
  } else if (state == kSlotDamaged) {
    std::snprintf(line, room, "%02d: セーブデータが壊れています", slot + 1);
  } else {
    std::snprintf(line, room, "%02d %-9s M%d %7dc %02d/%02d %02d:%02d", slot + 1, DifficultyName(summary.difficulty),
                  ClampInt(0, summary.shownMission, kMostShownMission), ClampInt(0, summary.money, kMostShownMoney),
                  summary.month, summary.day, summary.hour, summary.minute);
  }
  return state;
}

int SaveLoadScreen(int mode) {
  SaveLoadState& s = g_screen;
  s = SaveLoadState{};
  s.mode = mode;
  HaltSound(g_stage.musicHandle);
  s.background = LoadPicture("bmp\\system\\sback.bmp");
  // Each slot is checked here once; Choose relies on these states.
  for (int i = 0; i < kSaveSlotCount; ++i) s.slots[i] = ReadSlotSummary(i, s.lines[i], kSummaryBytes);
  bool running = RunChoosing(&s);
  if (running && s.outcome == kDone) running = RunConfirmation(&s);
  if (running) running = RunFadeOut(&s);
  ClearMenuKeys();
  // LoadPicture gives -1 when the picture did not load, and then nothing is released.
  if (s.background != -1) ReleaseGraph(s.background, 0);
  // ClearMenuKeys above runs on every path out, the quitting one too.
  return running ? s.result : kQuitResult;
}

}  // namespace horundel
