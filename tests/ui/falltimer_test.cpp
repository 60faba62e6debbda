// The fall timer keeps its pace: enabling it again while it runs does not start the interval
// over, an interval of 0 still ticks, and a hold stops every tick.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <optional>

#include "ui/falltimer.h"

namespace zalmo::ui::test {
namespace {

// Milliseconds to the next tick of the fall timer's own QTimer, -1 while it does not run.
int Remaining(const FallTimer& timer) { return timer.findChild<QTimer*>()->remainingTime(); }

// Serves events until `ms` have passed on the clock.
void RunFor(int ms) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Waits (bounded) until the timer has delivered at least `count` ticks in all.
bool WaitForTicks(QSignalSpy& spy, int count) {
  QElapsedTimer waited;
  waited.start();
  while (spy.count() < count && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return spy.count() >= count;
}

// Started now: a full `interval` to go, less only what has passed since `since` started.
void ExpectFullInterval(const FallTimer& timer, int interval, const QElapsedTimer& since) {
  const int remaining = Remaining(timer);
  EXPECT_LE(remaining, interval);
  EXPECT_GE(remaining, interval - since.elapsed() - 1);
}

TEST(FallTimerTest, ZeroIntervalRunsAtTheFastestPace) {
  FallTimer timer;
  timer.SetInterval(0);
  EXPECT_EQ(timer.Interval(), FallTimer::FastestInterval);
  timer.SetInterval(50);
  EXPECT_EQ(timer.Interval(), 50);
}

TEST(FallTimerTest, EnablingARunningTimerKeepsItsSchedule) {
  FallTimer timer;
  timer.SetInterval(1000);
  timer.SetEnabled(true);
  RunFor(30);
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_LE(Remaining(timer), 971);
}

TEST(FallTimerTest, EnablingAStoppedTimerStartsAFullInterval) {
  FallTimer timer;
  timer.SetInterval(1000);
  timer.SetEnabled(true);
  RunFor(30);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(Remaining(timer), -1);
  QElapsedTimer since;
  since.start();
  timer.SetEnabled(true);
  ExpectFullInterval(timer, 1000, since);
}

// A new interval on a running timer starts a full interval at the new pace from that moment;
// a stopped timer only takes the interval for its next start.
TEST(FallTimerTest, SetIntervalOnARunningTimerStartsAFullIntervalAtTheNewPace) {
  const struct {
    const char* Name;
    bool Running;
    int NewInterval;
    int Remaining;  // ms, right after the change
  } cases[] = {
      {"faster", true, 50, 50},
      {"slower", true, 2000, 2000},
      {"zero runs at the fastest pace", true, 0, FallTimer::FastestInterval},
      {"stopped stays stopped", false, 50, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FallTimer timer;
    timer.SetInterval(1000);
    timer.SetEnabled(c.Running);
    RunFor(30);  // under 971 ms left at the old pace
    QElapsedTimer since;
    since.start();
    timer.SetInterval(c.NewInterval);
    EXPECT_EQ(timer.Enabled(), c.Running);
    if (c.Running) {
      ExpectFullInterval(timer, c.Remaining, since);
    } else {
      EXPECT_EQ(Remaining(timer), -1);
      since.start();
      timer.SetEnabled(true);
      ExpectFullInterval(timer, c.NewInterval, since);
    }
  }
}

// A hold (the main window minimised) stops the ticks whatever enables the timer meanwhile; when
// it ends, a timer that is enabled then starts a full interval, a stopped one stays stopped.
TEST(FallTimerTest, AHeldTimerNeverTicksAndGoesOnWithAFullIntervalOnlyIfEnabled) {
  const struct {
    const char* Name;
    bool EnabledBefore;
    std::optional<bool> EnabledMeanwhile;  // what the game did during the hold
    bool Ticks;                             // after the hold
  } cases[] = {
      {"running", true, std::nullopt, true},
      {"stopped meanwhile (a box, the game over)", true, false, false},
      {"enabled meanwhile (a key's release)", false, true, true},
      {"stopped throughout", false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FallTimer timer;
    QSignalSpy ticks(&timer, &FallTimer::Tick);
    timer.SetInterval(5);
    timer.SetEnabled(c.EnabledBefore);
    timer.SetHeld(true);
    if (c.EnabledMeanwhile) timer.SetEnabled(*c.EnabledMeanwhile);
    RunFor(60);  // a dozen intervals served by the event loop: none comes
    EXPECT_EQ(ticks.count(), 0);

    QElapsedTimer since;
    since.start();
    timer.SetHeld(false);
    EXPECT_EQ(timer.Enabled(), c.Ticks);
    if (c.Ticks) {
      ExpectFullInterval(timer, 5, since);
      EXPECT_TRUE(WaitForTicks(ticks, 1));
      EXPECT_EQ(ticks.count(), 1) << "the ticks due during the hold were made up";
    } else {
      EXPECT_EQ(Remaining(timer), -1);
    }
  }
}

}  // namespace
}  // namespace zalmo::ui::test
