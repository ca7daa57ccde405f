// Texture graphs on the Direct3D device. Pictures are placed half a pixel up and left so that their
// texel centres fall on pixel centres; every draw adds the draw offset, and the draw region is the
// device viewport.
#include "media/graphics/graphs/d3d_graph_draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "media/core/window_mode.h"
#include "media/display/d3d_device.h"
#include "media/display/screen_state.h"
#include "media/graphics/graphs/d3d_render_target.h"
#include "media/graphics/graphs/d3d_shapes.h"
#include "media/graphics/graphs/draw_state.h"
#include "media/graphics/graphs/graph_record.h"
#include "media/graphics/graphs/mask_screen.h"
#include "media/graphics/graphs/quad_vertices.h"
#include "media/graphics/graphs/surface3d.h"
#include "media/graphics/graphs/surface_data.h"
#include "media/pixels/pixel_format.h"
#include "media/pixels/rectangles.h"
#include "media/software/blend_state.h"

namespace zelvo {
namespace {

// The device slot index every call in this file passes, read afresh from g_d3d.currentDevice on
// each use, so a change of current device between calls is followed.
int Slot() { return g_d3d.currentDevice; }

}  // namespace

// The inputs copied into g_d3d.inputs here are read later while vertices are written (drawZ
// through WriteVertex), so this call must come before any quad is queued. Returns -1 when the slot
// or its device is missing, and 0 when there is no target surface or setting the target or the
// draw region fails.
int BeginDirect3DDraw() {
  Device3DSlot* slot = UsableSlot(Slot());
  if (slot == nullptr || slot->device == nullptr) return -1;
  pf::DirectDrawSurface7* target = Direct3DTargetSurface();
  if (target == nullptr) return 0;
  // While the mask is active the device draws into the mask screen.
  if (MaskRenderTarget() != nullptr) target = MaskRenderTarget();
  Direct3DDrawInputs& in = g_d3d.inputs;
  in.zEnable = g_draw.depthTest;
  in.zWrite = g_draw.depthWrite;
  in.zFunc = g_draw.depthCompare;
  in.drawZ = g_draw.depth2D;
  in.offsetX = g_draw.drawOffset.left;
  in.offsetY = g_draw.drawOffset.top;
  in.textureFilter = g_draw.textureFilter;
  if (G_D3D_SetRenderTarget(target, Slot()) < 0) return 0;
  // Drawing on the front buffer shows at once: each draw ends its scene.
  g_d3d.sceneEndsAfterEachDraw = target == GetFrontSurface() ? 1 : 0;
  if (G_D3D_SetDrawRegion(&g_draw.region) < 0) return 0;
  // The filter state is only sent when it differs from the slot's, so repeated draws with one
  // filter send nothing.
  if (slot->filter != g_draw.textureFilter) G_D3D_SetFilterState(g_draw.textureFilter, Slot());
  G_D3D_UpdateVertexColor();
  // A blend graph is used only when its record exists and is a texture. Otherwise it is cleared
  // with (-1, -1), so a blend graph from an earlier draw cannot carry over.
  const GraphRecord* blend = g_draw.blendGraph != -1 ? GetGraphRecord(g_draw.blendGraph) : nullptr;
  if (blend != nullptr && blend->flags.isTexture) {
    G_D3D_SetBlendGraph(blend, g_draw.blendGraphBorderParam, g_draw.blendGraphBorderRange);
  } else {
    G_D3D_SetBlendGraph(nullptr, -1, -1);
  }
  return 1;
}

void EndDirect3DDraw() {
  if (g_d3d.sceneEndsAfterEachDraw) G_D3D_EndScene(Slot());
}

namespace {

// Each batch draw adds this to its prepare flags, so depth is prepared only while depth testing is
// on.
int DepthFlag() { return g_draw.depthTest ? kPrepareDepth : 0; }

void WriteVertex(unsigned char* at, int kind, const QuadCorner& c) {
  WriteQuadVertex(at, kind, c, g_d3d.inputs.drawZ, g_d3d.vertexColor);
}

// Binds a texture (a change flushes) and queues a piece's two triangles.
int QueueQuad(const TextureFacts& facts, const QuadCorner quad[4]) {
  // The texture and the stage states are brought up to date before the vertices are reserved, so
  // the six vertices go into a batch that carries this piece's state.
  Device3DSlot* slot = UsableSlot(Slot());
  if (facts.texture != slot->currentTexture) G_D3D_SetTexture(facts.texture, Slot());
  if (slot->blendDirty || slot->textureDirty) G_D3D_ApplyStageStates(Slot());
  unsigned char* at = G_D3D_ReserveTriangleVertices(Slot(), 6);
  // A failed reservation queues nothing and returns -1. Every caller passes that -1 on as its own
  // result.
  if (at == nullptr) return -1;
  const int kind = slot->batchKind;
  // The stride comes from the batch's vertex kind. WriteQuadVertex writes the blend-graph layout
  // for kind 2 and the screen-vertex layout otherwise.
  const int size = kVertexSizes[kind];
  // With corners top-left, top-right, bottom-left, bottom-right (0 to 3), this gives the triangles
  // (0,1,2) and (3,2,1), which meet on the 1–2 diagonal.
  const int order[6] = {0, 1, 2, 3, 2, 1};
  for (int i = 0; i < 6; ++i) WriteVertex(at + i * size, kind, quad[order[i]]);
  G_D3D_CommitVertices(Slot(), 6);
  return 0;
}

// Texture facts are looked up for every piece. G_D3D_BlitGraphParts keeps the last piece's facts
// instead, to skip repeated lookups.
int QueuePiece(const Surface3DRecord* piece, const QuadCorner quad[4]) { return QueueQuad(PieceTextureFacts(piece), quad); }

// The piece's corners placed by `place` (graph point to screen point).
template <typename Place>
void PlacedCorners(const Surface3DRecord* piece, Place place, QuadCorner out[4]) {
  for (int i = 0; i < 4; ++i) {
    const ScreenVertex& c = piece->corners[i];
    float x = 0, y = 0;
    place(c.x, c.y, &x, &y);
    // Texture coordinates stay as the piece holds them, and the graph point (c.x, c.y) is kept as
    // blendU/blendV for the blend graph's coordinates.
    out[i] = QuadCorner{x, y, c.u, c.v, c.x, c.y};
  }
}

// Clamps the corners to the offset float rectangle `region`, moving the texture coordinates by the
// distance cut off (in texels scaled by the stretch).
// Division by `divisor`, as a product by its reciprocal where that gives the same float: when the
// divisor is a power of two, both are the exact quotient rounded once (the glyph caches' sides, and a
// scale of 1), and a product costs far less than a division.
struct Divide {
  // divisor is always kept for the fallback division; reciprocal is only meaningful while exact is
  // true.
  float divisor, reciprocal;
  bool exact;
  explicit Divide(float by) : divisor(by), reciprocal(0.0f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &by, sizeof bits);
    // Biased IEEE-754 single exponent. Zero, subnormals, infinities, NaN and every non-power of
    // two fail the test below and take the division path.
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    // A normal power of two whose reciprocal is a normal float too: that reciprocal is the power
    // with the exponent negated, the sign kept, built without a division.
    exact = (bits & 0x7FFFFF) == 0 && exponent >= 2 && exponent <= 252;
    if (exact) {
      // Example: 4.0f has biased exponent 129 and no mantissa bits. 254 − 129 = 125 is 2^-2, so
      // reciprocal is exactly 0.25f, and Of(x) equals x / 4. For 1.0f the exponent 127 maps to
      // itself.
      const std::uint32_t inverse = (bits & 0x80000000u) | (254 - exponent) << 23;
      std::memcpy(&reciprocal, &inverse, sizeof reciprocal);
    }
  }
  float Of(float value) const { return exact ? value * reciprocal : value / divisor; }
};

void ClampCornersIn(QuadCorner quad[4], const SurfaceRecord* texture, float scaleX, float scaleY,
                    const FloatRect& region) {
  // Without a texture record the corners are left unclamped and queued as placed.
  if (texture == nullptr) return;
  // texW converts a screen distance into normalized texture coordinate, since u spans the
  // texture's width scaled by the stretch. Example: a 256-wide texture at scale 1 with 8 pixels
  // cut gives u += 8/256 = 0.03125. graphW converts the same distance into graph pixels for
  // blendU.
  const Divide texW(texture->width * std::fabs(scaleX)), texH(texture->height * std::fabs(scaleY));
  const Divide graphW(std::fabs(scaleX)), graphH(std::fabs(scaleY));
  // With a negative scale (a mirrored or reversed draw) the texture runs against the screen axis,
  // so a cut moves u and blendU the other way.
  const float signX = scaleX < 0 ? -1.0f : 1.0f, signY = scaleY < 0 ? -1.0f : 1.0f;
  const float ox = static_cast<float>(g_draw.drawOffset.left), oy = static_cast<float>(g_draw.drawOffset.top);
  // The corners already include the draw offset, so the region is offset the same way before
  // comparing.
  const float left = region.left + ox, right = region.right + ox;
  const float top = region.top + oy, bottom = region.bottom + oy;
  for (int i = 0; i < 4; ++i) {
    QuadCorner& c = quad[i];
    // Each axis changes at most one side per corner. A corner past the left edge is moved to it,
    // and its texture coordinates advance by the part cut off.
    if (c.x < left) {
      const float d = left - c.x;
      c.x = left, c.u += texW.Of(signX * d), c.blendU += graphW.Of(signX * d);
    } else if (c.x > right) {
      const float d = c.x - right;
      c.x = right, c.u -= texW.Of(signX * d), c.blendU -= graphW.Of(signX * d);
    }
    if (c.y < top) {
      const float d = top - c.y;
      c.y = top, c.v += texH.Of(signY * d), c.blendV += graphH.Of(signY * d);
    } else if (c.y > bottom) {
      const float d = c.y - bottom;
      c.y = bottom, c.v -= texH.Of(signY * d), c.blendV -= graphH.Of(signY * d);
    }
  }
}

void ClampCorners(QuadCorner quad[4], const Surface3DRecord* piece, float scaleX, float scaleY, const FloatRect& region) {
  ClampCornersIn(quad, GetSurfaceRecord(piece->texture), scaleX, scaleY, region);
}

// The common frame of the batch draws: scene, state from the first piece, every piece queued; with
// `clampTo` the corners are clamped to that rectangle.
template <typename Place>
int QueueGraph(const GraphRecord* graph, int flags, Place place, const FloatRect* clampTo, float scaleX, float scaleY) {
  // The scene is begun before the state is prepared. The prepare flags and facts come from the
  // first piece only; later pieces with a different texture are rebound one by one in QueueQuad.
  G_D3D_BeginScene(Slot());
  const Surface3DRecord* first = graph->backEndCount > 0 ? GetSurface3DRecord(graph->backEnds[0]) : nullptr;
  // A graph with no pieces, or a first piece that cannot be found, returns -1 before any state is
  // prepared.
  if (first == nullptr) return -1;
  const TextureFacts facts = PieceTextureFacts(first);
  G_D3D_PrepareDrawState(&facts, flags);
  for (int i = 0; i < graph->backEndCount; ++i) {
    const Surface3DRecord* piece = GetSurface3DRecord(graph->backEnds[i]);
    if (piece == nullptr) return -1;
    QuadCorner quad[4];
    PlacedCorners(piece, place, quad);
    // The stretch passed in lets the clamp turn screen distances back into texture distances.
    // Callers without a stretch pass 1.
    if (clampTo != nullptr) ClampCorners(quad, piece, scaleX, scaleY, *clampTo);
    if (QueuePiece(piece, quad) < 0) return -1;
  }
  EndDirect3DDraw();
  return 0;
}

// Same -1/0/1 meaning as RectTest, against the current draw region.
int RegionTest(int left, int top, int right, int bottom) { return RectTest(g_draw.region, left, top, right, bottom); }

// Wholly inside (1) needs no clamping. Partly inside (0) clamps the corners to the float draw
// region, so the texture coordinates shrink with the cut.
const FloatRect* ClampToRegionWhen(bool partly) { return partly ? &g_draw.regionFloat : nullptr; }

}  // namespace

// Unlike EndDirect3DDraw, this always ends the scene, whatever the target.
void EndDirect3DScene() { G_D3D_EndScene(Slot()); }

int G_D3D_BlitGraph(int x, int y, const GraphRecord* graph, int transparent) {
  const int ready = BeginDirect3DDraw();
  // A missing device (-1) or a target the device cannot render into (0) is passed straight back.
  if (ready <= 0) return ready;
  const int inside = RegionTest(x, y, x + graph->width, y + graph->height);
  if (inside < 0) return 0;
  // Example: x = 10 with a draw offset of 0 puts graph point 0 at 9.5, so texel centres fall on
  // pixel centres.
  const float ox = g_draw.drawOffset.left + (x - 0.5f), oy = g_draw.drawOffset.top + (y - 0.5f);
  auto place = [&](float cx, float cy, float* px, float* py) { *px = ox + cx, *py = oy + cy; };
  return QueueGraph(graph, (transparent ? kPrepareTransparent : 0) | kPrepareKeepColorKey | DepthFlag(), place,
                    ClampToRegionWhen(inside == 0), 1.0f, 1.0f);
}

int G_D3D_BlitGraphPart(int x, int y, const IntRect& part, const GraphRecord* graph, int transparent, int modulated) {
  const int ready = BeginDirect3DDraw();
  if (ready <= 0) return ready;
  // The part is cut by clamping the corners to it: the viewport stays the draw region, so parts drawn
  // one after another share one batch.
  IntRect cut = part;
  ClipRect(&cut, &g_draw.region);
  // An empty cut draws nothing and returns 0 after the state has already been handed over.
  if (cut.left == cut.right || cut.top == cut.bottom) return 0;
  const int inside = RectTest(cut, x, y, x + graph->width, y + graph->height);
  if (inside < 0) return 0;
  // cutFloat stays without the draw offset, because ClampCornersIn adds it.
  const FloatRect cutFloat{static_cast<float>(cut.left), static_cast<float>(cut.top), static_cast<float>(cut.right),
                           static_cast<float>(cut.bottom)};
  const float ox = g_draw.drawOffset.left + (x - 0.5f), oy = g_draw.drawOffset.top + (y - 0.5f);
  auto place = [&](float cx, float cy, float* px, float* py) { *px = ox + cx, *py = oy + cy; };
  const int flags = (transparent ? kPrepareTransparent : 0) | kPrepareKeepColorKey | DepthFlag() |
                    (modulated ? kPrepareModulation : 0);
  return QueueGraph(graph, flags, place, inside == 0 ? &cutFloat : nullptr, 1.0f, 1.0f);
}

int G_D3D_BlitGraphParts(const GraphPartDraw* parts, int count, int transparent, int modulated) {
  // An empty list returns before anything touches the device.
  if (count == 0) return 0;
  const int ready = BeginDirect3DDraw();
  if (ready <= 0) return ready;
  G_D3D_BeginScene(Slot());
  const int flags = (transparent ? kPrepareTransparent : 0) | kPrepareKeepColorKey | DepthFlag() |
                    (modulated ? kPrepareModulation : 0);
  // Only the vertex colour's alpha survives. Each part replaces the RGB with its tint, e.g.
  // 0x80FFFFFF with tint 0x00FF0000 becomes 0x80FF0000.
  const std::uint32_t alpha = g_d3d.vertexColor & 0xFF000000u;
  bool prepared = false;
  const Surface3DRecord* lastPiece = nullptr;
  const SurfaceRecord* lastTexture = nullptr;
  TextureFacts lastFacts{nullptr, 0, 0};
  for (int i = 0; i < count; ++i) {
    const GraphPartDraw& draw = parts[i];
    IntRect cut;
    const int inside = CutGraphPart(draw, &cut);
    // Parts that do not show are skipped without preparing state, so the state comes from the
    // first part that shows.
    if (inside < 0) continue;
    const GraphRecord* graph = draw.graph;
    const Surface3DRecord* first = graph->backEndCount > 0 ? GetSurface3DRecord(graph->backEnds[0]) : nullptr;
    if (first == nullptr) return -1;
    // The state is prepared once for the whole list, which relies on every graph sharing the first
    // part's texture.
    if (!prepared) {
      const TextureFacts facts = PieceTextureFacts(first);
      G_D3D_PrepareDrawState(&facts, flags);
      prepared = true;
    }
    const float ox = g_draw.drawOffset.left + (draw.x - 0.5f), oy = g_draw.drawOffset.top + (draw.y - 0.5f);
    const FloatRect cutFloat{static_cast<float>(cut.left), static_cast<float>(cut.top), static_cast<float>(cut.right),
                             static_cast<float>(cut.bottom)};
    g_d3d.vertexColor = alpha | (draw.tint & 0xFFFFFF);
    for (int p = 0; p < graph->backEndCount; ++p) {
      const Surface3DRecord* piece = p == 0 ? first : GetSurface3DRecord(graph->backEnds[p]);
      if (piece == nullptr) return -1;
      // Parts of one picture (a string's glyphs) look its texture up once.
      if (piece != lastPiece) {
        lastPiece = piece;
        lastTexture = GetSurfaceRecord(piece->texture);
        lastFacts = PieceTextureFacts(piece);
      }
      QuadCorner quad[4];
      PlacedCorners(piece, [&](float cx, float cy, float* px, float* py) { *px = ox + cx, *py = oy + cy; }, quad);
      // The parts are never stretched, so the clamp uses a scale of 1 on both axes.
      if (inside == 0) ClampCornersIn(quad, lastTexture, 1.0f, 1.0f, cutFloat);
      if (QueueQuad(lastFacts, quad) < 0) return -1;
    }
  }
  EndDirect3DDraw();
  return 0;
}

int G_D3D_BlitGraphStretched(float x1, float y1, float x2, float y2, const GraphRecord* graph, int transparent,
                             int integerCoords) {
  // Zero width or height after FloatToInt returns -1 before the device is touched.
  const int ix1 = FloatToInt(x1), iy1 = FloatToInt(y1), ix2 = FloatToInt(x2), iy2 = FloatToInt(y2);
  if (ix1 == ix2 || iy1 == iy2) return -1;
  const int ready = BeginDirect3DDraw();
  if (ready <= 0) return ready;
  // min/max make reversed corners (x2 < x1) test correctly. The scale then goes negative and the
  // picture is drawn flipped.
  const int inside = RegionTest(std::min(ix1, ix2), std::min(iy1, iy2), std::max(ix1, ix2), std::max(iy1, iy2));
  if (inside < 0) return 0;
  // Example: x1 = 0, x2 = 64 on a 32-wide graph gives sx = 2, so graph point 16 lands at 0 − 0.5 +
  // 32 = 31.5.
  const float sx = (x2 - x1) / graph->width, sy = (y2 - y1) / graph->height;
  const float ox = g_draw.drawOffset.left + (x1 - 0.5f), oy = g_draw.drawOffset.top + (y1 - 0.5f);
  auto place = [&](float cx, float cy, float* px, float* py) { *px = ox + cx * sx, *py = oy + cy * sy; };
  // The colour key is kept only for integer corners while the texture filter is not 1.
  const int keep = integerCoords && g_draw.textureFilter != 1 ? kPrepareKeepColorKey : 0;
  return QueueGraph(graph, (transparent ? kPrepareTransparent : 0) | keep | DepthFlag(), place,
                    ClampToRegionWhen(inside == 0), sx, sy);
}

int G_D3D_BlitGraphRotated(float x, float y, double scale, double angle, const GraphRecord* graph, int transparent,
                           int mirror) {
  // A scale of 0 returns -1 before the device is touched.
  if (scale == 0.0) return -1;
  const int ready = BeginDirect3DDraw();
  if (ready <= 0) return ready;
  float centreX = g_draw.drawOffset.left + x, centreY = g_draw.drawOffset.top + y;
  const int w = graph->width, h = graph->height;
  float hx = w * 0.5f, hy = h * 0.5f;
  // At scale 1 with both sides even, the whole centre moves up-left half a pixel. With one side
  // even and the other odd, only the even side's half-size is reduced by half a pixel. With both
  // sides odd, nothing is adjusted. Example: w = 4, h = 3 gives hx = 1.5, hy = 1.5.
  if (scale == 1.0) {
    if (w % 2 == 0 && h % 2 == 0) {
      centreX -= 0.5f, centreY -= 0.5f;
    } else if (w % 2 != h % 2) {
      if (w % 2 == 0) hx -= 0.5f;
      if (h % 2 == 0) hy -= 0.5f;
    }
  } else {
    centreX -= 0.5f, centreY -= 0.5f;
  }
  float s = 0.0f, c = 1.0f;
  // An angle of 0 skips the sine and cosine and keeps s = 0, c = 1.
  if (angle != 0.0) SinCosFloat(static_cast<float>(angle), &s, &c);
  // mirror == 1 negates only the horizontal scale, so the picture is flipped about its vertical
  // centre line before rotating.
  const float scaleX = static_cast<float>(mirror == 1 ? -scale : scale), scaleY = static_cast<float>(scale);
  // Each graph point is taken relative to the centre, scaled, then rotated so that a positive
  // angle turns +x toward +y.
  auto place = [&](float cx, float cy, float* px, float* py) {
    const float dx = (cx - hx) * scaleX, dy = (cy - hy) * scaleY;
    *px = centreX + dx * c - dy * s;
    *py = centreY + dy * c + dx * s;
  };
  // No clamp is passed: rotated pieces are cut only by the viewport.
  return QueueGraph(graph, (transparent ? kPrepareTransparent : 0) | DepthFlag(), place, nullptr, 1.0f, 1.0f);
}

int G_D3D_BlitGraphQuad(const float corners[8], const GraphRecord* graph, int transparent) {
  // A blend graph's coordinates follow the graph's own pixels through the two affine halves.
  if (g_draw.blendGraph != -1) {
    int truncated[8];
    for (int i = 0; i < 8; ++i) truncated[i] = FloatToInt(corners[i]);
    return G_D3D_BlitGraphQuadInt(truncated, graph, transparent);
  }
  const int ready = BeginDirect3DDraw();
  if (ready <= 0) return ready;
  G_D3D_BeginScene(Slot());
  const Surface3DRecord* first = graph->backEndCount > 0 ? GetSurface3DRecord(graph->backEnds[0]) : nullptr;
  if (first == nullptr) return -1;
  const TextureFacts facts = PieceTextureFacts(first);
  G_D3D_PrepareDrawState(&facts, (transparent ? kPrepareTransparent : 0) | DepthFlag());
  const float ox = static_cast<float>(g_draw.drawOffset.left), oy = static_cast<float>(g_draw.drawOffset.top);
  const float p[8] = {corners[0] + ox, corners[1] + oy, corners[2] + ox, corners[3] + oy,
                      corners[4] + ox, corners[5] + oy, corners[6] + ox, corners[7] + oy};
  // A single-piece graph goes whole to G_D3D_DrawQuadPiece with the four offset points.
  if (graph->backEndCount == 1) {
    if (G_D3D_DrawQuadPiece(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], graph->backEnds[0]) < 0) return -1;
    EndDirect3DDraw();
    return 0;
  }
  // Each piece's corners placed bilinearly between the four points.
  auto place = [&](float cx, float cy, float* px, float* py) {
    // s and t are the graph point's fractions across and down. The point is placed on the left
    // edge (top-left to bottom-left) and the right edge (top-right to bottom-right) at t, then
    // between them at s. Example: cx = width/2, cy = 0 gives the top edge's midpoint.
    const double s = static_cast<double>(cx) / graph->width, t = static_cast<double>(cy) / graph->height;
    const double lx = p[0] + (static_cast<double>(p[4]) - p[0]) * t, ly = p[1] + (static_cast<double>(p[5]) - p[1]) * t;
    const double rx = p[2] + (static_cast<double>(p[6]) - p[2]) * t, ry = p[3] + (static_cast<double>(p[7]) - p[3]) * t;
    *px = static_cast<float>(lx + (rx - lx) * s);
    *py = static_cast<float>(ly + (ry - ly) * s);
  };
  for (int i = 0; i < graph->backEndCount; ++i) {
    const Surface3DRecord* piece = GetSurface3DRecord(graph->backEnds[i]);
    if (piece == nullptr) return -1;
    QuadCorner q[4];
    PlacedCorners(piece, place, q);
    if (G_D3D_DrawQuadPiece(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y, graph->backEnds[i]) < 0) {
      return -1;
    }
  }
  EndDirect3DDraw();
  return 0;
}

int G_D3D_BlitGraphQuadInt(const int corners[8], const GraphRecord* graph, int transparent) {
  const int x1 = corners[0], y1 = corners[1], x2 = corners[2], y2 = corners[3];
  const int x3 = corners[4], y3 = corners[5], x4 = corners[6], y4 = corners[7];
  // Top-left and bottom-left share x, top-right and bottom-right share x, and each top and bottom
  // pair shares y. Such a quad goes to a stretched draw with integer corners, even with a blend
  // graph.
  if (x1 == x3 && x2 == x4 && y1 == y2 && y3 == y4) {
    return G_D3D_BlitGraphStretched(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x4),
                                    static_cast<float>(y4), graph, transparent, 1);
  }
  if (g_draw.blendGraph == -1) {
    float asFloats[8];
    for (int i = 0; i < 8; ++i) asFloats[i] = static_cast<float>(corners[i]);
    return G_D3D_BlitGraphQuad(asFloats, graph, transparent);
  }
  const int ready = BeginDirect3DDraw();
  if (ready <= 0) return ready;
  // The pieces below are drawn directly, outside the batch, so any queued vertices are flushed
  // first to keep drawing order.
  G_D3D_FlushBatch(Slot());
  G_D3D_BeginScene(Slot());
  const Surface3DRecord* first = graph->backEndCount > 0 ? GetSurface3DRecord(graph->backEnds[0]) : nullptr;
  if (first == nullptr) return -1;
  const TextureFacts firstFacts = PieceTextureFacts(first);
  G_D3D_PrepareDrawState(&firstFacts, (transparent ? kPrepareTransparent : 0) | kPrepareKeepColorKey | DepthFlag());
  // Map A carries the graph's top-left triangle from the top-left corner, map B the bottom-right one
  // from the bottom-right corner.
  const float ox = static_cast<float>(g_draw.drawOffset.left), oy = static_cast<float>(g_draw.drawOffset.top);
  const float w = static_cast<float>(graph->width), h = static_cast<float>(graph->height);
  // mapA sends graph (0,0), (w,0) and (0,h) to the top-left, top-right and bottom-left corners.
  auto mapA = [&](float cx, float cy, float* px, float* py) {
    *px = x1 + ox - 0.5f + cx * (x2 - x1) / w + cy * (x3 - x1) / h;
    *py = y1 + oy - 0.5f + cy * (y3 - y1) / h + cx * (y2 - y1) / w;
  };
  // mapB sends (w,h) to the bottom-right corner. At (w,0) it gives the top-right point and at
  // (0,h) the bottom-left, so both maps agree along the shared diagonal. cornerSides picks mapA
  // for nonzero entries.
  auto mapB = [&](float cx, float cy, float* px, float* py) {
    *px = x4 + ox - 0.5f + (cx - w) * (x3 - x4) / -w + (cy - h) * (x2 - x4) / -h;
    *py = y4 + oy - 0.5f + (cy - h) * (y2 - y4) / -h + (cx - w) * (y3 - y4) / -w;
  };
  Device3DSlot* slot = UsableSlot(Slot());
  for (int i = 0; i < graph->backEndCount; ++i) {
    const Surface3DRecord* piece = GetSurface3DRecord(graph->backEnds[i]);
    if (piece == nullptr) return -1;
    const TextureFacts facts = PieceTextureFacts(piece);
    if (facts.texture != slot->currentTexture) G_D3D_SetTexture(facts.texture, Slot());
    if (slot->blendDirty || slot->textureDirty) G_D3D_ApplyStageStates(Slot());
    QuadCorner q[4];
    for (int k = 0; k < 4; ++k) {
      const ScreenVertex& c = piece->corners[k];
      q[k] = QuadCorner{0, 0, c.u, c.v, c.x, c.y};
      if (piece->cornerSides[k]) {
        mapA(c.x, c.y, &q[k].x, &q[k].y);
      } else {
        mapB(c.x, c.y, &q[k].x, &q[k].y);
      }
    }
    // c1 is the cross product of the edges 0→1 and 0→2, and c2 that of 3→1 and 3→2. For the sign
    // combinations tested, corners 1 and 2 are exchanged before the strip is written.
    const float c1 = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[2].x - q[0].x) * (q[1].y - q[0].y);
    const float c2 = (q[1].y - q[3].y) * (q[2].x - q[3].x) - (q[1].x - q[3].x) * (q[2].y - q[3].y);
    if ((c1 <= 0 && c2 <= 0) || (c1 < 0 && c2 > 0)) std::swap(q[1], q[2]);
    const int kind = slot->batchKind;
    // The strip buffer is sized for four BlendGraphVertex entries and written with the batch
    // kind's stride.
    unsigned char strip[4 * sizeof(BlendGraphVertex)];
    for (int k = 0; k < 4; ++k) WriteVertex(strip + k * kVertexSizes[kind], kind, q[k]);
    // Drawn at once, outside the batch; a batch that would be thrown away draws nothing here either.
    if (!IsWindowClosed() && !slot->discardBatch) {
      slot->device->DrawPrimitive(pf::D3DPT_TRIANGLESTRIP, kVertexFormats[kind], strip, 4, 0);
    }
  }
  EndDirect3DDraw();
  return 0;
}

int G_D3D_DrawVertexList(const ScreenVertex* vertices, int triangleCount, const GraphRecord* graph, int transparent) {
  const int ready = BeginDirect3DDraw();
  if (ready <= 0) return ready;
  G_D3D_BeginScene(Slot());
  Device3DSlot* slot = UsableSlot(Slot());
  // Vertex lists never use the blend graph.
  if (slot->blendGraphTexture != nullptr || slot->force) {
    G_D3D_FlushBatch(Slot());
    slot->blendGraphTexture = nullptr;
    slot->blendDirty = 1;
  }
  TextureFacts facts{nullptr, 0, 0};
  // A null graph leaves the facts empty and prepares untextured drawing. A graph with no first
  // piece returns -1.
  if (graph != nullptr) {
    const Surface3DRecord* first = graph->backEndCount > 0 ? GetSurface3DRecord(graph->backEnds[0]) : nullptr;
    if (first == nullptr) return -1;
    facts = PieceTextureFacts(first);
  }
  G_D3D_PrepareDrawState(graph != nullptr ? &facts : nullptr,
                         (transparent ? kPrepareTransparent : 0) | kPrepareGouraud | kPreparePerspective |
                             kPrepareModulation | kPrepareBlending);
  // The flush after preparing draws any queued quads before these triangles, which go straight to
  // the device in vertex format 1, whatever the batch kind.
  G_D3D_FlushBatch(Slot());
  // triangleCount of 0 or less draws nothing, but the scene is still ended as usual.
  if (triangleCount > 0) {
    slot->device->DrawPrimitive(pf::D3DPT_TRIANGLELIST, kVertexFormats[1], vertices,
                                static_cast<std::uint32_t>(triangleCount * 3), 0);
  }
  EndDirect3DDraw();
  return 0;
}

namespace {
// Filled by BeginSubtractEmulation and read by InvertRect (tint) and EndSubtractEmulation (param),
// so Begin must run before End with the same rectangle.
struct SubtractSaved {
  std::uint32_t tint;
  int param;
};
SubtractSaved g_subtractSaved;

void InvertRect(const IntRect* rect) {
  // The box is filled white in blend mode 3 at parameter 255 under a white tint. The tint saved at
  // Begin is put back afterwards, so the graph draw between Begin and End uses the caller's tint.
  SetDrawTintPacked(0xFFFFFF);
  g_softBlend.blendMode = 3;
  g_softBlend.blendParam = 255;
  G_D3D_FillBox(rect->left, rect->top, rect->right, rect->bottom, RgbToScreenColor(255, 255, 255));
  SetDrawTintPacked(g_subtractSaved.tint);
}
}  // namespace

// On a target the device cannot render into, graph draws draw nothing and shapes go to the software
// path, which subtracts by itself: there the blend mode stays as it is.
void BeginSubtractEmulation(const IntRect* rect) {
  if (g_d3d.targetInvalid) return;
  g_subtractSaved = SubtractSaved{g_draw.drawTint, g_draw.blendParam};
  // The destination is inverted first, then the graph draws in blend mode 5 with the caller's
  // parameter, and EndSubtractEmulation inverts again.
  InvertRect(rect);
  g_softBlend.blendMode = 5;
  g_softBlend.blendParam = g_subtractSaved.param;
}

void EndSubtractEmulation(const IntRect* rect) {
  if (g_d3d.targetInvalid) return;
  InvertRect(rect);
  // End leaves blend mode 3 with the saved parameter, not whatever mode was set before Begin.
  g_softBlend.blendMode = 3;
  g_softBlend.blendParam = g_subtractSaved.param;
}

}  // namespace zelvo
