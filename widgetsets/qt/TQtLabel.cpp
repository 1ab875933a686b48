#include "TQtLabel.h"

#include "TQtAnnouncer.h"

TQtLabel::TQtLabel(QWidget* Parent) : QLabel(Parent) {
  // Never rich text: a label's text may come from the user.
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
}

void TQtLabel::SetText(const QString& Caption) {
  const bool Changed = Caption != text();
  setText(Caption);
  // Qt would drop the ampersands from the name it derives from the text.
  setAccessibleName(Caption);
  // Not the caption it is made with, nor one set again.
  if (Changed && isVisible()) TQtAnnouncer::Of(*window()).Announce(Caption);
}
