// The font table: creating a font from a GDI font with its fall-backs and sizing its glyph cache,
// releasing it, re-creating every font in its own slot after a display change, and the queries.
#include "media/graphics/text/font_table.h"

#include <cstring>

#include "media/core/log.h"
#include "media/display/screen_state.h"
#include "media/graphics/text/d3d_text.h"
#include "media/graphics/graphs/surface2d.h"
#include "media/graphics/graphs/draw_state.h"
#include "media/core/handle_table.h"

namespace zelvo {

// Starts empty with the default font handle at -1, the same state ResetFontState restores.
FontState g_fonts{{}, 0, 0, -1, {}};

namespace {

// Indexed by charsetKind, which CreateFontToHandle keeps between kCharsetDefault and
// kCharsetHangul before any lookup.
constexpr std::uint32_t kCharsets[3] = {pf::DEFAULT_CHARSET, pf::SHIFTJIS_CHARSET, pf::HANGUL_CHARSET};
// "ＭＳ ゴシック"
constexpr char kDefaultFace[] = "ＭＳ ゴシック";
// Byte budget of the memory strip when there is no texture cache. For example, a 16-pixel cell
// gives 0x50000 / 256 = 1280 cells, and a 200-pixel cell gives 8, which is raised to the floor of
// 20.
constexpr int kMemoryCacheBytes = 0x50000;
// Past this the strip of 20 cells would run to hundreds of megabytes.
constexpr int kMaxCellSize = 1024;

// Font creation needs a DirectDraw object only when DirectDraw mode is on.
int GraphicsUp() { return GetDirectDrawObject() != nullptr || !IsDirectDrawMode(); }

int ScreenDepth() {
  const int depth = GetScreenColorBitDepth();
  // A reported depth of 0 is taken as 16, both for the antialias check and for the work surface.
  return depth == 0 ? 16 : depth;
}

pf::GdiFont MakeGdiFont(const char* face, int size, int weight, int italic, std::uint32_t charset) {
  // Quality 3: not antialiased; pitch and family 1: fixed pitch.
  return pf::CreateFontA(size, 0, 0, 0, weight, static_cast<std::uint32_t>(italic), 0, 0, charset, 0, 0, 3, 1,
                         face);
}

// The GDI font with the fall-back chain of a named face or of the default face; null with the
// failure logged.
pf::GdiFont CreateGdiFontWithFallbacks(const FontRecord* font) {
  // The default thickness 6 gives weight 600.
  const int weight = font->thickness * 100;
  const std::uint32_t charset = kCharsets[font->charsetKind];
  if (font->face[0] != '\0') {
    // A named face is tried with its own charset, then the default charset, then Shift-JIS. Only
    // the first non-null font is kept.
    for (std::uint32_t tried : {charset, static_cast<std::uint32_t>(pf::DEFAULT_CHARSET),
                                static_cast<std::uint32_t>(pf::SHIFTJIS_CHARSET)}) {
      if (pf::GdiFont made = MakeGdiFont(font->face, font->size, weight, font->italic, tried)) return made;
    }
    WriteLogText("指定のフォントの作成に失敗しました\n");
    return nullptr;
  }
  // The default face falls back in three steps: the requested weight, italic and charset; then
  // plain weight and default charset; then no face name at all.
  if (pf::GdiFont made = MakeGdiFont(kDefaultFace, font->size, weight, font->italic, charset)) return made;
  if (pf::GdiFont made = MakeGdiFont(kDefaultFace, font->size, 0, 0, pf::DEFAULT_CHARSET)) return made;
  if (pf::GdiFont made = MakeGdiFont(nullptr, font->size, 0, 0, pf::DEFAULT_CHARSET)) return made;
  WriteLogText("フォントの作成に失敗しました\n");
  return nullptr;
}

// Reads the text metrics through a memory context and sizes the cell and the line; -1 logged.
int MeasureFont(FontRecord* font, pf::GdiFont gdiFont) {
  // The font is selected into a memory DC only to read its metrics. The old object goes back in
  // before the DC is deleted.
  pf::DeviceContext dc = pf::CreateCompatibleDC(nullptr);
  if (dc == nullptr) return WriteLogText("ＤＣの取得に失敗しました\n");
  pf::GdiFont old = pf::SelectObject(dc, gdiFont);
  pf::TextMetric metrics{};
  const bool measured = pf::GetTextMetricsA(dc, &metrics);
  pf::SelectObject(dc, old);
  pf::DeleteDC(dc);
  if (!measured) return WriteLogText("ＤＣの取得に失敗しました\n");
  const int edge = (font->style & kFontStyleEdge) ? 2 * font->edgeSize : 0;
  // Width plus 2, plus both edges, rounded up to a multiple of 8. Example: maxCharWidth 16 with
  // edgeSize 2 gives 16+2+4 = 22, which rounds to 24.
  int cell = (metrics.maxCharWidth + 2 + edge + 7) / 8 * 8;
  int line = metrics.height + edge;
  // The line height is kept even; a height of 17 plus edge 4 gives 21, which becomes 22. The cell
  // is square on the larger of the two, here 24.
  if (line % 2 != 0) ++line;
  font->lineHeight = line;
  font->cellSize = cell > line ? cell : line;
  font->ascent = metrics.ascent;
  return 0;
}

// The memory strip: one cell wide, the cells stacked; the work surface comes with the cache build.
int MakeMemoryCache(FontRecord* font, int handle) {
  const int cell = font->cellSize;
  if (cell > kMaxCellSize) return WriteLogText("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
  // Plain fonts hold 1 bit per pixel. Edge and antialias styles use a byte per pixel for the
  // values Coverage reads.
  font->stripBits = font->style == 0 ? 1 : 8;
  if (font->usesTextureCache) {
    // The texture cache's cells are rendered in memory first: the strip has as many.
    SizeTextureCache(font);
    font->textureRebuildPending = 1;
    // A failed texture build is not fatal. The font drops to the memory-only cache sized below.
    if (BuildTextureCache(font, handle) < 0) {
      WriteLogText("テクスチャ文字キャッシュの作成に失敗しました\n");
      font->usesTextureCache = 0;
    }
  }
  // On the texture path, cellCount was set by SizeTextureCache, so the strip holds exactly the
  // cells the texture does.
  int cells = font->cellCount;
  if (!font->usesTextureCache) {
    cells = kMemoryCacheBytes / (cell * cell);
    if (cells < 20) cells = 20;
    if (cells > kMaxGlyphCells) cells = kMaxGlyphCells;
    font->cellCount = cells;
    // One column holds every cell, so ResetGlyphSlots places every cell at left 0.
    font->cellsPerColumn = cells;
  }
  // Bytes per strip row, rounded up: a 24-pixel cell takes 3 bytes at 1 bit and 24 bytes at 8
  // bits.
  font->stripPitch = (font->stripBits * cell + 7) / 8;
  const std::size_t bytes = static_cast<std::size_t>(font->stripPitch) * static_cast<std::size_t>(cells) *
                            static_cast<std::size_t>(cell);
  font->strip = static_cast<std::uint8_t*>(TrackedAllocZeroed(bytes, __FILE__, __LINE__));
  if (font->strip == nullptr) {
    return WriteLogText("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
  }
  // Forces BuildFontCacheSurface to make the work surface now rather than on first draw.
  font->memoryRebuildPending = 1;
  if (BuildFontCacheSurface(handle) < 0) return WriteLogText("フォント用描画スクリーンの作成に失敗しました\n");
  return 0;
}

void FreeFontResources(FontRecord* font) {
  // Each resource is cleared to its empty value after freeing, so a second call frees nothing
  // twice.
  if (font->gdiFont != nullptr) pf::DeleteObject(font->gdiFont);
  font->gdiFont = nullptr;
  if (font->strip != nullptr) TrackedFree(font->strip);
  font->strip = nullptr;
  if (font->workSurface != -1) DeleteSurface2D(font->workSurface);
  font->workSurface = -1;
  ReleaseTextureCache(font);
}

void FreeSlot(int slot) {
  FontRecord* font = g_fonts.slots[slot];
  // The owner's flag is raised before the record goes, so the holder learns the handle is dead.
  if (font->lostFlag != nullptr) *font->lostFlag = 1;
  TrackedFree(font);
  g_fonts.slots[slot] = nullptr;
  --g_fonts.count;
}

void ResetGlyphSlots(FontRecord* font) {
  std::memset(font->glyphSlots, 0, sizeof font->glyphSlots);
  for (int i = 0; i < kGlyphSlotEntries; ++i) {
    GlyphSlot& slot = font->glyphSlots[i];
    // Slots past cellCount get cell -1, which UploadGlyphCell skips.
    slot.cell = i < font->cellCount ? i : -1;
    // Placed once here rather than divided out for every glyph drawn.
    if (slot.cell >= 0 && font->cellsPerColumn > 0) {
      // Cells run down a column first. With 21 cells per column and size 24, cell 25 sits at left
      // 24, top 4*24 = 96.
      slot.cellLeft = slot.cell / font->cellsPerColumn * font->cellSize;
      slot.cellTop = slot.cell % font->cellsPerColumn * font->cellSize;
    }
  }
  font->cursor = 0;
}

}  // namespace

void ResetFontState() {
  std::memset(&g_fonts, 0, sizeof g_fonts);
  g_fonts.defaultFont = -1;
}

FontRecord* GetFontRecord(int font) {
  // The handle must carry the font type and a check number matching the slot's record. This
  // rejects a handle whose slot was freed and reused.
  if (font < 0 || HandleTypeOf(font) != kHandleFont) return nullptr;
  const int slot = HandleSlotOf(font);
  if (slot >= kFontSlots || g_fonts.slots[slot] == nullptr) return nullptr;
  if ((g_fonts.slots[slot]->check << kHandleCheckShift) != (font & kHandleCheckMask)) return nullptr;
  return g_fonts.slots[slot];
}

int IsFontHandleValid(int font) { return GetFontRecord(font) != nullptr ? 1 : 0; }

// Lead-byte test. Hangul treats any byte with the top bit as a lead; otherwise the 8-bit wrap
// accepts 0x81–0x9F and 0xE0–0xFC. For example, 0x81 maps to 0 and 0xFC to 59, while 0xA0 maps to
// 0xDF and 0xFD to 60.
int IsLeadByte(const char* p, int charsetKind) {
  const auto b = static_cast<std::uint8_t>(*p);
  if (charsetKind == kCharsetHangul) return (b & 0x80) != 0;
  return static_cast<std::uint8_t>((b ^ 0x20) + 0x5F) < 60;
}

int CreateFontToHandle(const char* face, int size, int thickness, int style, int charsetKind, int edgeSize,
                       int italic, int slot, int check) {
  if (!GraphicsUp()) return -1;
  if (style == -1) style = 0;
  // This is tested before the clamp below, so an edge size of 100 turns on the edge style and is
  // then cut to 1.
  if (edgeSize > 1) style |= kFontStyleEdge;
  if (edgeSize == -1) edgeSize = 1;
  // When the OEM code page is 949 the Hangul kind is chosen; otherwise Shift-JIS is used.
  if (charsetKind == -1) charsetKind = pf::GetOEMCP() == 949 ? kCharsetHangul : kCharsetShiftJis;
  if (charsetKind < kCharsetDefault || charsetKind > kCharsetHangul) charsetKind = kCharsetShiftJis;
  // Edges wider than the disc tables are squares; beyond 64 pixels the cell would not fit a strip.
  if (edgeSize < 1 || edgeSize > 64) edgeSize = 1;

  if (slot == -1) {
    // Takes the first free slot. An explicit slot (from RecreateAllFonts) must be in range and
    // free.
    for (slot = 0; slot < kFontSlots && g_fonts.slots[slot] != nullptr; ++slot) {
    }
    if (slot == kFontSlots) {
      char line[128];
      StringPrintf(line, sizeof line, "作成できるフォントハンドル数 %d の限界を超えました", kFontSlots);
      return WriteLogText(line);
    }
  } else if (slot < 0 || slot >= kFontSlots || g_fonts.slots[slot] != nullptr) {
    return -1;
  }

  auto* font = static_cast<FontRecord*>(TrackedAllocZeroed(sizeof(FontRecord), __FILE__, __LINE__));
  if (font == nullptr) return WriteLogText("フォント管理用メモリ領域の確保に失敗しました\n");
  g_fonts.slots[slot] = font;
  ++g_fonts.count;
  font->workSurface = -1;
  font->cacheGraph = font->edgeCacheGraph = -1;
  // At 8-bit depth antialias is dropped before the style is masked to the edge and antialias bits.
  if (ScreenDepth() == 8) style &= ~kFontStyleAntialias;
  if (face != nullptr) StringPrintf(font->face, sizeof font->face, "%s", face);
  font->size = size == -1 ? 16 : size;
  font->thickness = thickness == -1 ? 6 : thickness;
  font->style = style & (kFontStyleEdge | kFontStyleAntialias);
  font->edgeSize = edgeSize;
  font->italic = italic != 0 ? 1 : 0;
  font->charsetKind = charsetKind;
  // New handles take a rolling check number. A recreated font passes its old one so its handle
  // value stays the same.
  if (check == -1) {
    font->check = g_fonts.checkCounter;
    g_fonts.checkCounter = (g_fonts.checkCounter + 1) % kCheckNumberLimit;
  } else {
    font->check = check & 0x7FF;
  }
  const int handle = MakeHandle(slot, kHandleFont, font->check);

  // This must be set before MakeMemoryCache, which sizes the strip from it. MeasureFont must run
  // first too, for cellSize.
  font->usesTextureCache = TextureCacheUsable();
  int failed = 0;
  pf::GdiFont gdiFont = CreateGdiFontWithFallbacks(font);
  if (gdiFont == nullptr || MeasureFont(font, gdiFont) < 0) {
    if (gdiFont != nullptr) pf::DeleteObject(gdiFont);
    failed = 1;
  } else {
    font->gdiFont = gdiFont;
    failed = MakeMemoryCache(font, handle) < 0;
  }
  if (failed) {
    FreeFontResources(font);
    // A record that failed to build has no owner, so FreeSlot raises no flag.
    font->lostFlag = nullptr;
    FreeSlot(slot);
    return -1;
  }
  // A new record's code map is zero already: writing it again would touch every page of it.
  ResetGlyphSlots(font);
  return handle;
}

int BuildFontCacheSurface(int handle) {
  FontRecord* font = GetFontRecord(handle);
  if (font == nullptr) return -1;
  // The texture cache is rebuilt first if lost, then the memory work surface only when pending.
  if (font->usesTextureCache && BuildTextureCache(font, handle) < 0) return -1;
  if (!font->memoryRebuildPending) return 0;
  if (font->workSurface != -1) DeleteSurface2D(font->workSurface);
  font->workSurface = -1;
  int width = 0, height = 0;
  GetScreenSize(&width, &height);
  // Without a screen size the work surface is 640 x 480.
  if (width == 0 || height == 0) width = 640, height = 480;
  GraphFlags flags{};
  flags.alphaCh = (font->style & kFontStyleAntialias) ? 1 : 0;
  flags.systemMemory = 1;
  flags.colorBitDepth = static_cast<std::uint8_t>(ScreenDepth());
  const int surface = AddSurface2D(width, height, 0, 0, -1, nullptr, 0, 0, &flags);
  if (surface < 0) return -1;
  font->workSurface = surface;
  // A lost surface sets memoryRebuildPending, so the next call remakes it.
  SetSurface2DLostFlag(surface, &font->memoryRebuildPending);
  return 0;
}

int ResetGlyphCache(int handle) {
  FontRecord* font = GetFontRecord(handle);
  if (font == nullptr) return -1;
  // Clears the code map as well as the slots, dropping every cached glyph.
  std::memset(font->codeMap, 0, sizeof font->codeMap);
  ResetGlyphSlots(font);
  return 0;
}

int ReleaseFontHandle(int handle) {
  FontRecord* font = GetFontRecord(handle);
  if (font == nullptr) return -1;
  FreeFontResources(font);
  FreeSlot(HandleSlotOf(handle));
  // A released default font leaves no default.
  if (handle == g_fonts.defaultFont) g_fonts.defaultFont = -1;
  return 0;
}

int RecreateAllFonts() {
  for (int slot = 0; slot < kFontSlots; ++slot) {
    const FontRecord* font = g_fonts.slots[slot];
    if (font == nullptr) continue;
    // The face and the whole record are copied because ReleaseFontHandle frees the record the
    // parameters come from.
    char face[256];
    std::memcpy(face, font->face, sizeof face);
    const FontRecord kept = *font;
    int* lostFlag = font->lostFlag;
    const int handle = MakeHandle(slot, kHandleFont, font->check);
    const int wasDefault = handle == g_fonts.defaultFont;
    // The owner's flag must not see a release that keeps the handle.
    g_fonts.slots[slot]->lostFlag = nullptr;
    ReleaseFontHandle(handle);
    const int made = CreateFontToHandle(face, kept.size, kept.thickness, kept.style, kept.charsetKind, kept.edgeSize,
                                        kept.italic, slot, kept.check);
    if (made < 0) {
      // Only a failed rebuild tells the owner its handle is gone.
      if (lostFlag != nullptr) *lostFlag = 1;
      continue;
    }
    if (wasDefault) g_fonts.defaultFont = made;
    // Extra spacing and the lost flag are not parameters of CreateFontToHandle, so they are
    // restored afterwards.
    SetFontExtraValue(kept.extraSpacing, made);
    SetFontLostFlagPointer(made, lostFlag);
  }
  return 0;
}

int SetFontExtraValue(int extra, int handle) {
  FontRecord* font = GetFontRecord(handle);
  if (font == nullptr) return -1;
  font->extraSpacing = extra;
  return 0;
}

int SetFontLostFlagPointer(int handle, int* flag) {
  FontRecord* font = GetFontRecord(handle);
  if (font == nullptr) return -1;
  font->lostFlag = flag;
  return 0;
}

int GetFontInfo(char* face, int* size, int* thickness, int handle) {
  const FontRecord* font = GetFontRecord(handle);
  if (font == nullptr) return -1;
  // Copies the whole face array, so the caller's buffer must be at least that size.
  if (face != nullptr) std::memcpy(face, font->face, sizeof font->face);
  if (size != nullptr) *size = font->size;
  if (thickness != nullptr) *thickness = font->thickness;
  return 0;
}

int GetStandardFontHandle() { return g_fonts.defaultFont; }

// The slot must hold a font; an empty slot is dereferenced.
int MakeFontHandleOfSlot(int slot) { return MakeHandle(slot, kHandleFont, g_fonts.slots[slot]->check); }

}  // namespace zelvo
