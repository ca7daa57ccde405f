// Rows of bilinear samples scaled along the texture's rows, blended onto 32-bit targets with AVX2.
// Sprites drawn near their own size or shrunk to half of it (2 texels a pixel at most) read each
// step's texels from one or two runs of eight neighbouring texels, picked by lane, instead of
// loading every sample's pair on its own; the arithmetic is that of the samples in
// raster_span_avx2.cpp. Called only when the processor has AVX2 (StraightRowsAvx2Usable).
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d/raster_pixel.h"
#include "platform/d3d/raster_span.h"

namespace pf::d3d {
namespace {

#define ZELVO_D3D_AVX2 __attribute__((target("avx2")))

// (first * (256 - weight) + second * weight + 128) >> 8 per sixteen-bit lane, `weight128` holding
// weight * 128: first * 256 is a whole multiple of 256, so the rounded multiply-high of the
// difference gives the same sum.
ZELVO_D3D_AVX2 inline __m256i LerpLanes(__m256i first, __m256i second, __m256i weight128) {
  return _mm256_add_epi16(first, _mm256_mulhrs_epi16(_mm256_sub_epi16(second, first), weight128));
}

// Each lane's texel coordinate, 32.32 fixed point, less half a texel plus half a weight step (so the
// whole part is the left tap, as LinearTaps finds it): the low halves and the high ones.
struct LaneCoordinates {
  __m256i fraction, index;
};

ZELVO_D3D_AVX2 LaneCoordinates FirstLanes(std::uint64_t at, std::uint64_t du) {
  // 64-bit products of the lane number and du: the low halves' product plus the cross term.
  const __m256i lanes = _mm256_setr_epi64x(0, 1, 2, 3);
  const __m256i each = _mm256_set1_epi64x(static_cast<long long>(du));
  const __m256i products =
      _mm256_add_epi64(_mm256_mul_epu32(lanes, each),
                       _mm256_slli_epi64(_mm256_mul_epu32(lanes, _mm256_srli_epi64(each, 32)), 32));
  const __m256i firstFour = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(at)), products);
  const __m256i lastFour = _mm256_add_epi64(firstFour, _mm256_set1_epi64x(static_cast<long long>(4 * du)));
  const __m256i lowHalves = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  const __m256i highHalves = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
  const auto gather = [&](__m256i halves) ZELVO_D3D_AVX2 {
    return _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(firstFour, halves),
                                     _mm256_permutevar8x32_epi32(lastFour, halves), 0x20);
  };
  return LaneCoordinates{gather(lowHalves), gather(highHalves)};
}

// The coordinates `step` further on, in 64-bit arithmetic: the low halves' carry goes up.
ZELVO_D3D_AVX2 LaneCoordinates NextLanes(const LaneCoordinates& lanes, __m256i stepLow, __m256i stepHigh) {
  const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  const __m256i fraction = _mm256_add_epi32(lanes.fraction, stepLow);
  const __m256i carried =
      _mm256_cmpgt_epi32(_mm256_xor_si256(lanes.fraction, sign), _mm256_xor_si256(fraction, sign));
  return LaneCoordinates{fraction, _mm256_sub_epi32(_mm256_add_epi32(lanes.index, stepHigh), carried)};
}

// The left and right taps' texels of eight samples on one row, whose left taps lie `offsets` on
// from `first`: from one run of eight texels when the offsets stay under 8, else from two.
struct TapTexels {
  __m256i left, right;
};

ZELVO_D3D_AVX2 inline TapTexels OneRunTaps(const std::uint8_t* first, __m256i offsets) {
  const __m256i run = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 4));
  return TapTexels{_mm256_permutevar8x32_epi32(run, offsets), _mm256_permutevar8x32_epi32(next, offsets)};
}

ZELVO_D3D_AVX2 inline TapTexels TwoRunTaps(const std::uint8_t* first, __m256i offsets) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 32));
  const __m256i seven = _mm256_set1_epi32(7);
  const auto pick = [&](__m256i at) ZELVO_D3D_AVX2 {
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, at), _mm256_permutevar8x32_epi32(high, at),
                              _mm256_cmpgt_epi32(at, seven));
  };
  return TapTexels{pick(offsets), pick(_mm256_add_epi32(offsets, _mm256_set1_epi32(1)))};
}

// Eight samples from their taps' texels on both rows: across each row by the lanes' weights (times
// 128 in both sixteen-bit halves of each lane), then down by the rows' weight. Sixteen-bit lanes
// hold samples 0 1 | 4 5 from the low bytes and 2 3 | 6 7 from the high ones, so the pack puts
// them back in order.
ZELVO_D3D_AVX2 inline __m256i MixTaps(const TapTexels& top, const TapTexels& bottom, __m256i across128,
                                      __m256i down128) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i acrossLow = _mm256_unpacklo_epi32(across128, across128);
  const __m256i acrossHigh = _mm256_unpackhi_epi32(across128, across128);
  const auto row = [&](const TapTexels& taps, bool high) ZELVO_D3D_AVX2 {
    return high ? LerpLanes(_mm256_unpackhi_epi8(taps.left, zero), _mm256_unpackhi_epi8(taps.right, zero), acrossHigh)
                : LerpLanes(_mm256_unpacklo_epi8(taps.left, zero), _mm256_unpacklo_epi8(taps.right, zero), acrossLow);
  };
  const __m256i low = LerpLanes(row(top, false), row(bottom, false), down128);
  const __m256i high = LerpLanes(row(top, true), row(bottom, true), down128);
  return _mm256_packus_epi16(low, high);
}

// How many whole steps of eight samples, of at most `stepsLeft`, from the one whose left taps start at
// texel `first` (`at` its first sample's coordinate as the lanes hold it), read only texels of one
// run of equal texels that is the same in both rows: each of their samples is that texel, since a
// lerp between equal values gives the value back.
inline int FlatSteps(const std::uint8_t* top, const std::uint8_t* bottom, const RowRuns& runs, int first,
                     std::uint64_t at, std::uint64_t du, int stepsLeft) {
  // Only rows that step forward along the texture (not standing still, not mirrored).
  if (du == 0 || static_cast<std::int64_t>(du) < 0) return 0;
  const int end = std::min(runs.top[first], runs.bottom[first]);
  // Eight samples span at least eight texels and the right tap of the last.
  if (end - first < 9 || std::memcmp(top + static_cast<std::ptrdiff_t>(first) * 4,
                                     bottom + static_cast<std::ptrdiff_t>(first) * 4, 4) != 0) {
    return 0;
  }
  // The samples whose right tap lies before the end: left taps up to end - 2.
  const std::uint64_t limit = static_cast<std::uint64_t>(end - 1) << 32;
  if (at >= limit) return 0;
  const std::uint64_t samples = (limit - at + du - 1) / du;
  return static_cast<int>(std::min<std::uint64_t>(samples / 8, static_cast<std::uint64_t>(stepsLeft)));
}

// Samples `count` (whole steps) from texel coordinate `u` on, as ScaledBilinearAvx2 makes them; the
// steps whose texels lie in one or two runs inside the row read them so, the others through
// ScaledBilinearAvx2, and with the rows' `runs` the flat stretches as their texel. Returns how many it
// made, stopping where a step's taps leave the row.
ZELVO_D3D_AVX2 int ScaledSamples(std::uint32_t* samples, const std::uint8_t* top, const std::uint8_t* bottom,
                                 std::uint32_t rowWeight, std::uint64_t u, std::uint64_t du, int count, int width,
                                 bool clearTexels, const RowRuns& runs) {
  // Runs of neighbouring texels serve steps that move forward by at most 2 texels a sample.
  if (du == 0 || du > (std::uint64_t{2} << 32)) {
    return ScaledBilinearAvx2(samples, top, bottom, rowWeight, u, du, count, width, clearTexels);
  }
  const std::uint64_t start = u - 0x80000000ull + 0x800000ull;
  const std::uint64_t eight = 8 * du;
  const __m256i stepLow = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(eight)));
  const __m256i stepHigh = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(eight >> 32)));
  const __m256i down128 = _mm256_set1_epi16(static_cast<short>(rowWeight << 7));
  const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  LaneCoordinates lanes = FirstLanes(start, du);
  int done = 0;
  for (; done + 8 <= count; done += 8, samples += 8, lanes = NextLanes(lanes, stepLow, stepHigh)) {
    const int first = _mm256_cvtsi256_si32(lanes.index);
    const int last = _mm256_extract_epi32(lanes.index, 7);
    // A stretch whose samples all read one run of equal texels in both rows is that texel throughout
    // (ScaledBlendRowAvx2 has looked at the first step already).
    if (runs.top != nullptr && done > 0 && first >= 0 && first < width) {
      const std::uint64_t at = start + static_cast<std::uint64_t>(done) * du;
      if (const int steps = FlatSteps(top, bottom, runs, first, at, du, (count - done) / 8); steps > 0) {
        std::uint32_t texel;
        std::memcpy(&texel, top + static_cast<std::ptrdiff_t>(first) * 4, 4);
        // Clear texels are written as zero samples, as the steps below write them.
        if (clearTexels && texel >> 24 == 0) texel = 0;
        const __m256i flat = _mm256_set1_epi32(static_cast<int>(texel));
        for (int k = 0; k < steps; ++k) _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + 8 * k), flat);
        // The loop's step moves on from the last of them.
        done += 8 * (steps - 1);
        samples += 8 * (steps - 1);
        if (steps > 1) lanes = FirstLanes(start + static_cast<std::uint64_t>(done) * du, du);
        continue;
      }
    }
    // With 0 < du <= 2 the left taps lie 0 to 14 texels on from the first; one run of eight (and the
    // run one texel on) covers them up to 7 on, two runs up to 14.
    const int reach = last - first <= 7 ? 8 : 15;
    if (first < 0 || first > width - 1 - reach) {
      if (ScaledBilinearAvx2(samples, top, bottom, rowWeight, u + static_cast<std::uint64_t>(done) * du, du, 8, width,
                             clearTexels) == 0) {
        break;
      }
      continue;
    }
    const __m256i offsets = _mm256_sub_epi32(lanes.index, _mm256_set1_epi32(first));
    const std::uint8_t* topRun = top + static_cast<std::ptrdiff_t>(first) * 4;
    const std::uint8_t* bottomRun = bottom + static_cast<std::ptrdiff_t>(first) * 4;
    const TapTexels upper = reach == 8 ? OneRunTaps(topRun, offsets) : TwoRunTaps(topRun, offsets);
    const TapTexels lower = reach == 8 ? OneRunTaps(bottomRun, offsets) : TwoRunTaps(bottomRun, offsets);
    if (clearTexels &&
        _mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(upper.left, upper.right),
                                           _mm256_or_si256(lower.left, lower.right)),
                           alphaBytes)) {
      // Every texel read of alpha 0: so is every sample, whose colour then counts for nothing.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples), _mm256_setzero_si256());
      continue;
    }
    // Where every sample's four texels are the same (the flat parts of a picture) each sample is
    // that texel: a lerp between equal values gives the value back.
    const __m256i flat = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi32(upper.left, upper.right), _mm256_cmpeq_epi32(lower.left, lower.right)),
        _mm256_cmpeq_epi32(upper.left, lower.left));
    if (_mm256_movemask_epi8(flat) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples), upper.left);
      continue;
    }
    // Weights: bits 24..31 of the low halves, times 128 in both sixteen-bit halves.
    const __m256i weights = _mm256_srli_epi32(lanes.fraction, 24);
    const __m256i across128 = _mm256_or_si256(_mm256_slli_epi32(weights, 7), _mm256_slli_epi32(weights, 23));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples), MixTaps(upper, lower, across128, down128));
  }
  return done;
}

// The pixels [first, last) of the step of eight from `at` blended with its samples, onto a copy of
// the step's pixels of which only those are written back.
ZELVO_D3D_AVX2 void BlendPartOfStep(std::uint8_t* at, const std::uint32_t* samples, int first, int last, bool add,
                                    bool opaqueTexels, std::uint32_t alphaScale) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i part = _mm256_and_si256(_mm256_cmpgt_epi32(lane, _mm256_set1_epi32(first - 1)),
                                        _mm256_cmpgt_epi32(_mm256_set1_epi32(last), lane));
  int* const step = reinterpret_cast<int*>(at);
  alignas(32) std::uint8_t pixels[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(pixels), _mm256_maskload_epi32(step, part));
  StraightBlendAvx2(pixels, reinterpret_cast<const std::uint8_t*>(samples), 8, add, opaqueTexels, alphaScale);
  _mm256_maskstore_epi32(step, part, _mm256_load_si256(reinterpret_cast<const __m256i*>(pixels)));
}

// `count` pixels (whole steps) blended with one sample, as StraightBlendAvx2 blends them: a sample
// whose alpha (times the scale) is 255 is written as it stands unless added, one whose alpha comes to
// 0 leaves the target (its unused byte set); any other goes through the steps from one run of it.
ZELVO_D3D_AVX2 void BlendFlatSample(std::uint8_t* out, std::uint32_t sample, int count, bool add, bool opaqueTexels,
                                    std::uint32_t alphaScale) {
  const std::uint32_t alpha = opaqueTexels ? alphaScale : Mul255(sample >> 24, alphaScale);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  if (alpha == 0) {
    for (int done = 0; done < count; done += 8, out += 32) {
      const __m256i kept = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(kept, opaque));
    }
    return;
  }
  if (alpha == 255 && !add) {
    const __m256i written = _mm256_set1_epi32(static_cast<int>(sample | 0xFF000000u));
    for (int done = 0; done < count; done += 8, out += 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), written);
    }
    return;
  }
  alignas(32) std::uint32_t samples[64];
  std::fill(samples, samples + 64, sample);
  for (int done = 0; done < count; done += 64) {
    StraightBlendAvx2(out + static_cast<std::ptrdiff_t>(done) * 4, reinterpret_cast<const std::uint8_t*>(samples),
                      std::min(64, count - done), add, opaqueTexels, alphaScale);
  }
}

}  // namespace

ZELVO_D3D_AVX2 int ScaledBlendRowAvx2(std::uint8_t* out, const std::uint8_t* top, const std::uint8_t* bottom,
                                      std::uint32_t rowWeight, std::uint64_t u, std::uint64_t du, int count,
                                      int width, bool add, bool opaqueTexels, std::uint32_t alphaScale,
                                      const RowRuns& runs) {
  alignas(32) std::uint32_t samples[64];
  int done = 0;
  while (done < count) {
    if (runs.top != nullptr) {
      // A flat stretch at the start of a chunk is blended whole, straight from its texel.
      const std::uint64_t at = u + static_cast<std::uint64_t>(done) * du - 0x80000000ull + 0x800000ull;
      const std::int64_t first = static_cast<std::int64_t>(at) >> 32;
      if (first >= 0 && first < width) {
        if (const int steps = FlatSteps(top, bottom, runs, static_cast<int>(first), at, du, (count - done) / 8);
            steps > 0) {
          std::uint32_t sample;
          std::memcpy(&sample, top + first * 4, 4);
          BlendFlatSample(out + static_cast<std::ptrdiff_t>(done) * 4, sample, 8 * steps, add, opaqueTexels,
                          alphaScale);
          done += 8 * steps;
          continue;
        }
      }
    }
    // A last step of fewer than eight pixels takes eight samples, the ones past the row's end
    // unused, when they all lie inside the texture.
    const int want = std::min(64, count - done);
    const int made = ScaledSamples(samples, top, bottom, rowWeight, u + static_cast<std::uint64_t>(done) * du, du,
                                   (want + 7) & ~7, width, !opaqueTexels, runs);
    const int whole = std::min(made, want & ~7);
    std::uint8_t* const at = out + static_cast<std::ptrdiff_t>(done) * 4;
    if (whole > 0) {
      StraightBlendAvx2(at, reinterpret_cast<const std::uint8_t*>(samples), whole, add, opaqueTexels, alphaScale);
    }
    if (made > whole) {
      BlendPartOfStep(at + static_cast<std::ptrdiff_t>(whole) * 4, samples + whole, 0, want - whole, add, opaqueTexels,
                      alphaScale);
      return count;
    }
    done += whole;
    if (whole < want) break;
  }
  const int rest = count - done;
  if (rest == 0 || rest >= 8 || count < 8) return done;
  // A last step whose samples past the row's end would leave the texture: the row's last eight
  // samples, of which those not yet drawn are blended.
  const int from = count - 8;
  if (ScaledSamples(samples, top, bottom, rowWeight, u + static_cast<std::uint64_t>(from) * du, du, 8, width,
                    !opaqueTexels, runs) != 8) {
    return done;
  }
  BlendPartOfStep(out + static_cast<std::ptrdiff_t>(from) * 4, samples, done - from, 8, add, opaqueTexels, alphaScale);
  return count;
}

}  // namespace pf::d3d
