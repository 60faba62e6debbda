// Writes the piece library, the five shapes a game draws its pieces from.
//   zalmo_make_blocks <output file>     (the delivered file is Data/Sys/blocks.dat)
#include <cstdio>
#include <initializer_list>

#include "game/record.h"
#include "platform/fileerror.h"
#include "platform/fileread.h"
#include "platform/filewrite.h"

namespace {

struct Cube {
  int I, J, K;
};

zalmo::TBlock Shape(std::initializer_list<Cube> cubes) {
  zalmo::TBlock block{};
  for (const Cube& c : cubes) block[static_cast<std::size_t>(zalmo::BoxIndex(c.I, c.J, c.K))] = 1;
  return block;
}

// Small pieces around the middle of the box, so a turn keeps them near where they were.
// The top box layer K = 1 is left empty: it lies on the lid while a new piece waits at
// depth 0, so a piece with cubes there could neither be moved nor turned before its first
// fall step. Without them the player can steer a piece the moment it appears.
zalmo::TBlockLibrary Library() {
  return {
      // a 2 x 2 square, flat
      Shape({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {3, 3, 2}}),
      // a straight bar of three along x
      Shape({{2, 2, 2}, {3, 2, 2}, {4, 2, 2}}),
      // a corner of three, flat
      Shape({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}}),
      // a T of four, flat
      Shape({{2, 2, 2}, {3, 2, 2}, {4, 2, 2}, {3, 3, 2}}),
      // a tripod: three arms from one corner cube, along x, y and down
      Shape({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {2, 2, 3}}),
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  try {
    zalmo::platform::WriteFileReplacing(argv[1], zalmo::WriteBlockLibrary(Library()));
  } catch (const zalmo::platform::FileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
