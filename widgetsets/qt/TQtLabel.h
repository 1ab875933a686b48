#pragma once

#include <QLabel>

// A control's label: plain text, never focused. A screen reader is told of
// each new caption of a label on a visible window, since it speaks only
// what changes at the focus, and a label never has it.
class TQtLabel : public QLabel {
 public:
  explicit TQtLabel(QWidget* Parent);

  void SetCaption(const QString& Caption);
};
