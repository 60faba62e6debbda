// The fall timer: a precise QTimer with the enabling rules the game relies on.
#pragma once

#include <QObject>
#include <QTimer>
#include <QWidget>

namespace zalmo::ui {

// Runs its QTimer (its child) while enabled and not held.
class FallTimer : public QObject {
  Q_OBJECT

 public:
  static constexpr int FastestInterval = 5;  // what an interval of 0 runs at

  explicit FallTimer(QObject* parent = nullptr);

  // 0 would never tick: it runs at the fastest pace instead. A running timer starts a full
  // interval at the new pace.
  void SetInterval(int milliseconds);
  int Interval() const { return timer_->interval(); }

  // Enabling a running timer changes nothing; enabling a stopped one starts a full interval.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }

  // While held no tick comes, whatever enables the timer meanwhile; a timer enabled when the
  // hold ends starts a full interval, as after a pause.
  void SetHeld(bool held);
  // Holds the timer while `window` is minimised: nobody watches the well then.
  void HoldWhileMinimised(QWidget* window);

 signals:
  void Tick();

 private:
  void Run();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QTimer* timer_;
  bool enabled_ = false;
  bool held_ = false;
};

}  // namespace zalmo::ui
