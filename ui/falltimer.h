// The fall timer: a QTimer with the enabling rules the game relies on.
#pragma once

#include <QObject>
#include <QTimer>

namespace zalmo::ui {

class FallTimer : public QObject {
  Q_OBJECT

 public:
  static constexpr int FastestInterval = 5;  // what an interval of 0 runs at

  explicit FallTimer(QObject* parent = nullptr);

  // 0 would never tick: it runs at the fastest pace instead.
  void SetInterval(int milliseconds);
  int Interval() const { return timer_.interval(); }

  // Enabling a running timer changes nothing; enabling a stopped one starts a full interval.
  void SetEnabled(bool enabled);
  bool Enabled() const { return timer_.isActive(); }

  // Milliseconds to the next tick, -1 while stopped.
  int RemainingTime() const { return timer_.remainingTime(); }

 signals:
  void Tick();

 private:
  QTimer timer_;
};

}  // namespace zalmo::ui
