#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// qtbase holds every text of Qt Widgets and Qt GUI; "qt", the catalogue of
// all of Qt's modules, would load a dozen files this program never reads.
// QLocale() is the user's locale (LC_ALL, LC_MESSAGES, LANG), and load()
// tries its languages in the user's order, "de_DE" then "de".
void InstallQtTranslations(QCoreApplication& App) {
  auto* Translator = new QTranslator(&App);
  if (Translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(Translator);
  } else {
    delete Translator;
  }
}
