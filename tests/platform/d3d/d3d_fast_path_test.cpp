// The fast paths against the general path, byte for byte (the unused byte of 32-bit targets
// included): untextured shapes of one colour (fills, fades, boxes, fills that read the target),
// scaled and rotated bilinear sprites (near their own size and flat tiles among them), pictures
// blended at a constant alpha and tinted glyph copies; and random mixes of states and quads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>

#include "platform/gdi/gdi.h"
#include "tests/platform/d3d/d3d_test_device.h"

namespace {

using namespace d3d_test;

class FastPathTest : public DeviceTest {
 protected:
  // The target's raw bytes, row by row.
  std::vector<std::uint8_t> RawTarget() {
    pf::SurfaceDesc desc{};
    desc.size = sizeof desc;
    EXPECT_EQ(target_->Lock(nullptr, &desc, pf::DDLOCK_WAIT, nullptr), pf::DD_OK);
    const std::size_t row = desc.width * desc.pixelFormat.bitCount / 8;
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t y = 0; y < desc.height; ++y) {
      const auto* at = static_cast<const std::uint8_t*>(desc.surface) + static_cast<std::ptrdiff_t>(y) * desc.pitch;
      bytes.insert(bytes.end(), at, at + row);
    }
    target_->Unlock(nullptr);
    return bytes;
  }

  // 0xAARRGGBB texels written through a lock into an 8:8:8:8 surface as wide as a row of them.
  static void Write(pf::DirectDrawSurface7* surface, const std::vector<std::uint32_t>& texels) {
    pf::SurfaceDesc locked{};
    locked.size = sizeof locked;
    ASSERT_EQ(surface->Lock(nullptr, &locked, pf::DDLOCK_WAIT, nullptr), pf::DD_OK);
    const std::size_t width = locked.width;
    for (std::uint32_t y = 0; y < locked.height; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(locked.surface) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                  &texels[y * width], width * 4);
    }
    surface->Unlock(nullptr);
  }

  // A device drawing onto a new target `desc` describes, filled with random bytes.
  void OpenOntoRandomTarget(const pf::SurfaceDesc& desc, std::mt19937& random) {
    OpenDevice(4, 4);
    target_ = Make(desc);
    ASSERT_EQ(device_->SetRenderTarget(target_, 0), pf::DD_OK);
    Scribble(random);
  }

  // Random raw bytes in the target, the unused byte of X888 included.
  void Scribble(std::mt19937& random) {
    pf::SurfaceDesc desc{};
    desc.size = sizeof desc;
    ASSERT_EQ(target_->Lock(nullptr, &desc, pf::DDLOCK_WAIT, nullptr), pf::DD_OK);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
      auto* at = static_cast<std::uint8_t*>(desc.surface) + static_cast<std::ptrdiff_t>(y) * desc.pitch;
      for (std::uint32_t x = 0; x < desc.width * desc.pixelFormat.bitCount / 8; ++x) {
        at[x] = static_cast<std::uint8_t>(random());
      }
    }
    target_->Unlock(nullptr);
  }
};

// Random shapes, stage set-ups, blend factors and alpha tests on each target layout.
TEST_F(FastPathTest, ShapesOfOneColour) {
  struct Target {
    const char* what;
    Format format;
    std::uint32_t caps;
  };
  const Target targets[] = {
      {"X888", kX888, pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE},
      {"A8888", kA8888, pf::DDSCAPS_TEXTURE | pf::DDSCAPS_3DDEVICE},
      {"565", k565, pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE},
  };
  // Factors that read only the source, and some that read the target (the general path's).
  const std::uint32_t factors[] = {pf::D3DBLEND_ZERO,        pf::D3DBLEND_ONE,         pf::D3DBLEND_SRCCOLOR,
                                   pf::D3DBLEND_INVSRCCOLOR, pf::D3DBLEND_SRCALPHA,    pf::D3DBLEND_INVSRCALPHA,
                                   pf::D3DBLEND_INVDESTCOLOR, pf::D3DBLEND_BOTHSRCALPHA, pf::D3DBLEND_DESTALPHA};
  const std::uint32_t alphaFuncs[] = {pf::D3DCMP_GREATER, pf::D3DCMP_GREATEREQUAL, pf::D3DCMP_LESS, pf::D3DCMP_EQUAL};
  for (const Target& target : targets) {
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 random(23);
      OpenOntoRandomTarget(Described(target.caps, 37, 21, target.format), random);
      pf::testing::UseSpecialisedSpans(fast == 1);
      device_->SetRenderState(pf::D3DRS_TEXTUREFACTOR, 0x80C04020);
      for (int n = 0; n < 60; ++n) {
        // Stage 0 as the shapes leave it (reading a texture that is not there), or computing.
        if (random() % 2) {
          device_->SetTextureStageState(0, pf::D3DTSS_COLOROP, pf::D3DTOP_SELECTARG1);
          device_->SetTextureStageState(0, pf::D3DTSS_COLORARG1, pf::D3DTA_TEXTURE);
          device_->SetTextureStageState(0, pf::D3DTSS_ALPHAOP, pf::D3DTOP_SELECTARG2);
          device_->SetTextureStageState(0, pf::D3DTSS_ALPHAARG2, pf::D3DTA_DIFFUSE);
        } else {
          device_->SetTextureStageState(0, pf::D3DTSS_COLOROP, pf::D3DTOP_MODULATE2X);
          device_->SetTextureStageState(0, pf::D3DTSS_COLORARG1, pf::D3DTA_TFACTOR);
          device_->SetTextureStageState(0, pf::D3DTSS_COLORARG2, pf::D3DTA_DIFFUSE);
          device_->SetTextureStageState(0, pf::D3DTSS_ALPHAOP, pf::D3DTOP_MODULATE);
          device_->SetTextureStageState(0, pf::D3DTSS_ALPHAARG1, pf::D3DTA_TFACTOR);
          device_->SetTextureStageState(0, pf::D3DTSS_ALPHAARG2, pf::D3DTA_DIFFUSE);
        }
        device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, random() % 4 != 0);
        device_->SetRenderState(pf::D3DRS_SRCBLEND, factors[random() % 9]);
        device_->SetRenderState(pf::D3DRS_DESTBLEND, factors[random() % 9]);
        const bool alphaTest = random() % 4 == 0;
        device_->SetRenderState(pf::D3DRS_ALPHATESTENABLE, alphaTest);
        device_->SetRenderState(pf::D3DRS_ALPHAFUNC, alphaFuncs[random() % 4]);
        device_->SetRenderState(pf::D3DRS_ALPHAREF, random() % 256);
        device_->SetRenderState(pf::D3DRS_SHADEMODE, random() % 2 ? pf::D3DSHADE_FLAT : pf::D3DSHADE_GOURAUD);
        const std::uint32_t alphas[] = {0, 255, static_cast<std::uint32_t>(random() % 256)};
        const std::uint32_t colour = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | alphas[random() % 3] << 24;
        const auto at = [&](int range) { return static_cast<float>(random() % (range * 8)) / 8.0f - 3; };
        float x0 = at(40), y0 = at(24), x1 = x0 + at(30) + 2, y1 = y0 + at(20) + 2;
        if (n % 10 == 0) x0 = y0 = -0.5f, x1 = 36.5f, y1 = 20.5f;  // the whole target, as a fade
        std::vector<ColouredVertex> v = {{x0, y0, 0, 1, colour}, {x1, y0, 0, 1, colour}, {x0, y1, 0, 1, colour},
                                         {x1, y0, 0, 1, colour}, {x1, y1, 0, 1, colour}, {x0, y1, 0, 1, colour}};
        switch (random() % 4) {
          case 0: v[3].diffuse = colour ^ 0x01000000u; break;  // halves in two colours
          case 1: v[1].diffuse = colour ^ 0x00010000u; break;  // a shaded half
          case 2: v[4].x += 1.5f; break;                       // not a rectangle
          default: break;
        }
        DrawColoured(pf::D3DPT_TRIANGLELIST, v);
      }
      results[fast] = RawTarget();
    }
    EXPECT_EQ(results[0], results[1]) << target.what;
  }
}

// Sprites scaled by any factor, mirrored, and reaching past the texture's edges, bilinear, blended
// or added, with the texture's alpha scaled by the diffuse alpha or not.
TEST_F(FastPathTest, ScaledBilinearSprites) {
  std::mt19937 random(31);
  std::vector<std::uint32_t> backdrop(96 * 40), sprite(40 * 12);
  for (auto& t : backdrop) t = static_cast<std::uint32_t>(random());
  for (std::size_t i = 0; i < sprite.size(); ++i) {
    const std::uint32_t alphas[] = {0, 255, static_cast<std::uint32_t>(random() & 0xFF)};
    sprite[i] = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | alphas[i % 3] << 24;
  }
  for (const Format& format : {kA8888, kX888}) {
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 drawing(41);
      OpenDevice(96, 40);
      pf::testing::UseSpecialisedSpans(fast == 1);
      ModulateStage0(Texture(96, 40, backdrop, kX888));
      Draw(pf::D3DPT_TRIANGLESTRIP, Quad(-0.5f, -0.5f, 95.5f, 39.5f, 0xFFFFFFFF));
      ModulateStage0(Texture(40, 12, sprite, format));
      Filter(pf::D3DTFG_LINEAR);
      for (int n = 0; n < 40; ++n) {
        Filter(n % 7 == 3 ? pf::D3DTFG_POINT : pf::D3DTFG_LINEAR);
        if (drawing() % 2) Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA);
        else Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_ONE);
        const std::uint32_t diffuse = drawing() % 2 ? 0xFFFFFFFFu : 0x70FFFFFFu;
        const auto at = [&](int range) { return static_cast<float>(drawing() % (range * 16)) / 16.0f; };
        const float x0 = at(80) - 10, y0 = at(36) - 4, width = 20 + at(50), height = 4 + at(10);
        const float u0 = at(2) / 4 - 0.2f, v0 = at(2) / 4 - 0.2f;
        float u1 = u0 + 0.5f + at(2) / 2, v1 = v0 + 0.5f + at(2) / 2;
        if (n % 4 == 0) u1 = u0 - u1 + 1;  // mirrored
        Draw(pf::D3DPT_TRIANGLESTRIP, Quad(x0, y0, x0 + width, y0 + height, diffuse, u0, v0, u1, v1));
      }
      results[fast] = RawTarget();
    }
    EXPECT_EQ(results[0], results[1]) << format.a;
  }
}

// Pictures and tiles of 16-bit texels (a 16-bit display's) sampled bilinear: enlarged, near their
// own size, shrunk to a half, a quarter and past it, mirrored, turned, sheared, from off the texel centres
// and past the texture's edges; copied (with and without the alpha test), blended and added, at full
// strength or scaled, onto 5:6:5 and 32-bit targets of random bytes wider than a span's pieces. The
// picture is made anew every few draws, so that draws go both from its texels and from the widened
// texels kept once it has been drawn whole twice.
TEST_F(FastPathTest, SixteenBitTexelsScaledAndTurned) {
  std::mt19937 random(151);
  constexpr int kWidth = 90, kHeight = 12;
  std::vector<std::uint32_t> picture(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t alphas[] = {0, 255, static_cast<std::uint32_t>(random() & 0xFF)};
      std::uint32_t texel = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | alphas[random() % 3] << 24;
      if (x % 30 < 12) texel = 0xFF000000u | static_cast<std::uint32_t>((x / 6 + y / 4) * 0x1F3D5B);  // flat patches
      picture[static_cast<std::size_t>(y) * kWidth + x] = texel;
    }
  }
  const float scales[] = {4.0f, 3.0f, 1.5f, 1.0f, 0.99f, 0.5f, 0.26f, 0.2f};
  for (const Format& texels : {k1555, k4444, k565}) {
    for (const Format& target : {k565, kX888}) {
      std::vector<std::uint8_t> results[2];
      for (int fast = 0; fast < 2; ++fast) {
        std::mt19937 drawing(163);
        OpenOntoRandomTarget(Described(pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE, 330, 40, target), drawing);
        pf::testing::UseSpecialisedSpans(fast == 1);
        Filter(pf::D3DTFG_LINEAR);
        for (int n = 0; n < 120; ++n) {
          if (n % 12 == 0) ModulateStage0(Texture(kWidth, kHeight, picture, texels));
          const int blend = static_cast<int>(drawing() % 4);
          device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, blend >= 2);
          if (blend == 2) Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA);
          if (blend == 3) Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_ONE);
          device_->SetRenderState(pf::D3DRS_ALPHATESTENABLE, blend == 1);
          device_->SetRenderState(pf::D3DRS_ALPHAFUNC, pf::D3DCMP_GREATEREQUAL);
          device_->SetRenderState(pf::D3DRS_ALPHAREF, drawing() % 2 ? 1 : 128);
          const std::uint32_t diffuse = drawing() % 3 ? 0xFFFFFFFFu : 0x70FFFFFFu;
          const bool turned = n % 7 == 3, sheared = n % 7 == 5;
          // Sheared ones enlarged: their rows, running across the texture's, are longer than a span's
          // pieces.
          const float scale = sheared ? 4.0f : scales[drawing() % 8];
          const auto at = [&](int range) { return static_cast<float>(drawing() % (range * 16)) / 16.0f; };
          // A run of texels from anywhere in a row, now and then past its ends, a few rows high.
          const float texelLeft = at(kWidth) - (n % 6 == 0 ? 2 : 0), texels = 1 + at(kWidth);
          const float texelTop = at(kHeight - 2), rows = 1 + at(2);
          const float x0 = at(330) - 30, y0 = at(38) - 2;
          float u0 = texelLeft / kWidth, u1 = (texelLeft + texels) / kWidth;
          if (n % 5 == 0) std::swap(u0, u1);  // mirrored
          std::vector<TexturedVertex> quad = Quad(x0, y0, x0 + texels * scale, y0 + rows * scale, diffuse, u0,
                                                  texelTop / kHeight, u1, (texelTop + rows) / kHeight);
          if (turned) {
            // Turned a little about its first corner.
            for (TexturedVertex& corner : quad) {
              const float dx = corner.x - x0, dy = corner.y - y0;
              corner.x = x0 + dx * 0.96f - dy * 0.28f;
              corner.y = y0 + dx * 0.28f + dy * 0.96f;
            }
          }
          if (sheared) {
            quad[1].v += 0.25f;
            quad[3].v += 0.25f;
          }
          Draw(pf::D3DPT_TRIANGLESTRIP, quad);
        }
        results[fast] = RawTarget();
      }
      EXPECT_EQ(results[0], results[1]) << texels.a << " onto " << target.bits;
    }
  }
}

// Sprites drawn near their own size or shrunk to as little as half (a tile row of texels a pixel up to
// two), as the game draws its tiles and backgrounds at the camera's zoom: flat patches, clear and
// opaque bands and mixed texels, rows of every length (so every length of last step), reaching the
// texture's right edge and past it, blended or added, at full strength or scaled, onto random bytes.
TEST_F(FastPathTest, SpritesNearTheirOwnSize) {
  std::mt19937 random(97);
  constexpr int kWidth = 150, kHeight = 40;
  std::vector<std::uint32_t> sprite(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t alphas[] = {0, 255, static_cast<std::uint32_t>(random() & 0xFF)};
      std::uint32_t texel = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | alphas[random() % 3] << 24;
      if (x % 50 < 20) texel = 0xFF000000u | static_cast<std::uint32_t>((x / 10 + y / 10) * 0x1F3D5B);  // flat patches
      else if (x % 50 < 30) texel = static_cast<std::uint32_t>(random()) & 0x00FFFFFFu;                 // clear band
      sprite[static_cast<std::size_t>(y) * kWidth + x] = texel;
    }
  }
  // Texels a pixel: exactly 1/2, 2/3, near 1 either way, exactly 1 off the texel centres.
  const float scales[] = {0.5f, 2.0f / 3, 0.75f, 0.99377f, 1.0f, 1.01f, 1.25f};
  for (const Format& format : {kA8888, kX888}) {
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 drawing(101);
      OpenOntoRandomTarget(Described(pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE, 160, 48, kX888), drawing);
      pf::testing::UseSpecialisedSpans(fast == 1);
      ModulateStage0(Texture(kWidth, kHeight, sprite, format));
      Filter(pf::D3DTFG_LINEAR);
      for (int n = 0; n < 120; ++n) {
        if (drawing() % 2) Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA);
        else Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_ONE);
        const std::uint32_t diffuse = drawing() % 3 ? 0xFFFFFFFFu : 0x70FFFFFFu;
        const float scale = scales[drawing() % 7];
        const auto at = [&](int range) { return static_cast<float>(drawing() % (range * 16)) / 16.0f; };
        // A run of texels from anywhere in a row to its end and past it, a few rows high.
        const float texelLeft = at(kWidth - 1), texels = 1 + at(kWidth - 1) + (n % 5 == 0 ? 4 : 0);
        const float texelTop = at(kHeight - 4), rows = 1 + at(3);
        const float x0 = at(150) - 10, y0 = at(46) - 2;
        Draw(pf::D3DPT_TRIANGLESTRIP,
             Quad(x0, y0, x0 + texels * scale, y0 + rows * scale, diffuse, texelLeft / kWidth, texelTop / kHeight,
                  (texelLeft + texels) / kWidth, (texelTop + rows) / kHeight));
      }
      results[fast] = RawTarget();
    }
    EXPECT_EQ(results[0], results[1]) << format.a;
  }
}

// Tiles of wide flat bands drawn bilinear at zooms around 1 and shrunk to half, often enough that the
// device keeps the runs of equal texels of their rows: opaque, clear and half-clear bands, bands that
// differ between neighbouring rows, bands reaching the texture's right edge, stretches that end a
// texel either side of a step, one texel column stretched over a row, the texels' alpha used or not;
// then texels rewritten through a lock (the runs with them) and drawn again.
TEST_F(FastPathTest, ScaledTilesOfFlatColour) {
  constexpr int kWidth = 128, kHeight = 24;
  const auto tile = [&](int seed) {
    std::vector<std::uint32_t> texels(kWidth * kHeight);
    std::mt19937 bands(static_cast<std::uint32_t>(seed));
    for (int y = 0; y < kHeight; ++y) {
      int x = 0;
      while (x < kWidth) {
        const int length = 1 + static_cast<int>(bands() % 40);
        const std::uint32_t alphas[] = {255, 255, 0, 0x80};
        // Rows in pairs share their bands, so that both rows of a sample often agree.
        std::uint32_t texel = (static_cast<std::uint32_t>(bands()) & 0x00FFFFFFu) | alphas[bands() % 4] << 24;
        if (y % 2 == 1 && bands() % 3 != 0) texel = texels[static_cast<std::size_t>(y - 1) * kWidth + x];
        for (int k = 0; k < length && x < kWidth; ++k, ++x) texels[static_cast<std::size_t>(y) * kWidth + x] = texel;
      }
    }
    return texels;
  };
  const std::vector<std::uint32_t> before = tile(1), after = tile(2);
  const float scales[] = {0.5f, 0.75f, 0.994f, 1.0f, 1.006f, 1.25f};
  std::vector<std::uint8_t> results[2];
  for (int fast = 0; fast < 2; ++fast) {
    std::mt19937 drawing(157);
    OpenOntoRandomTarget(Described(pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE, 200, 48, kX888), drawing);
    pf::testing::UseSpecialisedSpans(fast == 1);
    pf::DirectDrawSurface7* texture = Texture(kWidth, kHeight, before, kA8888);
    for (int round = 0; round < 2; ++round) {
      if (round == 1) Write(texture, after);
      ModulateStage0(texture);
      Filter(pf::D3DTFG_LINEAR);
      for (int n = 0; n < 60; ++n) {
        if (drawing() % 3) Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA);
        else Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_ONE);
        const std::uint32_t diffuse = drawing() % 4 ? 0xFFFFFFFFu : 0x70FFFFFFu;
        // Now and then the texels' alpha goes unused: the diffuse alpha alone.
        device_->SetTextureStageState(0, pf::D3DTSS_ALPHAOP,
                                      drawing() % 4 == 0 ? pf::D3DTOP_SELECTARG2 : pf::D3DTOP_MODULATE);
        const float scale = scales[drawing() % 6];
        const auto at = [&](int range) { return static_cast<float>(drawing() % (range * 16)) / 16.0f; };
        // A stretch of texels from anywhere in a row, often to the texture's right edge.
        const float texelLeft = at(kWidth / 2);
        float texels = drawing() % 2 ? kWidth - texelLeft : 8 + at(kWidth / 2);
        // Now and then one texel column stretched over the whole width: no step along the row.
        if (n % 7 == 3) texels = 0;
        const float texelTop = at(kHeight - 6), rows = 2 + at(4);
        const float x0 = at(100) - 10, y0 = at(40) - 2, width = texels > 0 ? texels * scale : 40;
        // Two triangles of a list, as the library queues a picture.
        const std::vector<TexturedVertex> v =
            Quad(x0, y0, x0 + width, y0 + rows * scale, diffuse, texelLeft / kWidth, texelTop / kHeight,
                 (texelLeft + texels) / kWidth, (texelTop + rows) / kHeight);
        Draw(pf::D3DPT_TRIANGLELIST, {v[0], v[1], v[2], v[3], v[2], v[1]});
      }
    }
    results[fast] = RawTarget();
  }
  EXPECT_EQ(results[0], results[1]);
}

// Pictures placed texel for pixel whose alpha comes from the diffuse colour alone (the texels' own
// alpha unused), blended or added at full strength and at 160, from texels with and without alpha.
TEST_F(FastPathTest, ConstantAlphaPictures) {
  std::mt19937 random(43);
  std::vector<std::uint32_t> backdrop(53 * 9), picture(45 * 7);
  for (auto& t : backdrop) t = static_cast<std::uint32_t>(random());
  for (auto& t : picture) t = static_cast<std::uint32_t>(random());
  for (const Format& format : {kA8888, kX888}) {
    for (const std::uint32_t alpha : {255u, 160u}) {
      for (const std::uint32_t destination : {pf::D3DBLEND_INVSRCALPHA, pf::D3DBLEND_ONE}) {
        std::vector<std::uint8_t> results[2];
        for (int fast = 0; fast < 2; ++fast) {
          OpenDevice(53, 9);
          pf::testing::UseSpecialisedSpans(fast == 1);
          ModulateStage0(Texture(53, 9, backdrop, kX888));
          Draw(pf::D3DPT_TRIANGLESTRIP, Quad(-0.5f, -0.5f, 52.5f, 8.5f, 0xFFFFFFFF));
          ModulateStage0(Texture(45, 7, picture, format));
          device_->SetTextureStageState(0, pf::D3DTSS_COLOROP, pf::D3DTOP_SELECTARG1);
          device_->SetTextureStageState(0, pf::D3DTSS_ALPHAOP, pf::D3DTOP_SELECTARG2);
          Blend(pf::D3DBLEND_SRCALPHA, destination);
          Draw(pf::D3DPT_TRIANGLESTRIP, Quad(3.5f, 0.5f, 48.5f, 7.5f, alpha << 24 | 0xFFFFFF));
          results[fast] = RawTarget();
        }
        EXPECT_EQ(results[0], results[1]) << format.a << " alpha " << alpha << " destination " << destination;
      }
    }
  }
}

// Pictures copied texel for pixel under the alpha test, as lists and as strips: every texel alpha
// against floors from none to past 255, the texel alpha at full strength, scaled by the diffuse alpha
// (down to 0) or unused, from texels with and without alpha and with a one-bit alpha, onto 32-bit
// and 5:6:5 targets.
TEST_F(FastPathTest, AlphaTestedPictureCopies) {
  constexpr int kWidth = 256, kHeight = 3;
  std::mt19937 random(163);
  std::vector<std::uint32_t> picture(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      picture[static_cast<std::size_t>(y) * kWidth + x] =
          static_cast<std::uint32_t>((x * 7 + y * 101) & 0xFF) << 24 | (static_cast<std::uint32_t>(random()) & 0xFFFFFF);
    }
  }
  const std::pair<Format, Format> layouts[] = {{kA8888, kX888}, {kX888, kX888}, {k1555, k565}, {k1555, kX888}};
  for (const auto& [format, target] : layouts) {
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 drawing(167);
      OpenDevice(kWidth + 8, 40, target);
      Scribble(drawing);
      pf::testing::UseSpecialisedSpans(fast == 1);
      ModulateStage0(Texture(kWidth, kHeight, picture, format));
      device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 0);
      device_->SetRenderState(pf::D3DRS_ALPHATESTENABLE, 1);
      int row = 0;
      for (const std::uint32_t function : {pf::D3DCMP_GREATER, pf::D3DCMP_GREATEREQUAL}) {
        for (const std::uint32_t reference : {0u, 1u, 100u, 254u, 255u}) {
          for (const std::uint32_t alpha : {255u, 254u, 160u, 1u, 0u}) {
            device_->SetRenderState(pf::D3DRS_ALPHAFUNC, function);
            device_->SetRenderState(pf::D3DRS_ALPHAREF, reference);
            for (const bool list : {false, true}) {
              device_->SetTextureStageState(0, pf::D3DTSS_ALPHAOP, list == (drawing() % 2 == 0)
                                                                       ? pf::D3DTOP_SELECTARG2
                                                                       : pf::D3DTOP_MODULATE);
              const float x = static_cast<float>(drawing() % 8), y = static_cast<float>(row++ % 37);
              const std::vector<TexturedVertex> v =
                  Quad(x - 0.5f, y - 0.5f, x + kWidth - 0.5f, y + kHeight - 0.5f, alpha << 24 | 0xFFFFFF);
              if (list) Draw(pf::D3DPT_TRIANGLELIST, {v[0], v[1], v[2], v[3], v[2], v[1]});
              else Draw(pf::D3DPT_TRIANGLESTRIP, v);
            }
          }
        }
      }
      results[fast] = RawTarget();
    }
    EXPECT_EQ(results[0], results[1]) << format.a << " onto " << target.bits;
  }
}

// Every source alpha against every channel value, blended and added, at full strength and scaled.
TEST_F(FastPathTest, EveryAlphaAndChannel) {
  std::vector<std::uint32_t> backdrop(256 * 256), sprite(256 * 256);
  for (std::uint32_t y = 0; y < 256; ++y) {
    for (std::uint32_t x = 0; x < 256; ++x) {
      backdrop[y * 256 + x] = 0xFF000000u | (255 - x) << 16 | x << 8 | (x ^ y);
      sprite[y * 256 + x] = y << 24 | x << 16 | (x ^ 0x5A) << 8 | (255 - x);
    }
  }
  for (const std::uint32_t destination : {pf::D3DBLEND_INVSRCALPHA, pf::D3DBLEND_ONE}) {
    for (const std::uint32_t diffuse : {0xFFFFFFFFu, 0x9BFFFFFFu}) {
      std::vector<std::uint8_t> results[2];
      for (int fast = 0; fast < 2; ++fast) {
        OpenDevice(256, 256);
        pf::testing::UseSpecialisedSpans(fast == 1);
        ModulateStage0(Texture(256, 256, backdrop, kX888));
        Draw(pf::D3DPT_TRIANGLESTRIP, Quad(-0.5f, -0.5f, 255.5f, 255.5f, 0xFFFFFFFF));
        ModulateStage0(Texture(256, 256, sprite, kA8888));
        Blend(pf::D3DBLEND_SRCALPHA, destination);
        Draw(pf::D3DPT_TRIANGLESTRIP, Quad(-0.5f, -0.5f, 255.5f, 255.5f, diffuse));
        results[fast] = RawTarget();
      }
      EXPECT_EQ(results[0], results[1]) << "destination " << destination << " diffuse " << std::hex << diffuse;
    }
  }
}

// Sprites placed texel for pixel whose texels come in runs of alpha 0, 255 and anything between
// (1 and 254 among them), so that eight-pixel steps mix all three; blended, added and copied, at full
// strength and at diffuse alphas 160, 1 and 0, from texels with and without alpha, over random bytes,
// drawn as strips and as the two triangles of a list (whole rectangles in one call).
TEST_F(FastPathTest, TexelForPixelAlphaRuns) {
  constexpr int kTargetW = 83, kTargetH = 23, kSpriteW = 61, kSpriteH = 13;
  std::mt19937 random(97);
  std::vector<std::uint32_t> sprite;
  while (sprite.size() < static_cast<std::size_t>(kSpriteW * kSpriteH)) {
    const std::uint32_t kind = random() % 4, length = 1 + random() % 12;
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::uint32_t edge = random() % 2 == 0 ? 1 : 254;
      const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? edge : random() & 0xFF;
      sprite.push_back((static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | alpha << 24);
    }
  }
  sprite.resize(kSpriteW * kSpriteH);
  for (const Format& format : {kA8888, kX888}) {
    // A destination factor of zero: a copy, the blend off.
    for (const std::uint32_t destination : {pf::D3DBLEND_INVSRCALPHA, pf::D3DBLEND_ONE, pf::D3DBLEND_ZERO}) {
      std::vector<std::uint8_t> results[2];
      for (int fast = 0; fast < 2; ++fast) {
        std::mt19937 drawing(101);
        OpenDevice(kTargetW, kTargetH);
        Scribble(drawing);
        pf::testing::UseSpecialisedSpans(fast == 1);
        ModulateStage0(Texture(kSpriteW, kSpriteH, sprite, format));
        Filter(pf::D3DTFG_POINT);
        Blend(pf::D3DBLEND_SRCALPHA, destination);
        if (destination == pf::D3DBLEND_ZERO) device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 0);
        for (int n = 0; n < 24; ++n) {
          const std::uint32_t alphas[] = {255, 160, 1, 0};
          const float x = static_cast<float>(static_cast<int>(drawing() % 40) - 8);
          const float y = static_cast<float>(static_cast<int>(drawing() % 16) - 4);
          const std::vector<TexturedVertex> strip =
              Quad(x - 0.5f, y - 0.5f, x - 0.5f + kSpriteW, y - 0.5f + kSpriteH, alphas[n % 4] << 24 | 0xFFFFFF);
          if (n % 3 == 0) {
            Draw(pf::D3DPT_TRIANGLESTRIP, strip);
          } else {
            // Two triangles of a list, as the library queues a picture.
            Draw(pf::D3DPT_TRIANGLELIST, {strip[0], strip[1], strip[2], strip[3], strip[2], strip[1]});
          }
        }
        results[fast] = RawTarget();
      }
      EXPECT_EQ(results[0], results[1]) << format.a << " destination " << destination;
    }
  }
}

// Fills whose source factor is the target's colour or its complement (the inverting fills around
// a subtracting draw), with each destination factor that reads only the source, on each target layout.
TEST_F(FastPathTest, FillsThatReadTheTarget) {
  const std::pair<const char*, Format> targets[] = {{"X888", kX888}, {"A8888", kA8888}, {"565", k565}};
  const std::uint32_t destinations[] = {pf::D3DBLEND_ZERO,     pf::D3DBLEND_ONE,      pf::D3DBLEND_SRCCOLOR,
                                        pf::D3DBLEND_INVSRCCOLOR, pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA};
  for (const auto& [what, format] : targets) {
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 random(59);
      OpenOntoRandomTarget(Described(pf::DDSCAPS_TEXTURE | pf::DDSCAPS_3DDEVICE, 41, 17, format), random);
      pf::testing::UseSpecialisedSpans(fast == 1);
      device_->SetTextureStageState(0, pf::D3DTSS_COLOROP, pf::D3DTOP_SELECTARG1);
      device_->SetTextureStageState(0, pf::D3DTSS_COLORARG1, pf::D3DTA_DIFFUSE);
      device_->SetTextureStageState(0, pf::D3DTSS_ALPHAOP, pf::D3DTOP_SELECTARG1);
      device_->SetTextureStageState(0, pf::D3DTSS_ALPHAARG1, pf::D3DTA_DIFFUSE);
      for (int n = 0; n < 40; ++n) {
        Blend(random() % 2 ? pf::D3DBLEND_INVDESTCOLOR : pf::D3DBLEND_DESTCOLOR, destinations[random() % 6]);
        const std::uint32_t colour = n % 3 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(random());
        const auto at = [&](int range) { return static_cast<float>(random() % (range * 4)) / 4.0f - 2; };
        const float x0 = at(40), y0 = at(16), x1 = x0 + at(36) + 3, y1 = y0 + at(14) + 3;
        DrawColoured(pf::D3DPT_TRIANGLESTRIP, {{x0, y0, 0, 1, colour}, {x1, y0, 0, 1, colour},
                                               {x0, y1, 0, 1, colour}, {x1, y1, 0, 1, colour}});
      }
      results[fast] = RawTarget();
    }
    EXPECT_EQ(results[0], results[1]) << what;
  }
}

// Sprites rotated and scaled by any angle and factor, only scaled, or placed texel for pixel, bilinear or point sampled,
// blended or added, reaching past the texture's edges and off the target, onto a target whose bytes
// (the unused one included) are random.
TEST_F(FastPathTest, RotatedBilinearSprites) {
  std::mt19937 random(67);
  // Mixed alphas, with a clear band and an opaque band wide enough for whole steps of clear or
  // opaque samples.
  std::vector<std::uint32_t> sprite(23 * 19);
  for (std::size_t i = 0; i < sprite.size(); ++i) {
    const std::uint32_t alphas[] = {0, 255, static_cast<std::uint32_t>(random() & 0xFF)};
    const std::size_t column = i % 23;
    const std::uint32_t alpha = column < 8 ? 255 : column >= 15 ? 0 : alphas[i % 3];
    sprite[i] = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | alpha << 24;
  }
  for (const Format& format : {kA8888, kX888}) {
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 drawing(71);
      OpenOntoRandomTarget(Described(pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE, 83, 61, kX888), drawing);
      pf::testing::UseSpecialisedSpans(fast == 1);
      ModulateStage0(Texture(23, 19, sprite, format));
      Filter(pf::D3DTFG_LINEAR);
      for (int n = 0; n < 60; ++n) {
        Filter(n % 7 == 3 ? pf::D3DTFG_POINT : pf::D3DTFG_LINEAR);
        if (drawing() % 2) Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA);
        else Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_ONE);
        const std::uint32_t diffuse = drawing() % 2 ? 0xFFFFFFFFu : 0x70FFFFFFu;
        const auto at = [&](int range) { return static_cast<float>(drawing() % (range * 64)) / 64.0f; };
        float cx = at(90) - 4, cy = at(66) - 3, scale = 0.4f + at(3);
        const float angle = at(7);
        if (n % 4 == 1) cx = std::floor(cx), cy = std::floor(cy), scale = 1;  // texel for pixel, unrotated
        const float halfWidth = 11.5f * scale, halfHeight = 9.5f * scale;
        const bool upright = n % 3 == 0 || n % 4 == 1;
        const float c = upright ? 1 : std::cos(angle), s = upright ? 0 : std::sin(angle);
        const auto corner = [&](float dx, float dy, float u, float v) {
          return TexturedVertex{cx + dx * c - dy * s, cy + dx * s + dy * c, 0, 1, diffuse, u, v};
        };
        // Coordinates a little past the texture's edges now and then, as clamped addressing allows.
        const float past = n % 5 == 0 ? 0.1f : 0.0f;
        Draw(pf::D3DPT_TRIANGLESTRIP, {corner(-halfWidth, -halfHeight, -past, -past), corner(halfWidth, -halfHeight, 1 + past, -past),
                                       corner(-halfWidth, halfHeight, -past, 1 + past), corner(halfWidth, halfHeight, 1 + past, 1 + past)});
      }
      // Last, onto fresh random bytes, texel for pixel: every pixel of the clear band (the rows' last
      // pixels among them) is written with its unused byte set, as a blend writes it.
      Scribble(drawing);
      Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA);
      Draw(pf::D3DPT_TRIANGLESTRIP, Quad(9.5f, 7.5f, 32.5f, 26.5f, 0xFFFFFFFFu));
      results[fast] = RawTarget();
    }
    EXPECT_EQ(results[0], results[1]) << format.a;
  }
}

// 16-bit glyph pictures placed texel for pixel and copied in a tint (the diffuse colour times the
// texels), with and without the alpha test, point sampled or bilinear at texel centres, onto 32-bit
// and 5:6:5 targets.
TEST_F(FastPathTest, TintedGlyphCopies) {
  std::mt19937 random(73);
  std::vector<std::uint32_t> glyphs(37 * 9);
  for (auto& t : glyphs) t = static_cast<std::uint32_t>(random());
  const std::uint32_t alphaTests[] = {0, pf::D3DCMP_GREATER, pf::D3DCMP_GREATEREQUAL};
  for (const auto& [format, target] : {std::pair{k1555, kX888}, std::pair{k4444, kX888}, std::pair{k1555, k565},
                                        std::pair{k4444, k565}}) {
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 drawing(79);
      OpenOntoRandomTarget(Described(pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE, 61, 23, target), drawing);
      pf::testing::UseSpecialisedSpans(fast == 1);
      ModulateStage0(Texture(37, 9, glyphs, format));
      device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 0);
      for (int n = 0; n < 30; ++n) {
        Filter(n % 2 ? pf::D3DTFG_LINEAR : pf::D3DTFG_POINT);
        const std::uint32_t alphaTest = alphaTests[drawing() % 3];
        device_->SetRenderState(pf::D3DRS_ALPHATESTENABLE, alphaTest != 0);
        device_->SetRenderState(pf::D3DRS_ALPHAFUNC, alphaTest != 0 ? alphaTest : pf::D3DCMP_ALWAYS);
        device_->SetRenderState(pf::D3DRS_ALPHAREF, drawing() % 256);
        const std::uint32_t tint = static_cast<std::uint32_t>(drawing()) | (n % 3 == 0 ? 0xFF000000u : 0);
        const float x = static_cast<float>(drawing() % 40) - 8.5f, y = static_cast<float>(drawing() % 24) - 4.5f;
        Draw(pf::D3DPT_TRIANGLESTRIP, Quad(x, y, x + 37, y + 9, tint));
      }
      results[fast] = RawTarget();
    }
    EXPECT_EQ(results[0], results[1]) << format.a << " onto " << target.bits;
  }
}

// Parts of 16-bit glyph pictures as the library queues them, two triangles of a list each (top-left,
// top-right, bottom-left, then bottom-right, bottom-left, top-right), several to a draw: placed
// texel for pixel with their left and top edges on pixel centres (the library's cut parts) or half a
// pixel before them, of every width up to 19 and out to the texture's right edge, partly off the
// target, in a tint or white, with the alpha test or none, the texel alpha or the diffuse alpha
// alone, point sampled or bilinear; some scaled quads among them. The texture's sides are powers of
// two, as the glyph caches' are, so that texel coordinates step by exactly one texel a pixel.
TEST_F(FastPathTest, TexelForPixelGlyphParts) {
  constexpr int kWidth = 32, kHeight = 16;
  std::mt19937 random(83);
  std::vector<std::uint32_t> glyphs(kWidth * kHeight);
  for (auto& t : glyphs) t = static_cast<std::uint32_t>(random());
  const std::uint32_t alphaTests[] = {0, pf::D3DCMP_GREATER, pf::D3DCMP_GREATEREQUAL};
  for (const Format& format : {k1555, k4444}) {
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 drawing(89);
      OpenOntoRandomTarget(Described(pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE, 67, 31, kX888), drawing);
      pf::testing::UseSpecialisedSpans(fast == 1);
      ModulateStage0(Texture(kWidth, kHeight, glyphs, format));
      device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 0);
      for (int n = 0; n < 60; ++n) {
        Filter(n % 3 == 1 ? pf::D3DTFG_LINEAR : pf::D3DTFG_POINT);
        const std::uint32_t alphaTest = alphaTests[drawing() % 3];
        device_->SetRenderState(pf::D3DRS_ALPHATESTENABLE, alphaTest != 0);
        device_->SetRenderState(pf::D3DRS_ALPHAFUNC, alphaTest != 0 ? alphaTest : pf::D3DCMP_ALWAYS);
        device_->SetRenderState(pf::D3DRS_ALPHAREF, drawing() % 256);
        device_->SetTextureStageState(0, pf::D3DTSS_ALPHAOP,
                                      n % 5 == 2 ? pf::D3DTOP_SELECTARG2 : pf::D3DTOP_MODULATE);
        std::vector<TexturedVertex> list;
        for (int part = 0; part < 6; ++part) {
          const std::uint32_t tint = drawing() % 3 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(drawing());
          const int width = 1 + static_cast<int>(drawing() % 19), height = 1 + static_cast<int>(drawing() % 12);
          const int sx = drawing() % 4 == 0 ? kWidth - width : static_cast<int>(drawing() % (kWidth - width + 1));
          const int sy = static_cast<int>(drawing() % (kHeight - height + 1));
          const float x = static_cast<float>(static_cast<int>(drawing() % 80) - 10);
          const float y = static_cast<float>(static_cast<int>(drawing() % 40) - 6);
          // On pixel centres with the texel centres under them, or half a pixel before with the texel edges.
          const bool cut = drawing() % 2 == 0;
          const float shift = cut ? 0.0f : -0.5f, texelShift = cut ? 0.5f : 0.0f;
          const float scale = part == 5 && n % 4 == 0 ? 1.5f : 1.0f;
          const float x0 = x + shift, y0 = y + shift, x1 = x0 + width * scale, y1 = y0 + height * scale;
          const float u0 = (sx + texelShift) / kWidth, v0 = (sy + texelShift) / kHeight;
          const float u1 = (sx + width + texelShift) / kWidth, v1 = (sy + height + texelShift) / kHeight;
          const TexturedVertex topLeft{x0, y0, 0, 1, tint, u0, v0}, topRight{x1, y0, 0, 1, tint, u1, v0};
          const TexturedVertex bottomLeft{x0, y1, 0, 1, tint, u0, v1}, bottomRight{x1, y1, 0, 1, tint, u1, v1};
          list.insert(list.end(), {topLeft, topRight, bottomLeft, bottomRight, bottomLeft, topRight});
        }
        Draw(pf::D3DPT_TRIANGLELIST, list);
      }
      results[fast] = RawTarget();
    }
    EXPECT_EQ(results[0], results[1]) << format.bits << " " << format.a;
  }
}

// Glyph parts as the library queues them at positions that the set-up snaps with rounding: off pixel
// centres and off half-pixel edges by whole and half steps of the 1/256-pixel grid (halves round away from zero), left of and
// above the target, and far beyond the largest position the set-up keeps (clamped), each with its
// texel coordinates moved by the same amount so that most of them still go texel for pixel.
TEST_F(FastPathTest, GlyphPartsOffTheSubpixelGrid) {
  constexpr int kWidth = 32, kHeight = 16;
  std::mt19937 random(97);
  std::vector<std::uint32_t> glyphs(kWidth * kHeight);
  for (auto& t : glyphs) t = static_cast<std::uint32_t>(random());
  const float offsets[] = {0.0f, 1.0f / 512, -1.0f / 512, 3.0f / 512, -5.0f / 512, 1.0f / 256, 0.25f, -0.25f, 0.5f};
  std::vector<std::uint8_t> results[2];
  for (int fast = 0; fast < 2; ++fast) {
    std::mt19937 drawing(101);
    OpenOntoRandomTarget(Described(pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE, 67, 31, kX888), drawing);
    pf::testing::UseSpecialisedSpans(fast == 1);
    ModulateStage0(Texture(kWidth, kHeight, glyphs, k1555));
    device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 0);
    device_->SetRenderState(pf::D3DRS_ALPHATESTENABLE, 1);
    device_->SetRenderState(pf::D3DRS_ALPHAFUNC, pf::D3DCMP_GREATEREQUAL);
    device_->SetRenderState(pf::D3DRS_ALPHAREF, 1);
    for (int n = 0; n < 40; ++n) {
      Filter(n % 4 == 3 ? pf::D3DTFG_LINEAR : pf::D3DTFG_POINT);
      std::vector<TexturedVertex> list;
      for (int part = 0; part < 8; ++part) {
        const std::uint32_t tint = drawing() % 2 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(drawing());
        const int width = 1 + static_cast<int>(drawing() % 19), height = 1 + static_cast<int>(drawing() % 12);
        const int sx = static_cast<int>(drawing() % (kWidth - width + 1));
        const int sy = static_cast<int>(drawing() % (kHeight - height + 1));
        const float dx = offsets[drawing() % std::size(offsets)], dy = offsets[drawing() % std::size(offsets)];
        // Near pixel centres (the texel centres under them) or half a pixel before them (the texel edges).
        const bool centred = drawing() % 2 == 0;
        const float shift = centred ? 0.0f : -0.5f, texelShift = centred ? 0.5f : 0.0f;
        float x = static_cast<float>(static_cast<int>(drawing() % 90) - 20) + shift + dx;
        float y = static_cast<float>(static_cast<int>(drawing() % 45) - 10) + shift + dy;
        // Now and then a part far off the target, past the set-up's clamp.
        if (drawing() % 16 == 0) x = (drawing() % 2 ? 1.0f : -1.0f) * 3.0e6f;
        if (drawing() % 16 == 0) y = (drawing() % 2 ? 1.0f : -1.0f) * 3.0e6f;
        const float x1 = x + width, y1 = y + height;
        const float u0 = (sx + texelShift + dx) / kWidth, v0 = (sy + texelShift + dy) / kHeight;
        const float u1 = (sx + width + texelShift + dx) / kWidth, v1 = (sy + height + texelShift + dy) / kHeight;
        const TexturedVertex topLeft{x, y, 0, 1, tint, u0, v0}, topRight{x1, y, 0, 1, tint, u1, v0};
        const TexturedVertex bottomLeft{x, y1, 0, 1, tint, u0, v1}, bottomRight{x1, y1, 0, 1, tint, u1, v1};
        list.insert(list.end(), {topLeft, topRight, bottomLeft, bottomRight, bottomLeft, topRight});
      }
      Draw(pf::D3DPT_TRIANGLELIST, list);
    }
    results[fast] = RawTarget();
  }
  EXPECT_EQ(results[0], results[1]);
}

// A sprite drawn texel for pixel at full strength (blended and added) often enough that the device
// keeps its premultiplied texels, then changed in each way a surface's pixels can change, then drawn
// again: what the fast paths draw after the change is what the general path draws.
TEST_F(FastPathTest, SpritesRedrawnAfterTheirTexelsChange) {
  enum Change { kLock, kColourFill, kBlt, kBltFast, kDeviceContext, kDeviceLoad, kDrawnInto, kDrawnOntoItself, kChanges };
  const char* const names[kChanges] = {"lock", "colour fill", "blt", "blt fast", "device context", "device load",
                                       "drawn into", "drawn onto itself"};
  constexpr int kSide = 24;
  std::mt19937 random(53);
  std::vector<std::uint32_t> before(kSide * kSide), after(kSide * kSide);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::uint32_t alphas[] = {0, 255, static_cast<std::uint32_t>(random() & 0xFF)};
    before[i] = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | alphas[(i / 5) % 3] << 24;
    after[i] = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | alphas[(i / 3 + 1) % 3] << 24;
  }
  const std::uint32_t caps = pf::DDSCAPS_TEXTURE | pf::DDSCAPS_3DDEVICE;
  for (int change = 0; change < kChanges; ++change) {
    for (const std::uint32_t destination : {pf::D3DBLEND_INVSRCALPHA, pf::D3DBLEND_ONE}) {
      std::vector<std::uint8_t> results[2];
      for (int fast = 0; fast < 2; ++fast) {
        std::mt19937 drawing(59);
        OpenDevice(3 * kSide, kSide);
        Scribble(drawing);
        pf::testing::UseSpecialisedSpans(fast == 1);
        // A texture GDI and the device can also draw on.
        pf::DirectDrawSurface7* sprite = Make(Described(caps, kSide, kSide, kA8888));
        pf::DirectDrawSurface7* other = Texture(kSide, kSide, after);
        Write(sprite, before);
        const auto drawAt = [&](float x, float y = 0) {
          ModulateStage0(sprite);
          Filter(pf::D3DTFG_POINT);
          Blend(pf::D3DBLEND_SRCALPHA, destination);
          // Two triangles of a list, as the library queues a picture.
          const std::vector<TexturedVertex> v = Quad(x - 0.5f, y - 0.5f, x + kSide - 0.5f, y + kSide - 0.5f, 0xFFFFFFFF);
          for (int n = 0; n < 3; ++n) Draw(pf::D3DPT_TRIANGLELIST, {v[0], v[1], v[2], v[3], v[2], v[1]});
        };
        drawAt(0);
        pf::DDBltFx fx{sizeof(pf::DDBltFx), 0, 0x80336699u};
        pf::DeviceContext from = nullptr, to = nullptr;
        pf::Point origin{0, 0};
        switch (change) {
          case kLock: Write(sprite, after); break;
          case kColourFill: {
            const pf::Rect part{3, 2, 17, 11};
            ASSERT_EQ(sprite->Blt(const_cast<pf::Rect*>(&part), nullptr, nullptr, pf::DDBLT_COLORFILL, &fx), pf::DD_OK);
            break;
          }
          case kBlt: ASSERT_EQ(sprite->Blt(nullptr, other, nullptr, pf::DDBLT_WAIT, nullptr), pf::DD_OK); break;
          case kBltFast: ASSERT_EQ(sprite->BltFast(0, 0, other, nullptr, 0), pf::DD_OK); break;
          case kDeviceContext:
            ASSERT_EQ(other->GetDC(&from), pf::DD_OK);
            ASSERT_EQ(sprite->GetDC(&to), pf::DD_OK);
            EXPECT_TRUE(pf::BitBlt(to, 0, 0, kSide, kSide / 2, from, 0, 0, pf::SRCCOPY));
            sprite->ReleaseDC(to);
            other->ReleaseDC(from);
            break;
          case kDeviceLoad: ASSERT_EQ(device_->Load(sprite, &origin, other, nullptr, 0), pf::DD_OK); break;
          case kDrawnInto:
            ASSERT_EQ(device_->SetRenderTarget(sprite, 0), pf::DD_OK);
            device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 0);
            device_->SetTexture(0, nullptr);
            device_->SetTextureStageState(0, pf::D3DTSS_COLOROP, pf::D3DTOP_SELECTARG2);
            device_->SetTextureStageState(0, pf::D3DTSS_ALPHAOP, pf::D3DTOP_SELECTARG2);
            DrawColoured(pf::D3DPT_TRIANGLESTRIP, {{2, 2, 0, 1, 0x40FF8800u}, {20, 2, 0, 1, 0x40FF8800u},
                                                   {2, 15, 0, 1, 0x40FF8800u}, {20, 15, 0, 1, 0x40FF8800u}});
            ASSERT_EQ(device_->SetRenderTarget(target_, 0), pf::DD_OK);
            break;
          case kDrawnOntoItself:
            // The texels change under the draw that reads them.
            ASSERT_EQ(device_->SetRenderTarget(sprite, 0), pf::DD_OK);
            drawAt(3, 2);
            ASSERT_EQ(device_->SetRenderTarget(target_, 0), pf::DD_OK);
            break;
          default: break;
        }
        drawAt(kSide);
        drawAt(2 * kSide);
        results[fast] = RawTarget();
      }
      EXPECT_EQ(results[0], results[1]) << names[change] << " destination " << destination;
    }
  }
}

// Lists of quads in the library's order, planned once per list and each drawn as a rectangle where it
// is one placed texel for pixel: 16-bit glyph textures copied under the alpha test and 32-bit sprite
// textures copied, blended or added, point sampled or bilinear, shaded flat or Gouraud, culled or not.
// Among the quads that are rectangles (texel centres or edges under pixel centres, off the 1/256 grid,
// partly off the target) go near misses that must take the triangle path: one corner moved or given
// another texture coordinate or colour, a shared corner that differs between the halves, a scaled or
// mirrored quad, a quad a fraction of a texel wider or taller in texels than in pixels, and a quad of
// no width.
TEST_F(FastPathTest, TexelQuadLists) {
  constexpr int kWidth = 32, kHeight = 16;
  std::mt19937 random(131);
  std::vector<std::uint32_t> texels(kWidth * kHeight);
  for (auto& t : texels) t = static_cast<std::uint32_t>(random());
  struct Setting {
    Format format;
    std::uint32_t source, destination;  // destination 0: the blend off
  };
  const Setting settings[] = {{k1555, 0, 0},
                              {k4444, 0, 0},
                              {kA8888, pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA},
                              {kA8888, pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_ONE},
                              {kX888, 0, 0}};
  const float offsets[] = {0.0f, 0.0f, 0.0f, 1.0f / 512, -1.0f / 512, 3.0f / 512, 0.25f, -0.5f};
  for (const Setting& setting : settings) {
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 drawing(137);
      OpenOntoRandomTarget(Described(pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE, 71, 33, kX888), drawing);
      pf::testing::UseSpecialisedSpans(fast == 1);
      ModulateStage0(Texture(kWidth, kHeight, texels, setting.format));
      if (setting.destination != 0) Blend(setting.source, setting.destination);
      else device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 0);
      for (int n = 0; n < 50; ++n) {
        Filter(n % 3 == 2 ? pf::D3DTFG_LINEAR : pf::D3DTFG_POINT);
        device_->SetRenderState(pf::D3DRS_SHADEMODE, n % 4 == 1 ? pf::D3DSHADE_FLAT : pf::D3DSHADE_GOURAUD);
        device_->SetRenderState(pf::D3DRS_CULLMODE, n % 7 == 3 ? pf::D3DCULL_CCW : pf::D3DCULL_NONE);
        const bool alphaTest = setting.destination == 0 && drawing() % 2 == 0;
        device_->SetRenderState(pf::D3DRS_ALPHATESTENABLE, alphaTest);
        device_->SetRenderState(pf::D3DRS_ALPHAFUNC, alphaTest ? pf::D3DCMP_GREATEREQUAL : pf::D3DCMP_ALWAYS);
        device_->SetRenderState(pf::D3DRS_ALPHAREF, drawing() % 256);
        std::vector<TexturedVertex> list;
        for (int part = 0; part < 7; ++part) {
          const std::uint32_t tint = drawing() % 3 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(drawing());
          const int width = 1 + static_cast<int>(drawing() % 19), height = 1 + static_cast<int>(drawing() % 12);
          const int sx = static_cast<int>(drawing() % (kWidth - width + 1));
          const int sy = static_cast<int>(drawing() % (kHeight - height + 1));
          const float dx = offsets[drawing() % std::size(offsets)], dy = offsets[drawing() % std::size(offsets)];
          const bool centred = drawing() % 2 == 0;
          const float shift = centred ? 0.0f : -0.5f, texelShift = centred ? 0.5f : 0.0f;
          const float x = static_cast<float>(static_cast<int>(drawing() % 90) - 20) + shift + dx;
          const float y = static_cast<float>(static_cast<int>(drawing() % 45) - 10) + shift + dy;
          const float x1 = x + width, y1 = y + height;
          const int change = static_cast<int>(drawing() % 14);
          // Now and then the texels nudged off the pixel centres, towards a texel edge (always for the
          // quads whose texels drift).
          const float nudge = change == 8 || change == 9 || drawing() % 3 == 0 ? (drawing() % 2 ? 0.4f : -0.4f) : 0.0f;
          const float u0 = (sx + texelShift + dx + nudge) / kWidth, v0 = (sy + texelShift + dy + nudge) / kHeight;
          const float u1 = (sx + width + texelShift + dx + nudge) / kWidth;
          const float v1 = (sy + height + texelShift + dy + nudge) / kHeight;
          TexturedVertex corner[6] = {{x, y, 0, 1, tint, u0, v0},   {x1, y, 0, 1, tint, u1, v0},
                                      {x, y1, 0, 1, tint, u0, v1},  {x1, y1, 0, 1, tint, u1, v1},
                                      {x, y1, 0, 1, tint, u0, v1},  {x1, y, 0, 1, tint, u1, v0}};
          const int k = static_cast<int>(drawing() % 6);
          switch (change) {
            case 0: corner[k].x += 1.0f / 64; break;
            case 1: corner[k].y -= 1.0f / 64; break;
            case 2: corner[k].u += 1.0f / (4 * kWidth); break;
            case 3: corner[k].v += 1.0f / (4 * kHeight); break;
            case 4: corner[k].diffuse ^= 0x40404040u; break;
            case 5: corner[3].x = corner[5].x = corner[1].x = x + 1.5f * width; break;
            case 6: std::swap(corner[0].u, corner[1].u), corner[2].u = corner[4].u = corner[0].u,
                    corner[3].u = corner[5].u = corner[1].u; break;
            case 7: corner[1].x = corner[3].x = corner[5].x = x; break;
            // A twelfth of a texel more or less across or down than pixels: both halves start in the
            // same texel, and a nudged quad's texels drift into the next ones.
            case 8: corner[1].u = corner[3].u = corner[5].u = u1 + 0.08f / kWidth; break;
            case 9: corner[2].v = corner[3].v = corner[4].v = v1 - 0.08f / kHeight; break;
            default: break;
          }
          list.insert(list.end(), corner, corner + 6);
        }
        Draw(pf::D3DPT_TRIANGLELIST, list);
        // After each list: later quads would cover a wrong pixel.
        const std::vector<std::uint8_t> target = RawTarget();
        results[fast].insert(results[fast].end(), target.begin(), target.end());
      }
    }
    EXPECT_EQ(results[0], results[1]) << setting.format.bits << " " << setting.format.a << " " << setting.destination;
  }
}

// Fades and one-colour fills that keep part of the target, over a 5:6:5 target holding every 16-bit
// value once: blended at several alphas, added (saturating) and multiplied, each over fresh pixels.
TEST_F(FastPathTest, FadesOverEveryFiveSixFivePixel) {
  const std::uint32_t colours[] = {0x80000000u, 0x40FFFFFFu, 0xC0123456u, 0x01FEDCBAu, 0xFF808080u, 0x7F00FF00u};
  const std::pair<std::uint32_t, std::uint32_t> factors[] = {
      {pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA},
      {pf::D3DBLEND_ONE, pf::D3DBLEND_ONE},
      {pf::D3DBLEND_ZERO, pf::D3DBLEND_SRCCOLOR},
      {pf::D3DBLEND_SRCCOLOR, pf::D3DBLEND_INVSRCCOLOR},
  };
  for (const auto& [source, destination] : factors) {
    for (const std::uint32_t colour : colours) {
      std::vector<std::uint8_t> results[2];
      for (int fast = 0; fast < 2; ++fast) {
        OpenDevice(256, 256, k565);
        pf::SurfaceDesc desc{};
        desc.size = sizeof desc;
        ASSERT_EQ(target_->Lock(nullptr, &desc, pf::DDLOCK_WAIT, nullptr), pf::DD_OK);
        for (std::uint32_t y = 0; y < 256; ++y) {
          auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(desc.surface) + y * desc.pitch);
          for (std::uint32_t x = 0; x < 256; ++x) row[x] = static_cast<std::uint16_t>(y * 256 + x);
        }
        target_->Unlock(nullptr);
        pf::testing::UseSpecialisedSpans(fast == 1);
        device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 1);
        Blend(source, destination);
        // Two triangles that are no rectangle between them, so that rows go as spans.
        DrawColoured(pf::D3DPT_TRIANGLELIST, {{-0.5f, -0.5f, 0, 1, colour}, {255.5f, -0.5f, 0, 1, colour},
                                              {-0.5f, 255.5f, 0, 1, colour}, {255.5f, -0.5f, 0, 1, colour},
                                              {255.5f, 255.5f, 0, 1, colour}, {-0.5f, 255.5f, 0, 1, colour}});
        results[fast] = RawTarget();
      }
      EXPECT_EQ(results[0], results[1]) << std::hex << colour << " " << source << "/" << destination;
    }
  }
}

// Random states across the fast paths' grid: texture layouts with and without colour keys, stage
// set-ups the planner maps or leaves to the general path, blends, alpha tests, filters, addressing,
// the texture factor, viewports; random quads (texel for pixel on and off the texel centres, scaled,
// mirrored, rotated, reaching past the texture's edges) as strips and lists, the textures rewritten
// or their keys changed between draws now and then; onto 32-bit, 8:8:8:8 and 5:6:5 targets.
TEST_F(FastPathTest, RandomStatesAndQuads) {
  const Format formats[] = {kA8888, kX888, k4444, k1555, k565};
  for (int round = 0; round < 4; ++round) {
    std::mt19937 setup(1009 + 7919 * static_cast<std::uint32_t>(round));
    struct RandomTexture {
      int width, height;
      Format format;
      std::vector<std::uint32_t> texels;
      bool keyed;
      std::uint32_t key;
    };
    std::vector<RandomTexture> textures;
    for (int i = 0; i < 6; ++i) {
      RandomTexture t;
      const int sizes[] = {1, 2, 3, 7, 8, 16, 23, 32, 40, 64};
      t.width = setup() % 3 == 0 ? sizes[setup() % 10] : 1 + static_cast<int>(setup() % 48);
      t.height = setup() % 3 == 0 ? sizes[setup() % 10] : 1 + static_cast<int>(setup() % 24);
      t.format = formats[i < 5 ? i : setup() % 5];
      while (t.texels.size() < static_cast<std::size_t>(t.width * t.height)) {
        const std::uint32_t kind = setup() % 5, length = 1 + setup() % 20;
        const std::uint32_t flat = static_cast<std::uint32_t>(setup());
        for (std::uint32_t k = 0; k < length; ++k) {
          std::uint32_t texel = static_cast<std::uint32_t>(setup());
          if (kind == 0) texel &= 0x00FFFFFFu;
          if (kind == 1) texel |= 0xFF000000u;
          if (kind == 2) texel = flat;
          if (kind == 3) texel = (texel & 0x00FFFFFFu) | (setup() % 2 ? 1u : 254u) << 24;
          t.texels.push_back(texel);
        }
      }
      t.texels.resize(static_cast<std::size_t>(t.width * t.height));
      t.keyed = setup() % 2 == 0;
      t.key = Narrow(t.format, t.texels[setup() % t.texels.size()]);
      textures.push_back(t);
    }
    const Format targetFormats[] = {kX888, kX888, k565, kA8888};
    const Format targetFormat = targetFormats[setup() % 4];
    const int targetW = 16 + static_cast<int>(setup() % 80), targetH = 8 + static_cast<int>(setup() % 40);
    const std::uint32_t drawingSeed = static_cast<std::uint32_t>(setup());
    std::vector<std::uint8_t> results[2];
    for (int fast = 0; fast < 2; ++fast) {
      std::mt19937 drawing(drawingSeed);
      const std::uint32_t caps = targetFormat.a != 0 ? pf::DDSCAPS_TEXTURE | pf::DDSCAPS_3DDEVICE
                                                     : pf::DDSCAPS_OFFSCREENPLAIN | pf::DDSCAPS_3DDEVICE;
      OpenOntoRandomTarget(Described(caps, targetW, targetH, targetFormat), drawing);
      pf::testing::UseSpecialisedSpans(fast == 1);
      std::vector<pf::DirectDrawSurface7*> made;
      for (const RandomTexture& t : textures) {
        pf::DirectDrawSurface7* surface = Texture(t.width, t.height, t.texels, t.format);
        if (t.keyed) {
          pf::DDColorKey key{t.key, t.key};
          surface->SetColorKey(pf::DDCKEY_SRCBLT, &key);
        }
        made.push_back(surface);
      }
      for (int n = 0; n < 40; ++n) {
        // Now and then a texture's bytes rewritten in part through a lock, or its key changed.
        if (drawing() % 8 == 0) {
          const std::size_t changed = drawing() % made.size();
          if (drawing() % 3 == 0) {
            const std::uint32_t bits = textures[changed].format.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
            const std::uint32_t key = static_cast<std::uint32_t>(drawing()) & bits;
            pf::DDColorKey colourKey{key, key};
            made[changed]->SetColorKey(pf::DDCKEY_SRCBLT, &colourKey);
          } else {
            pf::SurfaceDesc locked{};
            locked.size = sizeof locked;
            ASSERT_EQ(made[changed]->Lock(nullptr, &locked, pf::DDLOCK_WAIT, nullptr), pf::DD_OK);
            const std::uint32_t rowBytes = locked.width * locked.pixelFormat.bitCount / 8;
            const std::uint32_t first = drawing() % locked.height, last = first + drawing() % (locked.height - first);
            const bool flat = drawing() % 2 == 0;
            const std::uint32_t value = static_cast<std::uint32_t>(drawing());
            for (std::uint32_t y = first; y <= last; ++y) {
              auto* row = static_cast<std::uint8_t*>(locked.surface) + static_cast<std::ptrdiff_t>(y) * locked.pitch;
              for (std::uint32_t x = 0; x < rowBytes; ++x) {
                const std::uint32_t shift = 8 * (x % (locked.pixelFormat.bitCount / 8));
                row[x] = static_cast<std::uint8_t>(flat ? value >> shift : drawing());
              }
            }
            made[changed]->Unlock(nullptr);
          }
        }
        // Now and then a viewport inside the target (or the whole target again).
        if (drawing() % 5 == 0) {
          const auto below = [&](std::uint32_t limit) { return static_cast<std::uint32_t>(drawing() % limit); };
          const std::uint32_t width = static_cast<std::uint32_t>(targetW), height = static_cast<std::uint32_t>(targetH);
          const std::uint32_t vx = below(width), vy = below(height);
          pf::D3DViewport7 viewport{vx, vy, 1 + below(width - vx), 1 + below(height - vy), 0.0f, 1.0f};
          if (drawing() % 3 == 0) viewport = pf::D3DViewport7{0, 0, width, height, 0.0f, 1.0f};
          EXPECT_EQ(device_->SetViewport(&viewport), pf::DD_OK);
        }
        const std::size_t which = drawing() % made.size();
        const RandomTexture& t = textures[which];
        ModulateStage0(made[which]);
        device_->SetRenderState(pf::D3DRS_TEXTUREFACTOR,
                                drawing() % 3 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(drawing()));
        using TS = pf::D3DTextureStageState;
        const auto stage = [&](TS state, std::uint32_t value) { device_->SetTextureStageState(0, state, value); };
        switch (drawing() % 8) {
          case 0: stage(pf::D3DTSS_COLOROP, pf::D3DTOP_SELECTARG1); break;
          case 1: stage(pf::D3DTSS_COLOROP, pf::D3DTOP_SELECTARG2);
                  stage(pf::D3DTSS_COLORARG1, pf::D3DTA_DIFFUSE); stage(pf::D3DTSS_COLORARG2, pf::D3DTA_TEXTURE); break;
          case 2: stage(pf::D3DTSS_COLORARG2, pf::D3DTA_TFACTOR); break;
          case 3: stage(pf::D3DTSS_COLORARG1, pf::D3DTA_CURRENT); stage(pf::D3DTSS_COLORARG2, pf::D3DTA_TEXTURE); break;
          case 4: stage(pf::D3DTSS_COLOROP, pf::D3DTOP_MODULATE2X); break;
          default: break;  // modulate by the diffuse colour
        }
        switch (drawing() % 9) {
          case 0: stage(pf::D3DTSS_ALPHAOP, pf::D3DTOP_DISABLE); break;
          case 1: stage(pf::D3DTSS_ALPHAOP, pf::D3DTOP_SELECTARG1); break;
          case 2: stage(pf::D3DTSS_ALPHAOP, pf::D3DTOP_SELECTARG2); break;
          case 3:
            stage(pf::D3DTSS_ALPHAOP, pf::D3DTOP_SELECTARG1);
            stage(pf::D3DTSS_ALPHAARG1, pf::D3DTA_TFACTOR);
            break;
          case 4: stage(pf::D3DTSS_ALPHAARG2, pf::D3DTA_TFACTOR); break;
          case 5: stage(pf::D3DTSS_ALPHAARG1, pf::D3DTA_CURRENT); stage(pf::D3DTSS_ALPHAARG2, pf::D3DTA_TEXTURE); break;
          case 6: stage(pf::D3DTSS_ALPHAARG2, pf::D3DTA_TEXTURE); break;  // texture times texture: general
          default: break;
        }
        if (drawing() % 6 == 0) {
          stage(pf::D3DTSS_ADDRESS, drawing() % 2 ? pf::D3DTADDRESS_BORDER : pf::D3DTADDRESS_WRAP);
        }
        switch (drawing() % 6) {
          case 0: device_->SetRenderState(pf::D3DRS_ALPHABLENDENABLE, 0); break;
          case 1: Blend(pf::D3DBLEND_ONE, pf::D3DBLEND_ZERO); break;
          case 2: case 3: Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_INVSRCALPHA); break;
          case 4: Blend(pf::D3DBLEND_SRCALPHA, pf::D3DBLEND_ONE); break;
          default: Blend(pf::D3DBLEND_ONE, pf::D3DBLEND_ONE); break;
        }
        const std::uint32_t alphaFuncs[] = {0, 0, pf::D3DCMP_GREATER, pf::D3DCMP_GREATEREQUAL, pf::D3DCMP_ALWAYS,
                                            pf::D3DCMP_LESS};
        const std::uint32_t alphaFunc = alphaFuncs[drawing() % 6];
        device_->SetRenderState(pf::D3DRS_ALPHATESTENABLE, alphaFunc != 0);
        device_->SetRenderState(pf::D3DRS_ALPHAFUNC, alphaFunc != 0 ? alphaFunc : pf::D3DCMP_ALWAYS);
        const std::uint32_t refs[] = {0, 1, 128, 254, 255, static_cast<std::uint32_t>(drawing() % 256)};
        device_->SetRenderState(pf::D3DRS_ALPHAREF, refs[drawing() % 6]);
        device_->SetRenderState(pf::D3DRS_COLORKEYENABLE, drawing() % 2);
        const std::uint32_t filters[] = {pf::D3DTFG_POINT, pf::D3DTFG_LINEAR};
        const std::uint32_t mag = filters[drawing() % 2];
        stage(pf::D3DTSS_MAGFILTER, mag);
        stage(pf::D3DTSS_MINFILTER, drawing() % 4 == 0 ? filters[drawing() % 2] : mag);
        device_->SetRenderState(pf::D3DRS_SHADEMODE, drawing() % 3 == 0 ? pf::D3DSHADE_FLAT : pf::D3DSHADE_GOURAUD);
        const std::uint32_t diffuses[] = {0xFFFFFFFFu, 0x70FFFFFFu, 0x00FFFFFFu, 0x01FFFFFFu,
                                          (static_cast<std::uint32_t>(drawing()) & 0xFF) << 24 | 0xFFFFFF,
                                          static_cast<std::uint32_t>(drawing())};
        const std::uint32_t diffuse = diffuses[drawing() % 6];
        const auto fraction = [&](int steps) { return static_cast<float>(drawing() % steps) / steps; };
        std::vector<TexturedVertex> list;
        const int quads = 1 + static_cast<int>(drawing() % 4);
        const bool strip = quads == 1 && drawing() % 2 == 0;
        for (int q = 0; q < quads; ++q) {
          const int kind = static_cast<int>(drawing() % 6);
          // Texels of the quad: a part of the texture, sometimes reaching past its edges.
          const int tw = 1 + static_cast<int>(drawing() % t.width), th = 1 + static_cast<int>(drawing() % t.height);
          const int sx = static_cast<int>(drawing() % (t.width - tw + 1));
          const int sy = static_cast<int>(drawing() % (t.height - th + 1));
          float tx0 = static_cast<float>(sx), ty0 = static_cast<float>(sy), tx1 = tx0 + tw, ty1 = ty0 + th;
          if (drawing() % 5 == 0) tx0 -= fraction(8) * 2, tx1 += fraction(8) * 2;
          const bool centred = drawing() % 2 == 0;
          const float offsets[] = {0.0f, 0.0f, 1.0f / 512, -1.0f / 512, 1.0f / 256, 0.25f, -0.25f, 0.4f, 0.5f};
          const float dx = offsets[drawing() % 9], dy = offsets[drawing() % 9];
          const float corner = centred ? 0.0f : -0.5f;
          float x = static_cast<float>(static_cast<int>(drawing() % (targetW + 20)) - 10) + corner + dx;
          float y = static_cast<float>(static_cast<int>(drawing() % (targetH + 10)) - 5) + corner + dy;
          float scaleX = 1, scaleY = 1;
          if (kind == 1) scaleX = scaleY = 0.5f + fraction(64) * 1.5f;
          if (kind == 2) scaleX = 0.3f + fraction(256) * 3, scaleY = 0.3f + fraction(256) * 3;
          const float shiftU = centred ? 0.5f : 0.0f;
          float u0 = (tx0 + shiftU + dx) / t.width, v0 = (ty0 + shiftU + dy) / t.height;
          float u1 = (tx1 + shiftU + dx) / t.width, v1 = (ty1 + shiftU + dy) / t.height;
          if (kind == 3) std::swap(u0, u1);
          if (kind == 4) std::swap(v0, v1);
          const float x1 = x + (tx1 - tx0) * scaleX, y1 = y + (ty1 - ty0) * scaleY;
          TexturedVertex c[4] = {{x, y, 0, 1, diffuse, u0, v0}, {x1, y, 0, 1, diffuse, u1, v0},
                                 {x, y1, 0, 1, diffuse, u0, v1}, {x1, y1, 0, 1, diffuse, u1, v1}};
          if (kind == 5) {
            const float angle = fraction(360) * 6.2831853f, cx = (x + x1) / 2, cy = (y + y1) / 2;
            for (TexturedVertex& vertex : c) {
              const float ox = vertex.x - cx, oy = vertex.y - cy;
              vertex.x = cx + ox * std::cos(angle) - oy * std::sin(angle);
              vertex.y = cy + ox * std::sin(angle) + oy * std::cos(angle);
            }
          }
          if (drawing() % 6 == 0) c[drawing() % 4].diffuse = static_cast<std::uint32_t>(drawing());
          if (strip) list.insert(list.end(), c, c + 4);
          else list.insert(list.end(), {c[0], c[1], c[2], c[3], c[2], c[1]});
        }
        Draw(strip ? pf::D3DPT_TRIANGLESTRIP : pf::D3DPT_TRIANGLELIST, list);
      }
      results[fast] = RawTarget();
    }
    EXPECT_EQ(results[0], results[1]) << "round " << round;
  }
}

}  // namespace
