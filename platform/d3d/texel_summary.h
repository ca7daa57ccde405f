#pragma once
// What is kept beside a texture of 8:8:8:8 texels, worked out from its texels:
// - premultiplied texels: each texel's colour times its own alpha (floored, in 1/255: the source's
//   part of an alpha blend), its alpha byte as it stands. Pictures and sprites drawn texel for pixel
//   at full strength then blend with one product a channel instead of two, and add without any.
// - runs of equal texels along each row: where the run through each texel ends. Tiles and pictures
//   drawn scaled then take stretches of flat colour without working out their samples.
// Beside a texture of 16-bit texels, the texels widened to 8:8:8:8 with a summary of their own.
// Each is worked out once asked for twice over for unchanged texels (the premultiplied texels by two
// draws, the runs and the widened texels by twice as many row asks as the texture has rows), so that
// a texture rewritten between draws never pays for it; the surface drops what it keeps whenever its
// texels may change.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/raster.h"
#include "platform/d3d/raster_span.h"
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
  // The runs of the texture's rows `top` and `bottom`; null for both until the texture's rows have
  // been asked for twice over (as by two scaled draws of it whole), and for textures too wide for
  // 16-bit columns.
  RowRuns RunsOfRows(int top, int bottom) {
    if (runEnds_.empty()) {
      if (width_ > 0xFFFF || ++rowAsks_ < 2 * height_) return RowRuns{nullptr, nullptr};
      WorkOutRuns();
    }
    return RowRuns{runEnds_.data() + static_cast<std::ptrdiff_t>(top) * width_,
                   runEnds_.data() + static_cast<std::ptrdiff_t>(bottom) * width_};
  }

 private:
  void WorkOut();
  void WorkOutRuns();

  const std::uint8_t* pixels_;
  std::ptrdiff_t pitch_;
  int width_, height_;
  int asks_ = 0;
  std::vector<std::uint8_t> premultiplied_;
  int rowAsks_ = 0;
  std::vector<std::uint16_t> runEnds_;  // width_ a row
};

// The summary kept with a texture surface of 8:8:8:8 texels, made when there is none; null for
// other layouts and while the surface's pixels are out for writing. Call with the lock held.
TexelSummary* SummaryOfTexture(DirectDrawSurface7* surface, const pixels::View& texels);

// The texels of a 16-bit texture (a 16-bit display's pictures and tiles) widened to 8:8:8:8 as the
// draws widen each one they read, with their own summary: scaled and turned draws of it then go the
// ways 8:8:8:8 textures go.
class WidenedTexture final : public ddraw::SurfaceDerived {
 public:
  WidenedTexture(const pixels::View& texels, PixelKind kind);

  bool Describes(const pixels::View& texels) const;
  // The widened texture, asked for by each row a draw reads from it; null until worked out.
  const Texture* Widened() {
    if (widened_.pixels == nullptr) {
      if (++rowAsks_ < 2 * static_cast<std::int64_t>(height_)) return nullptr;
      WorkOut();
    }
    return &widened_;
  }

 private:
  void WorkOut();

  const std::uint8_t* pixels_;
  std::ptrdiff_t pitch_;
  int width_, height_;
  PixelKind kind_;
  std::int64_t rowAsks_ = 0;
  std::vector<std::uint32_t> texels_;  // width_ a row
  std::unique_ptr<TexelSummary> summary_;
  Texture widened_{};
};

// The widened texture kept with a texture surface of 16-bit texels (5:6:5, 5:5:5, 1:5:5:5,
// 4:4:4:4), made when there is none; null for other layouts and while the surface's pixels are out
// for writing. Call with the lock held.
WidenedTexture* WidenedOfTexture(DirectDrawSurface7* surface, const pixels::View& texels);

}  // namespace pf::d3d
