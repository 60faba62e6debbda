// Application set-up before the first window: style, palette, fonts, Qt's Russian texts.
#include "ui/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include "ui/messages.h"

namespace zalmo::ui {

QFont FormFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(SmallFontPixels);
  return font;
}

void InstallFontSubstitutes() {
  // Both cover Cyrillic; Liberation Sans first for its Arial-like metrics.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Arial"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

bool InstallQtTranslation(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

void SetUpApplication(QApplication& app) {
  QApplication::setApplicationName(QString::fromLatin1(AppTitle));
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
    QApplication::setPalette(fusion->standardPalette());
  }
  InstallFontSubstitutes();
  QApplication::setFont(FormFont());
  // Without Qt's translations (package qt6-translations-l10n) its dialogs stay in English.
  InstallQtTranslation(app);
  app.setQuitOnLastWindowClosed(true);
}

}  // namespace zalmo::ui
