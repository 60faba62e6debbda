#include "ui/pnform.h"

#include <QKeyEvent>
#include <QStringView>

namespace zalmo::ui {

QString FirstCharacters(const QString& text, int count) {
  QString result;
  int taken = 0;
  for (const char32_t c : QStringView(text).toUcs4()) {
    if (taken == count) {
      break;
    }
    // One stored byte per character: a letter beyond 16 bits becomes one '?', not two.
    if (c > 0xFFFF) {
      result.append(u'?');
    } else {
      result.append(QChar(static_cast<char16_t>(c)));
    }
    ++taken;
  }
  return result;
}

TPName::TPName(SideWindowHost& host)
    : SideWindow(host),
      Edit1(new QLineEdit(QStringLiteral("Безымянный"), this)),
      Button1(new QPushButton(QStringLiteral("ОК"), this)) {
  // A title and nothing else: the window ends only through its button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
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

bool TPName::FormClose() {
  // The game is over: the main window comes back, the fall timer stays stopped.
  host_.SetMainEnabled(true);
  host_.SetPlayerName(FirstCharacters(Edit1->text(), 25));
  try {
    host_.ChamAdd();
  } catch (const std::exception& error) {
    host_.ReportError(error);
    return false;
  }
  if (QWidget* main = host_.MainWidget()) {
    main->activateWindow();
  }
  return true;
}

void TPName::showEvent(QShowEvent* event) {
  SideWindow::showEvent(event);
  // Typing replaces the name offered.
  Edit1->setFocus();
  Edit1->selectAll();
}

void TPName::keyPressEvent(QKeyEvent* event) {
  // No way out but OK: Escape does not close the window.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  SideWindow::keyPressEvent(event);
}

}  // namespace zalmo::ui
