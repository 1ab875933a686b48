#include "TScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int32_t Clamped(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

TScale TScale::For(const TDisplayMetrics& Metrics) {
  // The em in design terms: 12 px to the design's 96 DPI, 8 DPI a pixel.
  const double FontPixelsPerInch = Metrics.FontPixels * Design / 12.0;
  const double Larger = std::max<double>(Metrics.Dpi, std::round(FontPixelsPerInch));
  return TScale(Clamped(static_cast<int64_t>(Larger)));
}

int32_t TScale::Apply(int32_t Value) const {
  if (FPixelsPerInch == Design) return Value;
  const int64_t Product = static_cast<int64_t>(Value) * FPixelsPerInch;
  const int64_t Half = Design / 2;
  return Clamped(Product >= 0 ? (Product + Half) / Design : -((-Product + Half) / Design));
}

int32_t TScale::ApplySpan(int32_t Start, int32_t Length) const {
  return Clamped(static_cast<int64_t>(Apply(Clamped(static_cast<int64_t>(Start) + Length))) -
                 Apply(Start));
}

int32_t TScale::DesignSpan(int32_t Start, int32_t Device) const {
  if (Device <= 0) return 0;
  // A span is within a pixel of Length * PixelsPerInch / 96, so none shorter
  // than this holds Device pixels; from here it takes a step or two.
  int32_t Length = Clamped((static_cast<int64_t>(Device) - 1) * Design / FPixelsPerInch);
  while (ApplySpan(Start, Length) < Device && Length < std::numeric_limits<int32_t>::max()) {
    ++Length;
  }
  return Length;
}
