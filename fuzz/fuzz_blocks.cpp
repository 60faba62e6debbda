// Any bytes as the piece library file, read as start-up reads it, then games played with it.
//
// Input: the file. Past its first 320 bytes (which the reader ignores) comes the script of a
// game that starts with these shapes (see play.h); the first of those bytes seeds the chance.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/play.h"
#include "game/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zalmo;
  const auto path = fuzz::PutFile("blocks.dat", {data, size});
  const auto loaded = fuzz::LoadChecked(path, size, LibrarySize, platform::LoadBlockLibrary);
  if (!loaded) return 0;
  const TBlockLibrary& library = *loaded;
  FUZZ_CHECK(std::memcmp(WriteBlockLibrary(library).data(), data, LibrarySize) == 0);

  const std::uint8_t* script = data + LibrarySize;
  const std::size_t scriptSize = size - LibrarySize;
  fuzz::Run run(library, scriptSize ? script[0] : 0);
  run.New();
  const TGameState start = run.game().S;
  run.Play(script, scriptSize, start);
  return 0;
}
