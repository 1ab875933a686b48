#include "QtProgramIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QResource>
#include <QtEndian>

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

}  // namespace

QList<QImage> IconImages(QByteArrayView Pixels) {
  QList<QImage> Images;
  const auto Next = [&Pixels]() {
    const auto Value = qFromLittleEndian<quint32>(Pixels.data());
    Pixels = Pixels.sliced(sizeof Value);
    return Value;
  };
  constexpr qsizetype Cell = sizeof(quint32);
  // Sizes no window manager shows, and a table cut short, end it.
  constexpr quint32 Largest = 1024;
  while (Pixels.size() >= 2 * Cell) {
    const quint32 Width = Next();
    const quint32 Height = Next();
    if (Width == 0 || Height == 0 || Width > Largest || Height > Largest ||
        Pixels.size() / Cell < qsizetype{Width} * Height) {
      break;
    }
    QImage Image(static_cast<int>(Width), static_cast<int>(Height), QImage::Format_ARGB32);
    for (int Y = 0; Y < Image.height(); ++Y) {
      auto* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
      for (int X = 0; X < Image.width(); ++X) Row[X] = Next();
    }
    Images.append(Image);
  }
  return Images;
}

void ApplyDesktopEntry() {
  const QStringList Entries = ResourcesEnding(QStringLiteral(".desktop"));
  if (!Entries.isEmpty()) {
    QGuiApplication::setDesktopFileName(QFileInfo(Entries.front()).completeBaseName());
  }
}

void ApplyWindowIcon() {
  // Once for the program; a new QGuiApplication has none.
  if (!QGuiApplication::windowIcon().isNull()) return;
  const QStringList Tables = ResourcesEnding(QStringLiteral(".argb"));
  if (Tables.isEmpty()) return;
  const QResource Pixels(QDir(ResourceFolder).filePath(Tables.front()));
  QIcon Icon;
  for (const QImage& Image : IconImages(Pixels.uncompressedData())) {
    Icon.addPixmap(QPixmap::fromImage(Image));
  }
  if (!Icon.isNull()) QGuiApplication::setWindowIcon(Icon);
  StartupTrace("icon");
}
