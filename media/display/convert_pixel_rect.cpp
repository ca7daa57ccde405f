// ConvertPixelRect: plain 8-bit copies, same-format copies, alpha made from a colour key, dedicated
// loops for the common texture uploads, and the general per-pixel conversion with ordered dither or
// error diffusion.
#include "media/display/convert_pixel_rect.h"

#include <cstring>

#include "media/pixels/pixel_format.h"
#include "platform/ddraw/pixel_view.h"

namespace zelvo {
namespace {

// Ordered-dither thresholds 0 to 15, looked up by destination row & 3 and destination column & 3,
// then scaled in ConvertGeneral to the number of bits each channel loses.
constexpr std::uint8_t kBayerDitherMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The index is masked to 0..255, and the entry's four bytes are packed with byte 0 lowest, so an
// entry {0x10, 0x20, 0x30, 0x40} gives 0x40302010.
std::uint32_t PaletteColor(const PixelFormat* format, std::uint32_t index) {
  const std::uint8_t* e = format->Palette[index & 0xFF];
  return static_cast<std::uint32_t>(e[0] | e[1] << 8 | e[2] << 16 | e[3] << 24);
}

// Widths of 32 and above are handled apart because shifting 1u by 32 is undefined; 5 gives 0x1F
// and 0 gives 0.
std::uint32_t WidthMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// A channel value of srcWidth bits as dstWidth bits: cut, or widened so the maximum stays the maximum.
std::uint32_t Rescale(std::uint32_t v, int srcWidth, int dstWidth) {
  // A width of 0 marks a missing channel; returning here also keeps the division below from
  // dividing by WidthMask(0), which is 0.
  if (srcWidth == 0) return 0;
  const int d = srcWidth - dstWidth;
  // Narrowing keeps the top bits: 8 to 5 bits turns 0xFF into 0xFF >> 3 = 0x1F.
  if (d > 0) return v >> d;
  if (d == 0) return v;
  const int up = -d;
  // Widening shifts up and adds a share of the gap: 5 to 8 bits maps 31 to 248 + 31*7/31 = 255, 16
  // to 128 + 112/31 = 131, and 0 to 0.
  return (v << up) + v * ((1u << up) - 1) / WidthMask(srcWidth);
}

// Compares the first `channels` masks plus the bit depth: 4 includes alpha, 3 ignores it.
bool SameMasks(const PixelFormat* a, const PixelFormat* b, int channels) {
  for (int i = 0; i < channels; ++i) {
    if (a->ChannelMask[i] != b->ChannelMask[i]) return false;
  }
  return a->ColorBitDepth == b->ColorBitDepth;
}

// The parameters of one ConvertPixelRect call, filled once and passed by reference to whichever
// copy or conversion routine is chosen; the pixel pointers point into the caller's buffers.
struct Call {
  std::uint8_t* dst;
  int dstPitch;
  const PixelFormat* df;
  const std::uint8_t* src;
  int srcPitch;
  const PixelFormat* sf;
  const std::uint8_t* alpha;
  int alphaPitch;
  const PixelFormat* af;
  // dx and dy place the rectangle in the destination; left, top, width and height select it in the
  // source.
  int dx, dy;
  int left, top, width, height;
  // Derived in ConvertPixelRect from the caller's flags and the two formats, not taken from them
  // unchanged.
  bool mirror, alphaFromKey, clearColor, alphaFromRed, skipKey, alphaFromPicture;
  std::uint32_t key;
  // Compared with kReduceTruncate, kReduceOrderedDither and kReduceErrorDiffusion when channels
  // lose bits.
  int reduction;

  int dbytes() const { return df->BytesPerPixel; }
  int sbytes() const { return sf->BytesPerPixel; }
  // The destination pixel written for source column x of row y (right to left when mirroring).
  std::uint8_t* DstPixel(int x, int y) const {
    // With dx = 10 and width = 4, mirroring sends x = 0 to column 13 and x = 3 to column 10.
    const int column = mirror ? dx + width - 1 - x : dx + x;
    return dst + static_cast<std::ptrdiff_t>(dy + y) * dstPitch + static_cast<std::ptrdiff_t>(column) * dbytes();
  }
  // The source is always read left to right; only DstPixel mirrors.
  const std::uint8_t* SrcPixel(int x, int y) const {
    return src + static_cast<std::ptrdiff_t>(top + y) * srcPitch + static_cast<std::ptrdiff_t>(left + x) * sbytes();
  }
  // Uses the same left, top and coordinates as SrcPixel, so the alpha picture lines up with the
  // source rectangle.
  const std::uint8_t* AlphaPixel(int x, int y) const {
    return alpha + static_cast<std::ptrdiff_t>(top + y) * alphaPitch +
           static_cast<std::ptrdiff_t>(left + x) * af->BytesPerPixel;
  }
  // The key is read as 0x00RRGGBB and packed into the destination format with full alpha, so
  // 0x00FF00FF becomes red 255, green 0, blue 255.
  std::uint32_t PackedKey() const {
    return RgbaToColorValue(df, static_cast<int>(key >> 16 & 0xFF), static_cast<int>(key >> 8 & 0xFF),
                            static_cast<int>(key & 0xFF), 255);
  }
};

// ---------------------------------------------------------------- cases 2, 3 and 4a

int CopyBytes(const Call& c) {
  // Each byte is copied as it is, and the largest one seen is returned to the caller; an all-zero
  // rectangle returns 0.
  int largest = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint8_t b = *c.SrcPixel(x, y);
      *(c.dst + static_cast<std::ptrdiff_t>(c.dy + y) * c.dstPitch + c.dx + x) = b;
      if (b > largest) largest = b;
    }
  }
  return largest;
}

void CopySameFormat(const Call& c) {
  const int bytes = c.dbytes();
  // The key is cut to the source depth so it can equal a raw pixel: at 16 bits only its low 16
  // bits remain.
  const std::uint32_t key = c.key & WidthMask(c.sf->ColorBitDepth);
  for (int y = 0; y < c.height; ++y) {
    // Without mirroring or key skipping a whole row goes in one memcpy.
    if (!c.mirror && !c.skipKey) {
      std::memcpy(c.DstPixel(0, y), c.SrcPixel(0, y), static_cast<std::size_t>(c.width) * bytes);
      continue;
    }
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t v = pf::pixels::ReadRaw(c.SrcPixel(x, y), bytes);
      // Key-coloured pixels are skipped, so the destination keeps what it had there.
      if (c.skipKey && v == key) continue;
      pf::pixels::WriteRaw(c.DstPixel(x, y), bytes, v);
    }
  }
}

// Only red, green and blue are compared with the key. The source has no alpha, so its other bits
// carry nothing: 16-bit pictures keep their file's spare bit there, 32-bit pictures and screens 0
// or 0xFF. Comparing whole pixels with the key (which has them all set) would keep a picture's
// transparent pixels opaque or not by those bits alone, and would decide otherwise than the general
// conversion, which compares the colour channels too.
void CopyWithKeyAlpha(const Call& c) {
  const std::uint32_t rgbMask = c.df->ChannelMask[0] | c.df->ChannelMask[1] | c.df->ChannelMask[2];
  const std::uint32_t alphaMask = c.df->ChannelMask[3];
  // Alpha bits of the packed key are masked off, so only the colour channels take part in the
  // comparison.
  const std::uint32_t key = c.PackedKey() & rgbMask;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t v = pf::pixels::ReadRaw(c.SrcPixel(x, y), c.sbytes());
      // Colour and spare bits are kept as read; the alpha bits are all cleared for a key match and
      // all set otherwise.
      pf::pixels::WriteRaw(c.DstPixel(x, y), c.dbytes(), (v & ~alphaMask) | ((v & rgbMask) == key ? 0 : alphaMask));
    }
  }
}

// ---------------------------------------------------------------- case 4b: the common uploads

enum class Kind { kOther, kPal8, kRgb24, kXrgb32, kRgb565, kRgb555, kArgb1555, kArgb8888 };

// True only on an exact match of depth and of all four masks.
bool Masks(const PixelFormat* f, int depth, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return f->ColorBitDepth == depth && f->ChannelMask[0] == r && f->ChannelMask[1] == g && f->ChannelMask[2] == b &&
         f->ChannelMask[3] == a;
}

// Any 8-bit format counts as palettized whatever its masks; the masks are tested in this order,
// and the alpha masks keep the XRGB and ARGB forms apart.
Kind KindOf(const PixelFormat* f) {
  if (f->ColorBitDepth == 8) return Kind::kPal8;
  if (Masks(f, 24, 0xFF0000, 0xFF00, 0xFF, 0)) return Kind::kRgb24;
  if (Masks(f, 32, 0xFF0000, 0xFF00, 0xFF, 0)) return Kind::kXrgb32;
  if (Masks(f, 16, 0xF800, 0x07E0, 0x001F, 0)) return Kind::kRgb565;
  if (Masks(f, 16, 0x7C00, 0x03E0, 0x001F, 0)) return Kind::kRgb555;
  if (Masks(f, 16, 0x7C00, 0x03E0, 0x001F, 0x8000)) return Kind::kArgb1555;
  if (Masks(f, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u)) return Kind::kArgb8888;
  return Kind::kOther;
}

// Source pixels as 0x00RRGGBB; 16-bit channels shifted up with their low bits 0.
template <Kind S>
std::uint32_t ReadRgb(const std::uint8_t* at, const PixelFormat* f) {
  if constexpr (S == Kind::kPal8) {
    return PaletteColor(f, at[0]) & 0xFFFFFF;
  } else if constexpr (S == Kind::kRgb24) {
    return pf::pixels::ReadRaw(at, 3);
  } else if constexpr (S == Kind::kXrgb32) {
    return pf::pixels::ReadRaw(at, 4) & 0xFFFFFF;
  } else if constexpr (S == Kind::kRgb565) {
    const std::uint32_t v = pf::pixels::ReadRaw(at, 2);
    // 565 to 0x00RRGGBB with low bits zero, e.g. 0xF800 becomes 0xF80000.
    return (v & 0xF800) << 8 | (v & 0x07E0) << 5 | (v & 0x1F) << 3;
  } else {
    const std::uint32_t v = pf::pixels::ReadRaw(at, 2);
    // Used for both 555 and 1555 sources; the top bit 0x8000 is not part of the result.
    return (v & 0x7C00) << 9 | (v & 0x03E0) << 6 | (v & 0x1F) << 3;
  }
}

// Keeps the top 5 bits of each byte, so 0xFFFFFF becomes 0x7FFF.
std::uint32_t To555(std::uint32_t rgb) { return (rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x03E0) | (rgb >> 3 & 0x1F); }

template <Kind S, Kind D, bool Keyed>
void ConvertFast(const Call& c) {
  // The key is compared as 24-bit colour; key555 lets a 1555 destination match colours that differ
  // only in bits the 555 form drops.
  const std::uint32_t key = c.key & 0xFFFFFF;
  const std::uint32_t key555 = To555(key);
  for (int y = 0; y < c.height; ++y) {
    const std::uint8_t* in = c.SrcPixel(0, y);
    std::uint8_t* out = c.DstPixel(0, y);
    // `in` moves by the source pixel size here; `out` moves inside each destination branch by that
    // format's size.
    for (int x = 0; x < c.width; ++x, in += c.sbytes()) {
      const std::uint32_t rgb = ReadRgb<S>(in, c.sf);
      if constexpr (D == Kind::kRgb565) {
        // From a 555 source green's 5 bits sit at bits 11..15, so this yields them shifted up by
        // one with a 0 low bit, filled on the next line.
        std::uint32_t green = rgb >> 10 & 0x3F;
        if constexpr (S == Kind::kRgb555) green |= green >> 1 & 1;   // the new low bit repeats the old lowest
        pf::pixels::WriteRaw(out, 2, (rgb >> 8 & 0xF800) | green << 5 | (rgb >> 3 & 0x1F));
        out += 2;
      } else if constexpr (D == Kind::kRgb555) {
        pf::pixels::WriteRaw(out, 2, To555(rgb) | 0x8000);   // the unused top bit is set, as in every conversion
        out += 2;
      } else if constexpr (D == Kind::kXrgb32) {
        pf::pixels::WriteRaw(out, 4, rgb | 0xFF000000u);
        out += 4;
      } else if constexpr (D == Kind::kRgb24) {
        pf::pixels::WriteRaw(out, 3, rgb);
        out += 3;
      } else if constexpr (D == Kind::kArgb1555) {
        // A palette source is matched at full 24 bits; other sources at 555 precision.
        const bool clear = S == Kind::kPal8 ? rgb == key : To555(rgb) == key555;
        pf::pixels::WriteRaw(out, 2, To555(rgb) | (Keyed && clear ? 0 : 0x8000));
        out += 2;
      } else {
        pf::pixels::WriteRaw(out, 4, rgb | (Keyed && rgb == key ? 0 : 0xFF000000u));
        out += 4;
      }
    }
  }
}

// One entry of the dispatch table: source kind, destination kind, whether it makes alpha from the
// key, and the routine.
struct FastPath {
  Kind source;
  Kind destination;
  bool keyed;
  void (*convert)(const Call&);
};

// Searched in order, the first match is used; only the two alpha destinations have keyed entries.
const FastPath kFastPaths[] = {
    {Kind::kPal8, Kind::kRgb565, false, &ConvertFast<Kind::kPal8, Kind::kRgb565, false>},
    {Kind::kPal8, Kind::kRgb555, false, &ConvertFast<Kind::kPal8, Kind::kRgb555, false>},
    {Kind::kPal8, Kind::kXrgb32, false, &ConvertFast<Kind::kPal8, Kind::kXrgb32, false>},
    {Kind::kPal8, Kind::kArgb1555, true, &ConvertFast<Kind::kPal8, Kind::kArgb1555, true>},
    {Kind::kPal8, Kind::kArgb8888, true, &ConvertFast<Kind::kPal8, Kind::kArgb8888, true>},
    {Kind::kRgb24, Kind::kRgb565, false, &ConvertFast<Kind::kRgb24, Kind::kRgb565, false>},
    {Kind::kRgb24, Kind::kRgb555, false, &ConvertFast<Kind::kRgb24, Kind::kRgb555, false>},
    {Kind::kRgb24, Kind::kXrgb32, false, &ConvertFast<Kind::kRgb24, Kind::kXrgb32, false>},
    {Kind::kRgb24, Kind::kArgb1555, true, &ConvertFast<Kind::kRgb24, Kind::kArgb1555, true>},
    {Kind::kRgb24, Kind::kArgb8888, true, &ConvertFast<Kind::kRgb24, Kind::kArgb8888, true>},
    {Kind::kXrgb32, Kind::kRgb565, false, &ConvertFast<Kind::kXrgb32, Kind::kRgb565, false>},
    {Kind::kXrgb32, Kind::kRgb555, false, &ConvertFast<Kind::kXrgb32, Kind::kRgb555, false>},
    {Kind::kRgb565, Kind::kRgb24, false, &ConvertFast<Kind::kRgb565, Kind::kRgb24, false>},
    {Kind::kRgb565, Kind::kXrgb32, false, &ConvertFast<Kind::kRgb565, Kind::kXrgb32, false>},
    {Kind::kRgb565, Kind::kRgb555, false, &ConvertFast<Kind::kRgb565, Kind::kRgb555, false>},
    {Kind::kRgb555, Kind::kRgb565, false, &ConvertFast<Kind::kRgb555, Kind::kRgb565, false>},
    {Kind::kRgb565, Kind::kArgb1555, true, &ConvertFast<Kind::kRgb565, Kind::kArgb1555, true>},
};

bool TryFastPath(const Call& c) {
  // The dedicated loops know nothing of dithering, clearing, alpha from red, mirroring or an alpha
  // picture, so any of these sends the call on.
  if (c.reduction != kReduceTruncate || c.clearColor || c.alphaFromRed || c.mirror || c.alpha != nullptr) {
    return false;
  }
  const Kind s = KindOf(c.sf), d = KindOf(c.df);
  for (const FastPath& path : kFastPaths) {
    // `keyed` must equal alphaFromKey exactly, so an unkeyed call into an alpha destination finds
    // no entry and goes to the general conversion.
    if (path.source == s && path.destination == d && path.keyed == c.alphaFromKey) {
      path.convert(c);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- case 5: the general conversion

void ConvertGeneral(const Call& c) {
  const PixelFormat* sf = c.sf;
  const PixelFormat* df = c.df;
  const bool srcHasAlpha = sf->ChannelWidth[3] != 0;
  // Dithering is only considered when some colour width changes, or when an alpha picture's width
  // differs from the destination's alpha width.
  const bool differ = sf->ChannelWidth[0] != df->ChannelWidth[0] || sf->ChannelWidth[1] != df->ChannelWidth[1] ||
                      sf->ChannelWidth[2] != df->ChannelWidth[2] ||
                      (c.alphaFromPicture && c.af->ChannelWidth[0] != df->ChannelWidth[3]);
  const std::uint32_t rgbMask = df->ChannelMask[0] | df->ChannelMask[1] | df->ChannelMask[2];
  const std::uint32_t alphaMask = df->ChannelMask[3];
  const std::uint32_t packedKey = c.PackedKey() & rgbMask;
  // Key skipping compares palette-expanded colours when keying alpha and raw pixels otherwise; a
  // raw comparison needs the key cut to the source depth.
  const std::uint32_t skipKey = c.alphaFromKey || sf->ColorBitDepth >= 32 ? c.key : c.key & WidthMask(sf->ColorBitDepth);
  // The destination's largest alpha value, e.g. mask 0xFF000000 with shift 24 gives 0xFF; 0
  // without an alpha channel.
  const std::uint32_t fullAlpha = df->ChannelWidth[3] != 0 ? alphaMask >> df->ChannelShift[3] : 0;
  int drop[3];
  std::uint32_t dropMask[3], channelMax[3];
  for (int i = 0; i < 3; ++i) {
    // 8 to 5 bits gives drop 3, dropMask 7 and channelMax 31; a widening channel has drop <= 0 and
    // dropMask 0.
    drop[i] = sf->ChannelWidth[i] - df->ChannelWidth[i];
    dropMask[i] = drop[i] > 0 ? WidthMask(drop[i]) : 0;
    channelMax[i] = WidthMask(df->ChannelWidth[i]);
  }
  // Error-diffusion remainders per channel, carried over the whole rectangle and not reset at row
  // ends.
  std::uint32_t sums[3] = {0, 0, 0};
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t raw = pf::pixels::ReadRaw(c.SrcPixel(x, y), c.sbytes());
      const std::uint32_t color = sf->ColorBitDepth == 8 ? PaletteColor(sf, raw) : raw;
      // Skipped pixels leave the destination unchanged and do not feed the error sums.
      if (c.skipKey && (c.alphaFromKey ? color : raw) == skipKey) continue;
      std::uint32_t value[3], dropped[3];
      for (int i = 0; i < 3; ++i) {
        const std::uint32_t v = sf->ChannelWidth[i] != 0 ? (color & sf->ChannelMask[i]) >> sf->ChannelShift[i] : 0;
        value[i] = c.clearColor ? 0 : Rescale(v, sf->ChannelWidth[i], df->ChannelWidth[i]) & channelMax[i];
        dropped[i] = v & dropMask[i];
      }
      std::uint32_t a;
      // Alpha comes from the alpha picture, else is full when the source has none, else 0 when the
      // destination has none, else the source's own alpha rescaled.
      if (c.alphaFromPicture) {
        std::uint32_t picture = pf::pixels::ReadRaw(c.AlphaPixel(x, y), c.af->BytesPerPixel);
        if (c.af->ColorBitDepth == 8) picture = PaletteColor(c.af, picture);
        a = Rescale((picture & c.af->ChannelMask[0]) >> c.af->ChannelShift[0], c.af->ChannelWidth[0],
                    df->ChannelWidth[3]);
      } else if (!srcHasAlpha) {
        a = fullAlpha;
      } else if (alphaMask == 0) {
        a = 0;
      } else {
        a = Rescale((color & sf->ChannelMask[3]) >> sf->ChannelShift[3], sf->ChannelWidth[3], df->ChannelWidth[3]);
      }
      // Alpha from red takes the rescaled red value, capped at fullAlpha.
      if (c.alphaFromRed) a = value[0] < fullAlpha ? value[0] : fullAlpha;
      // Dithering follows the destination column, so the pattern is tied to screen position even
      // when mirroring.
      const int dstColumn = c.mirror ? c.dx + c.width - 1 - x : c.dx + x;
      if (differ && !c.clearColor) {
        for (int i = 0; i < 3; ++i) {
          if (drop[i] <= 0) continue;
          bool up = false;
          if (c.reduction == kReduceOrderedDither) {
            const std::uint32_t threshold =
                (static_cast<std::uint32_t>(kBayerDitherMatrix[(c.dy + y) & 3][dstColumn & 3]) << drop[i]) >> 4;
            up = threshold < dropped[i];
          } else if (c.reduction == kReduceErrorDiffusion) {
            // Dropped bits accumulate; past dropMask the channel rounds up and keeps the
            // remainder: with drop 3 and 5 dropped each pixel the sums run 5, 10 (up, keeps 2), 7,
            // 12 (up, keeps 4).
            sums[i] += dropped[i];
            if (sums[i] > dropMask[i]) {
              up = true;
              sums[i] &= dropMask[i];
            }
          }
          // Rounding up never passes the channel's maximum.
          if (up && value[i] < channelMax[i]) ++value[i];
        }
      }
      std::uint32_t out = value[0] << df->ChannelShift[0] | value[1] << df->ChannelShift[1] |
                          value[2] << df->ChannelShift[2];
      out |= df->ChannelWidth[3] != 0 ? (a << df->ChannelShift[3]) & alphaMask : 0;
      // Key alpha is decided after conversion, comparing the converted colour with the key packed
      // into the same format.
      if (c.alphaFromKey) out = (out & ~alphaMask) | ((out & rgbMask) == packedKey ? 0 : alphaMask);
      // Bits outside every channel are set for 2- and 4-byte destinations.
      if (df->BytesPerPixel == 2 || df->BytesPerPixel == 4) out |= df->OutsideBitsMask;
      pf::pixels::WriteRaw(c.DstPixel(x, y), df->BytesPerPixel, out);
    }
  }
}

}  // namespace

// Returns -1 for an empty rectangle or an 8-bit destination fed from a non-8-bit source, the
// largest byte copied for an 8-bit copy, and 0 otherwise.
int ConvertPixelRect(void* destination, int destinationPitch, const PixelFormat* destinationFormat,
                     const void* source, int sourcePitch, const PixelFormat* sourceFormat, const void* alphaPicture,
                     int alphaPitch, const PixelFormat* alphaFormat, int destinationX, int destinationY,
                     const IntRect* sourceRect, int mirror, int alphaFromColorKey, std::uint32_t colorKey,
                     int reduction, int clearColor, int alphaFromRed, int skipColorKey) {
  Call c{};
  c.dst = static_cast<std::uint8_t*>(destination);
  c.dstPitch = destinationPitch;
  c.df = destinationFormat;
  c.src = static_cast<const std::uint8_t*>(source);
  c.srcPitch = sourcePitch;
  c.sf = sourceFormat;
  // An alpha picture without a format is ignored.
  c.alpha = alphaFormat != nullptr ? static_cast<const std::uint8_t*>(alphaPicture) : nullptr;
  c.alphaPitch = alphaPitch;
  c.af = alphaFormat;
  c.dx = destinationX;
  c.dy = destinationY;
  c.left = sourceRect->left;
  c.top = sourceRect->top;
  c.width = sourceRect->right - sourceRect->left;
  c.height = sourceRect->bottom - sourceRect->top;
  c.key = colorKey;
  c.reduction = reduction;
  c.mirror = mirror != 0;
  c.clearColor = clearColor != 0;
  c.alphaFromRed = alphaFromRed != 0;

  const bool dstHasAlpha = destinationFormat->ChannelWidth[3] != 0;
  const bool srcHasAlpha = sourceFormat->ChannelWidth[3] != 0;
  // True when the destination's alpha comes from data: an alpha picture or the source's own alpha.
  const bool alphaFromData = dstHasAlpha && (c.alpha != nullptr || srcHasAlpha);
  // The alpha picture is used only when the source has no alpha of its own.
  c.alphaFromPicture = dstHasAlpha && c.alpha != nullptr && !srcHasAlpha;
  // Key alpha needs a destination alpha channel and yields to alpha from data and to alpha from
  // red.
  c.alphaFromKey = alphaFromColorKey != 0 && !alphaFromData && dstHasAlpha && !c.alphaFromRed;
  // Key skipping is turned off while mirroring or when alpha comes from data.
  c.skipKey = skipColorKey != 0 && !alphaFromData && !c.mirror;

  // Checked after the flags are set up; nothing is written for an empty rectangle.
  if (c.width <= 0 || c.height <= 0) return -1;
  if (destinationFormat->ColorBitDepth == 8 && !c.clearColor && !c.skipKey) {
    if (sourceFormat->ColorBitDepth != 8) return -1;
    return CopyBytes(c);
  }
  if (!c.alphaFromKey && !c.alphaFromPicture && !c.clearColor && !c.alphaFromRed &&
      SameMasks(sourceFormat, destinationFormat, 4)) {
    CopySameFormat(c);
    return 0;
  }
  // The same-format key copy and the fast loops cannot skip key pixels, so key skipping goes
  // straight to the general conversion.
  if (!c.skipKey) {
    if (dstHasAlpha && c.alphaFromKey && !c.clearColor && !c.alphaFromRed &&
        SameMasks(sourceFormat, destinationFormat, 3)) {
      CopyWithKeyAlpha(c);
      return 0;
    }
    if (TryFastPath(c)) return 0;
  }
  ConvertGeneral(c);
  return 0;
}

}  // namespace zelvo
