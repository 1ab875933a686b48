#pragma once

#include "TWidgetSet.h"

// Where a window's frame goes so that it is wholly visible in WorkArea: moved
// just enough when it sticks out, left where it is when it fits. A frame
// larger than the work area keeps its top left corner (the system menu and
// the title) on it.
TRect KeptOnScreen(const TRect& Frame, const TRect& WorkArea);
