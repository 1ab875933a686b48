#pragma once

#include <cstdint>
#include <span>

#include "TWidgetSet.h"

// Along one axis, from First up to Last, the first pixel past it.
struct TSpan {
  int32_t First = 0;
  int32_t Last = 0;
  bool operator==(const TSpan&) const = default;
};

// Where a window's frame goes so that it is wholly visible in WorkArea: moved
// just enough when it sticks out, left where it is when it fits. A frame
// larger than the work area keeps its top left corner (the system menu and
// the title) on it.
TRect KeptOnScreen(const TRect& Frame, const TRect& WorkArea);

// A screen's side as a toolkit that counts in pixels of its own gives it,
// each Ratio device pixels (Qt at a device pixel ratio), its first pixel
// Origin the device's too, and its Length rounded from the device's: 853 at
// 1.5 is 1279 or 1280 device pixels. Of the device lengths that round to
// Length, the one that ends, from Origin, at one of Meets (where another
// screen begins or the whole display ends), else Length * Ratio where that
// is whole, else the shortest.
int32_t DeviceLength(int32_t Origin, int32_t Length, double Ratio, std::span<const int32_t> Meets);

// The first and the last of such a toolkit's pixels between which every
// window lies wholly within the device pixels Low to High (High the first
// one past), where its place (from Origin) and its size are each rounded to
// device pixels, halves away from zero, as Qt does. The place rounds to
// the nearest device pixel, so at a fractional ratio the first may lie half
// a device pixel out; the two roundings together add at most one, so the
// last comes half a device pixel in.
TSpan WithinDevice(int32_t Origin, int32_t Low, int32_t High, double Ratio);
