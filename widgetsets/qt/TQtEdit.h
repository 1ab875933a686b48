#pragma once

#include <QLineEdit>

#include "TWidgetHandle.h"

// A control's edit, holding at most MaxEditLength UTF-16 code units however
// the text comes.
class TQtEdit : public QLineEdit, public TWidgetHandle {
 public:
  // Name is what the edit is announced by.
  TQtEdit(const QString& Name, QWidget* Parent);

  QWidget& Widget() override { return *this; }
  // setText() with the cut made here, where a surrogate pair stays whole.
  void SetText(const QString& Text) override;
  QString Text() const override { return text(); }
  void SetBounds(const QRect& Bounds) override { setGeometry(Bounds); }
};
