#pragma once

#include <QLineEdit>

class TControl;

// A control's edit, holding at most TEdit::MaxLength UTF-16 code units
// however the text comes.
class TQtEdit : public QLineEdit {
 public:
  TQtEdit(const TControl& Control, QWidget* Parent);

  // setText() with the cut made here, where a surrogate pair stays whole.
  void SetText(const QString& Text);
};
