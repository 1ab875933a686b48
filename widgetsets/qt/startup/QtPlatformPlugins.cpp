/*
 * Finds out which platform plugins are installed by looking through the folders where Qt would.
 * PlatformPluginFolders lists them anew from the environment on each call. PlatformPluginInstalled
 * tries a file name in each folder first, and reads the metadata of all the files through
 * InstalledPlatformNames only when that finds nothing.
 */
#include "QtPlatformPlugins.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>
#include <algorithm>

#include "QtText.h"

namespace {

// Where Qt looks for platform plugins
// (https://doc.qt.io/qt-6/deployment-plugins.html): QT_QPA_PLATFORM_PLUGIN_PATH,
// the platforms folder of each QT_PLUGIN_PATH entry, of Qt's plugin folder
// and of the program's own folder.
QStringList PlatformPluginFolders() {
  QStringList Folders;
  const QString Own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  // Used as it stands, as one folder, while each QT_PLUGIN_PATH entry gets /platforms added: /a:/b
  // gives /a/platforms and /b/platforms.
  if (!Own.isEmpty()) Folders << Own;
  const QStringList Roots = qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
  for (const QString& Root : Roots) Folders << Root + QStringLiteral("/platforms");
  Folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
  char Self[4096];
  // readlink writes no terminating NUL, so Length marks the end. If it fails, the program's own
  // folder is left out.
  const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
  if (Length > 0) {
    Folders << QFileInfo(QString::fromLocal8Bit(Self, Length)).path() +
                   QStringLiteral("/platforms");
  }
  return Folders;
}

}  // namespace

std::vector<std::string> InstalledPlatformNames() {
  std::vector<std::string> Names;
  for (const QString& Folder : PlatformPluginFolders()) {
    const QDir Dir(Folder);
    for (const QString& File : Dir.entryList(QDir::Files)) {
      const QPluginLoader Plugin(Dir.filePath(File));
      // A file that is no Qt plugin has empty metadata, and so adds no names.
      const QJsonArray Keys = Plugin.metaData()
                                  .value(QStringLiteral("MetaData"))
                                  .toObject()
                                  .value(QStringLiteral("Keys"))
                                  .toArray();
      for (const auto& Key : Keys) Names.push_back(ToUtf8(Key.toString().toLower()));
    }
  }
  std::sort(Names.begin(), Names.end());
  // unique drops only equal neighbours, so the sort has to come first; binary_search in
  // PlatformPluginInstalled relies on that order too.
  Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
  return Names;
}

bool PlatformPluginInstalled(const std::string& Name) {
  const QString File = QStringLiteral("libq") + ToQString(Name) + QStringLiteral(".so");
  for (const QString& Folder : PlatformPluginFolders()) {
    if (QFileInfo(QDir(Folder).filePath(File)).isFile()) return true;
  }
  const std::vector<std::string> Names = InstalledPlatformNames();
  return std::binary_search(Names.begin(), Names.end(), Name);
}
