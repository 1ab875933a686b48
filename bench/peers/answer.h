/* What every peer's DoIt shows: the same number the program computes, so each
   pays for one atan and one formatting, as the program does. */
#pragma once
#include <math.h>
#include <stdio.h>

static inline const char* peer_answer(void) {
  static char text[32];
  snprintf(text, sizeof text, "%.15g", atan(0.5) * 180.0 / 3.14159265358979323846);
  return text;
}
