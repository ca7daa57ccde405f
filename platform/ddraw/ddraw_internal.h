/*
 * Declares the objects behind the DirectDraw interfaces: the DirectDraw object, and the clippers,
 * palettes and surfaces it creates, along with the shared video-memory budget and the list of live
 * surfaces. Each clipper, palette and surface is a Child registered with the DirectDrawObject that
 * made it through AddChild and RemoveChild. When that owner goes, Orphan cuts the child's link to
 * it, and a surface without an owner reports Dead. Surfaces link into flip chains, hold an
 * optional Z buffer, clipper and palette, and keep whatever a drawing layer derived from their
 * pixels until it is dropped. Every object starts with one reference, held by its creator.
 */
#pragma once
// What the DirectDraw files share: the objects behind the interfaces and the video-memory budget
// (the lock and the fault switches are declared with the surface access other layers use).
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/pixel_view.h"
#include "platform/ddraw/surface_access.h"
#include "platform/ddraw/surface_memory.h"

namespace pf::ddraw {

// Video memory: a budget shared by every object; false when the bytes do not fit.
bool ReserveVideoMemory(std::uint64_t bytes);
// The counterpart of ReserveVideoMemory: hands reserved bytes back to the shared budget.
void ReturnVideoMemory(std::uint64_t bytes);
// Both figures are 32-bit, the width of the totals that GetAvailableVidMem reports.
std::uint32_t VideoMemoryTotal();
std::uint32_t VideoMemoryFree();

class DirectDrawObject;

// An object made by a DirectDraw object; it dies with it.
class Child {
 public:
  virtual ~Child() = default;
  // Called by the owner as it goes away; after this the child must not reach its owner again.
  virtual void Orphan() = 0;
};

class ClipperObject final : public DirectDrawClipper, public Child {
 public:
  explicit ClipperObject(DirectDrawObject* owner);
  HResult QueryInterface(const Guid& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HResult SetHWnd(std::uint32_t flags, WindowHandle window) override;
  HResult GetHWnd(WindowHandle* out) override;
  // Only the owner link is cut; holders of references can still call the clipper, and its window
  // stays set.
  void Orphan() override { owner_ = nullptr; }
  // The client rectangle of the window in desktop coordinates; false without a live window.
  bool ClipRect(Rect* out) const;

 private:
  DirectDrawObject* owner_;
  // Starts at 1 for the reference handed to the creator.
  std::uint32_t refs_ = 1;
  // Null until SetHWnd gives a window.
  WindowHandle window_ = nullptr;
};

class PaletteObject final : public DirectDrawPalette, public Child {
 public:
  PaletteObject(DirectDrawObject* owner, const PaletteEntry* entries);
  HResult QueryInterface(const Guid& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HResult SetEntries(std::uint32_t flags, std::uint32_t start, std::uint32_t count,
                     const PaletteEntry* entries) override;
  HResult GetEntries(std::uint32_t flags, std::uint32_t start, std::uint32_t count, PaletteEntry* out) override;
  void Orphan() override { owner_ = nullptr; }
  // The 256 packed values kept beside entries_; the pointer lives as long as this palette object.
  const std::uint32_t* Rgb() const { return rgb_; }

 private:
  DirectDrawObject* owner_;
  std::uint32_t refs_ = 1;
  // Fixed at 256 entries, so start and count in SetEntries and GetEntries index into this array.
  PaletteEntry entries_[256];
  std::uint32_t rgb_[256];
};

// What a surface is within its chain or role; Kind() reports it and CanBeLost depends on it.
enum class SurfaceKind { kPrimary, kFront, kBackBuffer, kOffscreen, kZBuffer, kTexture };

class SurfaceObject final : public DirectDrawSurface7, public Child {
 public:
  // video says whether the bytes come from the shared video-memory budget; caps and caps2 are the
  // capability bits the surface was created with.
  SurfaceObject(DirectDrawObject* owner, SurfaceKind kind, int width, int height, const pixels::Layout& layout,
                std::uint32_t caps, std::uint32_t caps2, bool video, const DDPixelFormat& format);
  ~SurfaceObject() override;

  HResult QueryInterface(const Guid& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HResult Lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t flags, void* event) override;
  HResult Unlock(const Rect* rect) override;
  HResult Blt(const Rect* destination, DirectDrawSurface7* source, const Rect* sourceRect, std::uint32_t flags,
              const DDBltFx* fx) override;
  HResult BltFast(std::uint32_t x, std::uint32_t y, DirectDrawSurface7* source, const Rect* sourceRect,
                  std::uint32_t flags) override;
  HResult Flip(DirectDrawSurface7* target, std::uint32_t flags) override;
  HResult IsLost() override;
  HResult Restore() override;
  HResult GetDC(DeviceContext* out) override;
  HResult ReleaseDC(DeviceContext context) override;
  HResult GetCaps(DDCaps2* out) override;
  HResult SetColorKey(std::uint32_t flags, const DDColorKey* key) override;
  HResult GetColorKey(std::uint32_t flags, DDColorKey* out) override;
  HResult GetAttachedSurface(const DDCaps2* caps, DirectDrawSurface7** out) override;
  HResult AddAttachedSurface(DirectDrawSurface7* surface) override;
  HResult DeleteAttachedSurface(std::uint32_t flags, DirectDrawSurface7* surface) override;
  HResult EnumAttachedSurfaces(void* context, EnumSurfacesCallback callback) override;
  HResult SetClipper(DirectDrawClipper* clipper) override;
  HResult GetClipper(DirectDrawClipper** out) override;
  HResult SetPalette(DirectDrawPalette* palette) override;
  HResult GetPalette(DirectDrawPalette** out) override;
  HResult GetPixelFormat(DDPixelFormat* out) override;
  HResult GetSurfaceDesc(SurfaceDesc* out) override;
  void Orphan() override;

  // Lost surfaces: video memory and the display's own buffers; system memory and managed textures stay.
  bool CanBeLost() const;
  // Only sets the flag; IsLost and Restore are the calls that report it and clear it.
  void MarkLost() { lost_ = true; }
  // True once the owner link is null, which is the state Orphan leaves a child in.
  bool Dead() const { return owner_ == nullptr; }
  SurfaceKind Kind() const { return kind_; }
  pixels::View View();
  void ShowIfVisible();
  // The flip chain: the front buffer holds its back buffers.
  void AttachBackBuffer(SurfaceObject* back);
  // Which buffer of the chain is in front after the flips so far.
  int FlipParity() const { return flipParity_; }
  // What a drawing layer derived from the pixels (see surface_access.h).
  SurfaceDerived* Derived() const;
  // Takes ownership of the derived data; DropDerived discards it, for instance once the pixels
  // have changed under it.
  void KeepDerived(std::unique_ptr<SurfaceDerived> derived);
  void DropDerived() { derived_.reset(); }

 private:
  // The shared gate for the public calls; forDrawing distinguishes the calls that touch pixels
  // from those that only read state.
  HResult CheckUsable(bool forDrawing);
  void FillPattern();
  bool Visible() const;
  void SwapWithChain();

  DirectDrawObject* owner_;
  SurfaceKind kind_;
  int width_, height_;
  // Bytes from one row to the next, which may be more than width_ times the pixel size.
  int pitch_;
  pixels::Layout layout_;
  DDPixelFormat format_;
  std::uint32_t caps_, caps2_;
  bool video_;
  // The pixel bytes themselves.
  SurfaceMemory memory_;
  bool contentPending_ = true;   // the undefined content is still to be written
  std::uint32_t refs_ = 1;
  bool lost_ = false;
  // A count rather than a flag, so nested Lock calls need an equal number of Unlock calls.
  int locks_ = 0;
  // Null while no device context is handed out by GetDC.
  DeviceContext dc_ = nullptr;
  bool hasKey_ = false;
  // Meaningful only while hasKey_ is set.
  DDColorKey key_{};
  ClipperObject* clipper_ = nullptr;
  PaletteObject* palette_ = nullptr;
  // The Z buffer joined by AddAttachedSurface, or null.
  SurfaceObject* attachedZ_ = nullptr;
  // Filled on a front buffer by AttachBackBuffer; the other surfaces in the chain leave it empty.
  std::vector<SurfaceObject*> backBuffers_;
  // On a back buffer, the front buffer that holds it; null elsewhere.
  SurfaceObject* front_ = nullptr;
  int flipParity_ = 0;
  // Null until KeepDerived, and again after DropDerived.
  std::unique_ptr<SurfaceDerived> derived_;
};

// The root object: it holds the cooperative level, the display-mode state and the primary surface,
// and it orphans every child it still lists when it goes.
class DirectDrawObject final : public DirectDraw7 {
 public:
  DirectDrawObject();
  ~DirectDrawObject() override;

  HResult QueryInterface(const Guid& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HResult Initialize(const Guid* device) override;
  HResult GetDeviceIdentifier(DeviceIdentifier* out, std::uint32_t flags) override;
  HResult GetAvailableVidMem(const DDCaps2* caps, std::uint32_t* total, std::uint32_t* free) override;
  HResult CreateClipper(std::uint32_t flags, DirectDrawClipper** out, Unknown* outer) override;
  HResult CreateSurface(SurfaceDesc* desc, DirectDrawSurface7** out, Unknown* outer) override;
  HResult CreatePalette(std::uint32_t flags, const PaletteEntry* entries, DirectDrawPalette** out,
                        Unknown* outer) override;
  HResult SetCooperativeLevel(WindowHandle window, std::uint32_t flags) override;
  HResult SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                         std::uint32_t refreshRate, std::uint32_t flags) override;
  HResult RestoreDisplayMode() override;
  HResult GetDisplayMode(SurfaceDesc* out) override;
  HResult FlipToGDISurface() override;
  HResult WaitForVerticalBlank(std::uint32_t flags, void* event) override;
  HResult GetVerticalBlankStatus(std::int32_t* inBlank) override;
  HResult GetScanLine(std::uint32_t* line) override;

  void AddChild(Child* child);
  void RemoveChild(Child* child);
  // Called by a primary surface that goes away, so that primary_ stops pointing at it.
  void PrimaryGone(SurfaceObject* primary);
  WindowHandle Window() const { return window_; }

 private:
  HResult CreatePrimary(const SurfaceDesc& desc, DirectDrawSurface7** out);
  HResult CreatePlain(const SurfaceDesc& desc, DirectDrawSurface7** out);

  std::uint32_t refs_ = 1;
  bool initialized_ = false;
  std::uint32_t cooperativeLevel_ = 0;
  WindowHandle window_ = nullptr;
  bool modeSet_ = false;
  // At most one primary per object, tracked here for PrimaryGone.
  SurfaceObject* primary_ = nullptr;
  // Clippers, palettes and surfaces still alive, to be orphaned with this object.
  std::vector<Child*> children_;
};

// Every live surface, for the loss of video memory and the counters.
std::vector<SurfaceObject*>& LiveSurfaces();
// Returned by reference, so callers adjust the count in place.
int& LiveDirectDrawCount();

}  // namespace pf::ddraw
