#pragma once

#include <cstdint>

#include "TWidgetSet.h"

// Turns a form definition's pixels, which are pixels at 96 DPI for a 12 px
// em (a 9 pt font), into the pixels a widget set takes. One factor for the
// whole form: the larger of the display's (its DPI over 96) and the user's
// default font's (its em over 12 px), both counted in those same pixels, so
// a 9 pt font at 144 DPI (18 px) gives 1.5, not 1.5 twice.
class TScale {
 public:
  constexpr TScale() = default;
  // Device pixels per inch of design pixels: 96 is the design's own size.
  constexpr explicit TScale(int32_t PixelsPerInch)
      : FPixelsPerInch(PixelsPerInch > 0 ? PixelsPerInch : Design) {}
  static TScale For(const TDisplayMetrics& Metrics);
  // This scale, or the largest smaller one at which Size (design pixels)
  // fits in Room (device pixels), but never below the design's own: a window
  // that would not fit its work area is made smaller, down to 1. A Room
  // without size (unknown) leaves the scale as it is.
  TScale FittedTo(TSize Size, TSize Room) const;

  static constexpr int32_t Design = 96;

  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  // Value * PixelsPerInch / 96, rounded to the nearest, halves away from
  // zero, as Windows' MulDiv does.
  int32_t Apply(int32_t Value) const;
  // The length in device pixels of the design span from Start to
  // Start + Length: its scaled edges' distance, so that neighbours that
  // touch in the definition still touch.
  int32_t ApplySpan(int32_t Start, int32_t Length) const;
  // The shortest design length from Start whose span holds Device pixels
  // (zero for none); a self-sizing label's width from its text's extent.
  int32_t DesignSpan(int32_t Start, int32_t Device) const;

  bool operator==(const TScale&) const = default;

 private:
  int32_t FPixelsPerInch = Design;
};
