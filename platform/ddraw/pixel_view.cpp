// Pixel conversions shared by the DirectDraw surfaces and the GDI device contexts.
#include "platform/ddraw/pixel_view.h"

#include <emmintrin.h>

#include <cstring>
#include <cwchar>

namespace pf::pixels {
namespace {

// Shift is the lowest set bit and Width the number of set bits: 0x07E0 gives shift 5 and width 6.
// A mask of 0 gives 0 for both.
int Shift(std::uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); }
int Width(std::uint32_t mask) { return mask == 0 ? 0 : __builtin_popcount(mask); }

// Searches by squared RGB distance; a tie keeps the lower index, and an exact match ends the
// search. A null palette gives index 0.
std::uint32_t NearestPaletteIndex(const std::uint32_t* palette, std::uint32_t rgb) {
  if (palette == nullptr) return 0;
  int best = 0;
  // -1 marks that no entry has been measured yet, so index 0 is always taken first.
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    long dr = static_cast<long>((palette[i] >> 16) & 0xFF) - static_cast<long>((rgb >> 16) & 0xFF);
    long dg = static_cast<long>((palette[i] >> 8) & 0xFF) - static_cast<long>((rgb >> 8) & 0xFF);
    long db = static_cast<long>(palette[i] & 0xFF) - static_cast<long>(rgb & 0xFF);
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return static_cast<std::uint32_t>(best);
}

}  // namespace

Layout Rgb565() { return Layout{16, 0xF800, 0x07E0, 0x001F, 0}; }
Layout Rgb555() { return Layout{16, 0x7C00, 0x03E0, 0x001F, 0}; }
Layout Xrgb8888() { return Layout{32, 0xFF0000, 0xFF00, 0xFF, 0}; }
Layout Rgb888() { return Layout{24, 0xFF0000, 0xFF00, 0xFF, 0}; }
Layout Palette8() { return Layout{8, 0, 0, 0, 0}; }

bool SameLayout(const Layout& a, const Layout& b) {
  return a.bitsPerPixel == b.bitsPerPixel && a.red == b.red && a.green == b.green && a.blue == b.blue &&
         a.alpha == b.alpha;
}

// Whole bytes only: 24 bits gives 3 and 8 bits gives 1.
int BytesPerPixel(const Layout& layout) { return layout.bitsPerPixel / 8; }

ChannelBits ChannelOf(std::uint32_t mask) { return ChannelBits{mask, Shift(mask), Width(mask)}; }

std::uint32_t RawToRgb(const View& view, std::uint32_t raw) {
  const Layout& l = view.layout;
  // The index is looked up in the palette, with the top byte cleared; without a palette the pixel
  // reads as black.
  if (l.bitsPerPixel == 8) return view.palette != nullptr ? view.palette[raw & 0xFF] & 0xFFFFFF : 0;
  return WidenChannel(raw, ChannelOf(l.red)) << 16 | WidenChannel(raw, ChannelOf(l.green)) << 8 |
         WidenChannel(raw, ChannelOf(l.blue));
}

std::uint32_t RgbToRaw(const View& view, std::uint32_t rgb) {
  const Layout& l = view.layout;
  // An 8-bit destination takes the nearest palette entry rather than narrowing channels.
  if (l.bitsPerPixel == 8) return NearestPaletteIndex(view.palette, rgb);
  return NarrowChannel((rgb >> 16) & 0xFF, ChannelOf(l.red)) | NarrowChannel((rgb >> 8) & 0xFF, ChannelOf(l.green)) |
         NarrowChannel(rgb & 0xFF, ChannelOf(l.blue));
}

PixelConversion::PixelConversion(const View& destination, const View& source)
    : destination_(destination),
      source_(source),
      palette_(destination.layout.bitsPerPixel == 8 || source.layout.bitsPerPixel == 8) {
  const std::uint32_t fromMasks[3] = {source.layout.red, source.layout.green, source.layout.blue};
  const std::uint32_t toMasks[3] = {destination.layout.red, destination.layout.green, destination.layout.blue};
  // The eight-at-a-time path needs a 16-bit source, a 0x00RRGGBB destination and, checked in the
  // loop below, source channels 4 to 8 bits wide.
  wordsToRgb_ = !palette_ && source.layout.bitsPerPixel == 16 && destination.layout.bitsPerPixel == 32 &&
                destination.layout.red == 0xFF0000 && destination.layout.green == 0xFF00 &&
                destination.layout.blue == 0xFF;
  for (int c = 0; c < 3; ++c) {
    from_[c] = ChannelOf(fromMasks[c]);
    to_[c] = ChannelOf(toMasks[c]);
    wordsToRgb_ = wordsToRgb_ && from_[c].width >= 4 && from_[c].width <= 8;
  }
}

void PixelConversion::ConvertRow(std::uint8_t* out, int destinationBytes, const std::uint8_t* in, int sourceBytes,
                                 int count) const {
  int x = 0;
  // Blocks of eight pixels go through SSE2 here; the remainder, or every pixel when the fast path
  // does not apply, goes through operator() below.
  if (wordsToRgb_) {
    // Each channel moved to the bottom of its sixteen-bit lane and widened to 8 bits by repeating
    // its top bits, as WidenChannel does for widths 4 to 8.
    const auto channel = [&](__m128i words, const ChannelBits& c) {
      // For 565 red (shift 11, width 5), value << 3 | value >> 2 turns 0x1F into 0xFF and 0x10
      // into 0x84.
      const __m128i value = _mm_srl_epi16(_mm_and_si128(words, _mm_set1_epi16(static_cast<short>(c.mask))),
                                          _mm_cvtsi32_si128(c.shift));
      return _mm_and_si128(_mm_or_si128(_mm_sll_epi16(value, _mm_cvtsi32_si128(8 - c.width)),
                                        _mm_srl_epi16(value, _mm_cvtsi32_si128(2 * c.width - 8))),
                           _mm_set1_epi16(0xFF));
    };
    for (; x + 8 <= count; x += 8) {
      const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 2));
      // Each 16-bit lane holds green << 8 | blue. Unpacking these lanes with the red lanes gives
      // little-endian 32-bit words 0x00RRGGBB, and the top byte stays 0 because red was masked to
      // 8 bits.
      const __m128i greenBlue = _mm_or_si128(_mm_slli_epi16(channel(words, from_[1]), 8), channel(words, from_[2]));
      const __m128i red = channel(words, from_[0]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_unpacklo_epi16(greenBlue, red));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4 + 16), _mm_unpackhi_epi16(greenBlue, red));
    }
  }
  for (; x < count; ++x) {
    WriteRaw(out + x * destinationBytes, destinationBytes, (*this)(ReadRaw(in + x * sourceBytes, sourceBytes)));
  }
}

void CopyPixels(const View& destination, int dx, int dy, const View& source, int sx, int sy, int width,
                int height) {
  // No clipping is done: both rectangles must lie inside their views.
  if (width <= 0 || height <= 0) return;
  const int db = BytesPerPixel(destination.layout), sb = BytesPerPixel(source.layout);
  // Palette pixels keep their indices between palette layouts.
  const bool same = SameLayout(destination.layout, source.layout);
  const PixelConversion convert(destination, source);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = PixelAddress(destination, dx, dy + y);
    const std::uint8_t* in = PixelAddress(source, sx, sy + y);
    if (same) {
      CopyRow(out, in, static_cast<std::size_t>(width) * db);
      continue;
    }
    convert.ConvertRow(out, db, in, sb, width);
  }
}

// Picks the source row sy + y * sh / dh and column x * sw / dw, computed in 64 bits. With sw 100
// and dw 200, destination column 3 reads source column 1.
void StretchPixels(const View& destination, int dx, int dy, int dw, int dh, const View& source, int sx, int sy,
                   int sw, int sh) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Equal sizes take the row-copy path of CopyPixels instead.
  if (dw == sw && dh == sh) {
    CopyPixels(destination, dx, dy, source, sx, sy, dw, dh);
    return;
  }
  const int db = BytesPerPixel(destination.layout), sb = BytesPerPixel(source.layout);
  const bool same = SameLayout(destination.layout, source.layout);
  const PixelConversion convert(destination, source);
  for (int y = 0; y < dh; ++y) {
    int row = sy + static_cast<int>(static_cast<std::int64_t>(y) * sh / dh);
    std::uint8_t* out = PixelAddress(destination, dx, dy + y);
    const std::uint8_t* in = PixelAddress(source, sx, row);
    for (int x = 0; x < dw; ++x) {
      int column = static_cast<int>(static_cast<std::int64_t>(x) * sw / dw);
      std::uint32_t raw = ReadRaw(in + column * sb, sb);
      WriteRaw(out + x * db, db, same ? raw : convert(raw));
    }
  }
}

// wmemset stores wchar_t units, so the 32-bit fill below relies on wchar_t being exactly 4 bytes.
static_assert(sizeof(wchar_t) == 4, "32-bit pixels are filled as wide characters");

void FillRaw(const View& destination, int x, int y, int width, int height, std::uint32_t raw) {
  if (width <= 0 || height <= 0) return;
  const int bytes = BytesPerPixel(destination.layout);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * bytes;
  // A pixel whose bytes are all the same (black, white, a palette index) fills as bytes.
  const std::uint32_t used = bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
  // For 16-bit pixels, 0x1212 and 0x0000 fill as bytes, while 0x1234 does not.
  const bool oneByte = (raw & used) == ((raw & 0xFF) * 0x01010101u & used);
  for (int row = 0; row < height; ++row) {
    std::uint8_t* out = PixelAddress(destination, x, y + row);
    if (oneByte) {
      std::memset(out, static_cast<int>(raw & 0xFF), rowBytes);
      continue;
    }
    // wmemset needs wchar_t alignment; an unaligned 32-bit row falls through to the SSE2 and
    // per-pixel stores.
    if (bytes == 4 && reinterpret_cast<std::uintptr_t>(out) % alignof(wchar_t) == 0) {
      // A wide character is a 32-bit unit here: the C library's wide fill stores a row of pixels
      // with the widest stores the processor has.
      std::wmemset(reinterpret_cast<wchar_t*>(out), static_cast<wchar_t>(raw), static_cast<std::size_t>(width));
      continue;
    }
    std::size_t done = 0;
    if (bytes == 2 || bytes == 4) {
      // Sixteen bytes hold a whole number of 2- and 4-byte pixels.
      const __m128i pattern = bytes == 4 ? _mm_set1_epi32(static_cast<int>(raw))
                                         : _mm_set1_epi16(static_cast<short>(raw & 0xFFFF));
      // Unaligned 16-byte stores; the bytes left at the end of the row are written one pixel at a
      // time below.
      for (; done + 16 <= rowBytes; done += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), pattern);
    }
    for (; done < rowBytes; done += static_cast<std::size_t>(bytes)) WriteRaw(out + done, bytes, raw);
  }
}

}  // namespace pf::pixels
