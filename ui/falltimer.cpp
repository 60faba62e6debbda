// The fall timer.
#include "ui/falltimer.h"

#include <QEvent>

namespace zalmo::ui {

FallTimer::FallTimer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  // Ten ticks make a fall step: within 2 % of the pace at every interval the slider stores
  // (bench/fall_bench).
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &FallTimer::Tick);
}

void FallTimer::SetInterval(int milliseconds) {
  timer_->setInterval(milliseconds > 0 ? milliseconds : FastestInterval);  // restarts a running one
}

void FallTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;  // restarting a running timer would lose its interval so far
  enabled_ = enabled;
  Run();
}

void FallTimer::SetHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  Run();
}

void FallTimer::Run() {
  if (enabled_ && !held_) {
    timer_->start();
  } else {
    timer_->stop();
  }
}

void FallTimer::HoldWhileMinimised(QWidget* window) { window->installEventFilter(this); }

bool FallTimer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && watched->isWidgetType())
    SetHeld(static_cast<QWidget*>(watched)->isMinimized());
  return false;
}

}  // namespace zalmo::ui
