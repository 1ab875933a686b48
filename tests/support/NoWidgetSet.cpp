#include <stdexcept>

#include "TWidgetSet.h"

// For the executables that test the layer without a window (the component
// tests, the fuzzer): reading a definition must not reach the widget set,
// and if it does, this exception is a finding.
TWidgetSet& WidgetSet() {
  throw std::logic_error("the definition reader reached for the widget set");
}
