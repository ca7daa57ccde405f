// DirectDraw surfaces in memory: locks, blits with fill, colour key, stretch and clipping, the flip
// chain, attachments, device contexts, loss and restore. Display surfaces show through the host
// window whenever their pixels change.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/ddraw/ddraw_internal.h"
#include "platform/ddraw/display.h"
#include "platform/gdi/view_context.h"

namespace pf::ddraw {
namespace {

// The byte every pixel holds before anything is drawn; View writes it into the whole buffer the
// first time a fresh or restored surface is used.
constexpr std::uint8_t kUndefinedContent = 0xCD;

// Accepts only a non-empty rectangle wholly inside the surface, with right and bottom exclusive:
// on a 640x480 surface {0,0,640,480} passes, while {0,0,641,480} and the empty {5,5,5,9} fail.
bool RectInside(const Rect& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}

// Callback handed to the GDI view context in GetDC, so drawing through a device context shows a
// display surface; the context pointer is the SurfaceObject itself.
void ShowSurface(void* context) { static_cast<SurfaceObject*>(context)->ShowIfVisible(); }

}  // namespace

SurfaceObject::SurfaceObject(DirectDrawObject* owner, SurfaceKind kind, int width, int height,
                             const pixels::Layout& layout, std::uint32_t caps, std::uint32_t caps2, bool video,
                             const DDPixelFormat& format)
    : owner_(owner), kind_(kind), width_(width), height_(height), layout_(layout), format_(format), caps_(caps),
      caps2_(caps2), video_(video) {
  // Rows are padded to a multiple of four bytes: width 3 at 3 bytes per pixel gives 9 bytes,
  // padded to 12; width 640 at 2 bytes stays 1280.
  pitch_ = (width_ * pixels::BytesPerPixel(layout_) + 3) & ~3;
  // Failure to reserve throws std::bad_alloc, so no half-built surface reaches the live list.
  if (!memory_.Reserve(static_cast<std::size_t>(pitch_) * height_)) throw std::bad_alloc();
  // Registers the surface in the live list; the destructor takes it out again.
  LiveSurfaces().push_back(this);
}

SurfaceObject::~SurfaceObject() {
  auto& live = LiveSurfaces();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // A video surface hands back width times height times bytes per pixel, the row padding not
  // counted: 640x480 at 2 bytes returns 614400.
  if (video_) ReturnVideoMemory(static_cast<std::uint64_t>(width_) * height_ * pixels::BytesPerPixel(layout_));
}

// Only IID_IDirectDrawSurface7 is answered; *out is cleared first so a failed query leaves null,
// and success adds a reference the caller must release.
HResult SurfaceObject::QueryInterface(const Guid& iid, void** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (!(iid == IID_IDirectDrawSurface7)) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<DirectDrawSurface7*>(this);
  return DD_OK;
}

std::uint32_t SurfaceObject::AddRef() {
  Guard guard(Mutex());
  return ++refs_;
}

// The last release detaches the surface from its owner and its flip chain, then drops each
// reference it holds: back buffers, attached depth surface, clipper, palette and any device
// context still lent out, before deleting itself.
std::uint32_t SurfaceObject::Release() {
  Guard guard(Mutex());
  if (--refs_ != 0) return refs_;
  if (owner_ != nullptr) {
    owner_->RemoveChild(this);
    owner_->PrimaryGone(this);
  }
  for (SurfaceObject* back : backBuffers_) {
    // Clearing front_ first keeps a back buffer whose own count reaches zero from erasing itself
    // from backBuffers_ while this loop walks it.
    back->front_ = nullptr;
    back->Release();
  }
  if (front_ != nullptr) {
    auto& chain = front_->backBuffers_;
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
  }
  if (attachedZ_ != nullptr) attachedZ_->Release();
  if (clipper_ != nullptr) clipper_->Release();
  if (palette_ != nullptr) palette_->Release();
  if (dc_ != nullptr) gdi::DeleteViewContext(dc_);
  delete this;
  return 0;
}

void SurfaceObject::Orphan() {
  owner_ = nullptr;
  // With owner_ null every later call fails through DeadObjectCall before lost_ is looked at.
  lost_ = false;
}

// Primary, front, back-buffer and video surfaces can be lost; any other surface never is.
bool SurfaceObject::CanBeLost() const {
  return kind_ == SurfaceKind::kPrimary || kind_ == SurfaceKind::kFront || kind_ == SurfaceKind::kBackBuffer ||
         video_;
}

// Checks run in order: dead owner, then lost, then busy only when drawing, so a lost surface that
// is also locked reports DDERR_SURFACELOST.
HResult SurfaceObject::CheckUsable(bool forDrawing) {
  if (owner_ == nullptr) return DeadObjectCall();
  if (lost_) return DDERR_SURFACELOST;
  if (forDrawing && (locks_ > 0 || dc_ != nullptr)) return DDERR_SURFACEBUSY;
  return DD_OK;
}

pixels::View SurfaceObject::View() {
  // A surface without a palette of its own borrows its front's, so a back buffer in an 8-bit flip
  // chain shows with the palette set on the front; the palette is null when neither has one.
  const std::uint32_t* palette = palette_ != nullptr ? palette_->Rgb() : nullptr;
  if (palette == nullptr && front_ != nullptr && front_->palette_ != nullptr) palette = front_->palette_->Rgb();
  // The undefined content is written on first use: a surface that is never touched costs no page
  // of memory.
  if (contentPending_) {
    memory_.Fill(kUndefinedContent);
    contentPending_ = false;
  }
  return pixels::View{memory_.Data(), width_, height_, pitch_, layout_, palette};
}

bool SurfaceObject::Visible() const { return kind_ == SurfaceKind::kPrimary || kind_ == SurfaceKind::kFront; }

void SurfaceObject::ShowIfVisible() {
  // Only a front or primary that is still owned and not lost reaches the display.
  if (Visible() && owner_ != nullptr && !lost_) display::ShowPrimary(View());
}

// Marks the pixels undefined for View to fill on next use, and drops derived data since the pixels
// change.
void SurfaceObject::FillPattern() {
  contentPending_ = true;
  DropDerived();
}

// While the surface is locked or lends a device context its pixels may be changing, so nothing
// derived is handed out.
SurfaceDerived* SurfaceObject::Derived() const { return locks_ > 0 || dc_ != nullptr ? nullptr : derived_.get(); }

void SurfaceObject::KeepDerived(std::unique_ptr<SurfaceDerived> derived) {
  // In that state the offered data is destroyed on return instead of kept.
  if (locks_ > 0 || dc_ != nullptr) return;
  derived_ = std::move(derived);
}

// Appends in flip order, the order SwapWithChain walks. No reference is added here, yet the
// front's final Release releases each back buffer, so the caller's reference passes to the chain.
void SurfaceObject::AttachBackBuffer(SurfaceObject* back) {
  backBuffers_.push_back(back);
  back->front_ = this;
}

// The flags and event arguments are ignored.
HResult SurfaceObject::Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t, void*) {
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  HResult code;
  if (Fault("Lock", &code)) return code;
  Guard guard(Mutex());
  if (HResult usable = CheckUsable(false); usable != DD_OK) return usable;
  // A device context excludes a lock, but an existing lock does not, so locks nest and locks_
  // counts them; each must be matched by Unlock.
  if (dc_ != nullptr) return DDERR_SURFACEBUSY;
  Rect whole{0, 0, width_, height_};
  Rect area = rect != nullptr ? *rect : whole;
  if (!RectInside(area, width_, height_)) return DDERR_INVALIDRECT;
  ++locks_;
  // The caller may write through the returned pointer, so derived data goes now.
  DropDerived();
  NoteLock(this, area);
  std::memset(desc, 0, sizeof *desc);
  desc->size = sizeof *desc;
  desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_LPSURFACE;
  desc->width = static_cast<std::uint32_t>(width_);
  desc->height = static_cast<std::uint32_t>(height_);
  desc->pitch = pitch_;
  // The pointer is at the requested area's top-left pixel while pitch stays the full row stride;
  // going through View also writes any pending undefined content first.
  desc->surface = pixels::PixelAddress(View(), area.left, area.top);
  desc->pixelFormat = format_;
  desc->caps = DDCaps2{caps_, caps2_, 0, 0};
  return DD_OK;
}

// The rectangle is ignored. Writes made through a locked pointer reach the display only here, on
// each Unlock, even while other locks remain.
HResult SurfaceObject::Unlock(const Rect*) {
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  if (locks_ == 0) return DDERR_NOTLOCKED;
  --locks_;
  ShowIfVisible();
  return DD_OK;
}

HResult SurfaceObject::Blt(const Rect* destination, DirectDrawSurface7* source, const Rect* sourceRect,
                           std::uint32_t flags, const DDBltFx* fx) {
  HResult code;
  if (Fault("Blt", &code)) return code;
  Guard guard(Mutex());
  if (HResult usable = CheckUsable(true); usable != DD_OK) return usable;
  // Only colour fill, depth fill and plain copy or stretch are done; any other flag, such as a
  // colour key or an effect, is refused.
  if (flags & ~(DDBLT_COLORFILL | DDBLT_DEPTHFILL | DDBLT_WAIT)) return DDERR_UNSUPPORTED;
  Rect dst = destination != nullptr ? *destination : Rect{0, 0, width_, height_};
  const bool fill = (flags & (DDBLT_COLORFILL | DDBLT_DEPTHFILL)) != 0;
  if (fill && fx == nullptr) return DDERR_INVALIDPARAMS;
  // A depth fill is taken only by a Z-buffer.
  if ((flags & DDBLT_DEPTHFILL) && kind_ != SurfaceKind::kZBuffer) return DDERR_INVALIDPARAMS;
  auto* src = static_cast<SurfaceObject*>(source);
  if (!fill) {
    if (src == nullptr) return DDERR_INVALIDPARAMS;
    if (src->owner_ == nullptr) return DeadObjectCall();
    if (src->lost_) return DDERR_SURFACELOST;
    // For a blit from itself the busy check already ran in CheckUsable.
    if (src != this && (src->locks_ > 0 || src->dc_ != nullptr)) return DDERR_SURFACEBUSY;
    if (!pixels::SameLayout(src->layout_, layout_)) return DDERR_INVALIDPIXELFORMAT;
  }
  // A fill has no source; its placeholder is never read, since fills return before the stretch.
  Rect srcArea = fill ? Rect{0, 0, 1, 1} : (sourceRect != nullptr ? *sourceRect : Rect{0, 0, src->width_, src->height_});
  if (!fill && !RectInside(srcArea, src->width_, src->height_)) return DDERR_INVALIDRECT;
  if (dst.left >= dst.right || dst.top >= dst.bottom) return DDERR_INVALIDRECT;
  Rect clip{0, 0, width_, height_};
  Rect window{};
  // Only when the clipper reports a rectangle may the destination reach past the surface: it is
  // cut to the surface and that rectangle. Without one it must lie wholly inside.
  const bool clipped = clipper_ != nullptr && clipper_->ClipRect(&window);
  if (clipped) {
    clip = Rect{std::max(clip.left, window.left), std::max(clip.top, window.top), std::min(clip.right, window.right),
                std::min(clip.bottom, window.bottom)};
  } else if (!RectInside(dst, width_, height_)) {
    return DDERR_INVALIDRECT;
  }
  Rect out{std::max(dst.left, clip.left), std::max(dst.top, clip.top), std::min(dst.right, clip.right),
           std::min(dst.bottom, clip.bottom)};
  if (out.left >= out.right || out.top >= out.bottom) return DD_OK;   // wholly clipped away
  DropDerived();
  pixels::View view = View();
  if (fill) {
    std::uint32_t value = (flags & DDBLT_DEPTHFILL) ? fx->fillDepth : fx->fillColor;
    pixels::FillRaw(view, out.left, out.top, out.right - out.left, out.bottom - out.top, value);
    ShowIfVisible();
    return DD_OK;
  }
  // The source shrinks in proportion to what the clip took off the destination.
  const std::int64_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  const std::int64_t sw = srcArea.right - srcArea.left, sh = srcArea.bottom - srcArea.top;
  // Edges map proportionally in 64-bit arithmetic: with dst {0,0,200,100}, source {0,0,100,50} and
  // out {50,0,200,100}, from.left is 50*100/200 = 25 and from.right 200*100/200 = 100, so the
  // source's right three quarters feed the visible part.
  Rect from{static_cast<int>(srcArea.left + (out.left - dst.left) * sw / dw),
            static_cast<int>(srcArea.top + (out.top - dst.top) * sh / dh),
            static_cast<int>(srcArea.left + (out.right - dst.left) * sw / dw),
            static_cast<int>(srcArea.top + (out.bottom - dst.top) * sh / dh)};
  // Integer division can empty the source of a thin strip: stretching a 1-pixel-wide source to 200
  // and keeping out.right - dst.left = 1 gives from.right = 1*1/200 = 0, and nothing is drawn.
  if (from.right <= from.left || from.bottom <= from.top) return DD_OK;
  pixels::View fromView = src->View();
  std::vector<std::uint8_t> copy;
  if (src == this) {   // overlapping source: stretch from a snapshot
    // The snapshot copies the whole buffer, padding included, so fromView's pitch still walks it
    // correctly.
    copy.assign(memory_.Data(), memory_.Data() + memory_.Size());
    fromView.origin = copy.data();
  }
  pixels::StretchPixels(view, out.left, out.top, out.right - out.left, out.bottom - out.top, fromView, from.left,
                        from.top, from.right - from.left, from.bottom - from.top);
  ShowIfVisible();
  return DD_OK;
}

// No clipping and no stretch: the source area and its placement at x, y must both fit. Of the
// flags only DDBLTFAST_SRCCOLORKEY is read.
HResult SurfaceObject::BltFast(std::uint32_t x, std::uint32_t y, DirectDrawSurface7* source, const Rect* sourceRect,
                               std::uint32_t flags) {
  HResult code;
  if (Fault("BltFast", &code)) return code;
  Guard guard(Mutex());
  if (HResult usable = CheckUsable(true); usable != DD_OK) return usable;
  auto* src = static_cast<SurfaceObject*>(source);
  if (src == nullptr) return DDERR_INVALIDPARAMS;
  if (src->owner_ == nullptr) return DeadObjectCall();
  if (src->lost_) return DDERR_SURFACELOST;
  if (src != this && (src->locks_ > 0 || src->dc_ != nullptr)) return DDERR_SURFACEBUSY;
  if (!pixels::SameLayout(src->layout_, layout_)) return DDERR_INVALIDPIXELFORMAT;
  Rect area = sourceRect != nullptr ? *sourceRect : Rect{0, 0, src->width_, src->height_};
  const int w = area.right - area.left, h = area.bottom - area.top;
  // A 32x32 source placed at x = 620 on a 640-wide surface ends at 652 and is refused as an
  // invalid rectangle.
  if (!RectInside(area, src->width_, src->height_) ||
      !RectInside(Rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + w, static_cast<int>(y) + h},
                  width_, height_)) {
    return DDERR_INVALIDRECT;
  }
  DropDerived();
  pixels::View to = View();
  pixels::View from = src->View();
  std::vector<std::uint8_t> copy;
  if (src == this) {
    copy.assign(memory_.Data(), memory_.Data() + memory_.Size());
    from.origin = copy.data();
  }
  // The key flag without a key on the source gives a plain copy.
  const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && src->hasKey_;
  if (!keyed) {
    pixels::CopyPixels(to, static_cast<int>(x), static_cast<int>(y), from, area.left, area.top, w, h);
  } else {
    const int bytes = pixels::BytesPerPixel(layout_);
    for (int row = 0; row < h; ++row) {
      std::uint8_t* out = pixels::PixelAddress(to, static_cast<int>(x), static_cast<int>(y) + row);
      const std::uint8_t* in = pixels::PixelAddress(from, area.left, area.top + row);
      for (int column = 0; column < w; ++column) {
        std::uint32_t raw = pixels::ReadRaw(in + column * bytes, bytes);
        // The key range is inclusive and compared against raw pixel values in the surface's
        // format: with low 5 and high 7, raw values 5, 6 and 7 are skipped and the destination
        // keeps its pixel there.
        if (raw >= src->key_.low && raw <= src->key_.high) continue;
        pixels::WriteRaw(out + column * bytes, bytes, raw);
      }
    }
  }
  ShowIfVisible();
  return DD_OK;
}

void SurfaceObject::SwapWithChain() {
  // The front takes the next buffer's memory, each buffer the following one's, the last the old front's.
  DropDerived();
  for (SurfaceObject* back : backBuffers_) {
    // Each back buffer's derived data belongs to memory that moves, so it goes as well.
    back->DropDerived();
    memory_.Swap(back->memory_);
    // The pending flag travels with the memory it describes, so an undrawn buffer keeps its lazy
    // fill wherever it lands; with one back buffer the two simply trade places.
    std::swap(contentPending_, back->contentPending_);
  }
  // Counts flips modulo the chain length: with two back buffers it cycles 0, 1, 2, 0.
  flipParity_ = (flipParity_ + 1) % static_cast<int>(backBuffers_.size() + 1);
}

HResult SurfaceObject::Flip(DirectDrawSurface7* target, std::uint32_t flags) {
  HResult code;
  if (Fault("Flip", &code)) return code;
  {
    Guard guard(Mutex());
    if (HResult usable = CheckUsable(true); usable != DD_OK) return usable;
    // Only a front with a chain flips, and the target may be null or the first back buffer only.
    if (kind_ != SurfaceKind::kFront || backBuffers_.empty()) return DDERR_INVALIDOBJECT;
    if (target != nullptr && target != backBuffers_.front()) return DDERR_INVALIDPARAMS;
    for (SurfaceObject* back : backBuffers_) {
      if (back->lost_) return DDERR_SURFACELOST;
      if (back->locks_ > 0 || back->dc_ != nullptr) return DDERR_SURFACEBUSY;
    }
  }
  // The lock is not held across the wait for vertical blank, so the owner is checked again
  // afterwards.
  if (!(flags & DDFLIP_NOVSYNC)) display::WaitForBlankStart();
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  SwapWithChain();
  ShowIfVisible();
  return DD_OK;
}

HResult SurfaceObject::IsLost() {
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HResult SurfaceObject::Restore() {
  HResult code;
  if (Fault("Restore", &code)) return code;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  // Restored memory holds nothing the program drew; the flip chain comes back with its front.
  if (lost_) FillPattern();
  lost_ = false;
  for (SurfaceObject* back : backBuffers_) {
    if (back->lost_) back->FillPattern();
    back->lost_ = false;
  }
  return DD_OK;
}

HResult SurfaceObject::GetDC(DeviceContext* out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  HResult code;
  if (Fault("GetDC", &code)) return code;
  Guard guard(Mutex());
  if (HResult usable = CheckUsable(true); usable != DD_OK) return usable;
  // GDI holds no 4:4:4:4 or depth pixels.
  if (kind_ == SurfaceKind::kZBuffer || layout_.alpha == 0xF000) return DDERR_CANTCREATEDC;
  DropDerived();
  // The context draws straight into this memory; until ReleaseDC, blits, flips and locks report
  // busy and Derived returns null.
  dc_ = gdi::CreateViewContext(View(), &ShowSurface, this);
  *out = dc_;
  return DD_OK;
}

HResult SurfaceObject::ReleaseDC(DeviceContext context) {
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  // Only the context this surface lent out is taken back; releasing it shows what was drawn.
  if (context == nullptr || context != dc_) return DDERR_INVALIDPARAMS;
  gdi::DeleteViewContext(dc_);
  dc_ = nullptr;
  ShowIfVisible();
  return DD_OK;
}

HResult SurfaceObject::GetCaps(DDCaps2* out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  *out = DDCaps2{caps_, caps2_, 0, 0};
  return DD_OK;
}

HResult SurfaceObject::SetColorKey(std::uint32_t flags, const DDColorKey* key) {
  HResult code;
  if (Fault("SetColorKey", &code)) return code;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  // Only source blit keys are kept; other flag bits are ignored, and a null key clears the key.
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
  hasKey_ = key != nullptr;
  if (key != nullptr) key_ = *key;
  return DD_OK;
}

HResult SurfaceObject::GetColorKey(std::uint32_t flags, DDColorKey* out) {
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  if (out == nullptr || !(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
  if (!hasKey_) return DDERR_NOCOLORKEY;
  *out = key_;
  return DD_OK;
}

HResult SurfaceObject::GetAttachedSurface(const DDCaps2* caps, DirectDrawSurface7** out) {
  if (caps == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  HResult code;
  if (Fault("GetAttachedSurface", &code, DDERR_NOTFOUND)) return code;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  SurfaceObject* found = nullptr;
  // When caps ask for both and both exist, the Z-buffer wins because it is checked second; only
  // the first back buffer is ever returned, with a reference added.
  if ((caps->caps & DDSCAPS_BACKBUFFER) && !backBuffers_.empty()) found = backBuffers_.front();
  if ((caps->caps & DDSCAPS_ZBUFFER) && attachedZ_ != nullptr) found = attachedZ_;
  if (found == nullptr) return DDERR_NOTFOUND;
  found->AddRef();
  *out = found;
  return DD_OK;
}

HResult SurfaceObject::AddAttachedSurface(DirectDrawSurface7* surface) {
  HResult code;
  if (Fault("AddAttachedSurface", &code, DDERR_CANNOTATTACHSURFACE)) return code;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  auto* z = static_cast<SurfaceObject*>(surface);
  // Only one Z-buffer of exactly this size may be attached; the reference taken here is dropped by
  // DeleteAttachedSurface or the final Release.
  if (z == nullptr || z->kind_ != SurfaceKind::kZBuffer || attachedZ_ != nullptr || z->width_ != width_ ||
      z->height_ != height_) {
    return DDERR_CANNOTATTACHSURFACE;
  }
  z->AddRef();
  attachedZ_ = z;
  return DD_OK;
}

HResult SurfaceObject::DeleteAttachedSurface(std::uint32_t, DirectDrawSurface7* surface) {
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  // A null surface detaches whatever Z-buffer is attached.
  if (attachedZ_ == nullptr || (surface != nullptr && surface != attachedZ_)) return DDERR_NOTFOUND;
  SurfaceObject* z = attachedZ_;
  attachedZ_ = nullptr;
  z->Release();
  return DD_OK;
}

HResult SurfaceObject::EnumAttachedSurfaces(void* context, EnumSurfacesCallback callback) {
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  std::vector<SurfaceObject*> attached;
  {
    Guard guard(Mutex());
    if (owner_ == nullptr) return DeadObjectCall();
    // The list is copied under the lock and the callback runs after it is released; back buffers
    // come in chain order, the Z-buffer last.
    attached = backBuffers_;
    if (attachedZ_ != nullptr) attached.push_back(attachedZ_);
  }
  for (SurfaceObject* surface : attached) {
    SurfaceDesc desc{};
    surface->GetSurfaceDesc(&desc);
    if (callback(surface, &desc, context) == static_cast<HResult>(DDENUMRET_CANCEL)) break;
  }
  return DD_OK;
}

HResult SurfaceObject::SetClipper(DirectDrawClipper* clipper) {
  HResult code;
  if (Fault("SetClipper", &code)) return code;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  auto* next = static_cast<ClipperObject*>(clipper);
  // The new clipper is referenced before the old one is released, so setting the same clipper
  // again never lets its count reach zero in between.
  if (next != nullptr) next->AddRef();
  if (clipper_ != nullptr) clipper_->Release();
  clipper_ = next;
  return DD_OK;
}

HResult SurfaceObject::GetClipper(DirectDrawClipper** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  *out = clipper_;
  if (clipper_ == nullptr) return DDERR_NOTFOUND;
  clipper_->AddRef();
  return DD_OK;
}

HResult SurfaceObject::SetPalette(DirectDrawPalette* palette) {
  HResult code;
  if (Fault("SetPalette", &code)) return code;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  // Only 8-bit surfaces take a palette; setting one shows at once because it changes what the
  // display shows.
  if (layout_.bitsPerPixel != 8) return DDERR_INVALIDPIXELFORMAT;
  auto* next = static_cast<PaletteObject*>(palette);
  if (next != nullptr) next->AddRef();
  if (palette_ != nullptr) palette_->Release();
  palette_ = next;
  ShowIfVisible();
  return DD_OK;
}

HResult SurfaceObject::GetPalette(DirectDrawPalette** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  *out = palette_;
  if (palette_ == nullptr) return DDERR_NOTFOUND;
  palette_->AddRef();
  return DD_OK;
}

HResult SurfaceObject::GetPixelFormat(DDPixelFormat* out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  *out = format_;
  return DD_OK;
}

// Unlike Lock, the description carries no pixel pointer but reports the back-buffer count and any
// source key.
HResult SurfaceObject::GetSurfaceDesc(SurfaceDesc* out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  Guard guard(Mutex());
  if (owner_ == nullptr) return DeadObjectCall();
  std::memset(out, 0, sizeof *out);
  out->size = sizeof *out;
  out->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  out->width = static_cast<std::uint32_t>(width_);
  out->height = static_cast<std::uint32_t>(height_);
  out->pitch = pitch_;
  out->pixelFormat = format_;
  out->caps = DDCaps2{caps_, caps2_, 0, 0};
  out->backBufferCount = static_cast<std::uint32_t>(backBuffers_.size());
  if (hasKey_) {
    out->flags |= DDSD_CKSRCBLT;
    out->sourceBltKey = key_;
  }
  return DD_OK;
}

bool SurfaceDead(DirectDrawSurface7* surface) { return static_cast<SurfaceObject*>(surface)->Dead(); }

bool IsDepthSurface(DirectDrawSurface7* surface) {
  return static_cast<SurfaceObject*>(surface)->Kind() == SurfaceKind::kZBuffer;
}

pixels::View SurfaceView(DirectDrawSurface7* surface) { return static_cast<SurfaceObject*>(surface)->View(); }

void ShowSurfaceIfVisible(DirectDrawSurface7* surface) { static_cast<SurfaceObject*>(surface)->ShowIfVisible(); }

SurfaceDerived* DerivedOf(DirectDrawSurface7* surface) { return static_cast<SurfaceObject*>(surface)->Derived(); }

void KeepDerived(DirectDrawSurface7* surface, std::unique_ptr<SurfaceDerived> derived) {
  static_cast<SurfaceObject*>(surface)->KeepDerived(std::move(derived));
}

// A layer writing through SurfaceView calls this first so stale derived data is never read.
void PixelsChanging(DirectDrawSurface7* surface) { static_cast<SurfaceObject*>(surface)->DropDerived(); }

}  // namespace pf::ddraw
