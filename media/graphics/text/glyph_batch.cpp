// Glyph parts to the device's vertex batch. Each part is a cell's rectangle of a cache graph placed on
// the screen: the graph's four corners are placed and clamped to the part in the same float operations
// as the general part draw, so the vertices come out the same, but without looking the piece and its
// texture up for every part, and with the vertices written where the batch has room for them.
#include "media/graphics/text/glyph_batch.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/display/d3d_device.h"
#include "media/graphics/graphs/draw_state.h"
#include "media/graphics/graphs/graph_record.h"
#include "media/graphics/graphs/quad_vertices.h"
#include "media/graphics/graphs/surface3d.h"
#include "media/graphics/graphs/surface_data.h"
#include "media/pixels/rectangles.h"

namespace zelvo {
namespace {

// A cache graph with what its parts need: its one piece's corners and texture.
struct CacheGraph {
  const GraphRecord* graph;
  TextureFacts facts;
  __m128 x, y, u, v;  // the four corners' graph points and texture coordinates, a lane each
  float textureWidth, textureHeight;
  bool withTexture;
};

// Division by a texture side, as the part draw divides: by a product with the reciprocal where that
// gives the same float (a power of two), else by a division. Four lanes at once, each the scalar
// operation's result.
[[gnu::always_inline]] inline __m128 DivideBy(__m128 value, float divisor, float reciprocal) {
  return reciprocal != 0.0f ? _mm_mul_ps(value, _mm_set1_ps(reciprocal)) : _mm_div_ps(value, _mm_set1_ps(divisor));
}

__m128 Select(__m128 mask, __m128 chosen, __m128 otherwise) {
  return _mm_or_ps(_mm_and_ps(mask, chosen), _mm_andnot_ps(mask, otherwise));
}

// The corners' positions (one axis) clamped to [low, high], their texture coordinates and graph points
// moved by the distance cut off: lane by lane what the part draw does corner by corner.
[[gnu::always_inline]] inline void ClampAxis(__m128* position, __m128* texture, __m128* graphPoint, float low,
                                             float high, float side, float reciprocal) {
  const __m128 lo = _mm_set1_ps(low), hi = _mm_set1_ps(high);
  const __m128 below = _mm_cmplt_ps(*position, lo), above = _mm_cmpgt_ps(*position, hi);
  const __m128 cutLow = _mm_sub_ps(lo, *position), cutHigh = _mm_sub_ps(*position, hi);
  *texture = Select(below, _mm_add_ps(*texture, DivideBy(cutLow, side, reciprocal)),
                    Select(above, _mm_sub_ps(*texture, DivideBy(cutHigh, side, reciprocal)), *texture));
  *graphPoint = Select(below, _mm_add_ps(*graphPoint, cutLow), Select(above, _mm_sub_ps(*graphPoint, cutHigh), *graphPoint));
  *position = Select(below, lo, Select(above, hi, *position));
}
float ExactReciprocal(float side) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &side, sizeof bits);
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  if ((bits & 0x7FFFFF) != 0 || exponent < 2 || exponent > 252) return 0.0f;
  const std::uint32_t inverse = (bits & 0x80000000u) | (254 - exponent) << 23;
  float reciprocal = 0.0f;
  std::memcpy(&reciprocal, &inverse, sizeof reciprocal);
  return reciprocal;
}

bool LookUp(const GraphRecord* graph, CacheGraph* out) {
  if (graph->backEndCount != 1) return false;
  const Surface3DRecord* piece = GetSurface3DRecord(graph->backEnds[0]);
  if (piece == nullptr) return false;
  const SurfaceRecord* texture = GetSurfaceRecord(piece->texture);
  out->graph = graph;
  out->facts = PieceTextureFacts(piece);
  const ScreenVertex* c = piece->corners;
  out->x = _mm_setr_ps(c[0].x, c[1].x, c[2].x, c[3].x);
  out->y = _mm_setr_ps(c[0].y, c[1].y, c[2].y, c[3].y);
  out->u = _mm_setr_ps(c[0].u, c[1].u, c[2].u, c[3].u);
  out->v = _mm_setr_ps(c[0].v, c[1].v, c[2].v, c[3].v);
  out->withTexture = texture != nullptr;
  out->textureWidth = texture != nullptr ? static_cast<float>(texture->width) : 0.0f;
  out->textureHeight = texture != nullptr ? static_cast<float>(texture->height) : 0.0f;
  return true;
}

// How many more quads the batch takes as it stands (a triangle list, its stages applied) before a
// reservation would draw it.
int RoomInBatch(const Device3DSlot* s) {
  if (s->primitiveType != pf::D3DPT_TRIANGLELIST || s->blendDirty || s->textureDirty) return 0;
  return (kVertexCapacities[s->batchKind] - s->batchCount) / 6;
}

}  // namespace

int G_D3D_DrawGlyphParts(const GraphPartDraw* parts, int count) {
  if (count == 0) return 0;
  // The font's glyph and edge caches: each looked up once.
  CacheGraph graphs[2];
  int graphCount = 0;
  for (int i = 0; i < count; ++i) {
    int known = 0;
    while (known < graphCount && graphs[known].graph != parts[i].graph) ++known;
    if (known < graphCount) continue;
    if (graphCount == 2 || !LookUp(parts[i].graph, &graphs[graphCount])) {
      return G_D3D_BlitGraphParts(parts, count, 1, 1);
    }
    ++graphCount;
  }
  const int ready = BeginDirect3DDraw();
  if (ready <= 0) return ready;
  const int slot = g_d3d.currentDevice;
  G_D3D_BeginScene(slot);
  const int flags = kPrepareTransparent | kPrepareKeepColorKey | (g_draw.depthTest ? kPrepareDepth : 0) |
                    kPrepareModulation;
  const std::uint32_t alpha = g_d3d.vertexColor & 0xFF000000u;
  const float z = g_d3d.inputs.drawZ;
  const float offsetX = static_cast<float>(g_draw.drawOffset.left), offsetY = static_cast<float>(g_draw.drawOffset.top);
  float reciprocalWidth[2], reciprocalHeight[2];
  for (int g = 0; g < graphCount; ++g) {
    reciprocalWidth[g] = ExactReciprocal(graphs[g].textureWidth);
    reciprocalHeight[g] = ExactReciprocal(graphs[g].textureHeight);
  }
  bool prepared = false;
  // Quads the batch takes before it must be drawn; 0 until the first is reserved.
  int room = 0;
  Device3DSlot* batch = nullptr;
  for (int i = 0; i < count; ++i) {
    const GraphPartDraw& draw = parts[i];
    IntRect cut;
    const int inside = CutGraphPart(draw, &cut);
    if (inside < 0) continue;
    const GraphRecord* graph = draw.graph;
    const int g = graphs[0].graph == graph ? 0 : 1;
    const CacheGraph& cache = graphs[g];
    if (!prepared) {
      G_D3D_PrepareDrawState(&cache.facts, flags);
      prepared = true;
    }
    const float ox = g_draw.drawOffset.left + (draw.x - 0.5f), oy = g_draw.drawOffset.top + (draw.y - 0.5f);
    const std::uint32_t colour = alpha | (draw.tint & 0xFFFFFF);
    g_d3d.vertexColor = colour;
    __m128 x = _mm_add_ps(_mm_set1_ps(ox), cache.x), y = _mm_add_ps(_mm_set1_ps(oy), cache.y);
    __m128 u = cache.u, v = cache.v, graphX = cache.x, graphY = cache.y;
    if (inside == 0 && cache.withTexture) {
      // Clamped to the part, the texture coordinates moved by the distance cut off.
      ClampAxis(&x, &u, &graphX, static_cast<float>(cut.left) + offsetX, static_cast<float>(cut.right) + offsetX,
                cache.textureWidth, reciprocalWidth[g]);
      ClampAxis(&y, &v, &graphY, static_cast<float>(cut.top) + offsetY, static_cast<float>(cut.bottom) + offsetY,
                cache.textureHeight, reciprocalHeight[g]);
    }
    float xs[4], ys[4], us[4], vs[4], gxs[4], gys[4];
    _mm_storeu_ps(xs, x);
    _mm_storeu_ps(ys, y);
    _mm_storeu_ps(us, u);
    _mm_storeu_ps(vs, v);
    _mm_storeu_ps(gxs, graphX);
    _mm_storeu_ps(gys, graphY);
    if (room == 0) {
      Device3DSlot* s = UsableSlot(slot);
      if (cache.facts.texture != s->currentTexture) G_D3D_SetTexture(cache.facts.texture, slot);
      if (G_D3D_ReserveTriangleVertices(slot, 6) == nullptr) return -1;
      // The reservation holds this quad whatever the batch takes after it.
      room = std::max(RoomInBatch(s), 1);
      batch = s;
    } else if (cache.facts.texture != batch->currentTexture) {
      // A texture change may flush the batch or dirty the stages: reserved as the part draw reserves.
      G_D3D_SetTexture(cache.facts.texture, slot);
      if (G_D3D_ReserveTriangleVertices(slot, 6) == nullptr) return -1;
      room = std::max(RoomInBatch(batch), 1);
    }
    unsigned char* at = batch->writePointer;
    const int kind = batch->batchKind;
    const int size = kVertexSizes[kind];
    // The two triangles are corners 0, 1, 2 and 3, 2, 1: the last two vertices repeat the middle two.
    for (int c = 0; c < 4; ++c) {
      WriteQuadVertex(at + c * size, kind, QuadCorner{xs[c], ys[c], us[c], vs[c], gxs[c], gys[c]}, z, colour);
    }
    if (kind == 2) {
      std::memcpy(at + 4 * size, at + 2 * size, sizeof(BlendGraphVertex));
      std::memcpy(at + 5 * size, at + 1 * size, sizeof(BlendGraphVertex));
    } else {
      std::memcpy(at + 4 * size, at + 2 * size, sizeof(ScreenVertex));
      std::memcpy(at + 5 * size, at + 1 * size, sizeof(ScreenVertex));
    }
    batch->writePointer += 6 * size;
    batch->batchCount += 6;
    --room;
  }
  EndDirect3DDraw();
  return 0;
}

}  // namespace zelvo
