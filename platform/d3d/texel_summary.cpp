// Premultiplied texels and runs of equal texels beside a texture of 8:8:8:8 texels, and the widened
// texels beside a texture of 16-bit ones, each worked out once it has been asked for twice of
// unchanged texels.
#include "platform/d3d/texel_summary.h"

#include <cstring>
#include <memory>

#include "platform/d3d/raster.h"
#include "platform/d3d/raster_pixel.h"

namespace pf::d3d {

TexelSummary::TexelSummary(const pixels::View& texels)
    : pixels_(texels.origin), pitch_(texels.pitch), width_(texels.width), height_(texels.height) {}

bool TexelSummary::Describes(const pixels::View& texels) const {
  return texels.origin == pixels_ && texels.pitch == pitch_ && texels.width == width_ && texels.height == height_;
}

const std::uint8_t* TexelSummary::PremultipliedAt(const std::uint8_t* texel) {
  const std::ptrdiff_t offset = texel - pixels_;
  if (offset < 0 || offset >= pitch_ * height_) return nullptr;
  if (premultiplied_.empty()) {
    // The first draw goes from the texels themselves: a texture drawn once between changes never
    // pays for working the summary out.
    if (++asks_ < 2) return nullptr;
    WorkOut();
  }
  return premultiplied_.data() + offset;
}

void TexelSummary::WorkOut() {
  premultiplied_.assign(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_), 0);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* from = pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    std::uint8_t* to = premultiplied_.data() + static_cast<std::ptrdiff_t>(y) * pitch_;
    for (int x = 0; x < width_; ++x, from += 4, to += 4) {
      const std::uint32_t alpha = from[3];
      for (int channel = 0; channel < 3; ++channel) to[channel] = static_cast<std::uint8_t>(Mul255(from[channel], alpha));
      to[3] = static_cast<std::uint8_t>(alpha);
    }
  }
}

void TexelSummary::WorkOutRuns() {
  runEnds_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    std::uint16_t* ends = runEnds_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    // From the row's end back: a texel equal to the next one ends where that one's run ends.
    std::uint32_t next = 0;
    for (int x = width_ - 1; x >= 0; --x) {
      std::uint32_t texel;
      std::memcpy(&texel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
      ends[x] = static_cast<std::uint16_t>(x + 1 < width_ && texel == next ? ends[x + 1] : x + 1);
      next = texel;
    }
  }
}

namespace {

// What the surface keeps of kind `Kept` when it still describes its texels, else a new one made
// from them (and `made`) and kept.
template <typename Kept, typename... Made>
Kept* KeptWithTexture(DirectDrawSurface7* surface, const pixels::View& texels, Made... made) {
  auto* kept = dynamic_cast<Kept*>(ddraw::DerivedOf(surface));
  if (kept != nullptr && kept->Describes(texels)) return kept;
  ddraw::KeepDerived(surface, std::make_unique<Kept>(texels, made...));
  return dynamic_cast<Kept*>(ddraw::DerivedOf(surface));
}

}  // namespace

TexelSummary* SummaryOfTexture(DirectDrawSurface7* surface, const pixels::View& texels) {
  if (KindOfLayout(texels.layout) != PixelKind::k8888) return nullptr;
  return KeptWithTexture<TexelSummary>(surface, texels);
}

WidenedTexture::WidenedTexture(const pixels::View& texels, PixelKind kind)
    : pixels_(texels.origin), pitch_(texels.pitch), width_(texels.width), height_(texels.height), kind_(kind) {}

bool WidenedTexture::Describes(const pixels::View& texels) const {
  return texels.origin == pixels_ && texels.pitch == pitch_ && texels.width == width_ && texels.height == height_ &&
         KindOfLayout(texels.layout) == kind_;
}

namespace {

template <PixelKind K>
void WidenRow(std::uint32_t* out, const std::uint8_t* from, int width) {
  for (int x = 0; x < width; ++x, from += 2) out[x] = Widen<K>(LoadPixel<K>(from));
}

}  // namespace

void WidenedTexture::WorkOut() {
  texels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* from = pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    std::uint32_t* to = texels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    switch (kind_) {
      case PixelKind::k565: WidenRow<PixelKind::k565>(to, from, width_); break;
      case PixelKind::k555: WidenRow<PixelKind::k555>(to, from, width_); break;
      case PixelKind::k1555: WidenRow<PixelKind::k1555>(to, from, width_); break;
      default: WidenRow<PixelKind::k4444>(to, from, width_); break;
    }
  }
  pixels::View view{};
  view.origin = reinterpret_cast<std::uint8_t*>(texels_.data());
  view.width = width_;
  view.height = height_;
  view.pitch = static_cast<std::ptrdiff_t>(width_) * 4;
  view.layout = pixels::Layout{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
  summary_ = std::make_unique<TexelSummary>(view);
  // Without a colour key: keyed draws compare the raw 16-bit texels and stay with the texture.
  widened_ = Texture{view.origin, view.pitch, width_, height_, PixelKind::k8888, view.layout, false, 0, 0,
                     summary_.get(), nullptr};
}

WidenedTexture* WidenedOfTexture(DirectDrawSurface7* surface, const pixels::View& texels) {
  const PixelKind kind = KindOfLayout(texels.layout);
  if (kind != PixelKind::k565 && kind != PixelKind::k555 && kind != PixelKind::k1555 && kind != PixelKind::k4444) {
    return nullptr;
  }
  return KeptWithTexture<WidenedTexture>(surface, texels, kind);
}

}  // namespace pf::d3d
