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

TScale TScale::FittedTo(TSize Size, TSize Room) const {
  if (Room.Width <= 0 || Room.Height <= 0 || FPixelsPerInch <= Design) return *this;
  const auto Fits = [&](int32_t Ppi) {
    const TScale S(Ppi);
    return S.ApplySpan(0, Size.Width) <= Room.Width && S.ApplySpan(0, Size.Height) <= Room.Height;
  };
  if (Fits(FPixelsPerInch)) return *this;
  // Scaled sizes grow with the factor: the largest that fits lies within a
  // step of the plain quotient, or is the design's own when none does.
  int64_t Ppi = FPixelsPerInch;
  if (Size.Width > 0) Ppi = std::min<int64_t>(Ppi, int64_t{Room.Width} * Design / Size.Width);
  if (Size.Height > 0) Ppi = std::min<int64_t>(Ppi, int64_t{Room.Height} * Design / Size.Height);
  auto Best = static_cast<int32_t>(std::max<int64_t>(Ppi, Design));
  while (Best < FPixelsPerInch && Fits(Best + 1)) ++Best;
  while (Best > Design && !Fits(Best)) --Best;
  return TScale(Best);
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
