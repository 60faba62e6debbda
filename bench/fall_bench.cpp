// The fall's pace: fall steps counted against the ideal time. A step is ten ticks of the fall
// timer. The paces: every interval the slider can store (5 ms for its top position, interval 0,
// then 10 to 190 ms), each for about a second of falling or one step, and 100 steps 10 ms apart
// (a timer interval of 1 ms, the fastest a settings file can ask for; ideally 1 s).
// The real main window runs on Qt's offscreen platform, its fall timer started the way a game
// starts it; the bench watches the game record after each tick and takes the time of every
// fall step (the tick that brings the tick count back to 0). The well is nearly full (layers
// 5 to 12 but one column), so every step redraws some 500 cubes; a one-cube piece falls down
// that column, lands, fills layer 12 and clears it, every 13 steps. After each landing the
// bench puts the well back as it was, so 100 steps never end the game.
// The fall timer is a repeating precise QTimer. Side by side, a bare one counted in the same
// way: what the toolkit and the machine give without the game.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "in_process.h"
#include "side_by_side.h"

namespace {

using namespace zalmo;
using zalmo::bench::Shape;

// The one-cube piece at box cell (2, 2, 1): with its box at (3, 3) it falls down column (4, 4).
const TBlock Cube = Shape({{{2, 2, 1}}});

TPole NearlyFullWell() {
  TPole pole;
  MakeFreshPole(pole);
  for (int x = 1; x <= 8; ++x) {
    for (int y = 1; y <= 8; ++y) {
      for (int z = 5; z <= 12; ++z) {
        if (x == 4 && y == 4) continue;
        pole.at(x, y, z) = {1, bench::ColourOf(x, y, z)};
      }
    }
  }
  return pole;
}

ui::TMain* Window = nullptr;

struct Pace {
  int interval = 0;        // ms between ticks
  int wanted = 0;          // fall steps to count
  double seconds = 0;      // to the last step
  double worstStepMs = 0;  // the longest time between two steps (ideal 100)
  int steps = 0;
};

// A repeating precise QTimer with the fall timer's face, for the reference runs.
class BareTimer : public QTimer {
 public:
  BareTimer() { setTimerType(Qt::PreciseTimer); }
  void SetInterval(int ms) { setInterval(ms); }
  void SetEnabled(bool enabled) { enabled ? start() : stop(); }
};

// Starts `timer` and takes the time of every tick that `isStep` calls a fall step, up to
// `Steps` of them; `afterStep` runs after each.
template <typename Timer, typename Signal>
Pace Count(Timer& timer, Signal tick, int interval, int steps,
           const std::function<bool()>& isStep, const std::function<void()>& afterStep) {
  Pace pace;
  pace.interval = interval;
  pace.wanted = steps;
  timer.SetInterval(interval);
  QEventLoop loop;
  QElapsedTimer clock;
  std::vector<qint64> at;
  at.reserve(static_cast<std::size_t>(steps));
  QObject context;
  // Connected after the window's own handler, so this runs once the tick step is done.
  QObject::connect(&timer, tick, &context, [&] {
    if (!isStep()) return;
    at.push_back(clock.nsecsElapsed());
    afterStep();
    if (static_cast<int>(at.size()) == steps) {
      timer.SetEnabled(false);
      loop.quit();
    }
  });
  // A stuck timer ends the run instead of the bench.
  QTimer::singleShot(3 * steps * 10 * interval, &loop, &QEventLoop::quit);
  clock.start();
  timer.SetEnabled(true);
  loop.exec();
  timer.SetEnabled(false);
  pace.steps = static_cast<int>(at.size());
  if (!at.empty()) pace.seconds = static_cast<double>(at.back()) / 1e9;
  qint64 last = 0;
  for (qint64 t : at) {
    pace.worstStepMs = std::max(pace.worstStepMs, static_cast<double>(t - last) / 1e6);
    last = t;
  }
  return pace;
}

void Report(benchmark::State& state, const Pace& pace) {
  state.SetIterationTime(pace.seconds);
  state.counters["pace"] = pace.seconds / (pace.wanted * 10 * pace.interval / 1000.0);
  state.counters["worst_step_ms"] = pace.worstStepMs;
}

void BM_FallPace(benchmark::State& state) {
  const int interval = static_cast<int>(state.range(0));
  const int steps = static_cast<int>(state.range(1));
  static const TPole well = NearlyFullWell();
  Game& game = Window->State();
  for (auto _ : state) {
    bench::PutGame(*Window, well, Cube, 1, EntryZ);
    const Pace pace = Count(
        *Window->Timer1, &ui::FallTimer::Tick, interval, steps,
        [&] { return game.TickCount == 0; },
        [&] {
          if (game.S.BlockZ == EntryZ) game.S.BasePole = well;  // landed: the well as it was
        });
    if (pace.steps != steps || !game.Playing) {
      state.SkipWithError("the fall stopped early");
      break;
    }
    Report(state, pace);
  }
}

void BM_BareTimerPace(benchmark::State& state) {
  const int interval = static_cast<int>(state.range(0));
  const int steps = static_cast<int>(state.range(1));
  BareTimer timer;  // a precise QTimer and nothing else
  for (auto _ : state) {
    int ticks = 0;
    const Pace pace = Count(
        timer, &QTimer::timeout, interval, steps, [&ticks] { return ++ticks % 10 == 0; }, [] {});
    if (pace.steps != steps) {
      state.SkipWithError("the timer stopped early");
      break;
    }
    Report(state, pace);
  }
}

// Every interval the slider can store (0 runs at 5 ms), then 1 ms, the fastest a settings file
// can ask for. Steps enough for a second of falling, at least one.
std::vector<std::pair<int, int>> PaceArgs() {
  std::vector<std::pair<int, int>> paces;
  for (int interval = 0; interval <= 190; interval += 10) {
    const int ms = interval == 0 ? ui::FallTimer::FastestInterval : interval;
    paces.emplace_back(ms, std::max(1, (1000 + 10 * ms - 1) / (10 * ms)));
  }
  paces.emplace_back(1, 100);
  return paces;
}

// Arguments: the timer interval in ms and the fall steps counted.
void Paces(benchmark::internal::Benchmark* b) {
  for (const auto& [ms, steps] : PaceArgs()) b->Args({ms, steps});
  b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FallPace)->Apply(Paces);
BENCHMARK(BM_BareTimerPace)->Apply(Paces);

int Measure(int argc, char** argv, ui::TMain& window) {
  Window = &window;
  window.Timer1->SetEnabled(false);  // each run starts it afresh
  bench::SideBySideReporter reporter;
  const std::function<bool(double)> within2 = [](double r) { return r >= 0.98 && r <= 1.02; };
  for (const auto& [ms, steps] : PaceArgs()) {
    std::string args = "/";
    args += std::to_string(ms);
    args += '/';
    args += std::to_string(steps);
    const std::string ours = std::string("BM_FallPace") + args;
    const std::string bare = std::string("BM_BareTimerPace") + args;
    // 1 ms comes only from a settings file written by hand: no slider position gives it.
    const bool slider = ms >= ui::FallTimer::FastestInterval;
    reporter.Add({"fall pace " + std::string(args) + " / ideal", ours, "", "pace",
                  slider ? "0.98 .. 1.02" : "(reference)", slider ? within2 : nullptr});
    reporter.Add(
        {"bare timer " + std::string(args) + " / ideal", bare, "", "pace", "(reference)", nullptr});
    reporter.Add({"fall pace / bare timer " + std::string(args), ours, bare, zalmo::bench::RealTime,
                  "(reference)", nullptr});
  }
  return bench::RunSideBySide(argc, argv, reporter, 10);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::WithMainWindow(argc, argv, 1, Cube, "fall_bench",
                               [&](ui::TMain& window) { return Measure(argc, argv, window); });
}
