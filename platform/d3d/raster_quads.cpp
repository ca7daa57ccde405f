// Texel-for-pixel quads of a triangle list. For a quad whose corners line up (top-left and top-right
// on one row, left corners in one column, and so on) with texture coordinates that do too, the
// set-up's planes of both halves step by exactly one texel a pixel and not at all across when the
// quad spans as many texels as pixels, and each plane's value at a pixel reduces to the texel
// coordinate of the half's first corner less that corner's position plus the pixel's: the same
// operations on the same doubles as the general set-up, so the same values, with no division.
#include "platform/d3d/raster_quads.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "platform/d3d/raster_pixel.h"

namespace pf::d3d {
namespace {

// Positions beyond this many pixels are clamped by the set-up; positions are snapped to 1/256 pixel.
constexpr double kPositionLimit = 1 << 20;
constexpr double kSubpixel = 256.0;
// The set-up's bound on texel coordinates over the rows and columns drawn.
constexpr double kTameLimit = 536870912.0;

std::int64_t CeilDiv256(std::int64_t a) { return -((-a) >> 8); }
std::int64_t FloorDiv256(std::int64_t a) { return a >> 8; }

// Four coordinates snapped as the set-up snaps each (clamped, scaled, truncated, rounded half away
// from zero); false when any is not finite. Runs where the rectangle routines do (AVX2).
__attribute__((target("avx2"))) bool SnapFour(float a, float b, float c, float d, std::int64_t out[4]) {
  const __m256d position = _mm256_setr_pd(a, b, c, d);
  // Infinite or not a number: the difference with itself is not 0.
  if (_mm256_movemask_pd(_mm256_cmp_pd(_mm256_sub_pd(position, position), _mm256_setzero_pd(), _CMP_NEQ_UQ)) != 0) {
    return false;
  }
  const __m256d limit = _mm256_set1_pd(kPositionLimit);
  const __m256d scaled = _mm256_mul_pd(
      _mm256_min_pd(_mm256_max_pd(position, _mm256_sub_pd(_mm256_setzero_pd(), limit)), limit),
      _mm256_set1_pd(kSubpixel));
  // At most 2^28 in size: truncation to 32 bits is exact.
  const __m128i whole = _mm256_cvttpd_epi32(scaled);
  const __m256d rest = _mm256_sub_pd(scaled, _mm256_cvtepi32_pd(whole));
  const int up = _mm256_movemask_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(0.5), _CMP_GE_OQ));
  const int down = _mm256_movemask_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(-0.5), _CMP_LE_OQ));
  alignas(16) std::int32_t truncated[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(truncated), whole);
  for (int i = 0; i < 4; ++i) out[i] = std::int64_t{truncated[i]} + ((up >> i) & 1) - ((down >> i) & 1);
  return true;
}

// Whether both halves pick the same whole texels, the first half's coordinates at the rectangle's
// top-left pixel (`u1`, `v1`) and the second's: on texel centres under bilinear filtering, clear of
// texel edges under point sampling (ClearOfTexelEdges and OnTexelCentre on four lanes; rounding to
// the nearest whole number decides a centre the same way as rounding halves away from zero, as a
// tie lies half a texel from any centre).
__attribute__((target("avx2"))) bool SameWholeTexels(bool linear, double u1, double v1, double u2, double v2) {
  const __m256d values = _mm256_setr_pd(u1, v1, u2, v2);
  const __m256d margin = _mm256_set1_pd(kTexelEdgeMargin);
  if (linear) {
    const __m256d offCentre = _mm256_sub_pd(values, _mm256_set1_pd(0.5));
    // Each lane against the first half's centre of its coordinate.
    const __m256d centres = _mm256_round_pd(_mm256_permute2f128_pd(offCentre, offCentre, 0x00),
                                            _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d distance = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(offCentre, centres));
    return _mm256_movemask_pd(_mm256_cmp_pd(distance, margin, _CMP_LT_OQ)) == 0xF;
  }
  const __m256d floors = _mm256_floor_pd(values);
  const __m256d fraction = _mm256_sub_pd(values, floors);
  const int clear = _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(fraction, margin, _CMP_GT_OQ),
                                                     _mm256_cmp_pd(fraction, _mm256_set1_pd(1 - kTexelEdgeMargin),
                                                                   _CMP_LT_OQ)));
  const __m256d otherHalf = _mm256_permute2f128_pd(floors, floors, 0x01);
  return clear == 0xF && _mm256_movemask_pd(_mm256_cmp_pd(floors, otherHalf, _CMP_EQ_OQ)) == 0xF;
}

// One colour over both halves, as the triangle path requires of a rectangle.
bool OneColour(const RasterState& st, const QuadCorner& topLeft, const QuadCorner& topRight,
               const QuadCorner& bottomLeft, const QuadCorner& bottomRight) {
  if (st.flat) return bottomRight.diffuse == topLeft.diffuse;
  for (const QuadCorner* c : {&topRight, &bottomLeft, &bottomRight}) {
    if (c->diffuse != topLeft.diffuse || c->specular != topLeft.specular) return false;
  }
  return true;
}

}  // namespace

QuadListPlan PlanQuadList(const RasterState& st) {
  QuadListPlan out{};
  // Culling could keep one half and drop the other.
  if (st.cull != D3DCULL_NONE || st.targetKind != PixelKind::kX888) return out;
  const FastPlan plan = PlanFastSpans(st);
  if (!plan.usable) return out;
  const Stage& stage = st.stages[0];
  const Texture* texture = stage.texture;
  if ((st.colorKey && texture->keyed) || texture->pixels == st.target.origin) return out;
  const bool alphaTested = st.alphaTest && st.alphaFunc != D3DCMP_ALWAYS;
  const auto find = [&](bool tinted) {
    const RectangleFunction glyphs = plan.blend == SpanBlend::kCopy ? FindTexelRectangle(texture->kind, tinted) : nullptr;
    return glyphs != nullptr ? glyphs : FindSpriteRectangle(texture->kind, plan.blend, tinted, alphaTested);
  };
  out.plain = find(false);
  out.tinted = find(true);
  if (out.plain == nullptr && out.tinted == nullptr) return out;
  out.colour = plan.colour;
  out.alpha = plan.alpha;
  out.textureAlpha = plan.textureAlpha;
  // One texel a pixel: the magnification filter.
  out.linear = stage.magFilter == D3DTFG_LINEAR;
  if (alphaTested) out.alphaFloor = st.alphaFunc == D3DCMP_GREATER ? st.alphaRef + 1 : st.alphaRef;
  out.set = static_cast<int>(stage.texCoordIndex % kTexCoordSets);
  out.usable = true;
  return out;
}

bool DrawTexelQuad(const RasterState& st, const QuadListPlan& plan, const QuadCorner corners[4]) {
  const QuadCorner &topLeft = corners[0], &topRight = corners[1], &bottomLeft = corners[2], &bottomRight = corners[3];
  if (topLeft.y != topRight.y || topLeft.x != bottomLeft.x || bottomRight.x != topRight.x ||
      bottomRight.y != bottomLeft.y) {
    return false;
  }
  if (topLeft.v != topRight.v || topLeft.u != bottomLeft.u || bottomRight.u != topRight.u ||
      bottomRight.v != bottomLeft.v) {
    return false;
  }
  if (!OneColour(st, topLeft, topRight, bottomLeft, bottomRight)) return false;
  const std::uint32_t modulate = PlanValue(plan.colour, topLeft.diffuse, st.textureFactor) & 0x00FFFFFFu;
  const RectangleFunction rectangle = modulate != 0x00FFFFFFu ? plan.tinted : plan.plain;
  if (rectangle == nullptr) return false;
  std::int64_t snapped[4];
  if (!SnapFour(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, snapped)) return false;
  const std::int64_t left256 = snapped[0], top256 = snapped[1], right256 = snapped[2], bottom256 = snapped[3];
  if (left256 >= right256 || top256 >= bottom256) return false;
  const double x0 = static_cast<double>(left256) / kSubpixel, y0 = static_cast<double>(top256) / kSubpixel;
  const double x1 = static_cast<double>(right256) / kSubpixel, y1 = static_cast<double>(bottom256) / kSubpixel;
  const Texture& texture = *st.stages[0].texture;
  const double width = texture.width, height = texture.height;
  const double leftU = static_cast<double>(topLeft.u) * width, rightU = static_cast<double>(topRight.u) * width;
  const double topV = static_cast<double>(topLeft.v) * height, bottomV = static_cast<double>(bottomLeft.v) * height;
  // As many texels as pixels across and down: both halves' planes step by exactly 1 and 0.
  if (rightU - leftU != x1 - x0 || bottomV - topV != y1 - y0) return false;
  // Each half's planes at pixel (0, 0), from its first corner (top-left, then bottom-right).
  const double firstU = leftU - x0, firstV = topV - y0, secondU = rightU - x1, secondV = bottomV - y1;
  // The first half's rows inside the scissor, over which its coordinates must stay tame.
  const Rect& clip = st.scissor;
  const std::int64_t halfTop = std::max<std::int64_t>(CeilDiv256(top256), clip.top);
  const std::int64_t halfBottom = std::min<std::int64_t>(FloorDiv256(bottom256) + 1, clip.bottom);
  if (halfTop >= halfBottom) return false;
  for (const double value : {firstU + clip.left, firstU + clip.right, firstV + static_cast<double>(halfTop),
                             firstV + static_cast<double>(halfBottom)}) {
    if (!(std::fabs(value) < kTameLimit)) return false;
  }
  const std::int64_t left = std::max<std::int64_t>(CeilDiv256(left256), clip.left);
  const std::int64_t right = std::min<std::int64_t>(CeilDiv256(right256), clip.right);
  const std::int64_t top = std::max<std::int64_t>(CeilDiv256(top256), clip.top);
  const std::int64_t bottom = std::min<std::int64_t>(CeilDiv256(bottom256), clip.bottom);
  if (left >= right || top >= bottom) return true;
  const double u1 = firstU + static_cast<double>(left), v1 = firstV + static_cast<double>(top);
  const double u2 = secondU + static_cast<double>(left), v2 = secondV + static_cast<double>(top);
  if (!SameWholeTexels(plan.linear, u1, v1, u2, v2)) return false;
  const std::uint64_t u = ToFixedInRange(u1), v = ToFixedInRange(v1);
  std::int64_t column = TexelIndex(u), row = TexelIndex(v);
  if (plan.linear) {
    const Taps across = LinearTaps(u), down = LinearTaps(v);
    if (across.weight != 0 || down.weight != 0) return false;
    column = across.index;
    row = down.index;
  }
  const int count = static_cast<int>(right - left), rows = static_cast<int>(bottom - top);
  if (column < 0 || column + count > texture.width || row < 0 || row + rows > texture.height) return false;
  const int texelBytes = texture.kind == PixelKind::k8888 || texture.kind == PixelKind::kX888 ? 4 : 2;
  const std::uint32_t alphaScale = PlanValue(plan.alpha, topLeft.diffuse, st.textureFactor) >> 24;
  rectangle(RectangleRun{st.target.origin + static_cast<std::ptrdiff_t>(top) * st.target.pitch +
                             static_cast<std::ptrdiff_t>(left) * 4,
                         st.target.pitch, count, rows, texture.pixels + row * texture.pitch + column * texelBytes,
                         texture.pitch, static_cast<int>(texture.width - column), modulate, alphaScale,
                         plan.textureAlpha, plan.alphaFloor, texture.summary});
  return true;
}

}  // namespace pf::d3d
