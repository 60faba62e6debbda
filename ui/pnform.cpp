// The name window.
#include "ui/pnform.h"

#include <QKeyEvent>

#include <exception>

#include "ui/focus.h"
#include "ui/messages.h"
#include "ui/names.h"

namespace zalmo::ui {

namespace {

// The edit box takes a name as long as a line edit can hold; the table keeps its first
// ChamNameMax characters.
constexpr int EditLimit = 32767;

}  // namespace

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
  Edit1->setMaxLength(EditLimit);

  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(256, 8, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  Edit1->installEventFilter(this);
  Button1->installEventFilter(this);
}

void TPName::Button1Click() {
  confirming_ = true;
  close();
  confirming_ = false;
}

void TPName::Fill() {
  updateFailed_ = false;
  pressedHere_.clear();
  releasedAt_.clear();
}

bool TPName::FormClose() {
  // The game is over: the main window comes back, the fall timer stays stopped.
  host_.SetMainEnabled(true);
  if (givingUp_) return true;
  host_.SetPlayerName(KeptName(Edit1->text()));
  try {
    host_.ChamAdd();
    updateFailed_ = false;
  } catch (...) {
    // The box says both ways on: the window itself shows no way out but OK.
    updateFailed_ = true;
    ReportError(host_.Boxes(), WithFullStop(ErrorText(std::current_exception())) +
                                   QStringLiteral("\n\nЧтобы попробовать ещё раз, нажмите «ОК»; "
                                                  "чтобы отказаться от записи результата, "
                                                  "нажмите Esc."));
  }
  return !updateFailed_;
}

void TPName::closeEvent(QCloseEvent* event) {
  // A close that is not OK's comes from a window manager (a close box that openbox and KWin
  // draw all the same, Alt+F4): the player did not confirm the name, so the entry is given up.
  givingUp_ = !confirming_;
  SideWindow::closeEvent(event);
  givingUp_ = false;
}

bool TPName::RaiseIfOpen() {
  if (!isVisible()) return false;
  GiveKeyboard(this);
  return true;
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

bool TPName::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    releasedAt_.insert(key->key(), key->timestamp());
    if (key->isAutoRepeat() && !pressedHere_.contains(key->key())) return true;
  } else if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // X sends a repeat as a release and a press at the same time; Qt marks the pair only when
    // it has read both together, so the time tells a repeat too.
    const bool repeat = key->isAutoRepeat() ||
                        (key->timestamp() != 0 &&
                         releasedAt_.value(key->key(), 0) == key->timestamp());
    if (!repeat) {
      pressedHere_.insert(key->key());
    } else if (!pressedHere_.contains(key->key())) {
      return true;
    }
  }
  return SideWindow::eventFilter(watched, event);
}

}  // namespace zalmo::ui
