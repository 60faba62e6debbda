#include "ui/application.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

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

void SetUpApplication(QApplication& app) {
  QApplication::setApplicationName(QString::fromLatin1(AppTitle));
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
    QApplication::setPalette(fusion->standardPalette());
  }
  InstallFontSubstitutes();
  QApplication::setFont(FormFont());
  app.setQuitOnLastWindowClosed(true);
}

}  // namespace zalmo::ui
