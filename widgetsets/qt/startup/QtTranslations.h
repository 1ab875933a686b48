#pragma once

class QCoreApplication;

// Has Qt's own texts (an edit's context menu, a message box's buttons) in
// the user's language, from the translations installed with Qt. Where none
// is installed for that language Qt's texts stay English, and nothing is
// said: the program works the same.
void InstallQtTranslations(QCoreApplication& App);
