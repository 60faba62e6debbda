// Any bytes as the well of a saved game, drawn as the well view draws it. Play reaches only
// some wells; this draws any, and the seeds are wells that play left.
//
// Input: the well's cells as the saved game holds them (Count, Color per cell), zero-padded.
// Checks: only the interior cells whose Count is exactly 1 show, and the picture covers every
// pixel it is drawn on, whatever was there before.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/record.h"
#include "render/well.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zalmo;
  static const render::Stencil setka = render::TraceSetka();
  static render::Bitmap back(render::PoleBitmapWidth, render::PoleBitmapHeight);
  static render::Canvas canvas(back);

  // Through the saved game's reader, as a loaded well would come.
  RecordBytes record{};
  std::memcpy(record.data() + RecordOffset::Pole, data,
              std::min(size, RecordOffset::Block - RecordOffset::Pole));
  const TPole pole = ReadRecord(record).Pole;

  TPole shown;  // the cells that may show: every other cell left empty
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y) {
      for (int z = InteriorFirst; z <= InteriorLastZ; ++z) {
        if (pole.at(x, y, z).Count == 1) shown.at(x, y, z) = pole.at(x, y, z);
      }
    }
  }

  static std::vector<render::Pixel> picture;
  render::DrawWell(canvas, setka, pole);
  picture.assign(back.Pixels().begin(), back.Pixels().end());
  canvas.SetBrushColor(0x00FFFFFF);
  canvas.SetPenColor(0x00FFFFFF);
  canvas.FillRect(0, 0, back.Width(), back.Height());
  render::DrawWell(canvas, setka, shown);
  FUZZ_CHECK(std::equal(picture.begin(), picture.end(), back.Pixels().begin(), back.Pixels().end()));
  return 0;
}
