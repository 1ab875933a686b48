#include "QtProgramIdentity.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>

#include "StartupTrace.h"

namespace {

const QString ResourceFolder = QStringLiteral(":/MAINICON");

// The resources whose names end in Suffix. QDir's name filters would match
// by regular expression, which loads PCRE2 and its half a mebibyte for it.
QStringList ResourcesEnding(const QString& Suffix) {
  QStringList Found = QDir(ResourceFolder).entryList(QDir::Files);
  Found.removeIf([&Suffix](const QString& Name) { return !Name.endsWith(Suffix); });
  return Found;
}

void ApplyWindowIcon() {
  const QDir Resources(ResourceFolder);
  QIcon Icon;
  for (const QString& Image : ResourcesEnding(QStringLiteral(".png"))) {
    // Qt's own PNG reader, named: left to guess the format, Qt would load
    // every image-format plugin (GIF, ICO, JPEG) to ask each, for about a
    // mebibyte and some milliseconds of start-up.
    QImageReader Reader(Resources.filePath(Image), "png");
    Reader.setAutoDetectImageFormat(false);
    const QImage Read = Reader.read();
    if (!Read.isNull()) Icon.addPixmap(QPixmap::fromImage(Read));
  }
  if (!Icon.isNull()) QGuiApplication::setWindowIcon(Icon);
}

// Waits for the window's first paint. The backing store is flushed to the
// screen at the end of that paint's event, so the icon is applied by a zero
// timer, which fires once the events queued by then are handled.
class TFirstFrameWatch final : public QObject {
 public:
  explicit TFirstFrameWatch(QWidget& Window) : QObject(&Window) { Window.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) {
      Watched->removeEventFilter(this);
      FTimer = startTimer(0);
    }
    return false;
  }

  void timerEvent(QTimerEvent* /*Event*/) override {
    killTimer(FTimer);
    StartupTrace("first-frame");
    ApplyWindowIcon();
    StartupTrace("icon");
    deleteLater();
  }

 private:
  int FTimer = 0;
};

}  // namespace

void ApplyDesktopEntry() {
  const QStringList Entries = ResourcesEnding(QStringLiteral(".desktop"));
  if (!Entries.isEmpty()) {
    QGuiApplication::setDesktopFileName(QFileInfo(Entries.front()).completeBaseName());
  }
}

void ApplyWindowIconAfterFirstFrame(QWidget& Window) {
  // A watch goes with its window, painted or not; a new QGuiApplication has
  // no icon.
  static QPointer<TFirstFrameWatch> Watch;
  if (Watch != nullptr || !QGuiApplication::windowIcon().isNull()) return;
  Watch = new TFirstFrameWatch(Window);
}
