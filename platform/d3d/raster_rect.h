#pragma once
// Whole rectangles placed texel for pixel onto a 32-bit target in one call, row after row: copied
// from 16-bit texels (1:5:5:5 or 4:4:4:4), the glyphs of texture-cache text, or copied, blended or
// added from 32-bit texels, sprites and pictures. Each row gets the pixels the span gives it; a rectangle goes this way only when
// every one of its rows reads its texels straight (one whole texel per pixel, inside the texture).
#include <cstddef>
#include <cstdint>

#include "platform/d3d/raster.h"
#include "platform/d3d/raster_span.h"

namespace pf::d3d {

struct RectangleRun {
  std::uint8_t* destination;      // the top-left pixel
  std::ptrdiff_t pitch;           // of the target
  int width, height;
  const std::uint8_t* texels;     // the texel under the top-left pixel
  std::ptrdiff_t texelPitch;
  int texelsReadable;             // texels of each row that may be read from the first on (the rest of the texture row)
  std::uint32_t modulate;         // 0x00RRGGBB multiplied into the texel colour
  std::uint32_t alphaScale;       // multiplied into the source alpha
  bool textureAlpha;              // the source alpha starts from the texel (else 255)
  std::uint32_t alphaFloor;       // pixels whose alpha is below it are dropped (0: no test, at most 256)
  TexelSummary* summary;          // the texture's premultiplied texels, or null
};

using RectangleFunction = void (*)(const RectangleRun& run);

// Null for other texture layouts, or without AVX2.
RectangleFunction FindTexelRectangle(PixelKind texture, bool modulated);

// Rectangles of 32-bit texels (8:8:8:8 or X8:8:8) copied (under the alpha test or not), blended or
// added onto a 32-bit target, with the span's arithmetic: sprites and pictures. Null for anything
// else (a tint, an alpha test on a blend), or without AVX2.
RectangleFunction FindSpriteRectangle(PixelKind texture, SpanBlend blend, bool modulated, bool alphaTested);

}  // namespace pf::d3d
