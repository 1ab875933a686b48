#include "TQtAnnouncer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>

namespace {

// The announcer on the bus: a notification whose name is the text, a
// child of the window that the window does not list among its controls, so
// that it is met only through its events.
class TAnnouncerAccessible : public QAccessibleObject {
 public:
  explicit TAnnouncerAccessible(TQtAnnouncer* Announcer)
      : QAccessibleObject(Announcer), FAnnouncer(Announcer) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(FAnnouncer->Window());
  }
  QAccessibleInterface* child(int /*Index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*Child*/) const override { return -1; }
  QString text(QAccessible::Text Kind) const override {
    return Kind == QAccessible::Name ? FAnnouncer->Text() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  // Visible and showing on the bus: screen readers pass over an object with
  // no state at all.
  QAccessible::State state() const override { return {}; }

 private:
  TQtAnnouncer* FAnnouncer;
};

QAccessibleInterface* AnnouncerAccessible(const QString& /*ClassName*/, QObject* Object) {
  auto* Announcer = dynamic_cast<TQtAnnouncer*>(Object);
  return Announcer != nullptr ? new TAnnouncerAccessible(Announcer) : nullptr;
}

}  // namespace

TQtAnnouncer::TQtAnnouncer(QWidget& Window) : QObject(&Window) {
  static const bool FactoryInstalled = (QAccessible::installFactory(AnnouncerAccessible), true);
  (void)FactoryInstalled;
}

TQtAnnouncer& TQtAnnouncer::Of(QWidget& Window) {
  // Not findChild(): without Q_OBJECT it would take any child for one.
  for (QObject* Child : Window.children()) {
    if (auto* Found = dynamic_cast<TQtAnnouncer*>(Child)) return *Found;
  }
  return *new TQtAnnouncer(Window);
}

QWidget* TQtAnnouncer::Window() const { return static_cast<QWidget*>(parent()); }

void TQtAnnouncer::Announce(const QString& Text) {
  FText = Text;
  if (!QAccessible::isActive()) return;
  QAccessibleEvent Shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&Shown);
}
