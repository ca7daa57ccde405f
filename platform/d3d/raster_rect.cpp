// Texel-for-pixel rectangles of 16-bit texels onto a 32-bit target, eight pixels a step with AVX2;
// a row's last pixels go as a shorter step that reads the texels beyond them while the texture row
// has them (else a copy of the row's last texels) and writes its target pixels under a mask, so no
// pixel past the row is touched. The arithmetic is
// the copy span's: channels widened by bit replication, products floored, the alpha test on the
// texel alpha times the scale, written pixels opaque.
#include "platform/d3d/raster_rect.h"

#include <immintrin.h>

#include <cstring>

#include "platform/d3d/raster_span.h"

namespace pf::d3d {
namespace {

#define ZELVO_D3D_AVX2 __attribute__((target("avx2")))

// floor(x / 255) for x up to 65025 in 32-bit lanes whose high halves are 0.
ZELVO_D3D_AVX2 inline __m256i Floor255Lanes(__m256i x) {
  return _mm256_srli_epi32(_mm256_mulhi_epu16(x, _mm256_set1_epi32(0x8081)), 7);
}

// Channel values 0..255 times a constant 0..255, floored.
ZELVO_D3D_AVX2 inline __m256i ScaleLanes(__m256i channel, __m256i factor) {
  return Floor255Lanes(_mm256_mullo_epi16(channel, factor));
}

ZELVO_D3D_AVX2 inline __m256i Widen5Lanes(__m256i v) {
  return _mm256_or_si256(_mm256_slli_epi32(v, 3), _mm256_srli_epi32(v, 2));
}
ZELVO_D3D_AVX2 inline __m256i Widen4Lanes(__m256i v) { return _mm256_or_si256(_mm256_slli_epi32(v, 4), v); }

struct Constants {
  __m256i red, green, blue, alphaScale, below;
  bool scaled;
};

// Eight texels (zero-extended to 32 bits) to the pixels written and the lanes that pass the test.
template <PixelKind T, bool Modulated>
ZELVO_D3D_AVX2 inline __m256i Pixels(__m256i raw, const Constants& k, bool textureAlpha, __m256i* pass) {
  const __m256i five = _mm256_set1_epi32(0x1F), four = _mm256_set1_epi32(0xF);
  __m256i red, green, blue, alpha;
  if constexpr (T == PixelKind::k1555) {
    red = Widen5Lanes(_mm256_and_si256(_mm256_srli_epi32(raw, 10), five));
    green = Widen5Lanes(_mm256_and_si256(_mm256_srli_epi32(raw, 5), five));
    blue = Widen5Lanes(_mm256_and_si256(raw, five));
    alpha = _mm256_and_si256(_mm256_srai_epi32(_mm256_slli_epi32(raw, 16), 31), _mm256_set1_epi32(0xFF));
  } else {
    red = Widen4Lanes(_mm256_and_si256(_mm256_srli_epi32(raw, 8), four));
    green = Widen4Lanes(_mm256_and_si256(_mm256_srli_epi32(raw, 4), four));
    blue = Widen4Lanes(_mm256_and_si256(raw, four));
    alpha = Widen4Lanes(_mm256_srli_epi32(raw, 12));
  }
  if constexpr (Modulated) {
    red = ScaleLanes(red, k.red);
    green = ScaleLanes(green, k.green);
    blue = ScaleLanes(blue, k.blue);
  }
  if (!textureAlpha) alpha = _mm256_set1_epi32(255);
  if (k.scaled) alpha = ScaleLanes(alpha, k.alphaScale);
  *pass = _mm256_cmpgt_epi32(alpha, k.below);
  return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(green, 8)),
                         _mm256_or_si256(blue, _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
}

template <PixelKind T, bool Modulated>
ZELVO_D3D_AVX2 void CopyRectangle(const RectangleRun& run) {
  Constants k{};
  k.red = _mm256_set1_epi32(static_cast<int>((run.modulate >> 16) & 0xFF));
  k.green = _mm256_set1_epi32(static_cast<int>((run.modulate >> 8) & 0xFF));
  k.blue = _mm256_set1_epi32(static_cast<int>(run.modulate & 0xFF));
  k.alphaScale = _mm256_set1_epi32(static_cast<int>(run.alphaScale));
  k.scaled = run.alphaScale != 255;
  k.below = _mm256_set1_epi32(static_cast<int>(run.alphaFloor) - 1);
  const bool textureAlpha = run.textureAlpha;
  const int whole = run.width & ~7, rest = run.width - whole;
  // The lanes of the last, shorter step.
  const __m256i restLanes =
      _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  std::uint8_t* row = run.destination;
  const std::uint8_t* texels = run.texels;
  for (int y = 0; y < run.height; ++y, row += run.pitch, texels += run.texelPitch) {
    for (int x = 0; x < whole; x += 8) {
      const __m256i raw = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 2 * x)));
      __m256i pass;
      const __m256i written = Pixels<T, Modulated>(raw, k, textureAlpha, &pass);
      const int passing = _mm256_movemask_epi8(pass);
      auto* at = reinterpret_cast<__m256i*>(row + 4 * x);
      if (passing == -1) {
        _mm256_storeu_si256(at, written);
      } else if (passing != 0) {
        _mm256_storeu_si256(at, _mm256_blendv_epi8(_mm256_loadu_si256(at), written, pass));
      }
    }
    if (rest == 0) continue;
    __m128i lastTexels;
    if (whole + 8 <= run.texelsReadable) {
      lastTexels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + 2 * whole));
    } else {
      std::uint16_t last[8] = {};
      std::memcpy(last, texels + 2 * whole, static_cast<std::size_t>(rest) * 2);
      lastTexels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
    }
    const __m256i raw = _mm256_cvtepu16_epi32(lastTexels);
    __m256i pass;
    const __m256i written = Pixels<T, Modulated>(raw, k, textureAlpha, &pass);
    pass = _mm256_and_si256(pass, restLanes);
    if (_mm256_movemask_epi8(pass) != 0) _mm256_maskstore_epi32(reinterpret_cast<int*>(row + 4 * whole), pass, written);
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
