#include "ui/falltimer.h"

namespace zalmo::ui {

FallTimer::FallTimer(QObject* parent) : QObject(parent) {
  timer_.setTimerType(Qt::PreciseTimer);  // ten ticks make a fall step: keep the pace
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &FallTimer::Tick);
}

void FallTimer::SetInterval(int milliseconds) {
  timer_.setInterval(milliseconds > 0 ? milliseconds : FastestInterval);
}

void FallTimer::SetEnabled(bool enabled) {
  if (enabled) {
    if (!timer_.isActive()) timer_.start();  // start() would restart a running timer
  } else {
    timer_.stop();
  }
}

}  // namespace zalmo::ui
