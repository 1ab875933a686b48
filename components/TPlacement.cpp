#include "TPlacement.h"

#include <algorithm>
#include <cmath>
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

// The whole numbers next to V, a screen coordinate, below and above.
int32_t Floor(double V) { return static_cast<int32_t>(std::floor(V)); }

int32_t Ceil(double V) { return static_cast<int32_t>(std::ceil(V)); }

}  // namespace

TRect KeptOnScreen(const TRect& Frame, const TRect& WorkArea) {
  // No work area known: nothing to keep it on.
  if (WorkArea.Width <= 0 || WorkArea.Height <= 0) return Frame;
  TRect Kept = Frame;
  Kept.Left = Within(Frame.Left, Frame.Width, WorkArea.Left, WorkArea.Width);
  Kept.Top = Within(Frame.Top, Frame.Height, WorkArea.Top, WorkArea.Height);
  return Kept;
}

int32_t DeviceLength(int32_t Origin, int32_t Length, double Ratio, std::span<const int32_t> Meets) {
  const int32_t Shortest = Ceil((Length - 0.5) * Ratio);
  const int32_t Longest = Ceil((Length + 0.5) * Ratio) - 1;
  for (int32_t Device = Longest; Device >= Shortest; --Device) {
    if (std::find(Meets.begin(), Meets.end(), Origin + Device) != Meets.end()) return Device;
  }
  const double Scaled = Length * Ratio;
  return Scaled == Floor(Scaled) ? static_cast<int32_t>(Scaled) : Shortest;
}

TSpan WithinDevice(int32_t Origin, int32_t Low, int32_t High, double Ratio) {
  if (Ratio <= 0) return {Low, High};
  const double Margin = Ratio == Floor(Ratio) ? 0 : 0.5;
  return {Origin + Ceil((Low - Origin - Margin) / Ratio),
          Origin + Floor((High - Origin - Margin) / Ratio)};
}
