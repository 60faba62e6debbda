// How fast a full well is redrawn: our canvas, the same picture through QPainter, and the
// floor of writing as many pixels with plain fills. After the runs the ratios are printed
// with their noise (run with --benchmark_repetitions=10 for a useful spread).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/types.h"
#include "render/cube.h"
#include "render/well.h"
#include "tests/render/support.h"

namespace {

using namespace zalmo;
using namespace zalmo::render;

using fixture::Setka;
using fixture::SetkaPicture;

const TPole& Full() {
  static const TPole pole = fixture::FullWell();
  return pole;
}

void BM_ZalmoRedraw(benchmark::State& state) {
  Bitmap back(PoleBitmapWidth, PoleBitmapHeight);
  Canvas canvas(back);
  for (auto _ : state) {
    DrawWell(canvas, Setka(), Full());
    benchmark::DoNotOptimize(back.Pixels().data());
    benchmark::ClobberMemory();
  }
}

// The same redraw scanning every polygon afresh: what the cache of runs saves.
void BM_ZalmoRedrawNoCache(benchmark::State& state) {
  Bitmap back(PoleBitmapWidth, PoleBitmapHeight);
  Canvas canvas(back);
  canvas.SetShapeCache(false);
  for (auto _ : state) {
    DrawWell(canvas, Setka(), Full());
    benchmark::DoNotOptimize(back.Pixels().data());
    benchmark::ClobberMemory();
  }
}

QColor ToQColor(BgrColor c) { return QColor::fromRgb(ToPixel(c)); }

// The same calls on a QPainter: aliased, pen and brush set as our redraw sets them.
struct QPainterCanvas {
  QPainter& painter;
  void SetBrushColor(BgrColor c) { painter.setBrush(ToQColor(c)); }
  void SetPenColor(BgrColor c) { painter.setPen(ToQColor(c)); }
  void FillRect(int l, int t, int r, int b) { painter.fillRect(l, t, r - l, b - t, painter.brush()); }
  void Draw(int x, int y, const QImage& image) { painter.drawImage(x, y, image); }
  void Polygon(std::span<const Point> points) {
    std::array<QPoint, 4> q;
    for (std::size_t i = 0; i < points.size() && i < q.size(); ++i) q[i] = {points[i].X, points[i].Y};
    painter.drawPolygon(q.data(), static_cast<int>(std::min<std::size_t>(points.size(), 4)));
  }
};

void BM_QPainterRedraw(benchmark::State& state) {
  QImage back(PoleBitmapWidth, PoleBitmapHeight, QImage::Format_RGB32);
  const QImage setka =
      QImage(reinterpret_cast<const uchar*>(SetkaPicture().Pixels().data()), SetkaWidth,
             SetkaHeight, SetkaWidth * 4, QImage::Format_RGB32)
          .copy();
  for (auto _ : state) {
    QPainter painter(&back);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterCanvas canvas{painter};
    DrawWellOn(canvas, PoleBitmapWidth, PoleBitmapHeight, setka, Full());
    painter.end();
    benchmark::DoNotOptimize(back.constBits());
    benchmark::ClobberMemory();
  }
}

// Pixels one redraw of the full well writes, overdraw included.
std::uint64_t RedrawWrites() {
  Bitmap back(PoleBitmapWidth, PoleBitmapHeight);
  Canvas canvas(back);
  DrawWell(canvas, Setka(), Full());
  return canvas.PixelWrites();
}

void BM_FloorFills(benchmark::State& state) {
  Bitmap back(PoleBitmapWidth, PoleBitmapHeight);
  const std::uint64_t writes = RedrawWrites();
  const std::size_t size = back.Pixels().size();
  Pixel* pixels = back.Pixels().data();
  Pixel color = 0xFF000000;
  for (auto _ : state) {
    for (std::uint64_t left = writes; left > 0;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, size));
      std::fill(pixels, pixels + n, color);
      benchmark::ClobberMemory();
      left -= n;
      color ^= 0x00123456;
    }
    benchmark::DoNotOptimize(pixels);
  }
  state.counters["pixels"] = static_cast<double>(writes);
}

BENCHMARK(BM_ZalmoRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZalmoRedrawNoCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorFills)->Unit(benchmark::kMicrosecond);

// Prints as usual, then the ratios of the mean times with their spread, by wall-clock time
// and by CPU time (the steadier one on a busy machine).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration) {
        real_[name].reps.push_back(run.GetAdjustedRealTime());
        cpu_[name].reps.push_back(run.GetAdjustedCPUTime());
      } else if (run.aggregate_name == "mean" || run.aggregate_name == "stddev") {
        // With --benchmark_report_aggregates_only the repetitions never arrive here.
        const bool mean = run.aggregate_name == "mean";
        (mean ? real_[name].mean : real_[name].stddev) = run.GetAdjustedRealTime();
        (mean ? cpu_[name].mean : cpu_[name].stddev) = run.GetAdjustedCPUTime();
        real_[name].repetitions = cpu_[name].repetitions = run.repetitions;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [clock, times] : {std::pair{"real", &real_}, std::pair{"cpu ", &cpu_}}) {
      Ratio(clock, *times, "QPainter / ours", "BM_QPainterRedraw", "BM_ZalmoRedraw", "goal >= 2");
      Ratio(clock, *times, "ours / floor   ", "BM_ZalmoRedraw", "BM_FloorFills", "goal <= 1.5");
    }
  }

 private:
  struct Series {
    std::vector<double> reps;
    double mean = -1, stddev = 0;  // as the library aggregated them, when it did
    std::int64_t repetitions = 0;
  };
  using Times = std::map<std::string, Series>;

  struct Stats {
    double mean = 0, stddev = 0;
    std::size_t n = 0;
  };

  static Stats Of(const Times& times, const std::string& name) {
    Stats s;
    const auto it = times.find(name);
    if (it == times.end()) return s;
    if (it->second.mean >= 0) {
      return {it->second.mean, it->second.stddev, static_cast<std::size_t>(it->second.repetitions)};
    }
    const std::vector<double>& v = it->second.reps;
    if (v.empty()) return s;
    s.n = v.size();
    for (double t : v) s.mean += t;
    s.mean /= static_cast<double>(s.n);
    if (s.n > 1) {
      for (double t : v) s.stddev += (t - s.mean) * (t - s.mean);
      s.stddev = std::sqrt(s.stddev / static_cast<double>(s.n - 1));
    }
    return s;
  }

  static void Ratio(const char* clock, const Times& times, const char* label, const std::string& a,
                    const std::string& b, const char* goal) {
    const Stats sa = Of(times, a);
    const Stats sb = Of(times, b);
    if (sa.n == 0 || sb.n == 0 || sb.mean <= 0) return;
    const double ratio = sa.mean / sb.mean;
    // Relative spreads of two independent means add in quadrature.
    const double rel = std::hypot(sa.stddev / sa.mean, sb.stddev / sb.mean);
    std::printf("%s %s = %5.2f +- %4.2f  (%s; %s %.1f +- %.1f us, %s %.1f +- %.1f us, %zu runs)\n",
                clock, label, ratio, ratio * rel, goal, a.c_str(), sa.mean, sa.stddev, b.c_str(),
                sb.mean, sb.stddev, std::min(sa.n, sb.n));
  }

  Times real_;
  Times cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
