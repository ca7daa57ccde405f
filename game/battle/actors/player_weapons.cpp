// The weapon steps of the heroine's frame: the special attack, shooting and the tool-weapon,
// aiming, switching, the gun states and the throws of a captured enemy.
#include <cmath>

#include "game/battle/world/attack_spawning.h"
#include "game/battle/data/battle_state.h"
#include "game/battle/world/character_table.h"
#include "game/battle/world/effects.h"
#include "game/battle/data/game_math.h"
#include "game/battle/data/game_tables.h"
#include "game/battle/data/motion_playback.h"
#include "game/battle/combat/pickups.h"
#include "game/battle/actors/player_frame.h"
#include "game/battle/world/player_moves.h"
#include "game/battle/data/sound_effects.h"
#include "game/battle/world/tile_map.h"

namespace horundel {

namespace {

// Aim modes that RunAim applies to the current weapon's row. kAimUnchanged has no case of its own
// and leaves the angle as it was.
enum AimMode { kAimKeys, kAimLevel, kAimTurning, kAimTurningWhileFiring, kAimLockOn, kAimHorizontal, kAimUnchanged };
// What ShootWithGun does to the heroine after a shot. kReactStand acts only when she stands still
// on the ground, kReactNone leaves her state alone, and the others move her to states 201 to 204.
enum ShotReaction { kReactStand, kReactRecoil, kReactBrace, kReactKick, kReactSteer, kReactNone };

struct WeaponHandling {
  int aim;
  int reaction;
};

// Indexed by weapon id, so the row order follows the ids. Every lookup goes through CurrentWeapon,
// which keeps the index in range.
constexpr WeaponHandling kWeaponHandling[kWeaponCount] = {
    {kAimKeys, kReactStand},          // tool-weapon (thrown, never shot)
    {kAimTurning, kReactStand},       // machine gun
    {kAimLevel, kReactStand},         // shotgun
    {kAimLockOn, kReactStand},        // assault rifle
    {kAimTurning, kReactStand},       // rocket launcher
    {kAimTurning, kReactStand},       // missile launcher
    {kAimTurning, kReactStand},       // grenade launcher
    {kAimLevel, kReactRecoil},        // pile bunker
    {kAimLevel, kReactRecoil},        // assault anchor
    {kAimTurningWhileFiring, kReactBrace},   // heavy machine gun
    {kAimTurning, kReactStand},       // bound grenade
    {kAimTurning, kReactStand},       // homing laser
    {kAimHorizontal, kReactKick},     // anti-tank rifle
    {kAimLevel, kReactSteer},         // wire-guided missile
    {kAimTurningWhileFiring, kReactStand},   // bound rifle
    {kAimTurningWhileFiring, kReactStand},   // reflect laser
    {kAimLevel, kReactNone},          // torpedo
    {kAimLevel, kReactNone},          // cluster bomb
    {kAimLevel, kReactNone},          // napalm
    {kAimLevel, kReactNone},          // floating mine
    {kAimUnchanged, kReactStand},     // rail cannon
    {kAimUnchanged, kReactStand},     // 120 mm gun
    {kAimUnchanged, kReactStand},     // atomic cannon
};

Character& Heroine() { return CharacterTable[kPlayerSlot]; }

WeaponSlotRecord& CurrentSlot() { return g_battle.WeaponSlot[g_battle.CurrentWeaponSlot]; }

// Falls back to 0, the tool-weapon, for an id outside 0..kWeaponCount-1, so lookups in
// kWeaponHandling and WeaponRecords stay inside the tables.
int CurrentWeapon() {
  const int weapon = CurrentSlot().weapon;
  return weapon >= 0 && weapon < kWeaponCount ? weapon : 0;
}

// The heroine is thrown back against the aim.
void ThrowBack(float speed) {
  Character& p = Heroine();
  // The aim measures x by its sine and y by its cosine. With an aim of half pi and speed 10 she
  // moves at vx -10, vy 0.
  p.vx = -speed * std::sin(g_battle.AimAngle);
  p.vy = -speed * std::cos(g_battle.AimAngle);
}

// Throws her back and puts her in state 220 for 20 frames, after which RunWeaponStateTimers
// returns her to 10. In state 50 the horizontal push is mirrored.
void ThrowBackOutOfState(float speed) {
  Character& p = Heroine();
  ThrowBack(speed);
  if (p.state == 50) p.vx = -p.vx;
  p.state = 220;
  p.timer = 20;
}

// Counts down by one toward zero and reports zero, so a timer already at 0 reports true at once.
bool TickTimer(Character& c) {
  c.timer = StepToward(c.timer, 0, 1);
  return c.timer == 0;
}

int HeldSlot() { return g_battle.HeldEnemySlot; }

// A hold is live only while the slot lies in the object range, is occupied (state not 0) and still
// holds an enemy.
bool HeldEnemyLive() {
  const int slot = HeldSlot();
  return slot >= kFirstObjectSlot && slot <= kLastObjectSlot && CharacterTable[slot].state != 0 &&
         CharacterTable[slot].type == kTypeEnemy;
}

// States in which she carries an enemy; ReleaseVanishedHold and RunHeldEnemy act only in these.
// State 400, which StartThrowFromHold also enters, is not one of them.
constexpr int kHoldStates[] = {230, 360, 370, 380, 390, 410};

// Fires the current gun once. gate is the value of CanStartMove(200); the values 2 and 3 also
// change her state.
void ShootWithGun(int gate, const PlayerFrame& frame) {
  Character& p = Heroine();
  WeaponSlotRecord& slot = CurrentSlot();
  const WeaponRecord& record = WeaponRecords[CurrentWeapon()];
  KeyBinding& shoot = KeyBindings[kKeyShoot];
  // Shoot pressed on an empty gun while the shoot latch is clear: the gun itself is thrown as
  // attack 720, removed from its slot, and she is thrown back.
  if (slot.ammunition == 0 && shoot.latched == 0) {
    ConsumeKey(kKeyShoot);
    FirePlayerAttack(720);
    RemoveWeapon(g_battle.CurrentWeaponSlot);
    ThrowBackOutOfState(10.0f);
    return;
  }
  // Empty but latched: only a click, repeated at the reload held between 12 and 20 frames while
  // the key stays down.
  if (slot.ammunition == 0) {
    shoot.latched = 1;
    slot.countdown = ClampInt(12, record.reload, 20);
    PlaySoundEffect(kSoundWeapon);
    return;
  }
  // Negative ammunition never fires, and a latched key waits until the latch is cleared.
  if (slot.ammunition < 0 || shoot.latched != 0) return;
  FirePlayerAttack(record.attackKind);
  slot.countdown = record.reload;
  --slot.ammunition;
  // Latching on the last round stops the same held press from throwing the gun away on a later
  // frame.
  if (slot.ammunition == 0) shoot.latched = 1;
  if (gate == 2) p.state = 10;
  // State 34 makes RunAim fan the aim by the remaining ammunition.
  if (gate == 3) {
    p.state = 34;
    p.timer = 30;
  }
  const int reaction = kWeaponHandling[CurrentWeapon()].reaction;
  // Returns after the gate's state change above has already been applied.
  if (reaction == kReactNone) return;
  if (reaction == kReactStand) {
    // Only a standing shot on the ground plays the firing pose. Moving or airborne shots keep the
    // state the gate set.
    if (p.vx == 0.0f && !frame.airborne) {
      p.state = 200;
      p.timer = 20;
      p.motion = 213;
    }
    return;
  }
  // Recoil, brace, kick and steer are all skipped in state 50.
  if (p.state == 50) return;
  switch (reaction) {
    case kReactRecoil:
      p.state = 201;
      p.timer = 10;
      ThrowBack(12.0f);
      break;
    case kReactBrace:
      p.state = 202;
      p.timer = 6;
      p.motion = 216;
      break;
    case kReactKick:
      p.state = 203;
      p.timer = 10;
      break;
    case kReactSteer:
      p.state = 204;
      break;
    default:
      break;
  }
}

// ToolWeaponState 1 is ready and 2 is charging. The charge counts up in slot 0's countdown, one
// per frame, and RunWeaponBookkeeping throws when the key is released.
void ChargeToolWeapon() {
  const Character& p = Heroine();
  WeaponSlotRecord& tool = g_battle.WeaponSlot[0];
  if (g_battle.ToolWeaponState == 1 && CanStartMove(200) != 0) g_battle.ToolWeaponState = 2;
  if (g_battle.ToolWeaponState != 2) return;
  // Checked before the increment, so the swing sound plays at counts 0, 5, 10 and so on.
  if (tool.countdown % 5 == 0) PlaySoundEffect(kSoundSwing);
  ++tool.countdown;
  // At exactly 40 with skill 6 owned, a trail and a sound mark a full charge. The release then
  // throws attack 704 instead of 700.
  if (tool.countdown == 40 && SkillOwned(6)) {
    SpawnEffect(kEffectTrail, p.x, p.y, 2.0f, 0.0f, 0);
    PlaySoundEffect(kSoundGuard);
  }
}

// Puts the held enemy at an offset from the heroine.
void PlaceHeld(float x, float y) {
  Character& e = CharacterTable[HeldSlot()];
  e.x = x;
  e.y = y;
}

// Keeps the enemy in held state 231 with a fresh 10-frame timer; RunHeldEnemy calls this every
// frame of a swing.
void HoldFast() {
  Character& e = CharacterTable[HeldSlot()];
  e.state = 231;
  e.timer = 10;
}

// Lets the held enemy fly: it becomes a thrown body with the given damage taken.
void Release(float damage, float vx, float vy) {
  const Character& p = Heroine();
  Character& e = CharacterTable[HeldSlot()];
  // The enemy becomes state 232 for 300 frames, starting at her position raised by its half
  // height.
  e.state = 232;
  e.timer = 300;
  e.hp -= damage;
  e.x = p.x;
  e.y = p.y - e.halfHeight;
  e.vx = vx;
  e.vy = vy;
}

// True when any corner of the held enemy's box lies on a kOutsideTileKind tile.
bool HeldTouchesEdge() {
  const Character& e = CharacterTable[HeldSlot()];
  const float xs[] = {e.x + e.halfWidth, e.x - e.halfWidth, e.x + e.halfWidth, e.x - e.halfWidth};
  const float ys[] = {e.y + e.halfHeight, e.y + e.halfHeight, e.y - e.halfHeight, e.y - e.halfHeight};
  for (int i = 0; i < 4; ++i) {
    if (TileKindAt(xs[i], ys[i]) == kOutsideTileKind) return true;
  }
  return false;
}

// Runs when the 230 timer ends and picks the throw from the keys in this order: jump, toward
// facing, away from facing, up (v -1), down (v 1), otherwise the spin throw 360.
void StartThrowFromHold(const PlayerFrame& frame) {
  Character& p = Heroine();
  const int f = p.facing;
  if (KeyPressed(kKeyJump)) {
    p.state = 410;
    p.timer = 20;
    p.vy = -20.0f;
    PlaySoundEffect(kSoundBomb);
    FirePlayerAttack(730);
  } else if (frame.h != 0 && frame.h == f) {
    p.state = 370;
    // The timer carries the facing's sign, so facing -1 gives -20. RunHeldEnemy uses that sign to
    // mirror the orbit; state 380 uses the opposite sign.
    p.timer = f * 20;
    p.vy = -8.0f;
    PlaySoundEffect(kSoundBomb);
    FirePlayerAttack(730);
  } else if (frame.h != 0 && frame.h == -f) {
    p.state = 380;
    p.timer = -f * 20;
    p.vy = -8.0f;
    PlaySoundEffect(kSoundBomb);
    FirePlayerAttack(730);
  } else if (frame.v == -1) {
    p.state = 390;
    p.timer = 40;
    PlaySoundEffect(kSoundBomb);
  } else if (frame.v == 1) {
    // Since 400 is no hold state, the enemy stays where PlaceHeld puts it here, and the hold code
    // in this file no longer moves it.
    p.state = 400;
    p.vx = static_cast<float>(-f) * 3.0f;
    p.vy = -16.0f;
    PlaceHeld(p.x, p.y);
    FirePlayerAttack(740);
  } else {
    p.state = 360;
    p.timer = 80;
    FirePlayerAttack(730);
  }
}

}  // namespace

// Ends a hold whose enemy died or left its slot, so a hold state cannot outlast its target.
void ReleaseVanishedHold() {
  Character& p = Heroine();
  if (!StateIn(p.state, kHoldStates)) return;
  if (HeldEnemyLive()) return;
  g_battle.HeldEnemySlot = 0;
  p.state = 10;
  p.timer = 0;
}

void RunSpecialAttack() {
  Character& p = Heroine();
  // The melee-and-shoot pair counts only while twoButtonSpecial is 0. The special key always
  // counts.
  const bool pair = KeyPressed(kKeyMelee) && KeyPressed(kKeyShoot) && GameSettings.twoButtonSpecial == 0;
  if (!pair && !KeyPressed(kKeySpecial)) return;
  // Both keys are consumed even when nothing fires, so the pair cannot also shoot or strike this
  // frame.
  ConsumeKey(kKeyMelee);
  ConsumeKey(kKeyShoot);
  g_battle.GunOut = 1;
  // Setting 1 drops a charge in state 2 without throwing it.
  g_battle.ToolWeaponState = 1;
  // Armed means a gun slot is current or the tool-weapon still has charges.
  const bool armed = g_battle.CurrentWeaponSlot != 0 || g_battle.WeaponSlot[0].ammunition != 0;
  // When state 500's 40 frames end, RunWeaponStateTimers fires 711 and removes the current weapon.
  if (armed && p.extra < 1 && p.state != 500) {
    FirePlayerAttack(710);
    p.state = 500;
    p.timer = 40;
  }
}

void RunWeaponBookkeeping(const PlayerFrame& frame) {
  g_battle.WeaponSlot[0].used = 1;
  g_battle.WeaponSlot[0].weapon = 0;
  if (g_battle.CurrentWeaponSlot == 0) {
    g_battle.GunOut = 0;
  } else {
    // Choosing a gun slot resets the tool-weapon to ready and drops its charge.
    g_battle.ToolWeaponState = 1;
    g_battle.WeaponSlot[0].countdown = 0;
  }
  // Reload countdowns fall by one per frame for slots 1 to WeaponSlotCount, capped at
  // kLastCarriedSlot.
  for (int s = 1; s <= g_battle.WeaponSlotCount && s <= kLastCarriedSlot; ++s) {
    g_battle.WeaponSlot[s].countdown = StepToward(g_battle.WeaponSlot[s].countdown, 0, 1);
  }
  // Releasing shoot while charging throws the tool-weapon. ToolWeaponState 0 marks it as thrown,
  // and in that state it can fetch pickups.
  if (!KeyPressed(kKeyShoot) && g_battle.ToolWeaponState == 2) {
    g_battle.ToolWeaponState = 0;
    // Read before the reset below. For example, 45 frames with skill 6 gives 704, and 30 frames
    // gives 700.
    const int charge = g_battle.WeaponSlot[0].countdown;
    ThrowBackOutOfState(10.0f);
    FirePlayerAttack(charge >= 40 && SkillOwned(6) ? 704 : 700);
    g_battle.WeaponSlot[0].countdown = 0;
  }
  if (!KeyPressed(kKeyShoot)) return;
  if (g_battle.CurrentWeaponSlot == 0) {
    ChargeToolWeapon();
    return;
  }
  g_battle.GunOut = 1;
  const int gate = CanStartMove(200);
  if (gate != 0 && CurrentSlot().countdown < 1) ShootWithGun(gate, frame);
}

void RunAim(const PlayerFrame& frame) {
  const Character& p = Heroine();
  float& aim = g_battle.AimAngle;
  // State 34, set by a gate-3 shot. A gun's aim is (ammunition % 10 - 5) times 0.2 pi, so 17
  // rounds give 0.4 pi and 10 give -pi, and each shot moves the aim by 0.2 pi.
  if (p.state == 34) {
    if (g_battle.CurrentWeaponSlot == 0) {
      aim = AimAngleFromKeys();
    } else {
      WeaponSlotRecord& slot = CurrentSlot();
      aim = static_cast<float>(slot.ammunition % 10 - 5) * 0.2f * kPi;
      // An extra countdown step for the gun, on top of RunWeaponBookkeeping's step when both run
      // in a frame.
      slot.countdown = StepToward(slot.countdown, 0, 1);
    }
    return;
  }
  if (p.state == 500) {
    // During the special attack, no direction key means angle 0.
    aim = frame.h == 0 && frame.v == 0 ? 0.0f : AimAngleFromKeys();
    return;
  }
  // The key angle mirrored onto the AimFacing side: -0.75 pi with AimFacing 1 becomes 0.75 pi.
  const float folded = static_cast<float>(g_battle.AimFacing) * AbsFloat(AimAngleFromKeys());
  const int mode = kWeaponHandling[CurrentWeapon()].aim;
  auto turnToAimSide = []() {
    // An aim on the wrong side of the facing, other than exactly 0 or ±pi, snaps to level on the
    // facing side so the turn starts there.
    if (SignFloat(aim) != SignInt(g_battle.AimFacing) && aim != 0.0f && aim != kPi && aim != -kPi) {
      aim = static_cast<float>(g_battle.AimFacing) * kHalfPi;
    }
  };
  switch (mode) {
    case kAimKeys: aim = AimAngleFromKeys(); break;
    case kAimLevel: aim = folded; break;
    case kAimTurning:
      turnToAimSide();
      // Turns at most 0.03 pi per frame: from 0.5 pi to 0.2 pi takes 10 frames.
      aim = StepTowardF(aim, folded, 0.03f * kPi);
      break;
    case kAimTurningWhileFiring:
      turnToAimSide();
      // Snaps to the key aim while shoot is up. While firing it turns at 0.01 pi per frame only
      // with a direction key held, and otherwise stays put.
      if (!KeyPressed(kKeyShoot)) {
        aim = folded;
      } else if (frame.h != 0 || frame.v != 0) {
        aim = StepTowardF(aim, folded, 0.01f * kPi);
      }
      break;
    case kAimLockOn: {
      const int target = FindAimTarget(1, 1, static_cast<float>(g_battle.AimFacing) * 0.5f * kPi, 800.0f, 800.0f);
      // When no target is found (below 1), it falls back to the folded key aim.
      aim = target >= 1 ? AngleTo(1, target) : folded;
      break;
    }
    case kAimHorizontal: aim = static_cast<float>(g_battle.AimFacing) * 0.5f * kPi; break;
    default: break;
  }
}

void RunWeaponSwitch() {
  // No switching during the special attack, because the attack's end removes the weapon in the
  // current slot.
  if (Heroine().state == 500) return;
  if (FreshPress(kKeyNextWeapon)) {
    ConsumeKey(kKeyNextWeapon);
    g_battle.CurrentWeaponSlot = g_shell.StepWeaponSlot(g_battle.CurrentWeaponSlot, 1);
    g_battle.WeaponSlotSlide = 0.0f;
    PlaySoundEffect(kSoundWeapon);
  }
  if (FreshPress(kKeyPreviousWeapon)) {
    ConsumeKey(kKeyPreviousWeapon);
    g_battle.CurrentWeaponSlot = g_shell.StepWeaponSlot(g_battle.CurrentWeaponSlot, -1);
    g_battle.WeaponSlotSlide = 50.0f;
    PlaySoundEffect(kSoundWeapon);
  }
  // Both keys held returns to slot 0, the tool-weapon, even if a fresh press above already stepped
  // the slot this frame.
  if (KeyPressed(kKeyNextWeapon) && KeyPressed(kKeyPreviousWeapon)) {
    ConsumeKey(kKeyNextWeapon);
    ConsumeKey(kKeyPreviousWeapon);
    g_battle.CurrentWeaponSlot = 0;
  }
}

// Advances the timed weapon and throw states. Returns true for each state it owns and false
// otherwise.
bool RunWeaponStateTimers(const PlayerFrame& frame) {
  Character& p = Heroine();
  switch (p.state) {
    case 200:
      TickTimer(p);
      // Any horizontal key cancels the firing pose. With the timer out and no vertical key she
      // lowers the gun (210); a held vertical key keeps her in 200.
      if (frame.h != 0) {
        p.state = 10;
      } else if (p.timer == 0 && frame.v == 0) {
        p.state = 210;
        p.timer = 10;
        PlaySoundEffect(kSoundWeapon2);
      }
      return true;
    case 201:
    case 203:
      if (TickTimer(p)) {
        // Each shot state passes to its own 10-frame follow-through: 201 to 211, 203 to 213.
        p.state = p.state == 201 ? 211 : 213;
        p.timer = 10;
        PlaySoundEffect(kSoundWeapon2);
      }
      return true;
    case 202: case 211: case 212: case 213: case 214: case 220: case 361: case 391:
      if (TickTimer(p)) p.state = 10;
      return true;
    case 204:
      if (!KeyPressed(kKeyShoot)) p.state = 10;
      return true;
    case 210:
      if (TickTimer(p) || frame.h != 0) p.state = 10;
      return true;
    case 230:
      if (TickTimer(p)) StartThrowFromHold(frame);
      return true;
    case 360:
      // End of the spin: the enemy flies forward at 12 per frame and takes 100 damage, while she
      // is pushed back at 16.
      if (TickTimer(p)) {
        p.state = 361;
        p.timer = 30;
        p.vx = static_cast<float>(-16 * p.facing);
        Release(100.0f, static_cast<float>(12 * p.facing), -12.1f);
        PlaySoundEffect(kSoundBomb);
      }
      return true;
    case 370: case 380: case 410:
      // These only count toward 0 from either sign; RunHeldEnemy ends them when the swung enemy
      // reaches an edge.
      p.timer = StepToward(p.timer, 0, 1);
      return true;
    case 390:
      if (TickTimer(p)) {
        p.state = 391;
        p.timer = 30;
        p.vx = static_cast<float>(-10 * p.facing);
        const float v = static_cast<float>(frame.v);
        // 800 damage and a launch set by the vertical key. v 0 gives vx 20·facing and vy -20.1, v
        // 1 gives 30 and -10.1, and v -1 gives 10 and -30.1.
        Release(800.0f, static_cast<float>(p.facing) * (10.0f * v + 20.0f), 10.0f * v - 20.1f);
        PlaySoundEffect(kSoundGuard);
        FirePlayerAttack(730);
      }
      return true;
    case 500:
      if (TickTimer(p)) {
        FirePlayerAttack(711);
        RemoveWeapon(g_battle.CurrentWeaponSlot);
        g_battle.GunOut = 0;
        ThrowBack(10.0f);
        p.state = 220;
        p.timer = 20;
      }
      return true;
    default:
      return false;
  }
}

// Places the held enemy on each frame of a hold state, and stops once the hold is no longer live.
void RunHeldEnemy(const PlayerFrame& frame) {
  (void)frame;
  Character& p = Heroine();
  if (!StateIn(p.state, kHoldStates) || !HeldEnemyLive()) return;
  Character& e = CharacterTable[HeldSlot()];
  const float f = static_cast<float>(p.facing);
  const float t = static_cast<float>(p.timer);
  switch (p.state) {
    case 230:
      // Before the throw is chosen, the enemy sits ahead of her, its half width plus 100 from her
      // centre.
      PlaceHeld(p.x + f * (e.halfWidth + 100.0f), p.y);
      break;
    case 360: {
      HoldFast();
      if (p.timer % 10 == 0) PlaySoundEffect(kSoundSwing);
      // cos(t·0.1 pi) swings it back and forth once every 20 frames. Motion 255 and above puts it
      // on her other side.
      const float c = std::cos(t * 0.1f * kPi);
      const float side = p.motion < 255 ? 1.0f : -1.0f;
      PlaceHeld(p.x - f * c * 50.0f + side * f * (100.0f + e.halfWidth), p.y);
      break;
    }
    case 390:
      HoldFast();
      // sin(t·0.025 pi) over the 40-frame timer lifts it to full height at t 20 and back to her
      // level at t 0.
      PlaceHeld(p.x + f * (e.halfWidth + 50.0f), p.y - std::sin(t * 0.025f * kPi) * (e.halfHeight + 100.0f));
      break;
    default: {
      HoldFast();
      float a;
      float rx;
      float ry;
      // An elliptic orbit with x by sine and y by cosine, so angle 0 is straight below her. For
      // facing 1, state 370 turns from 2.4 pi to 0.4 pi, two full turns, and 380 turns from 0.6 pi
      // to 1.6 pi. State 410 goes from -2·facing pi to 0.
      if (p.state == 370) {
        a = (f * 0.4f + t * 0.1f) * kPi;
        rx = 150.0f + e.halfWidth;
        ry = 150.0f + e.halfHeight;
      } else if (p.state == 380) {
        a = (f * 1.6f + t * 0.05f) * kPi;
        rx = 100.0f + e.halfWidth;
        ry = 100.0f + e.halfHeight;
      } else {
        a = -(f * t * 0.1f) * kPi;
        rx = 100.0f + e.halfWidth;
        ry = 150.0f + e.halfHeight;
      }
      PlaceHeld(p.x + rx * std::sin(a), p.y + ry * std::cos(a));
      // After the timer runs out, the enemy stays at the last angle until a corner touches an
      // outside tile. Then she bounces up, and the enemy drops dead still as a thrown body with
      // 800 damage.
      if (p.timer == 0 && HeldTouchesEdge()) {
        p.state = p.state == 370 ? 371 : p.state == 380 ? 381 : 411;
        p.vy = -8.0f;
        e.state = 232;
        e.vx = 0.0f;
        e.vy = 0.0f;
        e.hp -= 800.0f;
        if (TileKindAt(e.x, e.y) > 0) PlaceHeld(p.x, p.y);
      }
      break;
    }
  }
}

// Keeps her motion in each weapon state's frame range. Returns false for states it does not own.
bool ChooseWeaponStateMotion() {
  Character& p = Heroine();
  auto range = [](int first, int last) { KeepMotionInRange(kPlayerSlot, first, last); };
  switch (p.state) {
    case 200: case 201: ChooseAimPose(213, 218, 358, 359); return true;
    case 202: case 203: case 204: range(213, 218); return true;
    case 210: case 211: case 212: case 213: case 214: range(219, 227); return true;
    case 220: range(178, 185); return true;
    case 360: range(249, 259); return true;
    case 361: case 391: range(92, 100); return true;
    case 380: range(193, 203); return true;
    case 390: range(186, 192); return true;
    case 410:
      // The 20-frame timer counts down, so frames 123 to 129 play while it is 11 or more, then 160
      // to 177.
      if (p.timer < 11) {
        range(160, 177);
      } else {
        range(123, 129);
      }
      return true;
    case 500: range(362, 369); return true;
    default: return false;
  }
}

}  // namespace horundel
