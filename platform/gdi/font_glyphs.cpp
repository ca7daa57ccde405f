// GetGlyphOutlineA over FreeType: the glyph of a CP932 (or CP949) code rendered 1-bit or in grey
// levels into the GDI bitmap layouts.
#include <ft2build.h>
#include FT_SYNTHESIS_H

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/gdi/font_internal.h"
#include "platform/gdi/font_testing.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/kernel_testing.h"

namespace pf {
namespace {

// Counts bitmaps copied out to a caller's buffer; testing::GlyphBitmapsRendered reads it.
std::atomic<std::uint64_t> g_bitmapsRendered{0};

// Output grey values run from 0 to levels inclusive: a full 255 at 4 levels gives (1020 + 127) /
// 255 = 4.
int LevelsOf(std::uint32_t format) {
  switch (format) {
    case GGO_GRAY2_BITMAP: return 4;
    case GGO_GRAY4_BITMAP: return 16;
    case GGO_GRAY8_BITMAP: return 64;
    default: return 0;
  }
}

// Any transform other than identity makes GetGlyphOutlineA fail with GDI_ERROR.
bool IsIdentity(const Mat2* m) {
  return m->m11.value == 1 && m->m11.fract == 0 && m->m12.value == 0 && m->m12.fract == 0 && m->m21.value == 0 &&
         m->m21.fract == 0 && m->m22.value == 1 && m->m22.fract == 0;
}

// Loads and renders the glyph into the face's slot; false on an engine failure.
bool RenderGlyph(GdiFontRecord* font, std::uint32_t character, bool mono) {
  FT_Face face = font->face;
  const std::uint32_t unicode = gdi::CharacterToUnicode(character, font->charset);
  // A code with no Unicode mapping, or no glyph in the face, loads glyph index 0.
  const FT_UInt index = unicode != 0 ? FT_Get_Char_Index(face, unicode) : 0;
  if (FT_Load_Glyph(face, index, mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  // Italic is slanted only on outline glyphs; a bitmap glyph is rendered upright.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && font->italic) FT_GlyphSlot_Oblique(slot);
  return FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
}

// Some faces give their spaces a contour that covers no pixel: those are blank too.
bool HasPixels(const FT_Bitmap& bitmap) {
  // Mono rows pack eight pixels per byte, so a width of 10 spans 2 bytes.
  const unsigned rowBytes = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bitmap.width + 7) / 8 : bitmap.width;
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    const std::uint8_t* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (unsigned x = 0; x < rowBytes; ++x) {
      if (row[x] != 0) return true;
    }
  }
  return false;
}

std::uint32_t RowBytes(std::uint32_t format, unsigned width) {
  // GGO_BITMAP rows are whole 32-bit words, so width 33 takes 8 bytes; grey rows hold one byte per
  // pixel padded to four, so width 33 takes 36.
  return format == GGO_BITMAP ? (width + 31) / 32 * 4 : (width + 3) / 4 * 4;
}

// A synthesized bold glyph is the glyph struck twice, the second time a pixel to the right: every
// stroke gains a pixel of width. A one-pixel gap between two strokes stays open, or the small faces'
// narrow letters fill in ("M" read as "U", "W" as a block).
unsigned BoxWidth(const FT_Bitmap& bitmap, bool overstruck) { return bitmap.width + (overstruck ? 1 : 0); }

std::uint8_t SourceLevel(const FT_Bitmap& bitmap, const std::uint8_t* row, unsigned x) {
  // Columns past the width read as empty, so the overstruck extra column and its x + 1 neighbour
  // stay in bounds.
  if (x >= bitmap.width) return 0;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
  return row[x];
}

bool IsInk(std::uint8_t level) { return level >= 128; }

bool IsGapBetweenStrokes(const FT_Bitmap& bitmap, const std::uint8_t* row, unsigned x) {
  return !IsInk(SourceLevel(bitmap, row, x)) && IsInk(SourceLevel(bitmap, row, x - 1)) &&
         IsInk(SourceLevel(bitmap, row, x + 1));
}

void CopyBitmap(const FT_Bitmap& bitmap, bool overstruck, std::uint32_t format, std::uint8_t* out,
                std::uint32_t pitch) {
  const int levels = LevelsOf(format);
  const unsigned width = BoxWidth(bitmap, overstruck);
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    const std::uint8_t* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::uint8_t* target = out + static_cast<std::size_t>(y) * pitch;
    // The whole pitch is cleared so row padding is zero.
    std::memset(target, 0, pitch);
    for (unsigned x = 0; x < width; ++x) {
      std::uint8_t level = SourceLevel(bitmap, row, x);
      // With ink at columns 0 and 2 and none at 1, column 1 is a gap and stays blank, while column
      // 3 takes column 2's level.
      if (overstruck && x > 0 && !IsGapBetweenStrokes(bitmap, row, x)) {
        level = std::max(level, SourceLevel(bitmap, row, x - 1));
      }
      if (format == GGO_BITMAP) {
        if (level != 0) target[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      } else {
        // At 16 levels a source level of 128 becomes (2048 + 127) / 255 = 8.
        target[x] = static_cast<std::uint8_t>((level * levels + 127) / 255);
      }
    }
  }
}

}  // namespace

std::uint32_t GetGlyphOutlineA(DeviceContext context, std::uint32_t character, std::uint32_t format,
                               GlyphMetrics* metrics, std::uint32_t bufferSize, void* buffer, const Mat2* matrix) {
  if (metrics == nullptr || matrix == nullptr || !IsIdentity(matrix)) return GDI_ERROR;
  if (format != GGO_METRICS && format != GGO_BITMAP && LevelsOf(format) == 0) return GDI_ERROR;
  if (!gdi::LiveContext(context)) return GDI_ERROR;
  const bool wantsBitmap = format != GGO_METRICS && buffer != nullptr && bufferSize != 0;
  if (wantsBitmap && testing::ShouldFail("GetGlyphOutlineA")) return GDI_ERROR;
  std::lock_guard<std::mutex> lock(gdi::FontMutex());
  GdiFontRecord* font = context->font;
  if (font == nullptr) return GDI_ERROR;
  if (!RenderGlyph(font, character, format == GGO_BITMAP)) return GDI_ERROR;
  const FT_GlyphSlot slot = font->face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // A blank glyph reports a 1x1 black box and a bitmap size of 0.
  const bool blank = bitmap.width == 0 || bitmap.rows == 0 || !HasPixels(bitmap);
  const bool overstruck = font->emboldened;
  metrics->blackBoxX = blank ? 1 : BoxWidth(bitmap, overstruck);
  metrics->blackBoxY = blank ? 1 : bitmap.rows;
  metrics->glyphOrigin = Point{slot->bitmap_left, slot->bitmap_top};
  // The advance is 26.6 fixed point rounded to pixels: 832 gives (832 + 32) >> 6 = 13, and bold
  // adds one.
  metrics->cellIncX = static_cast<std::int16_t>(((slot->advance.x + 32) >> 6) + (font->emboldened ? 1 : 0));
  metrics->cellIncY = 0;
  if (format == GGO_METRICS) return 0;
  const std::uint32_t pitch = RowBytes(format, BoxWidth(bitmap, overstruck));
  const std::uint32_t size = blank ? 0 : pitch * bitmap.rows;
  // Without a buffer the size is returned, so a caller can ask for the size first and then call
  // again.
  if (!wantsBitmap || size == 0) return size;
  if (bufferSize < size) return GDI_ERROR;
  CopyBitmap(bitmap, overstruck, format, static_cast<std::uint8_t*>(buffer), pitch);
  g_bitmapsRendered.fetch_add(1);
  return size;
}

std::uint64_t testing::GlyphBitmapsRendered() { return g_bitmapsRendered.load(); }

}  // namespace pf
