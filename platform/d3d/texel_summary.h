#pragma once
// Premultiplied texels kept beside a texture of 8:8:8:8 texels: each texel's colour times its own
// alpha (floored, in 1/255: the source's part of an alpha blend), its alpha byte as it stands.
// Pictures and sprites drawn texel for pixel at full strength then blend with one product a
// channel instead of two, and add without any. Worked out on the second such draw of unchanged
// texels, so that a texture rewritten between draws never pays for it; the surface drops it
// whenever its texels may change.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ddraw/surface_access.h"

namespace pf::d3d {

class TexelSummary final : public ddraw::SurfaceDerived {
 public:
  explicit TexelSummary(const pixels::View& texels);

  // Whether the summary was worked out from these texels (the surface's memory as it is now).
  bool Describes(const pixels::View& texels) const;
  // The premultiplied texel standing for `texel` (one of the texture's), rows `pitch` apart as the
  // texels' are; null on the first ask for texels not yet worked out.
  const std::uint8_t* PremultipliedAt(const std::uint8_t* texel);

 private:
  void WorkOut();

  const std::uint8_t* pixels_;
  std::ptrdiff_t pitch_;
  int width_, height_;
  int asks_ = 0;
  std::vector<std::uint8_t> premultiplied_;
};

// The summary kept with a texture surface of 8:8:8:8 texels, made when there is none; null for
// other layouts and while the surface's pixels are out for writing. Call with the lock held.
TexelSummary* SummaryOfTexture(DirectDrawSurface7* surface, const pixels::View& texels);

}  // namespace pf::d3d
