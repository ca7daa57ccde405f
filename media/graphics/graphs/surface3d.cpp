// Texture pieces: division of a graph into power-of-two textures, piece creation, derivation and
// deletion, and the upload of picture pixels into them.
#include "media/graphics/graphs/surface3d.h"

#include <algorithm>
#include <cstring>

#include "media/core/log.h"
#include "media/display/convert_pixel_rect.h"
#include "media/display/screen_state.h"
#include "media/graphics/graphs/draw_state.h"
#include "media/graphics/graphs/graph_record.h"
#include "media/graphics/graphs/surface_data.h"
#include "media/pixels/pixel_format.h"
#include "media/pixels/rectangles.h"

namespace zelvo {

// Table of every texture piece, looked up by handle through GetSurface3DRecord.
Surface3DTable g_surface3D;
// Width and height of the current blend texture, then their reciprocals. G_D3D_SetBlendGraph sets
// them and ReadTexturePiece passes the reciprocals on.
float BlendGraphTextureScale[4];

namespace {

// A graph can hold no more pieces than it has back-end handles.
constexpr int kMaxPieces = kMaxBackEndHandles;

// On failure the outputs are left untouched and -1 is returned.
int TextureSize(const Surface3DRecord* piece, int* width, int* height) {
  const SurfaceRecord* texture = GetSurfaceRecord(piece->texture);
  if (texture == nullptr) return -1;
  *width = texture->width;
  *height = texture->height;
  return 0;
}

// The quad corners in graph pixels with their texture coordinates, and their side of the diagonal.
void SetCorners(Surface3DRecord* piece, int graphWidth, int graphHeight) {
  // Starts at 1, so the division below stays defined when the texture record is missing.
  int tw = 1, th = 1;
  TextureSize(piece, &tw, &th);
  const float left = piece->x, top = piece->y, right = left + piece->width, bottom = top + piece->height;
  // Texture coordinates are normalised by the texture size. For example, a piece 100 wide at
  // uOffset 0 in a 128-wide texture gets u0 = 0 and u1 = 0.78125.
  const float u0 = static_cast<float>(piece->uOffset) / tw, u1 = static_cast<float>(piece->uOffset + piece->width) / tw;
  const float v0 = static_cast<float>(piece->vOffset) / th, v1 = static_cast<float>(piece->vOffset + piece->height) / th;
  // The corner order is top left, top right, bottom left, bottom right.
  const float xs[4] = {left, right, left, right}, ys[4] = {top, top, bottom, bottom};
  const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    piece->corners[i] = ScreenVertex{xs[i], ys[i], 0.0f, 1.0f, 0xFFFFFFFF, us[i], vs[i]};
    // A side is 1 when the corner lies on or above the line from (0, h) to (w, 0). For example, in
    // a 200 x 100 graph the corner (0, 0) gets 1 and the corner (200, 100) gets 0.
    const float slope = graphWidth != 0 ? static_cast<float>(graphHeight) / graphWidth : 0.0f;
    piece->cornerSides[i] = static_cast<std::uint8_t>(graphHeight - slope * xs[i] >= ys[i] ? 1 : 0);
  }
}

struct PieceRect {
  int x, y, width, height;
};

}  // namespace

int CreateTextureStorage(SurfaceRecord* record) {
  // A record that already has a surface is left as it is.
  if (record->surface != nullptr) return 0;
  // A texture is a DirectDraw surface: it is made again after a display change before Direct3D is back.
  if (GetDirectDrawObject() == nullptr || TextureFormatTable[0].format.ColorBitDepth == 0) return -1;
  // The format request carries the alpha-channel, drawable and alpha-test flags; any depth but 16
  // asks for 32.
  PixelFormatRequest request{};
  request.bytes[1] = record->flags.alphaCh;
  request.bytes[2] = record->flags.drawValid;
  request.bytes[4] = record->flags.alphaTest;
  request.bytes[5] = static_cast<std::uint8_t>(record->flags.colorBitDepth == 16 ? 16 : 32);
  record->kindCode = GetPixelFormatKind(&request);
  pf::SurfaceDesc desc{};
  desc.size = sizeof desc;
  desc.flags = pf::DDSD_CAPS | pf::DDSD_WIDTH | pf::DDSD_HEIGHT | pf::DDSD_PIXELFORMAT;
  // A drawable texture also gets the 3D device capability, so it can be rendered into.
  desc.caps.caps = pf::DDSCAPS_TEXTURE | (record->flags.drawValid ? static_cast<std::uint32_t>(pf::DDSCAPS_3DDEVICE) : 0u);
  // A texture that is never drawn into is left to the driver's texture management.
  desc.caps.caps2 = record->flags.drawValid ? 0u : static_cast<std::uint32_t>(pf::DDSCAPS2_TEXTUREMANAGE);
  desc.width = record->width;
  desc.height = record->height;
  std::memcpy(&desc.pixelFormat, GetColorFormatEntry(record->kindCode), sizeof desc.pixelFormat);
  // On failure the surface is reset to null, the flags are logged, and the log call's result is
  // returned.
  if (GetDirectDrawObject()->CreateSurface(&desc, &record->surface, nullptr) != pf::DD_OK) {
    record->surface = nullptr;
    WriteLogText("テクスチャサーフェスの作成に失敗しました\n");
    return WriteLogFormat("DrawValid:%d  AlphaChFlag%d  AlphaTestFlag:%d  ColorBitDepth:%d", record->flags.drawValid,
                          record->flags.alphaCh, record->flags.alphaTest, record->flags.colorBitDepth);
  }
  const pf::DDBltFx black{sizeof(pf::DDBltFx), 0, 0};
  // A new texture starts cleared to zero.
  record->surface->Blt(nullptr, nullptr, nullptr, pf::DDBLT_COLORFILL | pf::DDBLT_WAIT, &black);
  return 0;
}

// The device compares whole texels with the key. Texels are written with every bit outside the
// colour channels set, and opaque ones with full alpha: the key carries the same bits, or no texel of
// a format with such bits (x:8:8:8, x:5:5:5) would ever equal it.
std::uint32_t TextureColorKeyValue(const SurfaceRecord* record) {
  const PixelFormat* format = GetPixelFormatDesc(record->kindCode);
  // colorKey is read as 0xRRGGBB.
  return RgbaToColorValue(format, (record->colorKey >> 16) & 0xFF, (record->colorKey >> 8) & 0xFF,
                          record->colorKey & 0xFF, 255) |
         format->OutsideBitsMask | format->ChannelMask[3];
}

Surface3DRecord* GetSurface3DRecord(int handle) { return g_surface3D.Find(handle); }

// Copies the piece's texture facts and corners, along with the reciprocal blend-texture scales
// held at that moment.
int ReadTexturePiece(int handle, TexturePieceFacts* out) {
  const Surface3DRecord* piece = GetSurface3DRecord(handle);
  if (piece == nullptr) return -1;
  const TextureFacts facts = PieceTextureFacts(piece);
  out->texture = facts.texture;
  out->alphaChannel = facts.alphaChannel;
  out->alphaTest = facts.alphaTest;
  for (int i = 0; i < 4; ++i) out->corners[i] = piece->corners[i];
  out->blendScaleX = BlendGraphTextureScale[2];
  out->blendScaleY = BlendGraphTextureScale[3];
  return 0;
}

TextureFacts PieceTextureFacts(const Surface3DRecord* piece) {
  const SurfaceRecord* texture = GetSurfaceRecord(piece->texture);
  // A missing texture record gives a null surface and zero flags.
  if (texture == nullptr) return TextureFacts{nullptr, 0, 0};
  return TextureFacts{texture->surface, texture->flags.alphaCh, texture->flags.alphaTest};
}

// It makes a root piece with its own new texture when parent is null; otherwise it makes a piece
// that shares the parent's texture, with offsets relative to the parent.
int AddSurface3DData(int textureWidth, int textureHeight, int x, int y, int width, int height, int sourceX,
                     int sourceY, int owner, const Surface3DRecord* parent, int uOffset, int vOffset, int* lostFlag) {
  if (g_d3d.object == nullptr) return WriteLogText("３Ｄグラフィックエンジンが初期化されていません\n");
  // Both a full count and the lack of a free slot log the same message.
  if (g_surface3D.count >= kSurface3DSlots) return WriteLogText("３Ｄグラフィックの数が許容量を越えました。\n");
  const int slot = g_surface3D.FreeSlot();
  if (slot < 0) return WriteLogText("３Ｄグラフィックの数が許容量を越えました。\n");
  Surface3DRecord* piece = nullptr;
  const int handle = g_surface3D.Occupy(slot, &piece);
  if (handle < 0) return WriteLogText("メモリの確保に失敗しました in AddSurface3DData \n");
  piece->lostFlag = nullptr;
  piece->owner = owner;
  // Position and size are stored as 16-bit unsigned values.
  piece->x = static_cast<std::uint16_t>(x);
  piece->y = static_cast<std::uint16_t>(y);
  piece->width = static_cast<std::uint16_t>(width);
  piece->height = static_cast<std::uint16_t>(height);
  if (parent == nullptr) {
    const GraphRecord* graph = GetGraphRecord(owner);
    GraphFlags flags = graph != nullptr ? graph->flags : GraphFlags{};
    flags.isTexture = 1;
    // The texture takes the owning graph's flags marked as a texture, and the current transparent
    // colour as its key.
    piece->texture = CreateSurfaceRecord(1, textureWidth, textureHeight, g_draw.transparentColor, &flags);
    if (piece->texture < 0) {
      // A texture that cannot be made frees the slot again, so no half-made piece is left.
      g_surface3D.Free(handle);
      return -1;
    }
    // The lost flag goes on the texture record, while the piece's own lostFlag stays null.
    GetSurfaceRecord(piece->texture)->lostFlag = lostFlag;
    piece->uOffset = static_cast<std::uint16_t>(uOffset);
    piece->vOffset = static_cast<std::uint16_t>(vOffset);
    piece->sourceX = static_cast<std::uint16_t>(sourceX);
    piece->sourceY = static_cast<std::uint16_t>(sourceY);
  } else {
    // The shared texture is counted up, so that releasing either piece keeps it alive for the
    // other.
    piece->texture = parent->texture;
    SurfaceRecordRefUp(piece->texture);
    // Offsets add up along the chain; for example a parent at uOffset 64 with uOffset 10 gives 74.
    piece->uOffset = static_cast<std::uint16_t>(uOffset + parent->uOffset);
    piece->vOffset = static_cast<std::uint16_t>(vOffset + parent->vOffset);
    piece->sourceX = static_cast<std::uint16_t>(sourceX + parent->sourceX);
    piece->sourceY = static_cast<std::uint16_t>(sourceY + parent->sourceY);
  }
  return handle;
}

int ReleaseSurface3D(int handle) {
  Surface3DRecord* piece = GetSurface3DRecord(handle);
  if (piece == nullptr) return -1;
  // The texture goes with its last piece.
  if (SurfaceRecordRefDown(piece->texture) <= 0) ReleaseSurfaceRecord(piece->texture);
  if (piece->lostFlag != nullptr) *piece->lostFlag = 1;
  g_surface3D.Free(handle);
  return 0;
}

int ReleaseAllSurface3D() {
  if (g_d3d.object == nullptr) return -1;
  // Only slots below the high-water mark can be occupied.
  for (int slot = 0; slot < g_surface3D.highWater; ++slot) {
    if (g_surface3D.slots[slot] != nullptr) ReleaseSurface3D(g_surface3D.HandleOfSlot(slot));
  }
  return 0;
}

int ComputePieceSizes(int length, int* sizes, int singleTexture) {
  const int minimum = g_d3d.minTextureSize;
  // c is the smallest size used for tiling: 32, or the device minimum when that is larger.
  const int c = minimum <= 32 ? 32 : minimum;
  const int largest = g_d3d.maxTextureSize;
  int screenWidth = 0, screenHeight = 0;
  GetScreenSize(&screenWidth, &screenHeight);
  // A short length takes the smallest halving of c that is still at least length and not below the
  // minimum; for example length 10 with minimum 1 gives 16.
  if (length <= c) {
    int size = c;
    while (size > minimum && size / 2 >= length) size /= 2;
    sizes[0] = size;
    return 1;
  }
  // d is the device maximum, or the smallest power of two from 8 up that covers the screen width
  // when that fits; for example width 640 gives 1024.
  int d = largest;
  if (!singleTexture && screenWidth <= largest) {
    d = 8;
    while (d < screenWidth) d *= 2;
  }
  // e becomes the largest halving of d that is no more than length, stopping at c.
  int e = d;
  while (e > c && e > length) e /= 2;
  // For example length 300 with d 1024 gives e 256; since 1024 >= 512 and 300 < 640, one piece of
  // 512 is used.
  if (d >= 2 * e && (singleTexture || length < screenWidth)) {
    sizes[0] = e < length ? 2 * e : e;
    return 1;
  }
  // Tiling example: length 1500 with d 1024 takes 1024, leaving 476, and e drops to 256; the 220
  // left is above 192, so the last piece becomes 512, giving [1024, 512].
  int count = 0;
  int left = length;
  // The loop writes at most kMaxPieces + 1 sizes, which the callers' arrays of kMaxPieces + 2
  // hold.
  while (count < kMaxPieces + 1) {
    sizes[count++] = e;
    left -= e;
    if (left <= 0) break;
    // A remainder over three quarters of e takes one doubled piece instead of more small ones.
    if (left > 3 * e / 4 && e < d) {
      sizes[count - 1] = 2 * e;
      break;
    }
    while (left < e && e > c) e /= 2;
  }
  // Two equal last pieces merge when twice their size fits in d; for example [512, 256, 256]
  // becomes [512, 512].
  if (count >= 2 && sizes[count - 1] == sizes[count - 2] && 2 * sizes[count - 1] <= d) {
    sizes[count - 2] *= 2;
    --count;
  }
  return count;
}

int CreateGraph3DDivided(GraphRecord* graph) {
  if (g_d3d.object == nullptr) return -1;
  int widths[kMaxPieces + 2], heights[kMaxPieces + 2];
  const int columns = ComputePieceSizes(graph->width, widths, 0);
  const int rows = ComputePieceSizes(graph->height, heights, 0);
  // The check is made before the pieces array is filled, so columns * rows never overruns it.
  if (columns * rows > kMaxPieces) {
    return WriteLogFormat("エラー：画像の分割数が最大数の %d を超えました", kMaxPieces);
  }
  PieceRect pieces[kMaxPieces];
  int count = 0;
  // Pieces go row by row, each placed at the sum of the sizes before it.
  for (int r = 0, y = 0; r < rows; y += heights[r], ++r) {
    for (int col = 0, x = 0; col < columns; x += widths[col], ++col) pieces[count++] = PieceRect{x, y, widths[col], heights[r]};
  }
  // On square-only devices each non-square piece keeps its place as the first square, and the rest
  // of its longer side is added at the end in squares of its shorter side; for example 512 x 128
  // gives four pieces of 128.
  if (g_d3d.chosenDevice.triCaps.textureCaps & pf::D3DPTEXTURECAPS_SQUAREONLY) {
    const int unsplit = count;
    for (int i = 0; i < unsplit; ++i) {
      PieceRect& p = pieces[i];
      if (p.width == p.height) continue;
      const int side = std::min(p.width, p.height);
      const int parts = std::max(p.width, p.height) / side;
      if (count + parts - 1 > kMaxPieces) {
        return WriteLogFormat("エラー：画像の分割数が最大数の %d を超えました", kMaxPieces);
      }
      for (int k = 1; k < parts; ++k) {
        pieces[count++] = p.width > p.height ? PieceRect{p.x + k * side, p.y, side, side}
                                             : PieceRect{p.x, p.y + k * side, side, side};
      }
      p.width = p.height = side;
    }
  }
  // The handles are rebuilt from scratch; pieces that failed before stay in the list.
  graph->backEndCount = 0;
  for (int i = 0; i < count; ++i) {
    const PieceRect& p = pieces[i];
    // Pieces lying wholly beyond a square-split graph's edge hold nothing.
    if (p.x >= graph->width || p.y >= graph->height) continue;
    // The texture keeps the full piece size, while the drawn width and height stop at the graph's
    // edge.
    const int width = std::min(p.width, graph->width - p.x), height = std::min(p.height, graph->height - p.y);
    const int handle =
        AddSurface3DData(p.width, p.height, p.x, p.y, width, height, p.x, p.y, graph->handle, nullptr, 0, 0, graph->lostFlag);
    if (handle < 0) return -1;
    SetCorners(GetSurface3DRecord(handle), graph->width, graph->height);
    graph->backEnds[graph->backEndCount++] = handle;
  }
  return 0;
}

int DeriveGraph3D(GraphRecord* graph, int x, int y, int width, int height, const GraphRecord* source) {
  graph->backEndCount = 0;
  auto fail = [&] {
    ReleaseGraph3DPieces(graph);
    return -1;
  };
  // A one-piece source gives one child covering the whole request, with x and y as both its source
  // and texture offsets within the parent.
  if (source->backEndCount == 1) {
    const Surface3DRecord* parent = GetSurface3DRecord(source->backEnds[0]);
    if (parent == nullptr) return -1;
    const int handle = AddSurface3DData(0, 0, 0, 0, width, height, x, y, graph->handle, parent, x, y, graph->lostFlag);
    if (handle < 0) return -1;
    SetCorners(GetSurface3DRecord(handle), width, height);
    graph->backEnds[graph->backEndCount++] = handle;
    return 0;
  }
  for (int i = 0; i < source->backEndCount; ++i) {
    const Surface3DRecord* parent = GetSurface3DRecord(source->backEnds[i]);
    if (parent == nullptr) return fail();
    // Each parent piece is cut by the requested rectangle. For example, a parent at x 256 and 256
    // wide, with a request at x 200 and 100 wide, gives left 256 and right 300: a child at x 56,
    // 44 wide, at u 0 in the parent.
    const int left = std::max<int>(x, parent->x), right = std::min<int>(x + width, parent->x + parent->width);
    const int top = std::max<int>(y, parent->y), bottom = std::min<int>(y + height, parent->y + parent->height);
    if (right <= left || bottom <= top) continue;
    const int handle = AddSurface3DData(0, 0, left - x, top - y, right - left, bottom - top, 0, 0, graph->handle, parent,
                                        left - parent->x, top - parent->y, graph->lostFlag);
    // In the many-piece case a failure releases every child made so far.
    if (handle < 0) return fail();
    SetCorners(GetSurface3DRecord(handle), width, height);
    graph->backEnds[graph->backEndCount++] = handle;
  }
  return 0;
}

int ReleaseGraph3DPieces(GraphRecord* graph) {
  int result = 0;
  // The results are ORed, so any -1 gives -1 while every piece is still released.
  for (int i = 0; i < graph->backEndCount; ++i) result |= ReleaseSurface3D(graph->backEnds[i]);
  graph->backEndCount = 0;
  return result;
}

// A texture of the same size and format in system memory, to write in and Load from.
pf::DirectDrawSurface7* CreateSystemMemoryTexture(const SurfaceRecord* texture) {
  pf::SurfaceDesc desc{};
  desc.size = sizeof desc;
  desc.flags = pf::DDSD_CAPS | pf::DDSD_WIDTH | pf::DDSD_HEIGHT | pf::DDSD_PIXELFORMAT;
  desc.caps.caps = pf::DDSCAPS_TEXTURE | pf::DDSCAPS_SYSTEMMEMORY;
  desc.width = texture->width;
  desc.height = texture->height;
  std::memcpy(&desc.pixelFormat, GetColorFormatEntry(texture->kindCode), sizeof desc.pixelFormat);
  pf::DirectDrawSurface7* work = nullptr;
  // Null on failure; the caller owns the surface and releases it.
  return GetDirectDrawObject()->CreateSurface(&desc, &work, nullptr) == pf::DD_OK ? work : nullptr;
}

namespace {

// Converts the source rectangle of a picture into a piece's texture at (u, v), through a temporary
// system-memory texture and Load when the texture will not lock.
int UploadTexturePiece(const GraphImage* picture, const GraphImage* alpha, const IntRect* source, int u, int v,
                       int handle) {
  // Batched draws are flushed first, so they render with the texture's old pixels.
  G_D3D_FlushBatchCurrent();
  const Surface3DRecord* piece = GetSurface3DRecord(handle);
  if (piece == nullptr) return -1;
  SurfaceRecord* texture = GetSurfaceRecord(piece->texture);
  if (texture == nullptr || texture->surface == nullptr) return -1;
  const PixelFormat* format = SurfaceRecordFormat(texture);
  const int width = source->right - source->left, height = source->bottom - source->top;
  const pf::Rect area{u, v, u + width, v + height};
  pf::SurfaceDesc locked{};
  locked.size = sizeof locked;
  pf::DirectDrawSurface7* temporary = nullptr;
  unsigned char* pixels = nullptr;
  if (texture->surface->Lock(&area, &locked, pf::DDLOCK_WAIT | pf::DDLOCK_WRITEONLY, nullptr) == pf::DD_OK) {
    pixels = static_cast<unsigned char*>(locked.surface);
  } else {
    temporary = CreateSystemMemoryTexture(texture);
    if (temporary == nullptr) {
      return WriteLogText("テンポラリテクスチャサーフェスの作成に失敗しました\n");
    }
    locked = pf::SurfaceDesc{};
    locked.size = sizeof locked;
    if (temporary->Lock(nullptr, &locked, pf::DDLOCK_WAIT | pf::DDLOCK_WRITEONLY, nullptr) != pf::DD_OK) {
      temporary->Release();
      return WriteLogText("テンポラリテクスチャサーフェスの作成に失敗しました\n");
    }
    // The whole temporary is locked, and the pointer is moved to (u, v), so the conversion writes
    // at the same place in either case.
    pixels = static_cast<unsigned char*>(locked.surface) + v * locked.pitch + u * format->BytesPerPixel;
  }
  // The colour key becomes alpha only when the texture has an alpha channel and neither a separate
  // alpha image nor the picture gives one.
  const bool keyToAlpha = format->ChannelWidth[3] != 0 && alpha == nullptr && picture->format.ChannelWidth[3] == 0;
  ConvertPixelRect(pixels, static_cast<int>(locked.pitch), format, picture->pixels, picture->pitch, &picture->format,
                   alpha != nullptr ? alpha->pixels : nullptr, alpha != nullptr ? alpha->pitch : 0,
                   alpha != nullptr ? &alpha->format : nullptr, 0, 0, source, 0, keyToAlpha ? 1 : 0, texture->colorKey,
                   g_draw.optionWord, 0, 0, 0);
  if (temporary == nullptr) {
    texture->surface->Unlock(&area);
  } else {
    temporary->Unlock(nullptr);
    // The rectangle is moved into the texture at the same (u, v) by the current device's Load, and
    // the temporary is released whether or not that works.
    texture->surface->Restore();
    const pf::Point at{u, v};
    const pf::Rect from{u, v, u + width, v + height};
    const Device3DSlot* slot = UsableSlot(g_d3d.currentDevice);
    const bool loaded = slot != nullptr && slot->device != nullptr &&
                        slot->device->Load(texture->surface, &at, temporary, &from, 0) == pf::DD_OK;
    temporary->Release();
    if (!loaded) {
      return WriteLogText("作業用テクスチャサーフェスから描画用テクスチャサーフェスへの画像転送に失敗しました\n");
    }
  }
  // The key is applied again after the upload.
  ApplySurfaceColorKey(piece->texture);
  return 0;
}

}  // namespace

int FillGraph3DFromImage(const GraphImage* picture, const GraphImage* alpha, int x, int y, GraphRecord* graph) {
  for (int i = 0; i < graph->backEndCount; ++i) {
    const Surface3DRecord* piece = GetSurface3DRecord(graph->backEnds[i]);
    if (piece == nullptr) return -1;
    // The rectangle stops at the picture's edge; the rest of the piece keeps what it held.
    IntRect source{x + piece->x, y + piece->y, x + piece->x + piece->width, y + piece->y + piece->height};
    const IntRect whole{0, 0, picture->width, picture->height};
    ClipRect(&source, &whole);
    if (source.right <= source.left || source.bottom <= source.top) continue;
    // u and v move by as much as clipping moved the corner; for example x -10 at piece x 0 clips
    // left to 0 and gives uOffset + 10.
    const int u = piece->uOffset + (source.left - x - piece->x), v = piece->vOffset + (source.top - y - piece->y);
    if (UploadTexturePiece(picture, alpha, &source, u, v, graph->backEnds[i]) < 0) return -1;
  }
  return 0;
}

int RestoreGraph3DTextures(GraphRecord* graph) {
  int result = 0;
  for (int i = 0; i < graph->backEndCount; ++i) {
    const Surface3DRecord* piece = GetSurface3DRecord(graph->backEnds[i]);
    // Missing pieces are skipped, and the results are ORed as in ReleaseGraph3DPieces.
    if (piece != nullptr) result |= RestoreSurfaceIfLost(piece->texture);
  }
  return result;
}

int G_D3D_SetBlendGraph(const GraphRecord* blendGraph, int borderParam, int borderRange) {
  Device3DSlot* slot = UsableSlot(g_d3d.currentDevice);
  pf::DirectDrawSurface7* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  if (blendGraph != nullptr) {
    // Only the first piece's texture is used as the blend texture.
    const Surface3DRecord* piece = blendGraph->backEndCount > 0 ? GetSurface3DRecord(blendGraph->backEnds[0]) : nullptr;
    if (piece == nullptr) return -1;
    texture = PieceTextureFacts(piece).texture;
    TextureSize(piece, &textureWidth, &textureHeight);
  }
  // With no usable device slot nothing is changed and the call still succeeds.
  if (slot == nullptr) return 0;
  // -1 for a border value means keep the current one. The state is renewed when forced, when the
  // texture or a given border changes, or when a blend texture is cleared.
  const bool renew = slot->force || (texture != nullptr && (texture != slot->blendGraphTexture ||
                                                            (borderParam != -1 && borderParam != slot->borderParam) ||
                                                            (borderRange != -1 && borderRange != slot->borderRange))) ||
                     (texture == nullptr && slot->blendGraphTexture != nullptr);
  if (renew) {
    // Batched draws are flushed before the change, so they keep the old blend state.
    G_D3D_FlushBatch(g_d3d.currentDevice);
    slot->blendGraphTexture = texture;
    if (borderParam != -1) slot->borderParam = borderParam;
    if (borderRange != -1) slot->borderRange = borderRange;
    slot->blendDirty = 1;
  }
  // The scales change only for a blend texture whose size could be read.
  if (texture != nullptr && textureWidth > 0 && textureHeight > 0) {
    BlendGraphTextureScale[0] = static_cast<float>(textureWidth);
    BlendGraphTextureScale[1] = static_cast<float>(textureHeight);
    BlendGraphTextureScale[2] = 1.0f / textureWidth;
    BlendGraphTextureScale[3] = 1.0f / textureHeight;
  }
  return 0;
}

}  // namespace zelvo
