// The fall timer and its tick schedule.
#include "ui/falltimer.h"

#include <QEvent>

#include <algorithm>
#include <limits>

namespace zalmo::ui {

namespace {

constexpr std::int64_t NsPerMs = 1'000'000;

}  // namespace

void TickSchedule::Start(std::int64_t nowNs, std::int64_t intervalNs) {
  interval_ = std::max<std::int64_t>(intervalNs, 1);
  next_ = nowNs + interval_;
}

bool TickSchedule::TakeOne(std::int64_t nowNs) {
  if (nowNs < next_) return false;
  if ((nowNs - next_) / interval_ >= MaxCatchUp) {
    next_ = nowNs + interval_;  // a stall: one tick now, the pace again from here
  } else {
    next_ += interval_;
  }
  return true;
}

FallTimer::FallTimer(QObject* parent, Clock clock) : QObject(parent), clock_(std::move(clock)) {
  elapsed_.start();
  timer_.setTimerType(Qt::PreciseTimer);  // ten ticks make a fall step: keep the pace
  timer_.setSingleShot(true);             // each wait is aimed at the next tick's due time
  connect(&timer_, &QTimer::timeout, this, &FallTimer::Fire);
}

std::int64_t FallTimer::Now() const { return clock_ ? clock_() : elapsed_.nsecsElapsed(); }

void FallTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds > 0 ? milliseconds : FastestInterval;
  if (enabled_) Restart();
}

void FallTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;  // restarting a running timer would lose its schedule
  enabled_ = enabled;
  if (enabled) {
    Restart();
  } else {
    timer_.stop();
    ++generation_;
  }
}

int FallTimer::RemainingTime() const {
  if (!enabled_) return -1;
  const std::int64_t left = std::max<std::int64_t>(schedule_.NextDueNs() - Now(), 0);
  return static_cast<int>(std::min<std::int64_t>((left + NsPerMs - 1) / NsPerMs,
                                                 std::numeric_limits<int>::max()));
}

void FallTimer::SetHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  if (held) {
    timer_.stop();
    ++generation_;
  } else if (enabled_) {
    Restart();
  }
}

void FallTimer::HoldWhileMinimised(QWidget* window) { window->installEventFilter(this); }

bool FallTimer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && watched->isWidgetType())
    SetHeld(static_cast<QWidget*>(watched)->isMinimized());
  return false;
}

void FallTimer::Restart() {
  ++generation_;
  schedule_.Start(Now(), static_cast<std::int64_t>(interval_) * NsPerMs);
  Arm();
}

void FallTimer::Arm() {
  if (!held_) timer_.start(RemainingTime());
}

void FallTimer::Fire() {
  if (!enabled_ || held_) return;
  const unsigned generation = generation_;
  // One tick at a time against the clock: a handler that took long (a message box) turns the
  // rest of a late burst into a stall instead of a row of stale ticks.
  for (int served = 0; served < TickSchedule::MaxCatchUp && schedule_.TakeOne(Now()); ++served) {
    emit Tick();
    // The game may stop the timer (a side window, the end of a game) or restart it.
    if (!enabled_ || generation_ != generation) return;
  }
  Arm();
}

}  // namespace zalmo::ui
