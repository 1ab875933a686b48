/*
 * Keeps one program-wide settings object, read during static initialisation and replaced whole on
 * refresh.
 */
#include "TFormatSettings.h"

TFormatSettings DefaultFormatSettings = RegionalFormatSettings();

void RefreshDefaultFormatSettings() { DefaultFormatSettings = RegionalFormatSettings(); }
