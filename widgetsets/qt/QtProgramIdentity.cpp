#include "QtProgramIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

void ApplyProgramIdentity() {
  const QDir Resources(QStringLiteral(":/MAINICON"));
  QIcon Icon;
  for (const QString& Image : Resources.entryList({QStringLiteral("*.png")}, QDir::Files)) {
    Icon.addFile(Resources.filePath(Image));
  }
  if (!Icon.isNull()) QGuiApplication::setWindowIcon(Icon);
  const QStringList Entries = Resources.entryList({QStringLiteral("*.desktop")}, QDir::Files);
  if (!Entries.isEmpty()) QGuiApplication::setDesktopFileName(QFileInfo(Entries.front()).completeBaseName());
}
