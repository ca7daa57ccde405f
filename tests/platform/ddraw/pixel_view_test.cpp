// Conversions of pixels between layouts: the conversion worked out once for a run of pixels gives
// every pixel what the per-pixel functions give it, one by one and as rows, for every 16-bit value
// and for 24- and 32-bit values, between layouts of channels 1 to 8 bits wide and wider than 8.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/ddraw/pixel_view.h"

namespace {

using pf::pixels::Layout;
using pf::pixels::View;

View ViewOf(const Layout& layout) { return View{nullptr, 0, 0, 0, layout, nullptr}; }

TEST(PixelConversion, GivesWhatThePerPixelFunctionsGive) {
  const Layout layouts[] = {
      pf::pixels::Rgb565(),
      pf::pixels::Rgb555(),
      Layout{16, 0x0F00, 0x00F0, 0x000F, 0xF000},     // 4:4:4:4
      Layout{16, 0x7C00, 0x03E0, 0x001F, 0x8000},     // 1:5:5:5
      Layout{16, 0xE000, 0x1C00, 0x0300, 0x00FF},     // 3:3:2 above an alpha byte
      Layout{16, 0x8000, 0x4000, 0x2000, 0},          // a bit a channel
      pf::pixels::Rgb888(),
      pf::pixels::Xrgb8888(),
      Layout{32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},   // 10 bits a channel
  };
  std::mt19937 random(7);
  for (const Layout& from : layouts) {
    std::vector<std::uint32_t> raws;
    if (from.bitsPerPixel == 16) {
      for (std::uint32_t raw = 0; raw < 0x10000; ++raw) raws.push_back(raw);
    } else {
      for (int n = 0; n < 20000; ++n) raws.push_back(static_cast<std::uint32_t>(random()));
    }
    for (const Layout& to : layouts) {
      const View source = ViewOf(from), destination = ViewOf(to);
      const pf::pixels::PixelConversion convert(destination, source);
      // The same pixels as one row, in the destination's bytes, less a few so that the row ends
      // part way through a step.
      const int sourceBytes = from.bitsPerPixel / 8, destinationBytes = to.bitsPerPixel / 8;
      const int count = static_cast<int>(raws.size()) - 5;
      std::vector<std::uint8_t> row(raws.size() * 4), converted(raws.size() * 4 + 32, 0xAB);
      for (int x = 0; x < count; ++x) pf::pixels::WriteRaw(&row[x * sourceBytes], sourceBytes, raws[x]);
      convert.ConvertRow(converted.data(), destinationBytes, row.data(), sourceBytes, count);
      EXPECT_EQ(converted[static_cast<std::size_t>(count) * destinationBytes], 0xAB) << "wrote past the row";
      int wrong = 0;
      for (int x = 0; x < count && wrong < 3; ++x) {
        const std::uint32_t raw = pf::pixels::ReadRaw(&row[x * sourceBytes], sourceBytes);
        const std::uint32_t expected = pf::pixels::RgbToRaw(destination, pf::pixels::RawToRgb(source, raw));
        const std::uint32_t got = pf::pixels::ReadRaw(&converted[x * destinationBytes], destinationBytes);
        if (got != expected) ADD_FAILURE() << "row pixel " << x << std::hex << ": 0x" << got << " for 0x" << expected;
        wrong += got != expected;
      }
      for (const std::uint32_t raw : raws) {
        const std::uint32_t expected = pf::pixels::RgbToRaw(destination, pf::pixels::RawToRgb(source, raw));
        if (convert(raw) != expected && ++wrong <= 3) {
          ADD_FAILURE() << std::hex << "0x" << raw << " from masks " << from.red << "/" << from.green << "/"
                        << from.blue << " to " << to.red << "/" << to.green << "/" << to.blue << ": 0x" << convert(raw)
                        << " for 0x" << expected;
        }
      }
    }
  }
}

TEST(PixelConversion, PaletteLayoutsGoThroughThePalette) {
  std::uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<std::uint32_t>(i) * 0x010203u & 0xFFFFFF;
  const View indexed{nullptr, 0, 0, 0, pf::pixels::Palette8(), palette};
  const View wide = ViewOf(pf::pixels::Xrgb8888());
  const pf::pixels::PixelConversion toWide(wide, indexed), toIndexed(indexed, wide);
  for (std::uint32_t index = 0; index < 256; ++index) {
    EXPECT_EQ(toWide(index), palette[index]);
    EXPECT_EQ(toIndexed(palette[index]), pf::pixels::RgbToRaw(indexed, palette[index]));
  }
}

}  // namespace
