// The side-window protocol shared by the five side windows.
#include "ui/sidewindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "ui/messages.h"

namespace zalmo::ui {

SideWindow::SideWindow(SideWindowHost& host) : QDialog(nullptr), host_(host) {
  // Not a child of the main window: disabling the main window would disable its children too.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                 Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
}

bool SideWindow::Open() {
  host_.StopFallTimer();
  host_.SetMainEnabled(false);
  // A failure is reported while the game still stands still, then the main window is given back.
  if (!Guarded(host_.Boxes(), [this] { Fill(); })) {
    GiveBackMain();
    return false;
  }
  if (QWidget* main = host_.MainWidget()) {
    winId();  // makes the native window, so it can be stacked above the main window
    if (QWindow* mine = windowHandle(); mine != nullptr && main->windowHandle() != nullptr) {
      mine->setTransientParent(main->windowHandle());
    }
  }
  CentreOnScreen();
  show();
  raise();
  activateWindow();
  return true;
}

void SideWindow::done(int result) {
  // Closing steps run once per opening, and only for a window that is on screen.
  if (isVisible() && !FormClose()) {
    return;
  }
  QDialog::done(result);
}

bool SideWindow::FormClose() {
  GiveBackMain();
  return true;
}

void SideWindow::GiveBackMain() {
  host_.SetMainEnabled(true);
  host_.StartFallTimerIfPlaying();
  if (QWidget* main = host_.MainWidget()) {
    main->activateWindow();
  }
}

void SideWindow::CentreOnScreen() {
  QScreen* screen = nullptr;
  if (QWidget* main = host_.MainWidget()) {
    screen = main->screen();
  }
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->geometry();
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

Bevel::Bevel(QWidget* parent, Edge edge) : QWidget(parent), edge_(edge) {}

void Bevel::paintEvent(QPaintEvent*) {
  // A lowered line: shadow colour above, highlight colour below.
  QPainter painter(this);
  const int y = edge_ == Edge::Top ? 0 : height() - 2;
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, y, width() - 1, y);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, y + 1, width() - 1, y + 1);
}

}  // namespace zalmo::ui
