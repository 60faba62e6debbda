// Any bytes as a saved game, loaded through a real file, then played by a script of ticks, keys,
// turned views, new games and loads (checks in play.h).
//
// Input: byte 0 flags, bytes 1-2 the script's length (little-endian), the script, then the
// record. Flags: bit 0 takes the record's own Block as all five library shapes (odd shapes,
// bytes above 1), else the delivered library; bit 1 takes the rest as the bytes of a saved
// game (zero-padded to a whole record), else as (offset low, offset high, value) patches on a
// freshly started game; bits 2-7 seed the game's chance.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "fuzz/play.h"
#include "game/game.h"
#include "game/record.h"

namespace {

const zalmo::TBlockLibrary& DeliveredLibrary() {
  static const zalmo::TBlockLibrary library = zalmo::platform::LoadBlockLibrary(ZALMO_DELIVERED_BLOCKS);
  return library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zalmo;
  if (size < 3) return 0;

  const std::uint8_t flags = data[0];
  const std::size_t scriptSize = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
  const std::uint8_t* script = data + 3;
  const std::uint8_t* rest = script + scriptSize;
  const std::size_t restSize = size - 3 - scriptSize;

  RecordBytes record{};
  if (flags & 2) {
    std::memcpy(record.data(), rest, std::min(restSize, record.size()));
  } else {
    fuzz::Run fresh(DeliveredLibrary(), flags >> 2);
    fresh.New();
    record = WriteRecord(fresh.game().S);
    for (std::size_t i = 0; i + 3 <= restSize; i += 3) {
      record[(rest[i] | (rest[i + 1] << 8)) % RecordSize] = rest[i + 2];
    }
  }

  // Through a real file, as the Load button reads it.
  const TGameState loaded = platform::LoadGameFile(fuzz::PutFile("game.zlm", record));
  FUZZ_CHECK(WriteRecord(loaded) == record);

  TBlockLibrary library = DeliveredLibrary();
  if (flags & 1) library.fill(loaded.Block);
  fuzz::Run run(library, flags >> 2);
  run.Load(loaded);
  run.Play(script, scriptSize, loaded);
  return 0;
}
