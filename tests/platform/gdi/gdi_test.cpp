// The GDI stand-in: DIB row order, the window device context, conversions between device contexts,
// device capabilities, display settings and the modifier keys.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ddraw/ddraw_testing.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/testing.h"
#include "tests/platform/ddraw/ddraw_test_window.h"

namespace {

using namespace ddraw_test;

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SetVirtualClock(true);
    // Resetting here and again in TearDown keeps a display mode changed by one test, as
    // DeviceCapsAndDisplaySettingsFollowTheDisplayMode does, from reaching the next.
    pf::testing::ResetDisplayStandIn();
    window_ = OpenTestWindow(8, 8);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    pf::DestroyWindow(window_);
    // A FailNextCalls count that a test did not use up is dropped, so it cannot fail a call in a
    // later test.
    pf::testing::ClearFaults();
    pf::testing::ResetDisplayStandIn();
  }

  // A 1 x 4 DIB of 32-bit pixels 0x000001 .. 0x000004 in memory order.
  static pf::BitmapInfo FourRowDib(bool topDown) {
    pf::BitmapInfo info{};
    // A negative height marks the DIB top-down; with width 1 each 32-bit pixel is a whole row, so
    // an array {1, 2, 3, 4} passed as bits gives one value per row.
    info.header = pf::BitmapInfoHeader{40, 1, topDown ? -4 : 4, 1, 32, pf::BI_RGB, 0, 0, 0, 0, 0};
    return info;
  }

  static std::uint32_t ShownPixel(int x, int y) {
    std::vector<std::uint32_t> frame;
    int width = 0, height = 0;
    pf::testing::LastPresentedFrame(&frame, &width, &height);
    // A point outside the presented frame gives 0xDEADBEEF instead of an index past the vector, so
    // such a check fails with a visible value.
    return x < width && y < height ? frame[static_cast<std::size_t>(y) * width + x] : 0xDEADBEEF;
  }

  pf::WindowHandle window_ = nullptr;
};

TEST_F(GdiTest, StretchDIBitsCountsSourceRowsFromTheBottomForBothRowOrders) {
  const std::uint32_t rows[4] = {1, 2, 3, 4};
  pf::DeviceContext dc = pf::GetDC(window_);
  ASSERT_NE(dc, nullptr);
  struct Case {
    bool topDown;
    int sourceY;
    std::uint32_t expected;   // the memory row that lands on the window
  };
  // Source row 0 of a bottom-up DIB is its first memory row (the picture's bottom); a top-down DIB
  // takes the same rule, so row 0 is its last memory row.
  const Case cases[] = {{false, 0, 1}, {false, 3, 4}, {true, 0, 4}, {true, 3, 1}, {true, 1, 3}};
  // Example: top-down, source row 1 counts one up from the bottom memory row (value 4), so it is
  // the third memory row and shows 3.
  for (const Case& c : cases) {
    pf::BitmapInfo info = FourRowDib(c.topDown);
    EXPECT_EQ(pf::StretchDIBits(dc, 0, 0, 1, 1, 0, c.sourceY, 1, 1, rows, &info, pf::DIB_RGB_COLORS, pf::SRCCOPY), 1);
    EXPECT_EQ(ShownPixel(0, 0), c.expected) << "top-down " << c.topDown << " row " << c.sourceY;
  }
  // Stretched twice in both directions, nearest neighbour.
  pf::BitmapInfo info = FourRowDib(true);
  // The source rectangle is rows 2 and 3 from the bottom of a top-down DIB, memory rows 1 and 0;
  // doubled, window rows 0 and 1 show 1 and rows 2 and 3 show 2. The result is 2, the source
  // height in rows.
  ASSERT_EQ(pf::StretchDIBits(dc, 2, 0, 2, 4, 0, 2, 1, 2, rows, &info, pf::DIB_RGB_COLORS, pf::SRCCOPY), 2);
  EXPECT_EQ(ShownPixel(2, 0), 1u);
  EXPECT_EQ(ShownPixel(3, 1), 1u);
  EXPECT_EQ(ShownPixel(2, 2), 2u);
  // This raster operation is refused: no rows are drawn and 0 comes back.
  EXPECT_EQ(pf::StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, rows, &info, pf::DIB_RGB_COLORS, 0x00EE0086), 0);
  pf::ReleaseDC(window_, dc);
}

TEST_F(GdiTest, SetDIBitsToDeviceShowsATopDownBitfieldsPicture) {
  std::uint16_t pixels[2 * 2] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  pf::BitmapInfo info{};
  // Height -2 makes the first two pixels the top row; with BI_BITFIELDS the red, green and blue
  // masks come from colors[0..2], here 5:6:5, and full 5- or 6-bit channels widen to 0xFF.
  info.header = pf::BitmapInfoHeader{40, 2, -2, 1, 16, pf::BI_BITFIELDS, 0, 0, 0, 0, 0};
  info.colors[0] = 0xF800;
  info.colors[1] = 0x07E0;
  info.colors[2] = 0x001F;
  pf::DeviceContext dc = pf::GetDC(window_);
  EXPECT_EQ(pf::SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, pixels, &info, pf::DIB_RGB_COLORS), 2);
  EXPECT_EQ(ShownPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(ShownPixel(1, 0), 0x00FF00u);
  EXPECT_EQ(ShownPixel(0, 1), 0x0000FFu);
  EXPECT_EQ(ShownPixel(1, 1), 0xFFFFFFu);
  pf::ReleaseDC(window_, dc);
}

// Unscaled copies, as every software-rendered frame is, clipped by the window on each side and by the
// picture where the source rectangle runs past it; nothing outside the rectangle changes.
TEST_F(GdiTest, UnscaledDIBCopiesAreClippedByTheWindowAndByThePicture) {
  std::uint32_t picture[4 * 4];
  // Every picture pixel is distinct and nonzero, so any copied pixel differs from the blank 0 and
  // from every other.
  for (int i = 0; i < 16; ++i) picture[i] = 0x010101u * static_cast<std::uint32_t>(i + 1);
  pf::BitmapInfo info{};
  info.header = pf::BitmapInfoHeader{40, 4, -4, 1, 32, pf::BI_RGB, 0, 0, 0, 0, 0};
  const std::uint32_t blank[8 * 8] = {};
  pf::BitmapInfo blankInfo{};
  blankInfo.header = pf::BitmapInfoHeader{40, 8, -8, 1, 32, pf::BI_RGB, 0, 0, 0, 0, 0};
  struct Case {
    int x, y, width, height, sourceX, sourceY;
  };
  // Cases run off the left and top, off the right and bottom, copy an inner part, start the source
  // past the picture, start it left of the picture, and fill the whole window.
  const Case cases[] = {{-2, -1, 4, 4, 0, 0}, {6, 5, 4, 4, 0, 0}, {1, 2, 3, 2, 1, 1},
                        {0, 0, 4, 4, 2, 2},   {3, 3, 4, 4, -1, 0}, {0, 0, 8, 8, 0, 0}};
  pf::DeviceContext dc = pf::GetDC(window_);
  for (const Case& c : cases) {
    // The window is blanked before each case so pixels from the case before cannot pass for this
    // one's.
    ASSERT_EQ(pf::SetDIBitsToDevice(dc, 0, 0, 8, 8, 0, 0, 0, 8, blank, &blankInfo, pf::DIB_RGB_COLORS), 8);
    pf::StretchDIBits(dc, c.x, c.y, c.width, c.height, c.sourceX, c.sourceY, c.width, c.height, picture, &info,
                      pf::DIB_RGB_COLORS, pf::SRCCOPY);
    std::vector<std::uint32_t> frame;
    int width = 0, height = 0;
    pf::testing::LastPresentedFrame(&frame, &width, &height);
    ASSERT_GE(width, 8);
    ASSERT_GE(height, 8);
    // Example: sourceY 2 and height 4 give top -2, so memory rows -2 and -1 do not exist and only
    // picture rows 0 and 1 land, at window rows 2 and 3.
    const int top = 4 - c.sourceY - c.height;   // source rows count from the picture's bottom
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int sx = c.sourceX + x - c.x, sy = top + y - c.y;
        const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
        const std::uint32_t expected = inside && sx >= 0 && sx < 4 && sy >= 0 && sy < 4 ? picture[sy * 4 + sx] : 0;
        EXPECT_EQ(frame[static_cast<std::size_t>(y) * width + x], expected)
            << "at " << x << "," << y << " copying to " << c.x << "," << c.y << " from " << c.sourceX << ","
            << c.sourceY;
      }
    }
  }
  pf::ReleaseDC(window_, dc);
}

TEST_F(GdiTest, BitBltAndGetDIBitsConvertBetweenFormats) {
  pf::DeviceContext window = pf::GetDC(window_);
  pf::BitmapInfo info = FourRowDib(true);
  const std::uint32_t rows[4] = {0x10FF8040, 0x00123456, 0, 0};
  // Rows 2 and 3 from the bottom of the top-down DIB are memory rows 1 and 0, so window row 0 gets
  // 0x10FF8040 and row 1 gets 0x00123456.
  pf::StretchDIBits(window, 0, 0, 1, 2, 0, 2, 1, 2, rows, &info, pf::DIB_RGB_COLORS, pf::SRCCOPY);
  pf::DeviceContext memory = pf::CreateCompatibleDC(window);
  pf::GdiObject bitmap = pf::CreateCompatibleBitmap(window, 4, 4);
  pf::GdiObject stock = pf::SelectObject(memory, bitmap);
  ASSERT_NE(stock, nullptr);
  // A bitmap selected into a context cannot be deleted until it is selected out again, as happens
  // further down.
  EXPECT_FALSE(pf::DeleteObject(bitmap));   // still selected
  EXPECT_TRUE(pf::BitBlt(memory, 0, 0, 4, 4, window, 0, 0, pf::SRCCOPY));
  EXPECT_FALSE(pf::BitBlt(memory, 0, 0, 4, 4, window, 0, 0, 0x00EE0086));

  // Read back as a top-down 5:6:5 DIB.
  pf::BitmapInfo readInfo{};
  readInfo.header = pf::BitmapInfoHeader{40, 4, -4, 1, 16, pf::BI_BITFIELDS, 0, 0, 0, 0, 0};
  readInfo.colors[0] = 0xF800;
  readInfo.colors[1] = 0x07E0;
  readInfo.colors[2] = 0x001F;
  std::uint16_t read[4 * 4] = {};
  // GetDIBits returns the 4 rows read; worked: 0xFF8040 keeps 5:6:5 high bits 31, 32, 8, giving
  // 0xF800 | 0x0400 | 0x0008 = 0xFC08.
  EXPECT_EQ(pf::GetDIBits(memory, bitmap, 0, 4, read, &readInfo, pf::DIB_RGB_COLORS), 4);
  EXPECT_EQ(read[0], 0xFC08);    // 0xFF8040: the top byte of the 32-bit pixel is no colour
  EXPECT_EQ(read[4], 0x11AA);    // 0x123456
  // Only the next BitBlt is failed; the section copy below still works.
  pf::testing::FailNextCalls("BitBlt", 1);
  EXPECT_FALSE(pf::BitBlt(memory, 0, 0, 1, 1, window, 0, 0, pf::SRCCOPY));

  // A 5:6:5 DIB section written into the 32-bit window: the pixels come out widened, top byte 0.
  void* bits = nullptr;
  pf::GdiObject section = pf::CreateDIBSection(memory, &readInfo, pf::DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  // 0x8410 holds 5:6:5 values 16, 32, 16; widened by repeating high bits they become 0x84, 0x82,
  // 0x84, which is why the window shows 0x848284.
  static_cast<std::uint16_t*>(bits)[1] = 0x8410;   // row 0, column 1
  pf::SelectObject(memory, section);
  // Selecting the section out of memory released the bitmap, so deleting it now succeeds.
  EXPECT_TRUE(pf::DeleteObject(bitmap));
  // The 4 x 4 copy at (6, 6) is clipped to the 8 x 8 window, so section pixel (1, 0) lands at (7,
  // 6).
  EXPECT_TRUE(pf::BitBlt(window, 6, 6, 4, 4, memory, 0, 0, pf::SRCCOPY));
  EXPECT_EQ(ShownPixel(7, 6), 0x848284u);
  pf::BitmapDescription description{};
  ASSERT_EQ(pf::GetObject(section, sizeof description, &description), static_cast<int>(sizeof description));
  // Four 16-bit pixels make an 8-byte row; the description points at the same memory
  // CreateDIBSection handed back.
  EXPECT_EQ(description.widthBytes, 8);
  EXPECT_EQ(description.bits, bits);
  pf::SelectObject(memory, stock);
  EXPECT_TRUE(pf::DeleteObject(section));
  EXPECT_TRUE(pf::DeleteDC(memory));
  pf::ReleaseDC(window_, window);
}

TEST_F(GdiTest, DeviceCapsAndDisplaySettingsFollowTheDisplayMode) {
  EXPECT_EQ(pf::GetDeviceCaps(nullptr, pf::BITSPIXEL), 32);
  EXPECT_EQ(pf::GetDeviceCaps(nullptr, pf::PLANES), 1);
  EXPECT_EQ(pf::GetDeviceCaps(nullptr, pf::VREFRESH), 60);
  pf::DevMode mode{};
  mode.size = sizeof mode;
  mode.fields = pf::DM_BITSPERPEL | pf::DM_PELSWIDTH | pf::DM_PELSHEIGHT | pf::DM_DISPLAYFREQUENCY;
  mode.bitsPerPel = 16;
  mode.pelsWidth = 640;
  mode.pelsHeight = 480;
  mode.displayFrequency = 85;
  // Asking for 85 Hz makes the whole mode fail; with the frequency field cleared the same 640 x
  // 480 x 16 mode is taken.
  EXPECT_EQ(pf::ChangeDisplaySettings(&mode, pf::CDS_FULLSCREEN), pf::DISP_CHANGE_BADMODE);
  mode.fields &= ~static_cast<std::uint32_t>(pf::DM_DISPLAYFREQUENCY);
  EXPECT_EQ(pf::ChangeDisplaySettings(&mode, 0), pf::DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(pf::GetDeviceCaps(nullptr, pf::BITSPIXEL), 16);
  EXPECT_EQ(pf::GetSystemMetrics(pf::SM_CXSCREEN), 640);
  pf::testing::FailNextCalls("ChangeDisplaySettings", 1);
  EXPECT_EQ(pf::ChangeDisplaySettings(&mode, 0), pf::DISP_CHANGE_FAILED);
  // A null mode returns to the default display, whose width is 1024.
  EXPECT_EQ(pf::ChangeDisplaySettings(nullptr, 0), pf::DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(pf::GetSystemMetrics(pf::SM_CXSCREEN), 1024);
  // The refresh rate reported can be set apart from the mode, here to 1.
  pf::testing::SetReportedRefreshRate(1);
  EXPECT_EQ(pf::GetDeviceCaps(nullptr, pf::VREFRESH), 1);
}

TEST_F(GdiTest, ShiftStateFollowsTheHostKeys) {
  EXPECT_EQ(pf::GetKeyState(pf::VK_SHIFT) & 0x80, 0);
  pf::testing::InjectKey(229, true);   // right shift
  // Pumping delivers the injected key before the key state is read.
  PumpMessages();
  EXPECT_NE(pf::GetKeyState(pf::VK_SHIFT) & 0x80, 0);
  // The whole control state is compared, not just the down bit, so it shows neither down nor
  // toggled.
  EXPECT_EQ(pf::GetKeyState(pf::VK_CONTROL), 0);
}

// An unscaled copy from a 32-bit DIB section, clipped on every side, from top-down and bottom-up
// sources: each pixel lands where the source rectangle puts it, nothing else changes; into a like
// section as it stands, into a 5:6:5 section converted.
TEST_F(GdiTest, BitBltBetweenSectionsClipsOnEverySide) {
  struct Case {
    int x, y, width, height, sourceX, sourceY;
    bool sourceTopDown;
  };
  const Case cases[] = {
      {0, 0, 4, 4, 0, 0, true},  {2, -1, 4, 4, -1, 0, true}, {-2, 1, 5, 5, 1, -2, false},
      {1, 1, 2, 2, 2, 2, false}, {3, 3, 4, 4, 3, 3, true},   {0, 0, 4, 4, 4, 0, true},
  };
  // Source pixel (x, y), whichever way its rows are stored, and as a 5:6:5 target holds it.
  const auto pixel = [](int x, int y) {
    // Each of the 16 positions gives a different colour; example (0, 0): 0x100 * 0x0F1F3F masked
    // to 24 bits is 0x1F3F00.
    return (0x100u + static_cast<std::uint32_t>(y * 16 + x)) * 0x0F1F3Fu & 0xFFFFFF;
  };
  // Keeps the top 5, 6 and 5 bits of each channel; example 0x1F3F00 becomes 0x1800 | 0x01E0 | 0 =
  // 0x19E0.
  const auto narrowed = [](std::uint32_t rgb) { return (rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x1F); };
  pf::DeviceContext window = pf::GetDC(window_);
  for (const bool convert : {false, true}) {
    for (const Case& c : cases) {
      pf::BitmapInfo info{};
      info.header = pf::BitmapInfoHeader{40, 4, c.sourceTopDown ? -4 : 4, 1, 32, pf::BI_RGB, 0, 0, 0, 0, 0};
      pf::DeviceContext from = pf::CreateCompatibleDC(window), to = pf::CreateCompatibleDC(window);
      void* sourceBits = nullptr;
      void* targetBits = nullptr;
      pf::GdiObject source = pf::CreateDIBSection(from, &info, pf::DIB_RGB_COLORS, &sourceBits, nullptr, 0);
      // The target is always top-down, so below its pixel (x, y) is at index y * 4 + x whatever
      // the source order.
      info.header.height = -4;
      if (convert) {
        info.header.bitCount = 16;
        info.header.compression = pf::BI_BITFIELDS;
        info.colors[0] = 0xF800;
        info.colors[1] = 0x07E0;
        info.colors[2] = 0x001F;
      }
      pf::GdiObject target = pf::CreateDIBSection(to, &info, pf::DIB_RGB_COLORS, &targetBits, nullptr, 0);
      ASSERT_NE(source, nullptr);
      ASSERT_NE(target, nullptr);
      auto* in = static_cast<std::uint32_t*>(sourceBits);
      for (int y = 0; y < 4; ++y) {
        // A bottom-up source stores picture row y in memory row 3 - y, so both orders hold the
        // same picture.
        for (int x = 0; x < 4; ++x) in[(c.sourceTopDown ? y : 3 - y) * 4 + x] = pixel(x, y);
      }
      // The target starts zeroed, so every pixel outside the copied rectangle must read 0.
      std::memset(targetBits, 0, convert ? 16 * 2 : 16 * 4);
      pf::GdiObject oldFrom = pf::SelectObject(from, source), oldTo = pf::SelectObject(to, target);
      pf::BitBlt(to, c.x, c.y, c.width, c.height, from, c.sourceX, c.sourceY, pf::SRCCOPY);
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          // Unlike the StretchDIBits case, BitBlt source coordinates count from the picture's top,
          // for both source row orders.
          const int sx = x - c.x + c.sourceX, sy = y - c.y + c.sourceY;
          // Example: in case (-2, 1, 5, 5, 1, -2) target pixel (0, 1) maps to source (3, -2),
          // above the picture, so it stays 0.
          const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height && sx >= 0 && sx < 4 &&
                              sy >= 0 && sy < 4;
          const std::uint32_t shown = convert ? static_cast<std::uint16_t*>(targetBits)[y * 4 + x]
                                              : static_cast<std::uint32_t*>(targetBits)[y * 4 + x];
          const std::uint32_t expected = inside ? (convert ? narrowed(pixel(sx, sy)) : pixel(sx, sy)) : 0u;
          EXPECT_EQ(shown, expected) << convert << " " << c.x << "," << c.y << " at " << x << "," << y;
        }
      }
      // Both sections are selected out first, since a selected object cannot be deleted.
      pf::SelectObject(from, oldFrom);
      pf::SelectObject(to, oldTo);
      pf::DeleteObject(source);
      pf::DeleteObject(target);
      pf::DeleteDC(from);
      pf::DeleteDC(to);
    }
  }
  pf::ReleaseDC(window_, window);
}

}  // namespace
