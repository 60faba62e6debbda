// Key press to new picture, inside the process, on a full well: the real main window on Qt's
// offscreen platform, layers 2 to 12 full (704 cubes) and a flat 2 x 2 piece in layer 1 that
// the arrow keys walk round a square, so that every press moves it and changes the picture.
// Each press is sent to the main window as X11 would deliver it (key, scan code and key sym);
// the time runs from sending it until the repaint it asked for is done, when the window's own
// pixels hold the new picture (the well view draws straight into them). Each press is checked
// to have painted the view; that a press changes the window's pixels is checked once, before
// the timed presses: a copy of the whole window taken beside every press would leave the next
// one to run on cold caches, as no player's press does. Percentiles are taken over every press
// of a repetition.
// Wall-clock percentiles show a busy machine's preemptions as much as our code: the thread's
// CPU time per press is given beside them.
// Side by side, the floor: the same well drawn by the project's drawing into a bitmap of the
// view's size, without a key or a window.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "game/game.h"
#include "in_process.h"
#include "render/canvas.h"
#include "render/well.h"
#include "side_by_side.h"

namespace {

using namespace zalmo;
using zalmo::bench::Shape;

constexpr int Presses = 2000;  // per repetition

// Flat 2 x 2 in the box's top layer: with the box at (3, 3, 1) it covers x, y 4..5 in layer 1.
const TBlock Square = Shape({{{2, 2, 1}}, {{3, 2, 1}}, {{2, 3, 1}}, {{3, 3, 1}}});

TPole FullWell() {
  TPole pole;
  MakeFreshPole(pole);
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y)
      for (int z = 2; z <= 12; ++z) pole.at(x, y, z) = {1, bench::ColourOf(x, y, z)};
  return pole;
}

// This thread's CPU time in ns.
qint64 CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct KeyPress {
  Qt::Key key;
  quint32 scanCode;  // X11 key code
  quint32 keySym;
};
// Up, Right, Down, Left: one cell along x, along y, back along x, back along y.
const KeyPress Walk[] = {
    {Qt::Key_Up, 111, 0xFF52},
    {Qt::Key_Right, 114, 0xFF53},
    {Qt::Key_Down, 116, 0xFF54},
    {Qt::Key_Left, 113, 0xFF51},
};

ui::TMain* Window = nullptr;

void SetUpWell() {
  static const TPole well = FullWell();
  bench::PutGame(*Window, well, Square, 3, 1);
  Window->Move();  // the piece drawn in layer 1
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void ReportLatencies(benchmark::State& state, const char* name, const std::vector<double>& us) {
  state.counters[std::string("p50_") + name] = Percentile(us, 0.50);
  state.counters[std::string("p99_") + name] = Percentile(us, 0.99);
  state.counters[std::string("max_") + name] = *std::max_element(us.begin(), us.end());
}

// What the main window's own pixels show.
QImage WindowPicture() { return Window->screen()->grabWindow(Window->winId()).toImage(); }

// Counts the paints of a widget.
class Paints final : public QObject {
 public:
  explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;
};

// Presses a key of the walk and processes what it posted, its repaint among it.
void Press(std::size_t n) {
  const KeyPress& k = Walk[n % std::size(Walk)];
  QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, k.scanCode, k.keySym, 0);
  QCoreApplication::sendEvent(Window, &press);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Release(std::size_t n) {
  const KeyPress& k = Walk[n % std::size(Walk)];
  QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier, k.scanCode, k.keySym, 0);
  QCoreApplication::sendEvent(Window, &release);
}

void BM_KeyToPicture(benchmark::State& state) {
  SetUpWell();
  std::size_t n = 0;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // the well set up shown
  const QImage before = WindowPicture();
  Press(n);
  Release(n++);
  if (WindowPicture() == before) {
    state.SkipWithError("a key press left the picture as it was");
    return;
  }
  std::vector<double> us, cpuUs;
  us.reserve(Presses);
  cpuUs.reserve(Presses);
  QElapsedTimer clock;
  Paints paints(Window->Widgets().OutPole);
  for (auto _ : state) {
    const int painted = paints.count;
    const qint64 cpu = CpuNow();
    clock.start();
    Press(n);
    const qint64 paintedAt = clock.nsecsElapsed();
    const qint64 cpuNs = CpuNow() - cpu;
    Release(n++);
    if (paints.count == painted) {
      state.SkipWithError("a key press did not paint the well");
      break;
    }
    state.SetIterationTime(static_cast<double>(paintedAt) / 1e9);
    us.push_back(static_cast<double>(paintedAt) / 1e3);
    cpuUs.push_back(static_cast<double>(cpuNs) / 1e3);
  }
  if (us.empty()) return;
  ReportLatencies(state, "us", us);
  ReportLatencies(state, "cpu_us", cpuUs);
}

// The floor: DrawWell of the same picture into a bitmap of the view's size.
void BM_RedrawFloor(benchmark::State& state) {
  TPole pole = FullWell();
  for (int x = 4; x <= 5; ++x)
    for (int y = 4; y <= 5; ++y) pole.at(x, y, 1) = {1, 3};
  const render::Stencil setka = render::TraceSetka();
  render::Bitmap back(render::PoleBitmapWidth, render::PoleBitmapHeight);
  render::Canvas canvas(back);
  std::vector<double> us, cpuUs;
  us.reserve(Presses);
  cpuUs.reserve(Presses);
  QElapsedTimer clock;
  for (auto _ : state) {
    const qint64 cpu = CpuNow();
    clock.start();
    render::DrawWell(canvas, setka, pole);
    const qint64 t = clock.nsecsElapsed();
    cpuUs.push_back(static_cast<double>(CpuNow() - cpu) / 1e3);
    benchmark::DoNotOptimize(back.Pixels().data());
    state.SetIterationTime(static_cast<double>(t) / 1e9);
    us.push_back(static_cast<double>(t) / 1e3);
  }
  ReportLatencies(state, "us", us);
  ReportLatencies(state, "cpu_us", cpuUs);
}

BENCHMARK(BM_KeyToPicture)->UseManualTime()->Iterations(Presses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawFloor)->UseManualTime()->Iterations(Presses)->Unit(benchmark::kMicrosecond);

int Measure(int argc, char** argv, ui::TMain& window) {
  Window = &window;
  bench::SideBySideReporter reporter;
  reporter.Add({"key to picture, p99 (us)", "BM_KeyToPicture", "", "p99_us", "< 1000",
                [](double us) { return us < 1000; }});
  reporter.Add({"key to picture, p50 (us)", "BM_KeyToPicture", "", "p50_us", "-", nullptr});
  reporter.Add({"key to picture, CPU time p99 (us)", "BM_KeyToPicture", "", "p99_cpu_us", "< 1000",
                [](double us) { return us < 1000; }});
  reporter.Add({"redraw floor, p99 (us)", "BM_RedrawFloor", "", "p99_us", "-", nullptr});
  reporter.Add(
      {"redraw floor, CPU time p99 (us)", "BM_RedrawFloor", "", "p99_cpu_us", "-", nullptr});
  const auto atMost125 = [](double r) { return r <= 1.25; };
  reporter.Add({"key to picture / redraw floor, p99", "BM_KeyToPicture", "BM_RedrawFloor", "p99_us",
                "<= 1.25", atMost125});
  reporter.Add({"key to picture / redraw floor, CPU p99", "BM_KeyToPicture", "BM_RedrawFloor",
                "p99_cpu_us", "<= 1.25", atMost125});
  reporter.Add({"key to picture / redraw floor, mean", "BM_KeyToPicture", "BM_RedrawFloor",
                zalmo::bench::RealTime, "(reference)", nullptr});
  return bench::RunSideBySide(argc, argv, reporter, 5);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::WithMainWindow(argc, argv, 100, Square, "key_bench",
                               [&](ui::TMain& window) { return Measure(argc, argv, window); });
}
