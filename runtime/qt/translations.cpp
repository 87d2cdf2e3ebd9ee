/*
 * Tries two folders in turn for Qt's Japanese texts and installs the first translation that loads,
 * with the application as the translator's owner.
 */
#include "runtime/qt/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace zeko::qt {

QTranslator* InstallJapaneseTranslations(QCoreApplication& app) {
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + "/translations"};
  auto* translator = new QTranslator(&app);
  for (const QString& folder : folders) {
    // Japanese whatever QLocale::system() says: the screens are Japanese only.
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_", folder) &&
        QCoreApplication::installTranslator(translator)) {
      return translator;
    }
  }
  // Neither folder worked, so the unused translator goes now instead of staying with app until
  // exit.
  delete translator;
  return nullptr;
}

}  // namespace zeko::qt
