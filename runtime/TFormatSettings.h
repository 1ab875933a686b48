#pragma once

#include <string>

// The number-format conventions that formatting routines follow.
struct TFormatSettings {
  // UTF-8; may be longer than one byte (U+066B, the Arabic decimal separator).
  std::string DecimalSeparator = ".";
};

// Filled from the user's regional settings when the program starts; refreshed
// by RefreshDefaultFormatSettings (the application calls it when the widget
// set reports a change of the regional settings).
extern TFormatSettings DefaultFormatSettings;

// The user's regional settings as they are now. Never fails: settings that
// cannot be read give the defaults of TFormatSettings.
TFormatSettings RegionalFormatSettings();

void RefreshDefaultFormatSettings();
