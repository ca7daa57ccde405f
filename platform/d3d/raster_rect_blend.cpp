// Texel-for-pixel rectangles of 32-bit texels copied (under the alpha test or not), blended or added
// onto a 32-bit target in one call, row after row: sprites and pictures. Each row goes through the
// span's eight-pixel steps; a row's last pixels go as one more step on copies of them, so their
// arithmetic is the same and no pixel past the row is read or touched.
#include <algorithm>
#include <cstring>

#include "platform/d3d/raster_rect.h"
#include "platform/d3d/raster_span.h"
#include "platform/d3d/texel_summary.h"

namespace pf::d3d {
namespace {

// Each row's whole steps through `steps`, then its last pixels as one more step on copies of them.
template <class Steps>
inline void EachRow(const RectangleRun& run, Steps steps) {
  const int whole = run.width & ~7, rest = run.width - whole;
  std::uint8_t* row = run.destination;
  const std::uint8_t* texels = run.texels;
  for (int y = 0; y < run.height; ++y, row += run.pitch, texels += run.texelPitch) {
    steps(row, texels, whole);
    if (rest == 0) continue;
    std::uint8_t lastTexels[32] = {}, lastPixels[32] = {};
    std::memcpy(lastTexels, texels + 4 * whole, static_cast<std::size_t>(rest) * 4);
    std::memcpy(lastPixels, row + 4 * whole, static_cast<std::size_t>(rest) * 4);
    steps(lastPixels, lastTexels, 8);
    std::memcpy(row + 4 * whole, lastPixels, static_cast<std::size_t>(rest) * 4);
  }
}

template <bool Add, bool TexelsWithoutAlpha>
void BlendRectangle(const RectangleRun& run) {
  if (!TexelsWithoutAlpha && run.textureAlpha && run.alphaScale == 255 && run.summary != nullptr) {
    // The texels' own alpha at full strength: their part of the blend is kept worked out.
    if (const std::uint8_t* premultiplied = run.summary->PremultipliedAt(run.texels); premultiplied != nullptr) {
      RectangleRun fromSummary = run;
      fromSummary.texels = premultiplied;
      EachRow(fromSummary, [](std::uint8_t* out, const std::uint8_t* from, int count) {
        PremultipliedBlendAvx2(out, from, count, Add);
      });
      return;
    }
  }
  // Texels whose alpha is not used count as opaque, as texels without alpha do.
  const bool opaqueTexels = TexelsWithoutAlpha || !run.textureAlpha;
  const std::uint32_t alphaScale = run.alphaScale;
  EachRow(run, [opaqueTexels, alphaScale](std::uint8_t* out, const std::uint8_t* from, int count) {
    StraightBlendAvx2(out, from, count, Add, opaqueTexels, alphaScale);
  });
}

// A copy without the alpha test: each texel's colour written opaque.
void CopyRectangle(const RectangleRun& run) {
  EachRow(run, [](std::uint8_t* out, const std::uint8_t* from, int count) {
    StraightCopyAvx2(out, from, count, 0, true);
  });
}

// A copy under the alpha test, on the alpha the span tests: floor(alpha x scale / 255), the alpha
// 255 for texels without alpha or whose alpha is unused. That reaches the floor F exactly when
// alpha x scale >= 255 x F, so the test on the texel's own alpha is against ceil(255 x F / scale);
// a scale of 0 passes only a floor of 0.
template <bool TexelsWithoutAlpha>
void CopyTestedRectangle(const RectangleRun& run) {
  const std::uint32_t scale = run.alphaScale, floor = run.alphaFloor;
  if (TexelsWithoutAlpha || !run.textureAlpha || floor == 0) {
    // One alpha for every pixel, or a floor every alpha reaches: all are copied or none.
    if (scale >= floor) CopyRectangle(run);
    return;
  }
  if (scale == 0) return;
  const std::uint32_t texelFloor = std::min<std::uint32_t>(256, (255 * floor + scale - 1) / scale);
  EachRow(run, [texelFloor](std::uint8_t* out, const std::uint8_t* from, int count) {
    StraightCopyAvx2(out, from, count, texelFloor, false);
  });
}

}  // namespace

RectangleFunction FindSpriteRectangle(PixelKind texture, SpanBlend blend, bool modulated, bool alphaTested) {
  if (!StraightRowsAvx2Usable() || modulated) return nullptr;
  if (texture != PixelKind::k8888 && texture != PixelKind::kX888) return nullptr;
  const bool withoutAlpha = texture == PixelKind::kX888;
  if (blend == SpanBlend::kCopy && alphaTested) {
    return withoutAlpha ? &CopyTestedRectangle<true> : &CopyTestedRectangle<false>;
  }
  if (blend == SpanBlend::kCopy) return &CopyRectangle;
  if (alphaTested) return nullptr;
  if (blend == SpanBlend::kAlpha) return withoutAlpha ? &BlendRectangle<false, true> : &BlendRectangle<false, false>;
  if (blend == SpanBlend::kAdd) return withoutAlpha ? &BlendRectangle<true, true> : &BlendRectangle<true, false>;
  return nullptr;
}

}  // namespace pf::d3d
