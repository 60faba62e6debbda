// Application set-up before the first window: style, palette, fonts, Qt's Russian texts.
#include "ui/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <cstdlib>
#include <utility>

#include "platform/session.h"
#include "ui/messages.h"
#include "ui/stacking.h"

namespace zalmo::ui {

void Application::SetErrorBoxes(MessageBoxes* boxes, std::function<void()> end) {
  boxes_ = boxes;
  end_ = std::move(end);
  ending_ = false;
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    Escaped(std::current_exception());
    return false;
  }
}

QString FatalErrorText(const std::exception_ptr& error) {
  return WithFullStop(ErrorText(error)) + QStringLiteral(" Программа будет закрыта.");
}

void Application::Escaped(const std::exception_ptr& error) {
  if (ending_) return;  // told once
  ending_ = true;
  const QString text = FatalErrorText(error);
  // Told from the event loop, not inside the event that failed (a paint, say).
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        if (boxes_ != nullptr) ReportError(*boxes_, text);
        if (end_) {
          end_();
        } else {
          QCoreApplication::exit(EXIT_FAILURE);
        }
      },
      Qt::QueuedConnection);
}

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
  // Before the first title: else, with no locale on Qt 6.4, the window manager reads Latin-1
  // titles (keys_e2e and side_e2e_name_no_locale find no window).
  platform::UseUtf8Characters();
  QApplication::setApplicationName(QString::fromLatin1(AppTitle));
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
    QApplication::setPalette(fusion->standardPalette());
  }
  InstallFontSubstitutes();
  QApplication::setFont(FormFont());
  // Qt's numbers, dates and the file types its dialogs name follow the default locale.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // Without Qt's translations (package qt6-translations-l10n) its dialogs stay in English.
  InstallQtTranslation(app);
  KeepDialogsFromMinimising(app);
  app.setQuitOnLastWindowClosed(true);
}

}  // namespace zalmo::ui
