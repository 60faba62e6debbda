// Any bytes as the settings file: read as start-up and the options window read it, shown on the
// speed slider, stored again by OK and read back.
//
// Input: the file. Past its first 4 bytes (which the reader ignores): a slider position (a
// signed byte, so positions off the slider are tried too) and the music byte that OK stores.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/options.h"
#include "game/record.h"

namespace {

using namespace zalmo;

// Saves, then checks the file holds exactly the record with its unused byte cleared.
void SaveAndReadBack(const std::filesystem::path& path, const TOptRecord& record) {
  platform::SaveOptions(path, record);
  const std::string bytes = fuzz::GetFile(path);
  FUZZ_CHECK(bytes.size() == OptRecordSize);
  const TOptRecord back = platform::LoadOptions(path);
  FUZZ_CHECK(back.Music == record.Music && back.Interval == record.Interval && back.Filler == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::PutFile("Opt.zdt", {data, size});
  const auto loaded = fuzz::LoadChecked(path, size, OptRecordSize, platform::LoadOptions);
  if (!loaded) return 0;
  const TOptRecord stored = *loaded;
  FUZZ_CHECK(stored.Music == data[0] && stored.Filler == data[1]);
  FUZZ_CHECK(stored.Interval == (data[2] | (data[3] << 8)));

  // Opening the window: the slider shows the stored interval, a slower pace further left.
  const int shown = SliderPositionFromInterval(stored.Interval);
  FUZZ_CHECK(shown >= SliderMin && shown <= SliderMax);
  if (stored.Interval < 0xFFFF) FUZZ_CHECK(SliderPositionFromInterval(stored.Interval + 1) <= shown);
  // OK without touching the slider stores a pace within one step of the file's.
  const int kept = IntervalFromSliderPosition(shown);
  if (stored.Interval >= 200) {
    FUZZ_CHECK(kept == 190);
  } else if (stored.Interval < 10) {
    FUZZ_CHECK(kept == 0);
  } else {
    FUZZ_CHECK(kept <= stored.Interval && kept > stored.Interval - 10);
  }
  SaveAndReadBack(path, stored);

  // A position the player set: OK stores an interval that opens at the same position again.
  const int position = size > 4 ? static_cast<std::int8_t>(data[4]) : SliderMin;
  const std::uint16_t interval = IntervalFromSliderPosition(position);
  FUZZ_CHECK(interval <= 190 && interval % 10 == 0);
  FUZZ_CHECK(SliderPositionFromInterval(interval) == std::clamp(position, SliderMin, SliderMax));
  const std::uint8_t music = size > 5 ? data[5] : 0;
  SaveAndReadBack(path, {music, 0xAB, interval});
  return 0;
}
