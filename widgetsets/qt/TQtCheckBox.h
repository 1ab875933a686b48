#pragma once

#include <QCheckBox>

#include "TQtPeer.h"
#include "TWidgetSet.h"

// A control's check box; each click is reported.
class TQtCheckBox : public QCheckBox, public TQtPeer {
 public:
  TQtCheckBox(TWidgetEvents& Events, QWidget* Parent);

  void SetText(const QString& Text) override { setText(Text); }
  QString Text() const override { return text(); }
  void SetBounds(const QRect& Bounds) override { setGeometry(Bounds); }
};
