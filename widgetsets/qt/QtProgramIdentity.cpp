#include "QtProgramIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

void ApplyProgramIdentity() {
  const QDir Resources(QStringLiteral(":/MAINICON"));
  QIcon Icon;
  for (const QString& Image : Resources.entryList({QStringLiteral("*.png")}, QDir::Files)) {
    // Qt's own PNG reader, named: left to guess the format, Qt would load
    // every image-format plugin (GIF, ICO, JPEG) to ask each, for about a
    // mebibyte and some milliseconds of start-up.
    QImageReader Reader(Resources.filePath(Image), "png");
    Reader.setAutoDetectImageFormat(false);
    const QImage Read = Reader.read();
    if (!Read.isNull()) Icon.addPixmap(QPixmap::fromImage(Read));
  }
  if (!Icon.isNull()) QGuiApplication::setWindowIcon(Icon);
  const QStringList Entries = Resources.entryList({QStringLiteral("*.desktop")}, QDir::Files);
  if (!Entries.isEmpty()) QGuiApplication::setDesktopFileName(QFileInfo(Entries.front()).completeBaseName());
}
