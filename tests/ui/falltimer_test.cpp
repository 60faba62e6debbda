// The fall timer keeps its pace: enabling it again while it runs does not start the interval
// over, and an interval of 0 still ticks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ui/falltimer.h"

namespace zalmo::ui::test {
namespace {

using namespace std::chrono_literals;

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
  std::this_thread::sleep_for(200ms);
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_LE(timer.RemainingTime(), 850);
}

TEST(FallTimerTest, EnablingAStoppedTimerStartsAFullInterval) {
  FallTimer timer;
  timer.SetInterval(1000);
  timer.SetEnabled(true);
  std::this_thread::sleep_for(200ms);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.RemainingTime(), -1);
  timer.SetEnabled(true);
  EXPECT_GE(timer.RemainingTime(), 950);
}

}  // namespace
}  // namespace zalmo::ui::test
