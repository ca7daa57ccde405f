// Bilinear rows of 16-bit texels scaled along the texture's rows (a 16-bit display's pictures and
// tiles) with AVX2. Each stretch of pixels widens the texels it reads to 32 bits once, samples them
// eight at a time and draws the samples as rows of 32-bit texels are drawn onto 32-bit targets. A
// 5:6:5 target's pixels go through a 32-bit copy: widening and cutting back gives every pixel back,
// so the pixels a blend keeps stay as they were. Called only when the processor has AVX2
// (StraightRowsAvx2Usable).
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d/raster_pixel.h"
#include "platform/d3d/raster_span.h"

namespace pf::d3d {
namespace {

#define ZELVO_D3D_AVX2 __attribute__((target("avx2")))

// Pixels drawn a stretch, and the texels widened for one: enough for rows shrunk to a quarter.
constexpr int kStretch = 64;
constexpr int kMostTexels = 4 * kStretch + 2;

// Eight 16-bit pixels of kind K widened to 0xAARRGGBB as Widen<K> widens each: every channel's bits
// moved to the top of its byte and their top bits repeated below them.
template <PixelKind K>
ZELVO_D3D_AVX2 inline __m256i WidenEight(const std::uint8_t* from) {
  const __m256i raw = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  const auto bits = [&](int mask, int left) ZELVO_D3D_AVX2 {
    const __m256i part = _mm256_and_si256(raw, _mm256_set1_epi32(mask));
    return left >= 0 ? _mm256_sll_epi32(part, _mm_cvtsi32_si128(left)) : _mm256_srl_epi32(part, _mm_cvtsi32_si128(-left));
  };
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  if constexpr (K == PixelKind::k565) {
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(bits(0xF800, 8), bits(0xE000, 3)),
                        _mm256_or_si256(bits(0x07E0, 5), bits(0x0600, -1))),
        _mm256_or_si256(_mm256_or_si256(bits(0x001F, 3), bits(0x001C, -2)), opaque));
  } else if constexpr (K == PixelKind::k555 || K == PixelKind::k1555) {
    const __m256i alpha = K == PixelKind::k555
                              ? opaque
                              : _mm256_and_si256(_mm256_srai_epi32(_mm256_slli_epi32(raw, 16), 31), opaque);
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(bits(0x7C00, 9), bits(0x7000, 4)),
                        _mm256_or_si256(bits(0x03E0, 6), bits(0x0380, 1))),
        _mm256_or_si256(_mm256_or_si256(bits(0x001F, 3), bits(0x001C, -2)), alpha));
  } else {
    // 4:4:4:4: each nibble to the low half of its byte, then repeated in the high half.
    const __m256i spread = _mm256_or_si256(_mm256_or_si256(bits(0xF000, 12), bits(0x0F00, 8)),
                                           _mm256_or_si256(bits(0x00F0, 4), bits(0x000F, 0)));
    return _mm256_or_si256(spread, _mm256_slli_epi32(spread, 4));
  }
}

// Texels `low` to `low + columns - 1` of a row of `width`, each column clamped into the row as the
// span clamps its taps, widened into `out`.
template <PixelKind K>
ZELVO_D3D_AVX2 void WidenColumns(std::uint32_t* out, const std::uint8_t* row, std::int64_t low, int columns,
                                 int width) {
  const std::int64_t high = low + columns - 1;
  const std::int64_t first = std::clamp<std::int64_t>(low, 0, width), last = std::clamp<std::int64_t>(high, -1, width - 1);
  int at = 0;
  // Columns left of the row read its first texel, columns right of it its last.
  if (low < 0) {
    const std::uint32_t left = Widen<K>(LoadPixel<K>(row));
    for (; at < columns && low + at < 0; ++at) out[at] = left;
  }
  if (first <= last) {
    const std::uint8_t* from = row + first * 2;
    const int inside = static_cast<int>(last - first + 1);
    int done = 0;
    for (; done + 8 <= inside; done += 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at + done), WidenEight<K>(from + done * 2));
    }
    if (done < inside && inside >= 8) {
      // The last few as the last eight, over some already widened.
      done = inside - 8;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at + done), WidenEight<K>(from + done * 2));
      done = inside;
    }
    for (; done < inside; ++done) out[at + done] = Widen<K>(LoadPixel<K>(from + done * 2));
    at += inside;
  }
  if (at < columns) {
    const std::uint32_t right = Widen<K>(LoadPixel<K>(row + (width - 1) * 2));
    for (; at < columns; ++at) out[at] = right;
  }
}

using WidenFunction = void (*)(std::uint32_t*, const std::uint8_t*, std::int64_t, int, int);

WidenFunction WidenFor(PixelKind kind) {
  switch (kind) {
    case PixelKind::k565: return &WidenColumns<PixelKind::k565>;
    case PixelKind::k555: return &WidenColumns<PixelKind::k555>;
    case PixelKind::k1555: return &WidenColumns<PixelKind::k1555>;
    case PixelKind::k4444: return &WidenColumns<PixelKind::k4444>;
    default: return nullptr;
  }
}

}  // namespace

ZELVO_D3D_AVX2 void WidenFiveSixFiveAvx2(std::uint32_t* out, const std::uint8_t* from, int count) {
  int done = 0;
  for (; done + 8 <= count; done += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), WidenEight<PixelKind::k565>(from + done * 2));
  }
  for (; done < count; ++done) out[done] = Widen<PixelKind::k565>(LoadPixel<PixelKind::k565>(from + done * 2));
}

ZELVO_D3D_AVX2 void NarrowFiveSixFiveAvx2(std::uint8_t* out, const std::uint32_t* from, int count) {
  int done = 0;
  for (; done + 8 <= count; done += 8) {
    const __m256i argb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + done));
    const __m256i narrowed = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(argb, 8), _mm256_set1_epi32(0xF800)),
                        _mm256_and_si256(_mm256_srli_epi32(argb, 5), _mm256_set1_epi32(0x07E0))),
        _mm256_and_si256(_mm256_srli_epi32(argb, 3), _mm256_set1_epi32(0x001F)));
    // The pack works per 128-bit half: the two halves' four pixels each end up in quarters 0 and 2.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(narrowed, narrowed), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done * 2), _mm256_castsi256_si128(packed));
  }
  for (; done < count; ++done) StorePixel<PixelKind::k565>(out + done * 2, Narrow<PixelKind::k565>(from[done]));
}

ZELVO_D3D_AVX2 int WidenedBilinearRowAvx2(const SpanRun& run, const WidenedRows& rows) {
  const WidenFunction widen = WidenFor(rows.texels);
  if (widen == nullptr || (rows.target != PixelKind::k565 && rows.target != PixelKind::kX888)) return 0;
  const Texture& texture = *run.texture;
  const int pixelBytes = rows.target == PixelKind::k565 ? 2 : 4;
  const bool texelAlpha = rows.texels == PixelKind::k1555 || rows.texels == PixelKind::k4444;
  const bool opaqueTexels = !texelAlpha || !run.textureAlpha;
  const bool add = rows.blend == SpanBlend::kAdd;
  // Samples whose texels are all clear may come out as zero where their colour counts for nothing:
  // under a blend, and under a copy that tests the alpha.
  const bool clearTexels = !opaqueTexels && (rows.blend != SpanBlend::kCopy || run.alphaFloor > 0);
  alignas(32) std::uint32_t top[kMostTexels], bottom[kMostTexels];
  alignas(32) std::uint32_t samples[kStretch], pixels[kStretch];
  int done = 0;
  while (done < run.count) {
    const int want = std::min(kStretch, run.count - done);
    // Whole steps of samples: those past the run's end are made but not drawn; their taps are
    // widened too.
    const int steps = (want + 7) & ~7;
    const std::uint64_t u = run.u + static_cast<std::uint64_t>(done) * run.du;
    const std::int64_t firstTap = LinearTaps(u).index;
    const std::int64_t lastTap = LinearTaps(u + static_cast<std::uint64_t>(steps - 1) * run.du).index;
    const std::int64_t low = std::min(firstTap, lastTap);
    const std::int64_t columns = std::max(firstTap, lastTap) + 2 - low;
    if (columns > kMostTexels) break;
    widen(top, rows.top, low, static_cast<int>(columns), texture.width);
    widen(bottom, rows.bottom, low, static_cast<int>(columns), texture.width);
    // The same samples from the widened texels: the coordinates moved by the first column.
    const std::uint64_t shifted = u - (static_cast<std::uint64_t>(low) << 32);
    const auto* wideTop = reinterpret_cast<const std::uint8_t*>(top);
    const auto* wideBottom = reinterpret_cast<const std::uint8_t*>(bottom);
    std::uint8_t* const at = run.destination + static_cast<std::ptrdiff_t>(done) * pixelBytes;
    // A 32-bit target is drawn on in place, a 5:6:5 one through a 32-bit copy of its pixels (those
    // past the run's end, drawn on by a last step of samples, are not written back).
    std::uint8_t* const drawn = rows.target == PixelKind::kX888 ? at : reinterpret_cast<std::uint8_t*>(pixels);
    if (rows.target == PixelKind::k565) {
      WidenFiveSixFiveAvx2(pixels, at, want);
      std::fill(pixels + want, pixels + steps, 0u);
    }
    // How many of the stretch's pixels were drawn: all of them, as every tap lies in the widened
    // texels; any fewer, and the span's own loop goes on from the first not drawn.
    int made = want;
    if (rows.blend != SpanBlend::kCopy) {
      made = ScaledBlendRowAvx2(drawn, wideTop, wideBottom, rows.weight, shifted, run.du, want,
                                static_cast<int>(columns), add, opaqueTexels, run.alphaScale, RowRuns{nullptr, nullptr});
    } else if (ScaledBilinearAvx2(samples, wideTop, wideBottom, rows.weight, shifted, run.du, steps,
                                  static_cast<int>(columns), clearTexels) != steps) {
      made = 0;
    } else {
      const int whole = rows.target == PixelKind::k565 ? steps : want & ~7;
      const auto* from = reinterpret_cast<const std::uint8_t*>(samples);
      StraightCopyAvx2(drawn, from, whole, run.alphaFloor, opaqueTexels);
      if (whole < want) {
        // A 32-bit target's last few pixels: copied on a copy of them.
        std::memcpy(pixels, at + whole * 4, static_cast<std::size_t>(want - whole) * 4);
        StraightCopyAvx2(reinterpret_cast<std::uint8_t*>(pixels), from + whole * 4, 8, run.alphaFloor, opaqueTexels);
        std::memcpy(at + whole * 4, pixels, static_cast<std::size_t>(want - whole) * 4);
      }
    }
    if (rows.target == PixelKind::k565) NarrowFiveSixFiveAvx2(at, pixels, made);
    done += made;
    if (made < want) break;
  }
  return done;
}

}  // namespace pf::d3d
