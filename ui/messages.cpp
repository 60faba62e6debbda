// The message boxes and the one error handler's wording.
#include "ui/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>

#include "platform/errortext.h"
#include "ui/focus.h"
#include "ui/stacking.h"

namespace zalmo::ui {
namespace {

// The program's box: its title, one OK that Return and Escape press.
class GameBox : public QMessageBox {
 public:
  GameBox(Icon icon, const QString& text)
      : QMessageBox(icon, QString::fromLatin1(AppTitle), text, QMessageBox::Ok) {
    setDefaultButton(QMessageBox::Ok);  // Return presses OK
    setEscapeButton(QMessageBox::Ok);
    if (QAbstractButton* ok = button(QMessageBox::Ok)) ok->setIcon(QIcon());  // a plain OK
  }
};

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  const QPointer<QWidget> before = QApplication::activeWindow();
  {
    GameBox box(icon, text);
    RunModal(box);
  }
  // Without a window manager the keyboard falls to the root window when the box goes, and a
  // window manager may hand it elsewhere: it goes back to the window that had it.
  // Fails without: NameWindowTest.KeysComeBackAfterTheErrorBox/*_NoWindowManager (windows_e2e).
  GiveKeyboard(before);
}

}  // namespace

void QtMessageBoxes::ShowError(const QString& text) { ShowBox(QMessageBox::Critical, text); }

void QtMessageBoxes::ShowMessage(const QString& text) { ShowBox(QMessageBox::NoIcon, text); }

QString WithFullStop(const QString& text) {
  QString shown = text.trimmed();
  if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('.'))) shown += QLatin1Char('.');
  return shown;
}

QString ErrorText(const std::exception_ptr& error) {
  return QString::fromStdString(platform::ErrorText(error));
}

void ReportError(MessageBoxes& boxes, const QString& text) {
  boxes.ShowError(WithFullStop(text));
}

}  // namespace zalmo::ui
