// Texel-for-pixel rectangles of 32-bit texels blended or added onto a 32-bit target in one call, row
// after row: sprites. Each row goes through the blend span's eight-pixel steps; a row's last pixels
// go as one more step on copies of them, so their arithmetic is the same and no pixel past the row
// is read or touched.
#include <cstring>

#include "platform/d3d/raster_rect.h"
#include "platform/d3d/raster_span.h"

namespace pf::d3d {
namespace {

template <bool Add, bool TexelsWithoutAlpha>
void BlendRectangle(const RectangleRun& run) {
  // Texels whose alpha is not used count as opaque, as texels without alpha do.
  const bool opaqueTexels = TexelsWithoutAlpha || !run.textureAlpha;
  const int whole = run.width & ~7, rest = run.width - whole;
  std::uint8_t* row = run.destination;
  const std::uint8_t* texels = run.texels;
  for (int y = 0; y < run.height; ++y, row += run.pitch, texels += run.texelPitch) {
    StraightBlendAvx2(row, texels, whole, Add, opaqueTexels, run.alphaScale);
    if (rest == 0) continue;
    std::uint8_t lastTexels[32] = {}, lastPixels[32] = {};
    std::memcpy(lastTexels, texels + 4 * whole, static_cast<std::size_t>(rest) * 4);
    std::memcpy(lastPixels, row + 4 * whole, static_cast<std::size_t>(rest) * 4);
    StraightBlendAvx2(lastPixels, lastTexels, 8, Add, opaqueTexels, run.alphaScale);
    std::memcpy(row + 4 * whole, lastPixels, static_cast<std::size_t>(rest) * 4);
  }
}

}  // namespace

RectangleFunction FindBlendRectangle(PixelKind texture, SpanBlend blend, bool modulated, bool alphaTested) {
  if (!StraightRowsAvx2Usable() || modulated || alphaTested) return nullptr;
  if (texture != PixelKind::k8888 && texture != PixelKind::kX888) return nullptr;
  const bool withoutAlpha = texture == PixelKind::kX888;
  if (blend == SpanBlend::kAlpha) return withoutAlpha ? &BlendRectangle<false, true> : &BlendRectangle<false, false>;
  if (blend == SpanBlend::kAdd) return withoutAlpha ? &BlendRectangle<true, true> : &BlendRectangle<true, false>;
  return nullptr;
}

}  // namespace pf::d3d
