// How fast a full well is redrawn: our canvas, the same with every cube drawn as three polygons
// (no faces traced once), the same picture through QPainter, and the floor of writing as many
// pixels with plain fills. After the runs the ratios are printed with their noise, by
// wall-clock and by CPU time (10 repetitions, interleaved, by default).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "game/types.h"
#include "render/cube.h"
#include "render/well.h"
#include "side_by_side.h"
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

// The polygon of the traced cube face `runs` with its reference point at (x, y): how a
// canvas without traced faces draws the same cube. The full well has no cube of unknown
// colour, whose outlines alone would come here.
template <typename Polygon>
void FaceAsPolygon(int x, int y, std::span<const Run> runs, Polygon&& polygon) {
  for (std::size_t k = 0; k < TracedCubeFaces().size(); ++k) {
    if (runs.data() == TracedCubeFaces()[k].Whole.data()) polygon(CubeFaces(x, y)[k]);
  }
}

// Our canvas behind another type, so that the redraw draws each cube as its three polygons,
// every face scanned afresh: what tracing the faces once saves.
struct PolygonCubes {
  Canvas& canvas;
  void SetBrushColor(BgrColor c) { canvas.SetBrushColor(c); }
  void SetPenColor(BgrColor c) { canvas.SetPenColor(c); }
  void FillRect(int l, int t, int r, int b) { canvas.FillRect(l, t, r, b); }
  void Draw(int x, int y, const Stencil& s) { canvas.Draw(x, y, s); }
  void FillRuns(int x, int y, std::span<const Run> runs) {
    FaceAsPolygon(x, y, runs, [&](const auto& points) { canvas.Polygon(points); });
  }
};

void BM_ZalmoRedrawPolygons(benchmark::State& state) {
  Bitmap back(PoleBitmapWidth, PoleBitmapHeight);
  Canvas canvas(back);
  PolygonCubes polygons{canvas};
  for (auto _ : state) {
    DrawWellOn(polygons, PoleBitmapWidth, PoleBitmapHeight, Setka(), Full());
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
  void Draw(int, int, const Stencil&) {}
  void FillRuns(int x, int y, std::span<const Run> runs) {
    FaceAsPolygon(x, y, runs, [&](const std::array<Point, 4>& points) {
      std::array<QPoint, 4> q;
      for (std::size_t i = 0; i < q.size(); ++i) q[i] = {points[i].X, points[i].Y};
      painter.drawPolygon(q.data(), static_cast<int>(q.size()));
    });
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

std::uint64_t PixelsOf(std::span<const Run> runs) {
  std::uint64_t n = 0;
  for (const Run& run : runs) n += static_cast<std::uint64_t>(run.x1 - run.x0);
  return n;
}

// Pixels one redraw of the full well writes, overdraw included: the clear, the grid and the
// faces of every cube (all of them inside the picture).
std::uint64_t RedrawWrites() {
  std::uint64_t cube = 0;
  for (const CubeFace& face : TracedCubeFaces()) cube += PixelsOf(face.Whole);
  std::uint64_t cubes = 0;
  for (int z = InteriorFirst; z <= InteriorLastZ; ++z)
    for (int x = InteriorFirst; x <= InteriorLastXY; ++x)
      for (int y = InteriorFirst; y <= InteriorLastXY; ++y) cubes += Full().at(x, y, z).Count == 1;
  return std::uint64_t{PoleBitmapWidth} * PoleBitmapHeight + PixelsOf(Setka().Runs) + cubes * cube;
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
BENCHMARK(BM_ZalmoRedrawPolygons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorFills)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using zalmo::bench::CpuTime;
  using zalmo::bench::RealTime;
  zalmo::bench::SideBySideReporter reporter;
  const auto atLeast2 = [](double r) { return r >= 2; };
  const auto atMost25 = [](double r) { return r <= 2.5; };
  for (const std::string& clock : {RealTime, CpuTime}) {
    reporter.Add({"QPainter / ours, " + clock, "BM_QPainterRedraw", "BM_ZalmoRedraw", clock, ">= 2",
                  atLeast2});
    reporter.Add({"ours / floor, " + clock, "BM_ZalmoRedraw", "BM_FloorFills", clock, "<= 2.5",
                  atMost25});
    reporter.Add({"polygon cubes / floor, " + clock, "BM_ZalmoRedrawPolygons", "BM_FloorFills",
                  clock, "<= 2.5", atMost25});
  }
  return zalmo::bench::RunSideBySide(argc, argv, reporter, 10);
}
