// Texel-for-pixel rectangles of 16-bit texels onto a 32-bit target, sixteen pixels a step with AVX2,
// each channel worked in 16-bit lanes (a glyph's row is one step); a row's last pixels go as a shorter
// step that reads the texels beyond them while the texture row has them (else a copy of the row's
// last texels) and writes its target pixels under a mask, so no pixel past the row is touched. The
// arithmetic is the copy span's: channels widened by bit replication, products floored, the alpha test
// on the texel alpha times the scale, written pixels opaque.
#include "platform/d3d/raster_rect.h"

#include <immintrin.h>

#include <cstring>

#include "platform/d3d/raster_span.h"

namespace pf::d3d {
namespace {

#define ZELVO_D3D_AVX2 __attribute__((target("avx2")))

// floor(x / 255) for x up to 65025, in 16-bit lanes.
ZELVO_D3D_AVX2 inline __m256i Floor255Lanes(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Channel values 0..255 times a constant 0..255, floored.
ZELVO_D3D_AVX2 inline __m256i ScaleLanes(__m256i channel, __m256i factor) {
  return Floor255Lanes(_mm256_mullo_epi16(channel, factor));
}

ZELVO_D3D_AVX2 inline __m256i Widen5Lanes(__m256i v) {
  return _mm256_or_si256(_mm256_slli_epi16(v, 3), _mm256_srli_epi16(v, 2));
}
ZELVO_D3D_AVX2 inline __m256i Widen4Lanes(__m256i v) { return _mm256_or_si256(_mm256_slli_epi16(v, 4), v); }

struct Constants {
  __m256i red, green, blue, alphaScale, below;
  bool scaled;
};

// The lanes of sixteen texels, one a 16-bit lane, that pass the test.
template <PixelKind T>
ZELVO_D3D_AVX2 inline __m256i PassingLanes(__m256i raw, const Constants& k, bool textureAlpha) {
  __m256i alpha;
  if (!textureAlpha) {
    alpha = _mm256_set1_epi16(255);
  } else if constexpr (T == PixelKind::k1555) {
    alpha = _mm256_srli_epi16(_mm256_srai_epi16(raw, 15), 8);
  } else {
    alpha = Widen4Lanes(_mm256_srli_epi16(raw, 12));
  }
  if (k.scaled) alpha = ScaleLanes(alpha, k.alphaScale);
  return _mm256_cmpgt_epi16(alpha, k.below);
}

// Sixteen texels to the pixels written, as their low and high halves: green and blue, and the
// opaque alpha and red.
template <PixelKind T, bool Modulated>
ZELVO_D3D_AVX2 inline void Pixels(__m256i raw, const Constants& k, __m256i* low, __m256i* high) {
  const __m256i five = _mm256_set1_epi16(0x1F), four = _mm256_set1_epi16(0xF);
  __m256i red, green, blue;
  if constexpr (T == PixelKind::k1555) {
    red = Widen5Lanes(_mm256_and_si256(_mm256_srli_epi16(raw, 10), five));
    green = Widen5Lanes(_mm256_and_si256(_mm256_srli_epi16(raw, 5), five));
    blue = Widen5Lanes(_mm256_and_si256(raw, five));
  } else {
    red = Widen4Lanes(_mm256_and_si256(_mm256_srli_epi16(raw, 8), four));
    green = Widen4Lanes(_mm256_and_si256(_mm256_srli_epi16(raw, 4), four));
    blue = Widen4Lanes(_mm256_and_si256(raw, four));
  }
  if constexpr (Modulated) {
    red = ScaleLanes(red, k.red);
    green = ScaleLanes(green, k.green);
    blue = ScaleLanes(blue, k.blue);
  }
  *low = _mm256_or_si256(_mm256_slli_epi16(green, 8), blue);
  *high = _mm256_or_si256(red, _mm256_set1_epi16(static_cast<short>(0xFF00)));
}

// The 16-bit lanes of `low` and `high` interleaved into sixteen 32-bit lanes in order, as two halves.
ZELVO_D3D_AVX2 inline void Interleave(__m256i low, __m256i high, __m256i* first, __m256i* second) {
  const __m256i a = _mm256_unpacklo_epi16(low, high), b = _mm256_unpackhi_epi16(low, high);
  *first = _mm256_permute2x128_si256(a, b, 0x20);
  *second = _mm256_permute2x128_si256(a, b, 0x31);
}

// Writes the lanes of `pixels` selected by `lanes` (all ones or all zeros per 32-bit lane).
ZELVO_D3D_AVX2 inline void Store(std::uint8_t* at, __m256i pixels, __m256i lanes) {
  const int selected = _mm256_movemask_epi8(lanes);
  auto* to = reinterpret_cast<__m256i*>(at);
  if (selected == -1) {
    _mm256_storeu_si256(to, pixels);
  } else if (selected != 0) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(at), lanes, pixels);
  }
}

// Sixteen texels' pixels stored where their lanes pass, the second eight only when `both`.
template <PixelKind T, bool Modulated>
ZELVO_D3D_AVX2 inline void StoreSixteen(std::uint8_t* to, __m256i texels, __m256i pass, const Constants& k, bool both) {
  __m256i low, high, first, second, passFirst, passSecond;
  Pixels<T, Modulated>(texels, k, &low, &high);
  Interleave(low, high, &first, &second);
  Interleave(pass, pass, &passFirst, &passSecond);
  Store(to, first, passFirst);
  if (both) Store(to + 32, second, passSecond);
}

template <PixelKind T, bool Modulated>
ZELVO_D3D_AVX2 void CopyRectangle(const RectangleRun& run) {
  Constants k{};
  k.red = _mm256_set1_epi16(static_cast<short>((run.modulate >> 16) & 0xFF));
  k.green = _mm256_set1_epi16(static_cast<short>((run.modulate >> 8) & 0xFF));
  k.blue = _mm256_set1_epi16(static_cast<short>(run.modulate & 0xFF));
  k.alphaScale = _mm256_set1_epi16(static_cast<short>(run.alphaScale));
  k.scaled = run.alphaScale != 255;
  k.below = _mm256_set1_epi16(static_cast<short>(static_cast<int>(run.alphaFloor) - 1));
  const bool textureAlpha = run.textureAlpha;
  const int whole = run.width & ~15, rest = run.width - whole;
  // The lanes of the last, shorter step.
  const __m256i restLanes = _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<short>(rest)),
                                               _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const bool readAhead = whole + 16 <= run.texelsReadable;
  std::uint8_t* row = run.destination;
  const std::uint8_t* texels = run.texels;
  for (int y = 0; y < run.height; ++y, row += run.pitch, texels += run.texelPitch) {
    for (int x = 0; x < whole; x += 16) {
      const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + 2 * x));
      const __m256i pass = PassingLanes<T>(raw, k, textureAlpha);
      // A glyph's blank rows write nothing.
      if (_mm256_testz_si256(pass, pass)) continue;
      StoreSixteen<T, Modulated>(row + 4 * x, raw, pass, k, true);
    }
    if (rest == 0) continue;
    __m256i lastTexels;
    if (readAhead) {
      lastTexels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + 2 * whole));
    } else {
      std::uint16_t last[16] = {};
      std::memcpy(last, texels + 2 * whole, static_cast<std::size_t>(rest) * 2);
      lastTexels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last));
    }
    const __m256i pass = _mm256_and_si256(PassingLanes<T>(lastTexels, k, textureAlpha), restLanes);
    if (_mm256_testz_si256(pass, pass)) continue;
    StoreSixteen<T, Modulated>(row + 4 * whole, lastTexels, pass, k, rest > 8);
  }
}

}  // namespace

RectangleFunction FindTexelRectangle(PixelKind texture, bool modulated) {
  if (!StraightRowsAvx2Usable()) return nullptr;
  switch (texture) {
    case PixelKind::k1555: return modulated ? &CopyRectangle<PixelKind::k1555, true> : &CopyRectangle<PixelKind::k1555, false>;
    case PixelKind::k4444: return modulated ? &CopyRectangle<PixelKind::k4444, true> : &CopyRectangle<PixelKind::k4444, false>;
    default: return nullptr;
  }
}

}  // namespace pf::d3d
