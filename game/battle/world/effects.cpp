/*
 * Runs two kinds of visual effect. Short-lived particles live in the fixed ring ParticleRing: each
 * spawn takes the next record and overwrites whatever it held, and UpdateParticles and
 * DrawParticles walk the ring once a frame, skipping records whose life is 0. Longer effects take
 * a free CharacterTable slot of type kTypeEffect. UpdateEffectObject and DrawEffectObject step and
 * draw one slot at a time and free it when its timer runs out or it leaves the screen. SpawnEffect
 * sends each kind listed by IsParticleSpawnKind to the ring and every other kind to a table slot.
 */
#include "game/battle/world/effects.h"

#include <zelvo/zelvo.h>

#include <cmath>

#include "game/battle/data/battle_state.h"
#include "game/battle/world/character_table.h"
#include "game/battle/data/game_math.h"
#include "game/battle/data/game_tables.h"
#include "game/battle/data/motion_playback.h"
#include "game/battle/data/motion_tables.h"
#include "game/battle/data/resources.h"
#include "game/battle/data/shell_services.h"
#include "game/battle/world/tile_map.h"

namespace horundel {

// A record counts as free while its life is 0; a record still alive is overwritten when the write
// index comes round to it.
ParticleRingState ParticleRing;

namespace {

constexpr int kBlendNormal = ZELVO_BLEND_NONE;
constexpr int kBlendAdd = ZELVO_BLEND_ADD;
constexpr int kBlendSubtract = ZELVO_BLEND_SUBTRACT;

// The random draws of one particle follow the order its fields are listed in, so a seeded run
// repeats exactly.
float Random(int n) { return static_cast<float>(RandomUpTo(n)); }

// Takes the record at the write index and advances the index, wrapping after kLastParticleIndex.
// It resets the record before filling it, so fields a spawn leaves unset (velocity, rotation)
// start from Particle's defaults and nothing from the record's earlier use survives.
Particle& WriteParticle(int kind, float x, float y, float scale) {
  Particle& particle = ParticleRing.records[ParticleRing.next];
  ParticleRing.next = WrapIncrement(ParticleRing.next, kLastParticleIndex);
  particle = Particle{};
  particle.kind = kind;
  particle.x = x;
  particle.y = y;
  particle.scale = scale;
  return particle;
}

// Smoke of a burst along a random direction t that is also the rotation. Lifted smoke draws its
// horizontal and vertical speed apart; the rest draws one speed, or none when the range is 0.
void WriteSmoke(int kind, int lifeBase, float x, float y, float scale, int spreadRange, int speedRange, float speedBase,
                float lift) {
  Particle& particle = WriteParticle(kind, x, y, scale);
  particle.life = lifeBase + RandomUpTo(10);
  // Example: spreadRange 20 and a draw of 15 give t = (15 - 10) * 0.1 * pi = 0.5 * pi; a
  // spreadRange of 40 doubles the spread around 0.
  const float t = (Random(spreadRange) - static_cast<float>(spreadRange / 2)) * 0.1f * kPi;
  particle.rotation = t;
  if (lift != 0.0f) {
    particle.vx = (Random(speedRange) + speedBase) * std::sin(t);
    particle.vy = (Random(speedRange) + speedBase) * std::cos(t) - lift;
  } else {
    // With speedRange 0 no draw is taken, so each particle of burst 200 uses exactly two draws,
    // for life and t, and gets the fixed speedBase (6 or 4).
    const float speed = speedRange > 0 ? Random(speedRange) + speedBase : speedBase;
    particle.vx = speed * std::sin(t);
    particle.vy = speed * std::cos(t);
  }
}

// Debris thrown along the spawn angle, every random drawn apart for each component.
void WriteDebris(int kind, int lifeBase, float x, float y, float scale, float angle, int speedRange, float speedBase) {
  Particle& particle = WriteParticle(kind, x, y, scale);
  particle.life = lifeBase + RandomUpTo(10);
  // Each piece starts spinning from within about ±2 pi. Each velocity component is bent off angle
  // by its own jitter of up to about 0.5 radians, so the pieces fan out around the spawn
  // direction.
  particle.rotation = (Random(40) - 20.0f) * 0.1f * kPi;
  const float speedX = Random(speedRange) + speedBase;
  particle.vx = speedX * std::sin(angle + (Random(20) - 10.0f) * 0.05f);
  const float speedY = Random(speedRange) + speedBase;
  particle.vy = speedY * std::cos(angle + (Random(20) - 10.0f) * 0.05f);
}

// Kinds below 200 write one record of their own kind; 200 to 221 write bursts whose records have
// kinds 10 and 20, so those two are drawn though never asked for directly. angle is the travel
// direction for 40, 110 and debris, and the rotation for 60 to 110; scale comes from SpawnEffect's
// param.
void SpawnParticles(int kind, float x, float y, float scale, float angle) {
  switch (kind) {
    case 0: {
      Particle& p = WriteParticle(0, x, y, scale);
      p.life = 20 + RandomUpTo(5);
      p.vx = Random(10) - 5.0f;
      p.vy = -Random(5);
      p.rotation = Random(5) * kPi;
      break;
    }
    case 30: {
      Particle& p = WriteParticle(30, x, y, scale);
      p.life = 3 + RandomUpTo(5);
      p.rotation = Random(20) * 0.1f * kPi;
      break;
    }
    case 40: {
      Particle& p = WriteParticle(40, x, y, scale);
      p.life = 30;
      // Kind 40 leaves at 8 units a frame along angle, plus a small random offset on each axis.
      p.vx = Random(4) + 8.0f * std::sin(angle) - 2.0f;
      p.vy = Random(4) + 8.0f * std::cos(angle) - 2.0f;
      p.rotation = Random(5) * kPi;
      break;
    }
    case 50: {
      Particle& p = WriteParticle(50, x, y, scale);
      p.life = 30;
      p.vx = Random(4) - 2.0f;
      p.vy = Random(4) - 2.0f;
      p.rotation = Random(5) * kPi;
      break;
    }
    case 60:
    case 70:
    case 80:
    case 81: {
      Particle& p = WriteParticle(kind, x, y, scale);
      // Kinds 60 and 70 last 15 frames, 80 and 81 last 10.
      p.life = kind <= 70 ? 15 : 10;
      p.rotation = angle;
      break;
    }
    case 110: {
      Particle& p = WriteParticle(110, x, y, scale);
      p.life = 10;
      p.rotation = angle;
      p.vx = Random(4) + 8.0f * std::sin(angle);
      p.vy = Random(4) + 8.0f * std::cos(angle);
      break;
    }
    case 200:
      WriteSmoke(10, 30, x, y, scale, 20, 0, 6.0f, 0.0f);
      WriteSmoke(20, 20, x, y, scale, 20, 0, 4.0f, 0.0f);
      break;
    case 210:
      // Burst 210 lifts four kind-10 records (lift 2) and lets two kind-20 records spread without
      // lift; 220 is the larger form with six and three, and 211 and 221 throw the same counts as
      // debris along angle.
      for (int i = 0; i < 4; ++i) WriteSmoke(10, 30, x, y, scale, 40, 2, 4.0f, 2.0f);
      for (int i = 0; i < 2; ++i) WriteSmoke(20, 20, x, y, scale, 40, 2, 3.0f, 0.0f);
      break;
    case 211:
      for (int i = 0; i < 4; ++i) WriteDebris(10, 30, x, y, scale, angle, 12, 6.0f);
      for (int i = 0; i < 2; ++i) WriteDebris(20, 20, x, y, scale, angle, 10, 3.0f);
      break;
    case 220:
      for (int i = 0; i < 6; ++i) WriteSmoke(10, 40, x, y, scale, 40, 3, 8.0f, 2.0f);
      for (int i = 0; i < 3; ++i) WriteSmoke(20, 30, x, y, scale, 40, 2, 4.0f, 0.0f);
      break;
    case 221:
      for (int i = 0; i < 6; ++i) WriteDebris(10, 40, x, y, scale, angle, 12, 8.0f);
      for (int i = 0; i < 3; ++i) WriteDebris(20, 30, x, y, scale, angle, 10, 4.0f);
      break;
    default:
      break;
  }
}

// Used by the surprise and question marks, which are freed as soon as this turns false.
bool OwnerIsLiveEnemy(int owner) {
  if (owner < 1 || owner > kLastObjectSlot) return false;
  const Character& object = CharacterTable[owner];
  return object.state != 0 && object.type == kTypeEnemy;
}

// State 0 is what OwnerIsLiveEnemy and OwnerOf read as an empty slot; the other fields stay as
// they were until SpawnEffect clears the slot with ClearCharacter.
void FreeSlot(int slot) { CharacterTable[slot].state = 0; }

// Clamps into 0..limit; e.g. a timer of 25 times 10 with limit 180 gives 180, and a timer of 5
// gives 50.
int Alpha(int value, int limit) { return ClampInt(0, value, limit); }

// The positions of an owner-following effect: slots outside the table have none.
const Character* OwnerOf(const Character& effect) {
  if (effect.link < 1 || effect.link > kLastObjectSlot) return nullptr;
  const Character& owner = CharacterTable[effect.link];
  return owner.state != 0 ? &owner : nullptr;
}

}  // namespace

// Must list exactly the kinds SpawnParticles handles. A kind missing here takes a table slot and
// goes through DrawEffectObject instead, and a kind listed here but not handled there spawns
// nothing. Kind 60 is also what the trail effect spawns through SpawnEffect.
int IsParticleSpawnKind(int kind) {
  switch (kind) {
    case 0: case 30: case 40: case 50: case 60: case 70: case 80: case 81: case 110:
    case 200: case 210: case 211: case 220: case 221:
      return 1;
    default:
      return 0;
  }
}

// Returns the table slot of the new effect, or 0 both for particle kinds and when the table is
// full, so 0 never names an effect. param is the particle scale or the effect's speed, which
// drawing uses as scale. owner, when it is a table slot, lends facing or param, or is kept as
// link; for kEffectNumber it is kept as the number shown.
int SpawnEffect(int kind, float x, float y, float param, float angle, int owner) {
  if (IsParticleSpawnKind(kind)) {
    SpawnParticles(kind, x, y, param, angle);
    return 0;
  }
  const int slot = FindFreeCharacter();
  if (slot == 0) {
    ScreenLogPrintf("Character Over by effect\n");
    return 0;
  }
  ClearCharacter(slot);
  Character& effect = CharacterTable[slot];
  effect.type = kTypeEffect;
  effect.kind = kind;
  effect.state = 10;
  effect.timer = 20;
  effect.angle = angle;
  effect.speed = param;
  effect.x = x;
  effect.y = y;
  // These are the margins DrawEffectObject allows beyond the 640 by 480 screen before it frees the
  // slot.
  effect.halfWidth = 100.0f;
  effect.halfHeight = 100.0f;
  // Owners that are not slots of the table lend nothing.
  const Character* ownerRecord = owner >= 0 && owner <= kLastObjectSlot ? &CharacterTable[owner] : nullptr;
  switch (kind) {
    case kEffectStreak:
      effect.timer = 16;
      effect.vx = -10.0f * std::sin(angle);
      effect.vy = -10.0f * std::cos(angle);
      // The streak is moved back 8 steps along its own velocity, so it crosses the spawn point
      // after 8 of its 16 frames. Example: angle 0 gives vx 0 and vy -10, so it starts 80 units
      // further along y, reaches the spawn point after 8 updates and ends 80 units past it.
      effect.x -= 8.0f * effect.vx;
      effect.y -= 8.0f * effect.vy;
      break;
    case kEffectBigStreak:
      effect.timer = 40;
      effect.vx = -6.0f * std::sin(angle);
      effect.vy = -6.0f * std::cos(angle);
      // Likewise 20 steps of 6 units: the big streak starts 120 units out and reaches the spawn
      // point halfway through its 40 frames.
      effect.x -= 20.0f * effect.vx;
      effect.y -= 20.0f * effect.vy;
      break;
    case kEffectTrail:
      effect.timer = 30;
      // The trail's heading starts at a random value within about ±pi; its speed (param) sets the
      // length of each jump in UpdateEffectObject.
      effect.angle = (Random(20) - 10.0f) * 0.1f * kPi;
      break;
    case kEffectBlast:
      effect.timer = 60;
      // maxHp here holds the target scale, three times the starting one, that UpdateEffectObject
      // eases speed toward.
      effect.maxHp = 3.0f * param;
      break;
    case kEffectSurprise:
    case kEffectQuestion:
      effect.timer = 40;
      effect.link = owner;
      break;
    case kEffectFlee:
      effect.timer = 40;
      effect.facing = ownerRecord != nullptr ? ownerRecord->facing : 0;
      // The mark leaves against the owner's facing at 8 units a frame. Its vy of -8 is turned back
      // to 0 after 16 frames by the update's 0.5 per frame. With no owner slot, facing 0 gives vx
      // 0.
      effect.vx = -8.0f * static_cast<float>(effect.facing);
      effect.vy = -8.0f;
      break;
    case kEffectLostWeapon:
      effect.timer = 300;
      effect.facing = ownerRecord != nullptr ? ownerRecord->facing : 0;
      effect.vx = -8.0f * static_cast<float>(effect.facing);
      effect.vy = -8.0f;
      // param reaches DrawMotion unchanged, so the dropped weapon is drawn with the owner's param.
      effect.param = ownerRecord != nullptr ? ownerRecord->param : 0;
      break;
    case kEffectNumber:
      effect.timer = 30;
      effect.vy = -5.0f;
      // Here owner is the number DrawNumber shows, not a slot, so the range check for ownerRecord
      // does not limit it.
      effect.motion = owner;
      break;
    case kEffectRepair:
    case kEffectRefill:
    case kEffectCharge:
      effect.timer = 30;
      effect.link = owner;
      break;
    default:
      break;
  }
  return slot;
}

void UpdateParticles() {
  for (int i = 0; i <= kLastVisitedParticle; ++i) {
    Particle& p = ParticleRing.records[i];
    if (p.life <= 0) continue;
    const int kind = p.kind;
    const bool smoke = kind == 0 || kind == 10 || kind == 20 || kind == 50;
    // Kinds 0, 10 and 50 gain -0.15 vy before the 0.1 decay that smoke kinds get, leaving a net
    // -0.05 a frame. From rest, vy goes -0.05, -0.1, -0.15, and so on.
    if (kind == 0 || kind == 10 || kind == 50) p.vy -= 0.15f;
    if (kind == 40) p.vy += 0.5f;
    if (smoke) {
      p.vx = StepTowardF(p.vx, 0.0f, 0.1f);
      p.vy = StepTowardF(p.vy, 0.0f, 0.1f);
    }
    if (smoke || kind == 40) p.rotation = StepTowardFraction(p.rotation, 0.0f, 0.1f);
    // Growth is proportional to remaining life, so it slows as life runs down: 0.06 a frame at
    // life 20.
    if (kind == 0 || kind == 10 || kind == 20) p.scale += static_cast<float>(p.life) * 0.003f;
    // Kinds 50 and 70 shrink 5% a frame toward nothing.
    if (kind == 50 || kind == 70) p.scale = StepTowardFraction(p.scale, 0.0f, 0.05f);
    // A record whose life reaches 0 still moves this frame but is skipped from then on.
    p.life = StepToward(p.life, 0, 1);
    p.x += p.vx;
    p.y += p.vy;
  }
}

// Draws each live record at scale * zoom. A record whose screen point falls more than 50 pixels
// outside 640 by 480 is killed here rather than drawn, so drawing also frees records.
void DrawParticles() {
  const float zoom = g_battle.BattleCamera.zoom;
  int picture = -1;
  for (int i = 0; i <= kLastVisitedParticle; ++i) {
    Particle& p = ParticleRing.records[i];
    if (p.life <= 0) continue;
    const int sx = WorldToScreenX(p.x);
    const int sy = WorldToScreenY(p.y);
    if (sx < -50 || sx > 690 || sy < -50 || sy > 530) {
      p.life = 0;
      continue;
    }
    // fade15 stays 255 while life is 17 or more and is 150 at life 10; fade25 is full from life
    // 11.
    const int fade15 = Alpha(p.life * 15, 255);
    const int fade25 = Alpha(p.life * 25, 255);
    switch (p.kind) {
      case 0: SetBlendMode(kBlendAdd, fade15); picture = g_pictures.explosion[0]; break;
      case 10: SetBlendMode(kBlendSubtract, fade15); picture = g_pictures.explosion[0]; break;
      case 20: SetBlendMode(kBlendAdd, fade15); picture = g_pictures.explosion[1]; break;
      case 30: SetBlendMode(kBlendAdd, 255); picture = g_pictures.explosion[4]; break;
      case 40: SetBlendMode(kBlendNormal, 255); picture = g_pictures.bullet; break;
      case 50: SetBlendMode(kBlendAdd, fade15); picture = g_pictures.blueLights[7]; break;
      case 60: SetBlendMode(kBlendAdd, fade25); picture = g_pictures.blueLights[4]; break;
      case 70: SetBlendMode(kBlendAdd, fade25); picture = g_pictures.blueLights[3]; break;
      case 80: SetBlendMode(kBlendAdd, 255); picture = g_pictures.blueLights[0]; break;
      case 81: SetBlendMode(kBlendAdd, 255); picture = g_pictures.redLights[0]; break;
      case 110: SetBlendMode(kBlendAdd, 255); picture = g_pictures.blueLights[1]; break;
      default: break;
    }
    BlitGraphRotated(sx, sy, p.scale * zoom, -p.rotation, picture, 1, 0);
  }
}

// Steps one slot a frame. The kind switch may change velocity, scale (speed) or position; then the
// slot moves by vx, vy unless the kind held it still, and the timer counts down, freeing the slot
// at 0. Surprise and question marks that lose their owner return early, skipping the move and the
// countdown.
void UpdateEffectObject(int slot) {
  Character& effect = CharacterTable[slot];
  bool moves = true;
  switch (effect.kind) {
    case kEffectStreak:
      // Streak scales ease 8% a frame toward 5 (8 for the big streak), so any starting param grows
      // or shrinks to that size.
      effect.speed = StepTowardFraction(effect.speed, 5.0f, 0.08f);
      break;
    case kEffectBigStreak:
      effect.speed = StepTowardFraction(effect.speed, 8.0f, 0.08f);
      break;
    case kEffectTrail:
      // The trail moves only on frames whose timer is a multiple of 3: ten jumps over its 30
      // frames (timer 30, 27, ..., 3). Each jump turns a random amount and covers 50 * speed
      // units. Because the trail itself is never drawn, a kind-60 glow particle is dropped halfway
      // along each jump.
      moves = effect.timer % 3 == 0;
      if (moves) {
        effect.angle += (Random(10) - 5.0f) * 0.1f * kPi;
        effect.vx = 50.0f * effect.speed * std::sin(effect.angle);
        effect.vy = 50.0f * effect.speed * std::cos(effect.angle);
        SpawnEffect(60, effect.x + effect.vx / 2.0f, effect.y + effect.vy / 2.0f, effect.speed, effect.angle, 0);
      }
      break;
    case kEffectBlast:
      effect.speed = StepTowardFraction(effect.speed, effect.maxHp, 0.08f);
      break;
    case kEffectSurprise:
    case kEffectQuestion: {
      // The owner is an enemy: its type, not its kind (a soldier is kind 0), tells it is still one.
      if (!OwnerIsLiveEnemy(effect.link)) {
        FreeSlot(slot);
        return;
      }
      const Character& owner = CharacterTable[effect.link];
      effect.x = owner.x;
      // The question mark sits timer units further than the surprise mark, so over its 40 frames
      // its offset from the owner shrinks from 140 to 101.
      effect.y = owner.y - 100.0f - (effect.kind == kEffectQuestion ? static_cast<float>(effect.timer) : 0.0f);
      break;
    }
    case kEffectFlee:
      effect.vy += 0.5f;
      break;
    case kEffectLostWeapon:
      effect.vy += 0.5f;
      StopAtWalls(slot);
      // Gravity adds 0.5 each frame, but a tile 50 units below the centre zeroes vy before the
      // move, so the weapon lands and stays there; StopAtWalls runs first.
      if (TileKindAt(effect.x, effect.y + 50.0f) > 0) effect.vy = 0.0f;
      break;
    case kEffectRepair:
    case kEffectRefill:
      if (const Character* owner = OwnerOf(effect)) {
        effect.x = owner->x;
        effect.y = owner->y;
      }
      // The ring shrinks 5% a frame toward nothing. When the owner slot is out of range or empty,
      // the ring stays where it last was.
      effect.speed = StepTowardFraction(effect.speed, 0.0f, 0.05f);
      break;
    default:
      break;
  }
  if (moves) {
    effect.x += effect.vx;
    effect.y += effect.vy;
  }
  // Every kind not freed above counts down here, so the timer SpawnEffect set is the effect's
  // lifetime in frames.
  effect.timer = StepToward(effect.timer, 0, 1);
  if (effect.timer == 0) FreeSlot(slot);
}

namespace {

void DrawRefillTriangle(const Character& effect, int sx, int sy, float zoom) {
  const float reach = effect.speed * 64.0f * zoom;
  // The corners sit reach from the centre, kThird apart, and turn 0.1 pi a frame, a full turn
  // every 20 frames; reach matches the repair circle's radius.
  const float u = static_cast<float>(effect.timer % 20) * 0.1f * kPi;
  constexpr float kThird = 2.0734511513692637f;
  DrawTriangleShape(sx + TruncateToInt(reach * std::sin(u)), sy + TruncateToInt(reach * std::cos(u)),
                    sx + TruncateToInt(reach * std::sin(u + kThird)), sy + TruncateToInt(reach * std::cos(u + kThird)),
                    sx + TruncateToInt(reach * std::sin(u - kThird)), sy + TruncateToInt(reach * std::cos(u - kThird)),
                    PackColor(255, 128, 0), 1);
}

}  // namespace

// Draws one slot scaled by speed * zoom. An effect whose centre is more than halfWidth or
// halfHeight off the 640 by 480 screen is freed here, so leaving the screen ends it before its
// timer does. Hidden and trail effects are neither drawn nor culled.
void DrawEffectObject(int slot) {
  Character& effect = CharacterTable[slot];
  if (effect.kind == kEffectHidden || effect.kind == kEffectTrail) return;
  const float zoom = g_battle.BattleCamera.zoom;
  const int sx = WorldToScreenX(effect.x);
  const int sy = WorldToScreenY(effect.y);
  if (static_cast<float>(sx) < -effect.halfWidth || static_cast<float>(sx) > effect.halfWidth + 640.0f ||
      static_cast<float>(sy) < -effect.halfHeight || static_cast<float>(sy) > effect.halfHeight + 480.0f) {
    FreeSlot(slot);
    return;
  }
  const float scale = effect.speed * zoom;
  switch (effect.kind) {
    case kEffectStreak:
      // Alpha follows the timer: the streak starts at 160 (timer 16) and fades 10 a frame; the big
      // streak and blast stay at 255 until their timer falls to 12.
      SetBlendMode(kBlendAdd, Alpha(effect.timer * 10, 180));
      BlitGraphRotated(sx, sy, scale, -effect.angle, g_pictures.explosion[2], 1, 0);
      break;
    case kEffectBigStreak:
      SetBlendMode(kBlendAdd, Alpha(effect.timer * 20, 255));
      BlitGraphRotated(sx, sy, scale, -effect.angle, g_pictures.explosion[2], 1, 0);
      break;
    case kEffectBlast:
      SetBlendMode(kBlendAdd, Alpha(effect.timer * 20, 255));
      BlitGraphRotated(sx, sy, scale, -effect.angle, g_pictures.explosion[5], 1, 0);
      break;
    case kEffectSurprise:
    case kEffectQuestion:
      SetBlendMode(kBlendNormal, 255);
      BlitGraphRotated(sx, sy, scale, -effect.angle, g_pictures.emotions[effect.kind == kEffectSurprise ? 0 : 1], 1,
                       0);
      break;
    case kEffectFlee:
      SetBlendMode(kBlendNormal, 255);
      // The picture is flipped when the effect faces -1.
      BlitGraphRotated(sx, sy, scale, -effect.angle, g_pictures.emotions[2], 1, effect.facing == -1 ? 1 : 0);
      break;
    case kEffectLostWeapon: {
      // Two yellow dots circle opposite each other on an ellipse 50 by 20 times zoom, centred 40
      // times zoom above the weapon, one turn every 20 frames.
      DrawMotion(kMotionPlier, sx, sy, 64, effect.facing, 0.8f * zoom, effect.param, kDrawMotionNormal);
      const float u = static_cast<float>(effect.timer % 20) * 0.1f * kPi;
      const int radius = TruncateToInt(5.0f * zoom);
      SetBlendMode(kBlendAdd, 255);
      DrawCircleShape(sx + TruncateToInt(50.0f * zoom * std::sin(u)),
                      sy + TruncateToInt(20.0f * zoom * std::cos(u) - 40.0f * zoom), radius, PackColor(255, 255, 0), 1);
      DrawCircleShape(sx - TruncateToInt(50.0f * zoom * std::sin(u)),
                      sy + TruncateToInt(-40.0f * zoom - 20.0f * zoom * std::cos(u)), radius, PackColor(255, 255, 0), 1);
      break;
    }
    case kEffectNumber:
      // motion holds the number given as owner at spawn; speed is its scale.
      g_shell.DrawNumber(static_cast<float>(sx), static_cast<float>(sy), effect.motion, 1, effect.speed, 255, 255, 128);
      break;
    case kEffectRepair:
      SetBlendMode(kBlendAdd, Alpha(effect.timer * 10, 180));
      DrawCircleShape(sx, sy, TruncateToInt(effect.speed * 64.0f * zoom), PackColor(128, 255, 0), 1);
      DrawRefillTriangle(effect, sx, sy, zoom);
      break;
    case kEffectRefill:
      SetBlendMode(kBlendAdd, Alpha(effect.timer * 10, 180));
      DrawRefillTriangle(effect, sx, sy, zoom);
      break;
    case kEffectCharge:
      SetBlendMode(kBlendAdd, Alpha(effect.timer * 10, 180));
      // The charge picture shrinks with the timer, from scale 3 * zoom at timer 30 down to 0.1 *
      // zoom, and spins a full turn every 20 frames.
      BlitGraphRotated(sx, sy, static_cast<float>(effect.timer) * 0.1f * zoom,
                       static_cast<float>(effect.timer % 20) * 0.1f * kPi, WeaponRecords[0].picture, 1, 0);
      break;
    default:
      break;
  }
}

}  // namespace horundel
