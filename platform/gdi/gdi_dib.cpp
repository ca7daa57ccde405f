// Device-independent bitmaps: DIB sections, StretchDIBits, SetDIBitsToDevice and GetDIBits.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/kernel_testing.h"

namespace pf {
namespace gdi {
namespace {

// Bytes per stored row, rounded up to a multiple of 4: 3 pixels at 24 bits give (72 + 31) / 32 * 4
// = 12 bytes, so 9 bytes of pixels and 3 of padding.
int Stride(int width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Copies all 256 colour entries whatever the header says, keeping only the low 24 bits; the
// palette must have room for 256 values.
void PaletteFromColors(const BitmapInfo* info, std::uint32_t* palette) {
  for (int i = 0; i < 256; ++i) palette[i] = info->colors[i] & 0xFFFFFF;   // blue, green, red, 0 bytes
}

}  // namespace

bool DibLayout(const BitmapInfo* info, pixels::Layout* out) {
  // A negative height is allowed and means the rows are stored top-down; a zero height, a width of
  // zero or less, or more than one plane is refused.
  if (info == nullptr || info->header.width <= 0 || info->header.height == 0 || info->header.planes != 1) return false;
  const BitmapInfoHeader& h = info->header;
  // With bitfields the first three colour entries are the masks, and the call succeeds only when
  // all three are nonzero.
  if (h.compression == BI_BITFIELDS) {
    if (h.bitCount != 16 && h.bitCount != 32) return false;
    *out = pixels::Layout{h.bitCount, info->colors[0], info->colors[1], info->colors[2], 0};
    return info->colors[0] != 0 && info->colors[1] != 0 && info->colors[2] != 0;
  }
  if (h.compression != BI_RGB) return false;
  // Uncompressed 16-bit pixels are read as 555 and 32-bit as X888; every other depth, 1 and 4 bits
  // included, is refused.
  switch (h.bitCount) {
    case 8: *out = pixels::Palette8(); return true;
    case 16: *out = pixels::Rgb555(); return true;
    case 24: *out = pixels::Rgb888(); return true;
    case 32: *out = pixels::Xrgb8888(); return true;
    default: return false;
  }
}

// The view always reads row 0 as the top of the picture. paletteOut is filled and pointed to only
// for 8-bit layouts, so it must outlive the view.
pixels::View DibView(const void* bits, const BitmapInfo* info, const pixels::Layout& layout,
                     std::uint32_t* paletteOut) {
  const int width = info->header.width;
  const int height = std::abs(info->header.height);
  const int stride = Stride(width, info->header.bitCount);
  // The same view type serves reads and writes; GetDIBits writes into the caller's bits through
  // it.
  auto* base = static_cast<std::uint8_t*>(const_cast<void*>(bits));
  const bool topDown = info->header.height < 0;
  if (layout.bitsPerPixel == 8) PaletteFromColors(info, paletteOut);
  pixels::View view{base, width, height, stride, layout, layout.bitsPerPixel == 8 ? paletteOut : nullptr};
  if (!topDown) {
    // For bottom-up storage the origin is the last stored row and the pitch is negative: with
    // height 4 and stride 12 the origin is base + 36 and each step moves 12 bytes back.
    view.origin = base + static_cast<std::ptrdiff_t>(height - 1) * stride;
    view.pitch = -stride;
  }
  return view;
}

namespace {

// An unscaled copy (the common BitBlt): whole clipped rows at once, the same pixels the general loop
// below would pick, copied between like layouts and converted a row at a time between others.
bool CopyClipped(const pixels::View& destination, const Rect& to, const pixels::View& source, const Rect& from) {
  // Adding the shift turns a destination coordinate into a source coordinate.
  const int shiftX = from.left - to.left, shiftY = from.top - to.top;
  // Clips to the target rectangle, the destination and the shifted source at once: with to.left -5
  // and from.left 10, shiftX is 15 and left is max(-5, 0, -15) = 0.
  const int left = std::max({to.left, 0, -shiftX});
  const int right = std::min({to.right, destination.width, source.width - shiftX});
  const int top = std::max({to.top, 0, -shiftY});
  const int bottom = std::min({to.bottom, destination.height, source.height - shiftY});
  // Nothing overlaps; the caller gets false, as from the general loop.
  if (left >= right || top >= bottom) return false;
  pixels::CopyPixels(destination, left, top, source, left + shiftX, top + shiftY, right - left, bottom - top);
  return true;
}

}  // namespace

// Nearest-neighbour scaling; returns whether any destination pixel was written.
bool StretchClipped(const pixels::View& destination, const Rect& to, const pixels::View& source, const Rect& from) {
  const std::int64_t dw = to.right - to.left, dh = to.bottom - to.top;
  const std::int64_t sw = from.right - from.left, sh = from.bottom - from.top;
  // A negative source width (from the rightmost column) mirrors the rows left to right.
  if (dw <= 0 || dh <= 0 || sw == 0 || sh <= 0) return false;
  const int db = pixels::BytesPerPixel(destination.layout), sb = pixels::BytesPerPixel(source.layout);
  // With the same layout the raw values are copied unchanged, so palette indices are not turned
  // into colours.
  const bool same = pixels::SameLayout(destination.layout, source.layout);   // palette indices stay
  // A mirrored source never takes this path, since its width is negative and dw is positive.
  if (dw == sw && dh == sh) return CopyClipped(destination, to, source, from);
  // Built once, before the loops, rather than for each pixel.
  const pixels::PixelConversion convert(destination, source);
  bool drew = false;
  for (int y = std::max(to.top, 0); y < std::min(to.bottom, destination.height); ++y) {
    // 64-bit arithmetic that truncates: with dh 4 and sh 2, the row offsets 0, 1, 2, 3 read source
    // rows 0, 0, 1, 1.
    const int sy = static_cast<int>(from.top + (y - to.top) * sh / dh);
    // Rows outside the source are skipped one at a time, so a partly overlapping source still
    // draws the rows it covers.
    if (sy < 0 || sy >= source.height) continue;
    std::uint8_t* out = pixels::PixelAddress(destination, 0, y);
    const std::uint8_t* in = pixels::PixelAddress(source, 0, sy);
    for (int x = std::max(to.left, 0); x < std::min(to.right, destination.width); ++x) {
      // Mirrored example: from.left 9, sw -10, dw 10 gives x offset 0 → 9 and 1 → 9 + (-10 / 10) =
      // 8.
      const int sx = static_cast<int>(from.left + (x - to.left) * sw / dw);
      if (sx < 0 || sx >= source.width) continue;
      std::uint32_t raw = pixels::ReadRaw(in + sx * sb, sb);
      if (!same) raw = convert(raw);
      pixels::WriteRaw(out + x * db, db, raw);
      drew = true;
    }
  }
  return drew;
}

}  // namespace gdi

GdiObject CreateDIBSection(DeviceContext, const BitmapInfo* info, std::uint32_t, void** bits, void*, std::uint32_t) {
  pixels::Layout layout{};
  // A forced test failure and an unusable header both return null, and *bits is then left
  // untouched.
  if (testing::ShouldFail("CreateDIBSection") || !gdi::DibLayout(info, &layout)) return nullptr;
  GdiObjectRecord* bitmap =
      gdi::NewBitmap(info->header.width, std::abs(info->header.height), layout, true, info->header.height < 0);
  if (layout.bitsPerPixel == 8) {
    for (int i = 0; i < 256; ++i) bitmap->palette[i] = info->colors[i] & 0xFFFFFF;
  }
  // The caller writes pixels straight into the bitmap's own memory.
  if (bits != nullptr) *bits = bitmap->memory.data();
  return bitmap;
}

int StretchDIBits(DeviceContext context, int x, int y, int width, int height, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BitmapInfo* info, std::uint32_t,
                  std::uint32_t rop) {
  pixels::Layout layout{};
  // Only SRCCOPY is drawn; every other raster operation returns 0.
  if (testing::ShouldFail("StretchDIBits") || bits == nullptr || rop != SRCCOPY || !gdi::DibLayout(info, &layout)) {
    return 0;
  }
  // Must live until WithPixels returns, because the source view points at it.
  std::uint32_t palette[256];
  pixels::View source = gdi::DibView(bits, info, layout, palette);
  // Rows count from the bottom of the picture, whichever way the rows are stored.
  const int top = source.height - sourceY - sourceHeight;
  bool ok = gdi::WithPixels(context, true, [&](const pixels::View& to) {
    gdi::StretchClipped(to, Rect{x, y, x + width, y + height}, source,
                        Rect{sourceX, top, sourceX + sourceWidth, top + sourceHeight});
  });
  // Reports WithPixels' result, not whether StretchClipped drew any pixel.
  return ok ? sourceHeight : 0;
}

int SetDIBitsToDevice(DeviceContext context, int x, int y, int width, int height, int sourceX, int sourceY,
                      int startScan, int lines, const void* bits, const BitmapInfo* info, std::uint32_t) {
  pixels::Layout layout{};
  // Only a band that starts at scan 0 is supported.
  if (testing::ShouldFail("SetDIBitsToDevice") || bits == nullptr || !gdi::DibLayout(info, &layout) ||
      startScan != 0 || lines <= 0) {
    return 0;
  }
  std::uint32_t palette[256];
  pixels::View source = gdi::DibView(bits, info, layout, palette);
  const int top = source.height - sourceY - height;
  bool ok = gdi::WithPixels(context, true, [&](const pixels::View& to) {
    // Both rectangles have the same size, so the drawing always goes through CopyClipped.
    gdi::StretchClipped(to, Rect{x, y, x + width, y + height}, source,
                        Rect{sourceX, top, sourceX + width, top + height});
  });
  return ok ? std::min(lines, source.height) : 0;
}

int GetDIBits(DeviceContext context, GdiObject bitmap, int startScan, int lines, void* bits, BitmapInfo* info,
              std::uint32_t) {
  if (testing::ShouldFail("GetDIBits") || !gdi::LiveObject(bitmap) || info == nullptr || startScan < 0) return 0;
  if (context != nullptr && !gdi::LiveContext(context)) return 0;
  // Query form: the header is filled in only when bitCount is 0; the return value is the bitmap's
  // height in either case.
  if (bits == nullptr) {
    if (info->header.bitCount == 0) {
      info->header.width = bitmap->width;
      info->header.height = bitmap->height;
      info->header.planes = 1;
      info->header.bitCount = static_cast<std::uint16_t>(bitmap->layout.bitsPerPixel);
      info->header.compression = BI_RGB;
      info->header.sizeImage = static_cast<std::uint32_t>(bitmap->stride * bitmap->height);
    }
    return bitmap->height;
  }
  pixels::Layout layout{};
  if (!gdi::DibLayout(info, &layout) || info->header.width != bitmap->width) return 0;
  std::uint32_t palette[256] = {};
  // Overwrites all 256 of the caller's colour entries with the bitmap's palette; DibView then
  // copies them into the local palette.
  if (layout.bitsPerPixel == 8) std::memcpy(info->colors, bitmap->palette, sizeof palette);
  pixels::View to = gdi::DibView(bits, info, layout, palette);
  pixels::View from = gdi::BitmapView(bitmap);
  // Scan lines count from the bottom row up.
  const int height = std::min(to.height, bitmap->height);
  const int count = std::max(0, std::min(lines, height - startScan));
  for (int line = startScan; line < startScan + count; ++line) {
    const int row = height - 1 - line;
    pixels::CopyPixels(to, 0, to.height - 1 - line, from, 0, row, bitmap->width, 1);
  }
  return count;
}

}  // namespace pf
