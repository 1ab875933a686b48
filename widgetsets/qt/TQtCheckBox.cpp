/*
 * Forwards clicked, which setChecked() does not emit, to the control's Events.
 */
#include "TQtCheckBox.h"

TQtCheckBox::TQtCheckBox(TWidgetEvents& Events, QWidget* Parent) : QCheckBox(Parent) {
  connect(this, &QCheckBox::clicked, [&Events] { Events.Clicked(); });
}
