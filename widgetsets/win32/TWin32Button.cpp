/*
 * Turns BN_CLICKED and Return alike into Clicked; other notifications stay unhandled.
 */
#include "TWin32Button.h"

bool TWin32Button::Command(WORD Code) {
  if (Code != BN_CLICKED) return false;
  Events->Clicked();
  return true;
}

bool TWin32Button::ReturnPressed() {
  Events->Clicked();
  return true;
}
