// The fall timer: ticks kept on the clock, with the enabling rules the game relies on.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "game/game.h"

namespace zalmo::ui {

// When each tick is due: start + n x interval, whatever the event loop's delays. A tick served
// late is followed at once by the ticks that fell due in the meantime, at most a fall step's
// worth; a longer stall (a busy or suspended machine) is not made up: the schedule starts over.
class TickSchedule {
 public:
  static constexpr int MaxCatchUp = TicksPerFallStep;

  void Start(std::int64_t nowNs, std::int64_t intervalNs);
  // Takes the next tick off the schedule if it is due by now. More than MaxCatchUp due is a
  // stall: one tick, and the pace again from now.
  bool TakeOne(std::int64_t nowNs);
  std::int64_t NextDueNs() const { return next_; }

 private:
  std::int64_t interval_ = 1;
  std::int64_t next_ = 0;
};

class FallTimer : public QObject {
  Q_OBJECT

 public:
  static constexpr int FastestInterval = 5;  // what an interval of 0 runs at

  // The clock in nanoseconds; tests give their own.
  using Clock = std::function<std::int64_t()>;

  explicit FallTimer(QObject* parent = nullptr, Clock clock = {});

  // 0 would never tick: it runs at the fastest pace instead. A running timer starts a full
  // interval at the new pace.
  void SetInterval(int milliseconds);
  int Interval() const { return interval_; }

  // Enabling a running timer changes nothing; enabling a stopped one starts a full interval.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }

  // Milliseconds to the next tick (rounded up), -1 while stopped.
  int RemainingTime() const;

  // While held no tick comes, whatever enables the timer meanwhile; a timer enabled when the
  // hold ends starts a full interval, as after a pause.
  void SetHeld(bool held);
  // Holds the timer while `window` is minimised: nobody watches the well then.
  void HoldWhileMinimised(QWidget* window);

 signals:
  void Tick();

 private:
  std::int64_t Now() const;
  void Restart();
  void Arm();
  void Fire();
  bool eventFilter(QObject* watched, QEvent* event) override;

  Clock clock_;
  QElapsedTimer elapsed_;
  QTimer timer_;
  TickSchedule schedule_;
  int interval_ = 100;
  bool enabled_ = false;
  bool held_ = false;
  unsigned generation_ = 0;  // counts restarts, so a tick's handler that restarts us is seen
};

}  // namespace zalmo::ui
