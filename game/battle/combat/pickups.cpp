/*
 * Spawns, moves, collects and draws the field items (coins, supplies, weapon pickups and boardable
 * machines), each held in a CharacterTable slot. Drops from an enemy's death or a map cell go
 * through SpawnItem, which claims a free slot and sets life, speed and size by type. Each frame
 * UpdateItem first tries collection, by the heroine's touch or, for coins and supplies, the thrown
 * tool-weapon. It then moves the item while its centre is outside solid tiles, and frees it when
 * its life runs out. Coins pay money, supplies refill ammunition or health, weapon pickups go to
 * AddWeapon, and machines are boarded.
 */
#include "game/battle/combat/pickups.h"

#include <zelvo/zelvo.h>

#include <cmath>

#include "game/battle/data/battle_state.h"
#include "game/battle/world/character_table.h"
#include "game/battle/world/effects.h"
#include "game/battle/data/game_math.h"
#include "game/battle/data/game_tables.h"
#include "game/battle/data/motion_playback.h"
#include "game/battle/data/motion_tables.h"
#include "game/battle/world/player_moves.h"
#include "game/battle/data/resources.h"
#include "game/battle/data/shell_services.h"
#include "game/battle/data/sound_effects.h"
#include "game/battle/world/tile_map.h"

namespace horundel {

namespace {

struct CoinRow {
  int kind;
  int worth;
};
// Largest worth first: the order SpawnCoins pays in.
constexpr CoinRow kCoins[] = {{12, 500}, {2, 100}, {11, 50}, {1, 10}, {10, 5}, {0, 1}};
// SpawnCoins makes at most this many coins, so any amount beyond six coins is lost: 4000 gives six
// 500 coins, 3000 in all.
constexpr int kMostCoins = 6;

// Cumulative bounds: a row's kind wins for a roll below its bound and at or above the bound of the
// row before it.
struct DropBound {
  int below;
  int kind;
};
constexpr DropBound kCoinDrops[] = {{50, 0}, {70, 10}, {80, 1}, {85, 11}, {88, 2}, {89, 12}};
constexpr DropBound kSupplyDrops[] = {{60, 0}, {80, 1}, {90, 20}, {95, 10}};
constexpr DropBound kWeaponDrops[] = {{20, 1},   {40, 3},   {60, 2},   {80, 14},  {95, 4},   {110, 5},  {125, 6},
                                      {140, 7},  {155, 8},  {165, 10}, {175, 9},  {185, 12}, {193, 15}, {201, 11},
                                      {209, 16}, {217, 13}, {222, 19}, {227, 18}, {229, 17}};

template <int N>
int KindBelow(const DropBound (&bounds)[N], int r, int otherwise) {
  for (const DropBound& bound : bounds) {
    if (r < bound.below) return bound.kind;
  }
  return otherwise;
}

void Free(int slot) { CharacterTable[slot].state = 0; }

// Slots 1 to WeaponSlotCount, with the count held between 0 and kLastCarriedSlot.
bool IsGunSlotInPlay(int s) { return s >= 1 && s <= ClampInt(0, g_battle.WeaponSlotCount, kLastCarriedSlot); }

// A quarter of the weapon's first load toward its maximum. Returns the quarter.
int RefillQuarter(WeaponSlotRecord& slot) {
  const WeaponRecord& record = WeaponRecords[ClampInt(0, slot.weapon, kWeaponCount - 1)];
  // Integer quarter, so a first load of 30 gives 7. The quarter is returned even when the cap lets
  // less in.
  const int quarter = record.initialAmmunition / 4;
  slot.ammunition = StepToward(slot.ammunition, record.maximumAmmunition, quarter);
  return quarter;
}

bool IsFull(const WeaponSlotRecord& slot) {
  return slot.ammunition >= WeaponRecords[ClampInt(0, slot.weapon, kWeaponCount - 1)].maximumAmmunition;
}

// Adds to the gain on display and restarts its 60-frame timer.
void ShowAmmoGain(int amount) {
  g_battle.AmmoGainShown += amount;
  g_battle.AmmoGainTimer = 60;
}

void RefillEffect(const Character& item) { SpawnEffect(kEffectRefill, item.x, item.y, 3.0f, 0.0f, kPlayerSlot); }

void CollectSupply(int slot) {
  const Character item = CharacterTable[slot];
  Character& player = CharacterTable[kPlayerSlot];
  const int current = g_battle.CurrentWeaponSlot;
  switch (item.kind) {
    // Refills the current gun when it is a used, non-full carried slot, and shows the gain.
    // Otherwise the first non-full gun slot is refilled, and only if it is used, without showing
    // the gain.
    case kSupplyCurrentGun:
      if (IsGunSlotInPlay(current) && g_battle.WeaponSlot[current].used != 0 && !IsFull(g_battle.WeaponSlot[current])) {
        ShowAmmoGain(RefillQuarter(g_battle.WeaponSlot[current]));
        RefillEffect(item);
        break;
      }
      for (int s = 1; IsGunSlotInPlay(s); ++s) {
        WeaponSlotRecord& gun = g_battle.WeaponSlot[s];
        if (IsFull(gun)) continue;
        if (gun.used != 0) {
          RefillQuarter(gun);
          RefillEffect(item);
        }
        break;
      }
      break;
    case kSupplyEveryGun:
      // Stops at the first unused slot, so guns after a gap get nothing. Only the current gun's
      // quarter is shown.
      for (int s = 1; IsGunSlotInPlay(s) && g_battle.WeaponSlot[s].used != 0; ++s) {
        const int quarter = RefillQuarter(g_battle.WeaponSlot[s]);
        RefillEffect(item);
        if (s == current) ShowAmmoGain(quarter);
      }
      break;
    case kSupplyRepair:
      // Up to 400 hit points, not past maxHp.
      player.hp = StepTowardF(player.hp, player.maxHp, 400.0f);
      SpawnEffect(kEffectRepair, item.x, item.y, 3.0f, 0.0f, kPlayerSlot);
      break;
    case kSupplyToolCharge:
      g_battle.WeaponSlot[0].ammunition =
          StepToward(g_battle.WeaponSlot[0].ammunition, WeaponRecords[0].maximumAmmunition, 1);
      SpawnEffect(kEffectCharge, item.x, item.y, 2.0f, 0.0f, kPlayerSlot);
      break;
    default:
      break;
  }
  // Each supply kind, known or not, plays the sound and is freed.
  PlaySoundEffect(kSoundItem);
  Free(slot);
}

// The thrown tool-weapon fetches coins and supplies it passes.
bool FetchedByToolWeapon(int slot) {
  // Fetches only in ToolWeaponState 0, the thrown state. Any live player attack of kind 700 to 707
  // that overlaps the item counts.
  if (g_battle.ToolWeaponState != 0) return false;
  for (int s = kFirstObjectSlot; s <= kLastObjectSlot; ++s) {
    const Character& attack = CharacterTable[s];
    if (attack.state == 0 || attack.type != kTypePlayerAttack || attack.kind < 700 || attack.kind > 707) continue;
    if (CharactersOverlap(slot, s) != 0) return true;
  }
  return false;
}

// Collects the pickup on touch. Returns 1 when it is gone.
int Collect(int slot) {
  Character& item = CharacterTable[slot];
  const bool fetchable = item.type == kTypeCoin || item.type == kTypeSupply;
  // Weapon and machine pickups need the heroine's own touch.
  if (CharactersOverlap(slot, kPlayerSlot) == 0 && !(fetchable && FetchedByToolWeapon(slot))) return 0;
  switch (item.type) {
    case kTypeCoin: {
      const int worth = CoinWorth(item.kind);
      g_battle.Money += worth;
      g_battle.MissionScore += worth;
      g_battle.MissionMoney += worth;
      SpawnEffect(50, item.x, item.y, 2.0f, 0.0f, 0);
      PlaySoundEffect(kSoundItem2);
      Free(slot);
      return 1;
    }
    case kTypeSupply:
      CollectSupply(slot);
      return 1;
    case kTypeWeaponPickup:
      // A weapon pickup stays on the field when AddWeapon returns 0.
      if (AddWeapon(item.kind) == 0) return 0;
      Free(slot);
      return 1;
    case kTypeMachinePickup: {
      Character& player = CharacterTable[kPlayerSlot];
      // Boarding needs her kind to be 0 and CanStartMove to return exactly 1. She is then moved
      // onto the machine.
      if (player.kind != 0 || CanStartMove(kMoveBoardMachine) != 1) return 0;
      BoardMachine(item.kind);
      player.x = item.x;
      player.y = item.y;
      Free(slot);
      PlaySoundEffect(kSoundWeapon3);
      return 1;
    }
    default:
      return 0;
  }
}

bool SideBlocked(const Character& item) {
  // Probes the tile past the item's leading side after this frame's vx, offset by halfHeight.
  return TileKindAt(item.x + static_cast<float>(SignFloat(item.vx)) * item.halfHeight + item.vx, item.y) > 0;
}

// Gravity adds 0.5 per frame in the air. A fall onto a tile reverses and halves vy, and below 3
// the coin rests: vy 8 bounces at -4, while vy 5 gives -2.5 and settles. A ceiling hit while
// rising sends it down at 5. On the ground vx loses 0.1 per frame.
void MoveCoin(Character& item, float ground) {
  bool airborne = item.y + item.halfHeight < ground;
  if (SideBlocked(item)) item.vx = -item.vx;
  if (TileKindAt(item.x, item.y + static_cast<float>(SignFloat(item.vy)) * item.halfHeight + item.vy) > 0) {
    if (item.vy >= 0.0f) {
      item.vy = -0.5f * item.vy;
      if (AbsFloat(item.vy) < 3.0f) {
        item.vy = 0.0f;
        item.y = ground - item.halfHeight;
        airborne = false;
      }
    } else {
      item.vy = 5.0f;
    }
  }
  if (airborne) {
    item.vy += 0.5f;
  } else {
    item.vy = 0.0f;
    item.vx = StepTowardF(item.vx, 0.0f, 0.1f);
    item.y = ground - item.halfHeight;
  }
}

// Turns 0.1 pi per frame while falling. Landing zeroes speed and angle, so the item lies level.
void MoveSpinningItem(Character& item, float ground) {
  if (SideBlocked(item)) item.vx = -item.vx;
  if (item.y + item.halfHeight < ground) {
    item.vy += 0.5f;
    item.angle = WrapAngle(item.angle + 0.1f * kPi);
  } else {
    item.vx = item.vy = item.angle = 0.0f;
    item.y = ground - item.halfHeight;
  }
}

struct MachineMotion {
  int kind;
  int motionKind;
  int first;
  int last;
};
// The motion frame loop for each machine kind. Kinds with no row, such as 1, are not animated.
constexpr MachineMotion kMachineMotions[] = {
    {10, kMotionTank, 28, 35}, {20, kMotionHober, 18, 26}, {30, kMotionHeli, 15, 22}};

void MoveMachine(int slot, float ground) {
  Character& item = CharacterTable[slot];
  for (const MachineMotion& row : kMachineMotions) {
    if (row.kind != item.kind) continue;
    AdvanceMotion(slot, row.motionKind);
    KeepMotionInRange(slot, row.first, row.last);
  }
  // Machines only fall; nothing here moves them sideways.
  if (item.y + item.halfHeight < ground) {
    item.vy += 0.5f;
  } else {
    item.vy = 0.0f;
    item.y = ground - item.halfHeight;
  }
}

}  // namespace

// 0 for a kind that kCoins does not hold.
int CoinWorth(int kind) {
  for (const CoinRow& coin : kCoins) {
    if (coin.kind == kind) return coin.worth;
  }
  return 0;
}

int SpawnItem(int type, int kind, float x, float y) {
  const int slot = FindFreeCharacter();
  // Slot 0 means no free slot, so nothing spawns and the caller gets 0.
  if (slot == 0) {
    ScreenLogPrintf("Character Over by item\n");
    return 0;
  }
  ClearCharacter(slot);
  Character& item = CharacterTable[slot];
  item.type = type;
  item.kind = kind;
  item.state = 10;
  item.x = x;
  // Raised 40 above the given point.
  item.y = y - 40.0f;
  // Random draws in the order listed: life, then vx, then vy.
  switch (type) {
    case kTypeCoin:
      item.timer = RandomUpTo(10) + 300;
      item.vx = static_cast<float>(RandomUpTo(12) - 6);
      item.vy = -static_cast<float>(RandomUpTo(12));
      item.halfWidth = 40.0f;
      // Taller boxes for the bigger coins, in step with DrawCoin's size factors: 60 for kinds 1
      // and 11, 80 for 2 and 12.
      item.halfHeight = kind == 1 || kind == 11 ? 60.0f : (kind == 2 || kind == 12 ? 80.0f : 40.0f);
      break;
    case kTypeSupply:
    case kTypeWeaponPickup:
      item.timer = RandomUpTo(10) + 600;
      item.vx = static_cast<float>(RandomUpTo(12) - 6);
      item.vy = static_cast<float>(6 - RandomUpTo(6));
      item.halfWidth = item.halfHeight = 40.0f;
      break;
    case kTypeMachinePickup:
      item.timer = RandomUpTo(10) + 1200;
      item.halfWidth = item.halfHeight = 60.0f;
      break;
    default:
      break;
  }
  return slot;
}

// Greedy: each coin is the largest worth not above what is left. 310 gives 100, 100, 100 and 10,
// and an amount of 0 spawns nothing.
void SpawnCoins(int amount, float x, float y) {
  int rest = amount;
  for (int coins = 0; coins < kMostCoins && rest > 0; ++coins) {
    for (const CoinRow& coin : kCoins) {
      if (coin.worth > rest) continue;
      SpawnItem(kTypeCoin, coin.kind, x, y);
      rest -= coin.worth;
      break;
    }
  }
}

int RandomDropKind(int type) {
  switch (type) {
    case kTypeCoin: return KindBelow(kCoinDrops, RandomUpTo(100), 0);
    case kTypeSupply: return KindBelow(kSupplyDrops, RandomUpTo(100), 0);
    // The weapon roll widens by 20 per mission, so kinds with higher bounds appear only in later
    // missions. A roll of 229 or more gives 1.
    case kTypeWeaponPickup: return KindBelow(kWeaponDrops, RandomUpTo(g_battle.CurrentMission * 20 + 120), 1);
    default: return type - kTypeWeaponPickup;
  }
}

void DropOnEnemyDeath(int enemySlot) {
  if (enemySlot < kFirstObjectSlot || enemySlot > kLastObjectSlot) return;
  const Character enemy = CharacterTable[enemySlot];
  // Coin amounts grow with ComboCount plus PendingHits: kind 30 at 40 hits pays 40/4 + 300 = 310.
  const int hits = g_battle.ComboCount + g_battle.PendingHits;
  switch (enemy.kind) {
    case 30: case 40: case 50: case 80: SpawnCoins(hits / 4 + 300, enemy.x, enemy.y); break;
    case 0: SpawnCoins(hits / 12 + 100, enemy.x, enemy.y); break;
    case 10: case 11: SpawnCoins(hits / 12, enemy.x, enemy.y); break;
    case 20: SpawnCoins(hits / 6 + 200, enemy.x, enemy.y); break;
    default: break;
  }
  switch (enemy.kind) {
    case 0: {
      const int r = RandomUpTo(10);
      // Weapon drops use the id in the enemy's param, and only when it is positive.
      if (r == 1 && enemy.param > 0) SpawnItem(kTypeWeaponPickup, enemy.param, enemy.x, enemy.y);
      if (r == 2) SpawnItem(kTypeSupply, RandomDropKind(kTypeSupply), enemy.x, enemy.y);
      break;
    }
    case 10:
    case 11: {
      // Kind 10 drops 100 above its centre, and kind 11 drops 100 below.
      const float y = enemy.y + (enemy.kind == 10 ? -100.0f : 100.0f);
      const int r = RandomUpTo(20);
      if (r >= 1 && r <= 3 && enemy.param > 0) SpawnItem(kTypeWeaponPickup, enemy.param, enemy.x, y);
      if (r == 4) SpawnItem(kTypeSupply, RandomDropKind(kTypeSupply), enemy.x, y);
      break;
    }
    case 20: case 30: case 40: case 50: case 80:
      if (RandomUpTo(3) == 0) SpawnItem(kTypeSupply, RandomDropKind(kTypeSupply), enemy.x, enemy.y);
      break;
    default:
      break;
  }
}

void DropFromCell(int column, int row) {
  // Also bounded by kLastMapIndex, so TileMap is never indexed past its size.
  if (column < 0 || row < 0 || column > g_battle.LastColumn || row > g_battle.LastRow || column > kLastMapIndex ||
      row > kLastMapIndex) {
    return;
  }
  // Cells are 100 wide, and items appear at the cell centre.
  const float x = static_cast<float>(column) * 100.0f + 50.0f;
  const float y = static_cast<float>(row) * 100.0f + 50.0f;
  switch (TileMap[column][row].kind) {
    case 50:
      SpawnItem(kTypeSupply, kSupplyRepair, x, y);
      break;
    case 10:
    case 30: {
      const int r = RandomUpTo(50);
      if (r < 5) SpawnItem(kTypeCoin, RandomDropKind(kTypeCoin), x, y);
      if (r == 5) SpawnItem(kTypeSupply, RandomDropKind(kTypeSupply), x, y);
      break;
    }
    case 40: {
      const int r = RandomUpTo(4);
      if (r < 3) SpawnItem(kTypeSupply, RandomDropKind(kTypeSupply), x, y);
      if (r == 3) SpawnItem(kTypeWeaponPickup, RandomDropKind(kTypeWeaponPickup), x, y);
      break;
    }
    case 70:
      SpawnCoins((g_battle.ComboCount + g_battle.PendingHits) / 8 + 300, x, y);
      break;
    default:
      break;
  }
}

void UpdateItem(int slot, int mode) {
  // Any nonzero mode frees the item at once.
  if (mode != 0) {
    Free(slot);
    return;
  }
  if (Collect(slot) == 1) return;
  Character& item = CharacterTable[slot];
  // An item whose centre lies in a solid tile does not move until its life ends.
  if (TileKindAt(item.x, item.y) < 1) {
    const float ground = GroundBelow(slot);
    switch (item.type) {
      case kTypeCoin: MoveCoin(item, ground); break;
      case kTypeSupply: case kTypeWeaponPickup: MoveSpinningItem(item, ground); break;
      case kTypeMachinePickup: MoveMachine(slot, ground); break;
      default: break;
    }
    item.x += item.vx;
    item.y += item.vy;
  }
  item.timer -= 1;
  if (item.timer <= 0) Free(slot);
}

namespace {

void DrawCoin(const Character& item, int sx, int sy, float zoom) {
  // The width w swings between 5 and 15 over 40 frames, and the shade c follows it from 150 to
  // 250. Timer 10 gives w 15 and c 250.
  const float w = AbsFloat(std::sin(static_cast<float>(item.timer % 40) * 0.05f * kPi) * 10.0f) + 5.0f;
  const float size = item.kind == 1 || item.kind == 11 ? 2.0f : (item.kind == 2 || item.kind == 12 ? 3.0f : 1.0f);
  const int rx = TruncateToInt(w * zoom * size);
  const int ry = TruncateToInt(15.0f * zoom * size);
  const int c = TruncateToInt(w * 10.0f + 100.0f);
  // Kinds 10 and above are drawn gold with little blue; the rest are gray.
  const bool gold = item.kind >= 10;
  SetBlendMode(ZELVO_BLEND_NONE, 255);
  // A dark copy one pixel down and right serves as a shadow.
  DrawEllipse(sx + 1, sy + 1, rx, ry, PackColor(20, 20, 20), 1);
  DrawEllipse(sx, sy, rx, ry, gold ? PackColor(c, c, TruncateToInt(w * 5.0f)) : PackColor(c, c, c), 1);
}

int SupplyPicture(int kind) {
  switch (kind) {
    case kSupplyCurrentGun: return g_pictures.bullet;
    case kSupplyEveryGun: return g_pictures.chargedBullet;
    case kSupplyRepair: return g_pictures.energyTank;
    case kSupplyToolCharge: return WeaponRecords[0].picture;
    default: return -1;
  }
}

}  // namespace

void DrawItem(int slot) {
  const Character& item = CharacterTable[slot];
  const int sx = WorldToScreenX(item.x);
  const int sy = WorldToScreenY(item.y);
  const float fx = static_cast<float>(sx);
  const float fy = static_cast<float>(sy);
  // Culled like DrawAttack, using the half size without zoom.
  if (fx < -item.halfWidth || fx > 640.0f + item.halfWidth || fy < -item.halfHeight || fy > 480.0f + item.halfHeight) {
    return;
  }
  const float zoom = g_battle.BattleCamera.zoom;
  switch (item.type) {
    case kTypeCoin:
      DrawCoin(item, sx, sy, zoom);
      break;
    case kTypeSupply:
    case kTypeWeaponPickup: {
      // Additive for 5 of every 20 frames, giving a flash.
      SetBlendMode(item.timer % 20 < 5 ? ZELVO_BLEND_ADD : ZELVO_BLEND_NONE, 255);
      if (item.type == kTypeWeaponPickup) {
        const int picture = item.kind >= 0 && item.kind < kWeaponCount ? WeaponRecords[item.kind].picture : -1;
        BlitGraphRotated(sx, sy, zoom, -item.angle, picture, 1, 0);
      } else {
        // The tool-charge picture is drawn at a third of the other supplies' scale.
        const float scale = item.kind == kSupplyToolCharge ? 0.5f : 1.5f;
        BlitGraphRotated(sx, sy, zoom * scale, -item.angle, SupplyPicture(item.kind), 1, 0);
      }
      break;
    }
    case kTypeMachinePickup:
      SetBlendMode(ZELVO_BLEND_NONE, 255);
      if (item.kind == 1) {
        BlitGraphRotated(sx, sy, 1.5f * zoom, 0.0, HoberPictures[3], 1, 0);
        BlitGraphRotated(sx, sy, 0.8f * zoom, 0.0, RiveterPictures[21], 1, 0);
      } else if (item.kind == 10) {
        DrawMotion(kMotionTank, sx, sy, item.motion, 1, zoom, 0, kDrawMotionNormal);
      } else if (item.kind == 20) {
        DrawMotion(kMotionHober, sx, sy, item.motion, 1, 0.8f * zoom, 0, kDrawMotionNormal);
      } else if (item.kind == 30) {
        DrawMotion(kMotionHeli, sx, sy, item.motion, 1, 0.8f * zoom, 0, kDrawMotionNormal);
      }
      // The boarding sign floats above the machine.
      if (item.timer % 40 < 30) {
        SetBlendMode(ZELVO_BLEND_NONE, 255);
        // Shown for 30 of every 40 frames, its zoomed half height above the centre.
        BlitGraphRotated(sx, sy - TruncateToInt(item.halfHeight * zoom), 2.0f * zoom, 0.0, g_pictures.entrance, 1, 0);
      }
      break;
    default:
      break;
  }
}

}  // namespace horundel
