#pragma once
// Triangle lists of quads queued in the library's order (top-left, top-right, bottom-left; then
// bottom-right, bottom-left, top-right), each an axis-aligned rectangle placed texel for pixel: glyph
// parts, sprites and pictures. The state is planned once per list; a quad reads only its corners'
// positions, texture coordinates and colours, snaps its two opposite corners at once and takes its
// texture planes in the closed form the triangle set-up's arithmetic has for that shape. A quad that
// is not such a rectangle, or whose texels the rectangle routine cannot read straight, is left to the
// triangle path with nothing drawn.
#include <cstdint>

#include "platform/d3d/raster.h"
#include "platform/d3d/raster_plan.h"
#include "platform/d3d/raster_rect.h"

namespace pf::d3d {

// The vertex fields a quad's corner gives the path, its texture coordinates those of stage 0's set.
struct QuadCorner {
  float x, y, u, v;
  std::uint32_t diffuse, specular;
};

struct QuadListPlan {
  bool usable;
  RectangleFunction plain, tinted;  // the rectangle routine without and with a colour multiplied in
  Modulation colour, alpha;
  bool textureAlpha, linear;
  std::uint32_t alphaFloor;         // 0: no alpha test
  int set;                          // stage 0's texture-coordinate set
};

QuadListPlan PlanQuadList(const RasterState& st);

// `corners`: the quad's top-left, top-right, bottom-left and bottom-right vertices, of a list whose
// second triangle is the bottom-right and the very vertices of the bottom-left and top-right corners.
// False, with nothing drawn, when the quad must go through the triangle path.
bool DrawTexelQuad(const RasterState& st, const QuadListPlan& plan, const QuadCorner corners[4]);

}  // namespace pf::d3d
