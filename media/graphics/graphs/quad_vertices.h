#pragma once
// The vertex a texture graph's quad corner becomes in the device's batch: a screen vertex, or for a
// blend graph one with a second texture's coordinates.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/display/d3d_device.h"
#include "media/graphics/graphs/surface3d.h"
#include "media/software/screen_vertex.h"

namespace zelvo {

struct QuadCorner {
  float x, y, u, v;
  float blendU, blendV;  // graph point, for the blend graph's coordinates
};

// Fields are stored one by one: a vertex built whole on the stack and copied over is read back
// before its separate stores have landed, which stalls every vertex.
template <typename Field>
inline void PutVertexField(unsigned char* at, std::size_t offset, Field value) {
  std::memcpy(at + offset, &value, sizeof value);
}

// `kind` is the batch's vertex kind: 2 for blend graph vertices, otherwise screen vertices.
inline void WriteQuadVertex(unsigned char* at, int kind, const QuadCorner& c, float z, std::uint32_t colour) {
  PutVertexField(at, offsetof(ScreenVertex, x), c.x);
  PutVertexField(at, offsetof(ScreenVertex, y), c.y);
  PutVertexField(at, offsetof(ScreenVertex, z), z);
  PutVertexField(at, offsetof(ScreenVertex, rhw), 1.0f);
  PutVertexField(at, offsetof(ScreenVertex, diffuse), colour);
  if (kind == 2) {
    PutVertexField(at, offsetof(BlendGraphVertex, specular), std::uint32_t{0xFFFFFFFF});
    PutVertexField(at, offsetof(BlendGraphVertex, u0), c.blendU * BlendGraphTextureScale[2]);
    PutVertexField(at, offsetof(BlendGraphVertex, v0), c.blendV * BlendGraphTextureScale[3]);
    PutVertexField(at, offsetof(BlendGraphVertex, u1), c.u);
    PutVertexField(at, offsetof(BlendGraphVertex, v1), c.v);
  } else {
    PutVertexField(at, offsetof(ScreenVertex, u), c.u);
    PutVertexField(at, offsetof(ScreenVertex, v), c.v);
  }
}

}  // namespace zelvo
