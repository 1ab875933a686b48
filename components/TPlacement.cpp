#include "TPlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

// The start of a span of Length from Start that stays between Low and
// Low + Room, or starts at Low when it cannot.
int32_t Within(int32_t Start, int32_t Length, int32_t Low, int32_t Room) {
  const int64_t End = static_cast<int64_t>(Start) + Length;
  const int64_t High = static_cast<int64_t>(Low) + Room;
  if (End > High) Start = static_cast<int32_t>(High - Length);
  return std::max(Start, Low);
}

}  // namespace

TRect KeptOnScreen(const TRect& Frame, const TRect& WorkArea) {
  // No work area known: nothing to keep it on.
  if (WorkArea.Width <= 0 || WorkArea.Height <= 0) return Frame;
  TRect Kept = Frame;
  Kept.Left = Within(Frame.Left, Frame.Width, WorkArea.Left, WorkArea.Width);
  Kept.Top = Within(Frame.Top, Frame.Height, WorkArea.Top, WorkArea.Height);
  return Kept;
}
