// The name window.
#include "ui/pnform.h"

#include <QKeyEvent>

#include "ui/messages.h"
#include "ui/names.h"

namespace zalmo::ui {

TPName::TPName(SideWindowHost& host)
    : SideWindow(host),
      Edit1(new QLineEdit(QStringLiteral("Безымянный"), this)),
      Button1(new QPushButton(QStringLiteral("ОК"), this)) {
  // A title and nothing else: the window ends only through its button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Введите ваше имя:"));
  setFixedSize(336, 40);

  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 8, 241, 21);
  Edit1->setMaxLength(32767);

  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(256, 8, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TPName::Button1Click() { close(); }

void TPName::Fill() { updateFailed_ = false; }

bool TPName::FormClose() {
  // The game is over: the main window comes back, the fall timer stays stopped.
  host_.SetMainEnabled(true);
  if (givingUp_) return true;
  host_.SetPlayerName(KeptName(Edit1->text()));
  updateFailed_ = !Guarded(host_.Boxes(), [this] { host_.ChamAdd(); });
  return !updateFailed_;
}

void TPName::showEvent(QShowEvent* event) {
  SideWindow::showEvent(event);
  if (ShownAnew()) return;  // the name typed so far stays as it is
  // Typing replaces the name offered.
  Edit1->setFocus();
  Edit1->selectAll();
}

void TPName::keyPressEvent(QKeyEvent* event) {
  // No way out but OK, until an update has failed: then Escape gives the entry up, so a
  // table that cannot be written never holds the window for good.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    if (updateFailed_) {
      givingUp_ = true;
      reject();
      givingUp_ = false;
    }
    return;
  }
  SideWindow::keyPressEvent(event);
}

}  // namespace zalmo::ui
