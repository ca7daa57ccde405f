// Glyph parts to the device's vertex batch. Each part is a cell's rectangle of a cache graph placed on
// the screen: the graph's four corners are placed and clamped to the part in the same float operations
// as the general part draw, so the vertices come out the same, but without looking the piece and its
// texture up for every part, and with the vertices written where the batch has room for them.
#include "media/graphics/text/glyph_batch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/display/d3d_device.h"
#include "media/graphics/graphs/draw_state.h"
#include "media/graphics/graphs/graph_record.h"
#include "media/graphics/graphs/surface3d.h"
#include "media/graphics/graphs/surface_data.h"
#include "media/pixels/rectangles.h"

namespace zelvo {
namespace {

struct Corner {
  float x, y, u, v;
  float blendU, blendV;  // graph point, for the blend graph's coordinates
};

// A cache graph with what its parts need: its one piece's corners and texture.
struct CacheGraph {
  const GraphRecord* graph;
  TextureFacts facts;
  ScreenVertex corners[4];
  float textureWidth, textureHeight;
  bool withTexture;
};

// Division by a texture side, as the part draw divides: by a product with the reciprocal where that
// gives the same float (a power of two), else by a division.
float DivideBy(float value, float divisor, float reciprocal) {
  return reciprocal != 0.0f ? value * reciprocal : value / divisor;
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
  for (int i = 0; i < 4; ++i) out->corners[i] = piece->corners[i];
  out->withTexture = texture != nullptr;
  out->textureWidth = texture != nullptr ? static_cast<float>(texture->width) : 0.0f;
  out->textureHeight = texture != nullptr ? static_cast<float>(texture->height) : 0.0f;
  return true;
}

// -1 wholly outside `r`, 0 partly, 1 wholly inside.
int RectTest(const IntRect& r, int left, int top, int right, int bottom) {
  if (left >= r.right || right <= r.left || top >= r.bottom || bottom <= r.top) return -1;
  return r.left <= left && right <= r.right && r.top <= top && bottom <= r.bottom ? 1 : 0;
}

template <typename Field>
void Put(unsigned char* at, std::size_t offset, Field value) {
  std::memcpy(at + offset, &value, sizeof value);
}

void WriteVertex(unsigned char* at, int kind, const Corner& c, float z, std::uint32_t colour) {
  Put(at, offsetof(ScreenVertex, x), c.x);
  Put(at, offsetof(ScreenVertex, y), c.y);
  Put(at, offsetof(ScreenVertex, z), z);
  Put(at, offsetof(ScreenVertex, rhw), 1.0f);
  Put(at, offsetof(ScreenVertex, diffuse), colour);
  if (kind == 2) {
    Put(at, offsetof(BlendGraphVertex, specular), std::uint32_t{0xFFFFFFFF});
    Put(at, offsetof(BlendGraphVertex, u0), c.blendU * BlendGraphTextureScale[2]);
    Put(at, offsetof(BlendGraphVertex, v0), c.blendV * BlendGraphTextureScale[3]);
    Put(at, offsetof(BlendGraphVertex, u1), c.u);
    Put(at, offsetof(BlendGraphVertex, v1), c.v);
  } else {
    Put(at, offsetof(ScreenVertex, u), c.u);
    Put(at, offsetof(ScreenVertex, v), c.v);
  }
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
  for (int i = 0; i < count; ++i) {
    const GraphPartDraw& draw = parts[i];
    IntRect cut = draw.part;
    ClipRect(&cut, &g_draw.region);
    if (cut.left == cut.right || cut.top == cut.bottom) continue;
    const GraphRecord* graph = draw.graph;
    const int inside = RectTest(cut, draw.x, draw.y, draw.x + graph->width, draw.y + graph->height);
    if (inside < 0) continue;
    const int g = graphs[0].graph == graph ? 0 : 1;
    const CacheGraph& cache = graphs[g];
    if (!prepared) {
      G_D3D_PrepareDrawState(&cache.facts, flags);
      prepared = true;
    }
    const float ox = g_draw.drawOffset.left + (draw.x - 0.5f), oy = g_draw.drawOffset.top + (draw.y - 0.5f);
    const std::uint32_t colour = alpha | (draw.tint & 0xFFFFFF);
    g_d3d.vertexColor = colour;
    Corner quad[4];
    for (int k = 0; k < 4; ++k) {
      const ScreenVertex& c = cache.corners[k];
      quad[k] = Corner{ox + c.x, oy + c.y, c.u, c.v, c.x, c.y};
    }
    if (inside == 0 && cache.withTexture) {
      // Clamped to the part, the texture coordinates moved by the distance cut off.
      const float left = static_cast<float>(cut.left) + offsetX, right = static_cast<float>(cut.right) + offsetX;
      const float top = static_cast<float>(cut.top) + offsetY, bottom = static_cast<float>(cut.bottom) + offsetY;
      const float width = cache.textureWidth, height = cache.textureHeight;
      for (Corner& c : quad) {
        if (c.x < left) {
          const float d = left - c.x;
          c.x = left, c.u += DivideBy(d, width, reciprocalWidth[g]), c.blendU += d;
        } else if (c.x > right) {
          const float d = c.x - right;
          c.x = right, c.u -= DivideBy(d, width, reciprocalWidth[g]), c.blendU -= d;
        }
        if (c.y < top) {
          const float d = top - c.y;
          c.y = top, c.v += DivideBy(d, height, reciprocalHeight[g]), c.blendV += d;
        } else if (c.y > bottom) {
          const float d = c.y - bottom;
          c.y = bottom, c.v -= DivideBy(d, height, reciprocalHeight[g]), c.blendV -= d;
        }
      }
    }
    Device3DSlot* s = UsableSlot(slot);
    if (cache.facts.texture != s->currentTexture) G_D3D_SetTexture(cache.facts.texture, slot);
    unsigned char* at = G_D3D_ReserveTriangleVertices(slot, 6);
    if (at == nullptr) return -1;
    const int kind = s->batchKind;
    const int size = kVertexSizes[kind];
    const int order[6] = {0, 1, 2, 3, 2, 1};
    for (int k = 0; k < 6; ++k) WriteVertex(at + k * size, kind, quad[order[k]], z, colour);
    G_D3D_CommitVertices(slot, 6);
  }
  EndDirect3DDraw();
  return 0;
}

}  // namespace zelvo
