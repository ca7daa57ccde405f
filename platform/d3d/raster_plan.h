#pragma once
// How a state maps onto the specialised spans, and the texel-edge margins of the texel-for-pixel
// rectangle paths: shared by the triangle set-up and the quad-list path.
#include <cmath>
#include <cstdint>

#include "platform/d3d/raster.h"
#include "platform/d3d/raster_span.h"

namespace pf::d3d {

enum class Modulation { kNone, kDiffuse, kFactor };

// How stage 0 maps onto a specialised span, when it does.
struct FastPlan {
  bool usable;
  SpanBlend blend;
  Modulation colour;
  bool textureAlpha;
  Modulation alpha;
};

FastPlan PlanFastSpans(const RasterState& st);
// The diffuse colour, the texture factor or white, as the plan's modulation takes it.
inline std::uint32_t PlanValue(Modulation m, std::uint32_t diffuse, std::uint32_t factor) {
  return m == Modulation::kDiffuse ? diffuse : m == Modulation::kFactor ? factor : 0xFFFFFFFFu;
}

// A texel coordinate in 32.32 fixed point, rounded half away from zero, for a value known to be
// finite and well inside the range the set-up clamps coordinates to.
inline std::uint64_t ToFixedInRange(double texels) {
  const double scaled = texels * 4294967296.0;
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled + (scaled >= 0 ? 0.5 : -0.5)));
}

// The fractional part of a texel coordinate keeps this far from a texel edge on the rectangle path,
// far beyond the rounding of either half's planes, so both halves pick the same texels.
constexpr double kTexelEdgeMargin = 1.0 / 4096;

inline bool ClearOfTexelEdges(double coordinate) {
  const double fraction = coordinate - std::floor(coordinate);
  return fraction > kTexelEdgeMargin && fraction < 1 - kTexelEdgeMargin;
}

// Both coordinates this close to the same texel centre: bilinear weights round to zero (they are
// kept in 1/256, so anything within 1/512 of a centre does) for either.
inline bool OnTexelCentre(double first, double second) {
  const double centre = std::round(first - 0.5);
  return std::fabs(first - 0.5 - centre) < kTexelEdgeMargin && std::fabs(second - 0.5 - centre) < kTexelEdgeMargin;
}

}  // namespace pf::d3d
