#pragma once
// What DirectDraw offers the layers that draw on its surfaces (Direct3D): the layer's lock and
// fault switches, and what a surface holds beyond its COM interface.
#include <memory>
#include <mutex>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/pixel_view.h"

namespace pf::ddraw {

std::recursive_mutex& Mutex();
using Guard = std::lock_guard<std::recursive_mutex>;

// True when the fault switch of `method` fires; *code is then the result the test chose.
bool Fault(const char* method, HResult* code, HResult fallback = DDERR_GENERIC);
// Records a successful lock of the surface a test watches.
void NoteLock(const DirectDrawSurface7* surface, const Rect& area);
// Counts a call on an object whose DirectDraw object is gone.
HResult DeadObjectCall();

// Every surface passed here is one DirectDraw made. Call with the lock held.
// True once the surface's DirectDraw object is gone.
bool SurfaceDead(DirectDrawSurface7* surface);
bool IsDepthSurface(DirectDrawSurface7* surface);
pixels::View SurfaceView(DirectDrawSurface7* surface);
// Display surfaces show their pixels through the host window after a draw.
void ShowSurfaceIfVisible(DirectDrawSurface7* surface);

// What a drawing layer works out from a surface's pixels and keeps beside them (Direct3D's
// premultiplied texels). The surface drops it whenever its pixels may change: a lock, a blit or
// fill into it, a device context, a flip, a restore, or PixelsChanging from the layer that draws
// on it; and while the surface is locked or lends a device context it keeps nothing.
class SurfaceDerived {
 public:
  virtual ~SurfaceDerived() = default;
};
// Null when nothing is kept, or while the pixels are out for writing.
SurfaceDerived* DerivedOf(DirectDrawSurface7* surface);
// Kept until the pixels change; dropped at once while they are out for writing.
void KeepDerived(DirectDrawSurface7* surface, std::unique_ptr<SurfaceDerived> derived);
// To be called by a layer before it writes the surface's pixels through SurfaceView.
void PixelsChanging(DirectDrawSurface7* surface);

}  // namespace pf::ddraw
