#include <stdexcept>

#include "TWidgetSet.h"

// The fuzzer's forms never get a window: reading a definition must not reach
// the widget set, and if it does, this uncaught exception is a finding.
TWidgetSet& WidgetSet() {
  throw std::logic_error("the definition reader reached for the widget set");
}
