// Writes a saved game that ends at the next fall step with the given score: the well is full
// to the top, and a one-cube piece waits above it.
//   side_e2e_endgame <file.zlm> <score>
#include <cstdlib>
#include <iostream>
#include <string>

#include "game/game.h"
#include "game/record.h"
#include "platform/gamefiles.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: side_e2e_endgame <file.zlm> <score>\n";
    return 2;
  }
  using namespace zalmo;
  TGameState state;
  MakeFreshPole(state.BasePole);
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y) {
      // One hole per layer, so no layer counts as full.
      for (int z = InteriorFirst; z <= InteriorLastZ; ++z) {
        if (x == 8 && y == 8) continue;
        state.BasePole.at(x, y, z) = TCell{1, static_cast<std::uint8_t>(1 + (x + y + z) % 5)};
      }
    }
  }
  state.Pole = state.BasePole;
  state.Block[static_cast<std::size_t>(BoxIndex(2, 2, 2))] = 1;
  state.BlockColor = 1;
  state.BlockX = EntryX;
  state.BlockY = EntryY;
  state.BlockZ = EntryZ;
  state.Score = static_cast<std::uint16_t>(std::stoi(argv[2]));
  try {
    platform::SaveGameFile(argv[1], state);
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
