#include "platform/host/frame_fit.h"

namespace pf::host {

FrameFit FitFrame(int frameWidth, int frameHeight, int outputWidth, int outputHeight) {
  if (frameWidth <= 0 || frameHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) {
    return FrameFit{0, 0, outputWidth > 0 ? outputWidth : 0, outputHeight > 0 ? outputHeight : 0};
  }
  const long long wideBy = static_cast<long long>(outputWidth) * frameHeight;
  const long long tallBy = static_cast<long long>(outputHeight) * frameWidth;
  FrameFit fit{0, 0, outputWidth, outputHeight};
  if (wideBy > tallBy) {
    // A window wider than the frame's shape: bars at the sides.
    fit.width = static_cast<int>(tallBy / frameHeight);
    fit.x = (outputWidth - fit.width) / 2;
  } else if (wideBy < tallBy) {
    fit.height = static_cast<int>(wideBy / frameWidth);
    fit.y = (outputHeight - fit.height) / 2;
  }
  return fit;
}

void WindowPointToFrame(const FrameFit& fit, int frameWidth, int frameHeight, int* x, int* y) {
  if (fit.width <= 0 || fit.height <= 0 || frameWidth <= 0 || frameHeight <= 0) return;
  // Floor division, so that a point left of or above the frame stays outside it.
  auto scale = [](int offset, int frameSize, int fitSize) {
    const long long product = static_cast<long long>(offset) * frameSize;
    return static_cast<int>(product >= 0 ? product / fitSize : -((-product + fitSize - 1) / fitSize));
  };
  *x = scale(*x - fit.x, frameWidth, fit.width);
  *y = scale(*y - fit.y, frameHeight, fit.height);
}

}  // namespace pf::host
