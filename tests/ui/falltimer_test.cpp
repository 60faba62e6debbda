// The fall timer keeps its pace: enabling it again while it runs does not start the interval
// over, an interval of 0 still ticks, and ticks served late are made up from the clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <cstdint>
#include <optional>

#include "ui/falltimer.h"

namespace zalmo::ui::test {
namespace {

constexpr std::int64_t Ms = 1'000'000;

TEST(TickScheduleTest, TicksFallDueOnTheClockAndALongStallIsNotMadeUp) {
  TickSchedule schedule;
  schedule.Start(1000 * Ms, 10 * Ms);
  const struct {
    std::int64_t At;  // ms
    int Due;
    std::int64_t NextDue;  // ms
  } steps[] = {
      {1005, 0, 1010},  // early: nothing
      {1010, 1, 1020},  // on time
      {1010, 0, 1020},  // taken already
      {1035, 2, 1040},  // 1020 and 1030, late
      {1039, 0, 1040},
      {1139, 10, 1140},  // 1040 .. 1130: ten late ones are still made up
      {1251, 1, 1261},   // eleven due: a stall, one tick and the pace from here
      {1261, 1, 1271},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.At);
    int due = 0;
    while (due <= TickSchedule::MaxCatchUp && schedule.TakeOne(step.At * Ms)) ++due;
    EXPECT_EQ(due, step.Due);
    EXPECT_EQ(schedule.NextDueNs(), step.NextDue * Ms);
  }
}

// A clock the test moves; the timer's waits stay real, but short.
struct FakeClock {
  std::int64_t Now = 0;
  FallTimer::Clock Get() {
    return [this] { return Now; };
  }
};

// Waits (bounded) until the timer has delivered at least `count` ticks in all.
bool WaitForTicks(QSignalSpy& spy, int count) {
  QElapsedTimer waited;
  waited.start();
  while (spy.count() < count && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return spy.count() >= count;
}

TEST(FallTimerTest, TicksServedLateAreMadeUpAtOnce) {
  FakeClock clock;
  FallTimer timer(nullptr, clock.Get());
  timer.SetInterval(10);
  QSignalSpy ticks(&timer, &FallTimer::Tick);
  timer.SetEnabled(true);
  EXPECT_EQ(timer.RemainingTime(), 10);

  clock.Now = 43 * Ms;  // the event loop was away: ticks at 10, 20, 30 and 40 are due
  ASSERT_TRUE(WaitForTicks(ticks, 4));
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks.count(), 4);
  EXPECT_EQ(timer.RemainingTime(), 7);  // the next one keeps the pace: due at 50

  clock.Now = 50 * Ms;
  ASSERT_TRUE(WaitForTicks(ticks, 5));
  EXPECT_EQ(timer.RemainingTime(), 10);
}

// A handler that keeps the loop away long (a message box shown from a tick) does not leave a
// row of stale ticks behind it: the rest of the burst becomes one tick, and the pace again.
TEST(FallTimerTest, ALongHandlerTurnsTheRestOfABurstIntoAStall) {
  FakeClock clock;
  FallTimer timer(nullptr, clock.Get());
  timer.SetInterval(10);
  QObject::connect(&timer, &FallTimer::Tick, [&] {
    if (clock.Now == 45 * Ms) clock.Now = 545 * Ms;  // the first of four due ticks: a box
  });
  QSignalSpy ticks(&timer, &FallTimer::Tick);
  timer.SetEnabled(true);
  clock.Now = 45 * Ms;
  ASSERT_TRUE(WaitForTicks(ticks, 2));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(ticks.count(), 2);
  EXPECT_EQ(timer.RemainingTime(), 10);  // from 545 on
}

// The game stops the timer from a tick (a side window, the end of a game): the ticks still due
// are dropped. Enabled again, it starts a full interval.
TEST(FallTimerTest, AHandlerThatStopsOrRestartsTheTimerEndsTheCatchUp) {
  FakeClock clock;
  FallTimer timer(nullptr, clock.Get());
  timer.SetInterval(10);
  int seen = 0;
  QObject::connect(&timer, &FallTimer::Tick, [&] {
    if (++seen == 2) timer.SetEnabled(false);
  });
  QSignalSpy ticks(&timer, &FallTimer::Tick);
  timer.SetEnabled(true);
  clock.Now = 95 * Ms;  // nine due
  ASSERT_TRUE(WaitForTicks(ticks, 2));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(seen, 2);
  EXPECT_FALSE(timer.Enabled());

  // Stopped and started again inside a tick: the new schedule runs from that moment.
  QObject::disconnect(&timer, &FallTimer::Tick, nullptr, nullptr);
  QSignalSpy again(&timer, &FallTimer::Tick);
  QObject::connect(&timer, &FallTimer::Tick, [&] {
    timer.SetEnabled(false);
    timer.SetEnabled(true);
  });
  timer.SetEnabled(true);
  clock.Now = 200 * Ms;  // ten due from 105 on
  ASSERT_TRUE(WaitForTicks(again, 1));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(again.count(), 1);
  EXPECT_EQ(timer.RemainingTime(), 10);
}

TEST(FallTimerTest, ZeroIntervalRunsAtTheFastestPace) {
  FallTimer timer;
  timer.SetInterval(0);
  EXPECT_EQ(timer.Interval(), FallTimer::FastestInterval);
  timer.SetInterval(50);
  EXPECT_EQ(timer.Interval(), 50);
}

TEST(FallTimerTest, EnablingARunningTimerKeepsItsSchedule) {
  FakeClock clock;
  FallTimer timer(nullptr, clock.Get());
  timer.SetInterval(1000);
  timer.SetEnabled(true);
  clock.Now = 200 * Ms;
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.RemainingTime(), 800);
}

TEST(FallTimerTest, EnablingAStoppedTimerStartsAFullInterval) {
  FakeClock clock;
  FallTimer timer(nullptr, clock.Get());
  timer.SetInterval(1000);
  timer.SetEnabled(true);
  clock.Now = 200 * Ms;
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.RemainingTime(), -1);
  clock.Now = 300 * Ms;
  timer.SetEnabled(true);
  EXPECT_EQ(timer.RemainingTime(), 1000);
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
    FakeClock clock;
    FallTimer timer(nullptr, clock.Get());
    timer.SetInterval(1000);
    timer.SetEnabled(c.Running);
    clock.Now = 300 * Ms;  // 700 ms left at the old pace
    timer.SetInterval(c.NewInterval);
    EXPECT_EQ(timer.Enabled(), c.Running);
    EXPECT_EQ(timer.RemainingTime(), c.Remaining);
    if (!c.Running) {
      timer.SetEnabled(true);
      EXPECT_EQ(timer.RemainingTime(), c.NewInterval);
    }
  }
}

// Ticks that fell due at the old pace but were not served yet are dropped with it.
TEST(FallTimerTest, SetIntervalOnARunningTimerDropsTheOldPacesDueTicks) {
  FakeClock clock;
  FallTimer timer(nullptr, clock.Get());
  timer.SetInterval(10);
  QSignalSpy ticks(&timer, &FallTimer::Tick);
  timer.SetEnabled(true);
  clock.Now = 35 * Ms;  // 10, 20 and 30 are due, none served
  timer.SetInterval(30);
  EXPECT_EQ(timer.RemainingTime(), 30);  // due at 65

  clock.Now = 70 * Ms;
  ASSERT_TRUE(WaitForTicks(ticks, 1));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(ticks.count(), 1);
  EXPECT_EQ(timer.RemainingTime(), 25);  // the next one at 95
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
    FakeClock clock;
    FallTimer timer(nullptr, clock.Get());
    QSignalSpy ticks(&timer, &FallTimer::Tick);
    timer.SetInterval(5);
    timer.SetEnabled(c.EnabledBefore);
    timer.SetHeld(true);
    if (c.EnabledMeanwhile) timer.SetEnabled(*c.EnabledMeanwhile);
    // Ten intervals due on the clock and served by the event loop: none comes.
    clock.Now = 50 * Ms;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(ticks.count(), 0);

    clock.Now = 60 * Ms;
    timer.SetHeld(false);
    EXPECT_EQ(timer.Enabled(), c.Ticks);
    EXPECT_EQ(timer.RemainingTime(), c.Ticks ? 5 : -1);
    if (c.Ticks) {
      clock.Now = 65 * Ms;
      EXPECT_TRUE(WaitForTicks(ticks, 1));
      EXPECT_EQ(ticks.count(), 1) << "the ticks due during the hold were made up";
    }
  }
}

}  // namespace
}  // namespace zalmo::ui::test
