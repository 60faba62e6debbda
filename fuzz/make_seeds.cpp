// Writes the seed inputs of the fuzz targets (committed under fuzz/corpus/<target>/).
//   fuzz_make_seeds <Data/Sys folder> <corpus folder>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/cham.h"
#include "game/game.h"
#include "game/options.h"
#include "game/record.h"
#include "platform/gamefiles.h"

namespace {

using namespace zalmo;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void Append(Bytes& to, const auto& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// A script step of play.h: kind in the low three bits, argument above.
enum Kind : std::uint8_t { Ticks, Down, Up, Press, Space, New, Load, Save };
enum KeyIndex : std::uint8_t { KSpace, KLeft, KUp, KRight, KDown, KQ, KW, KE, KA, KS, KOther };
std::uint8_t Op(Kind kind, std::uint8_t arg = 0) {
  return static_cast<std::uint8_t>(kind | (arg << 3));
}

// Moves, turns, drops, a held arrow, both turned views, ticks, a save, a new game and a load.
Bytes Script() {
  return {Op(Ticks, 9),      Op(Press, KUp),   Op(Press, KLeft), Op(Press, KQ),
          Op(Press, KW),     Op(Press, KE),    Op(Down, KA),     Op(Down, KA),
          Op(Press, KSpace), Op(Up, KA),       Op(Down, KRight), Op(Down, KRight),
          Op(Down, KRight),  Op(Up, KRight),   Op(Press, KS),    Op(Space),
          Op(Space),         Op(Space),        Op(Space),        Op(Ticks, 31),
          Op(Save),          Op(Press, KDown), Op(Press, KOther), Op(Space),
          Op(Ticks, 31),     Op(Ticks, 31),    Op(New),          Op(Press, KUp),
          Op(Space),         Op(Load),         Op(Press, KE),    Op(Space)};
}

Bytes Header(std::uint8_t flags, const Bytes& script) {
  Bytes b{flags, static_cast<std::uint8_t>(script.size() & 0xFF),
          static_cast<std::uint8_t>(script.size() >> 8)};
  Append(b, script);
  return b;
}

// A game whose bottom layers are full but for the cells the first piece fills when it comes
// to rest on the floor: one more drop clears every layer it spans.
Game PreparedGame(const TBlockLibrary& library, SeededRandom& random) {
  Game game;
  game.Blocks = library;
  NewGame(game, random);
  int first = BoxSize, last = 1;  // the piece's box layers that hold cubes
  for (int n = 0; n < BoxCells; ++n) {
    if (game.S.Block[static_cast<std::size_t>(n)] == 0) continue;
    first = std::min(first, n % BoxSize + 1);
    last = std::max(last, n % BoxSize + 1);
  }
  const int restZ = InteriorLastZ - last + 1;  // BlockZ with the lowest cube on the floor
  for (int z = restZ + first - 1; z <= InteriorLastZ; ++z) {
    for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
      for (int y = InteriorFirst; y <= InteriorLastXY; ++y) {
        const int i = x - game.S.BlockX + 1;
        const int j = y - game.S.BlockY + 1;
        const int k = z - restZ + 1;
        const bool piece = i >= 1 && i <= BoxSize && j >= 1 && j <= BoxSize &&
                           game.S.Block[static_cast<std::size_t>(BoxIndex(i, j, k))] != 0;
        if (!piece) game.S.BasePole.at(x, y, z) = {1, static_cast<std::uint8_t>(1 + (x + y) % 5)};
      }
    }
  }
  game.S.Pole = game.S.BasePole;
  return game;
}

// The prepared game dropped until the rules have cleared its layers, saved a few moves later.
TGameState PlayedGame(Game game, SeededRandom& random) {
  while (game.S.Score == 0 && game.Playing) KeyDown(game, Key::Space, random);
  if (game.S.Score == 0) throw std::runtime_error("the prepared layers were not cleared");
  for (Key key : {Key::Space, Key::Space, Key::Up, Key::Q, Key::Left}) KeyDown(game, key, random);
  return game.S;
}

void Patch(Bytes& to, std::size_t offset, std::initializer_list<std::uint8_t> values) {
  for (std::uint8_t v : values) {
    to.push_back(static_cast<std::uint8_t>(offset & 0xFF));
    to.push_back(static_cast<std::uint8_t>(offset >> 8));
    to.push_back(v);
    ++offset;
  }
}

// The well as drawn: the Pole part of the record.
Bytes WellOf(const TGameState& state) {
  const RecordBytes record = WriteRecord(state);
  return Bytes(record.begin() + RecordOffset::Pole, record.begin() + RecordOffset::Block);
}

Bytes Cp1251(std::initializer_list<std::uint8_t> chars) { return chars; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <Data/Sys folder> <corpus folder>\n", argv[0]);
    return 2;
  }
  const fs::path sys = argv[1];
  const fs::path out = argv[2];
  try {
    const Bytes blocks = Read(sys / "blocks.dat");
    const Bytes opt = Read(sys / "Opt.zdt");
    const Bytes cham = Read(sys / "Cham.zdt");
    const TBlockLibrary library = platform::LoadBlockLibrary(sys / "blocks.dat");

    // Saved games.
    Write(out / "fuzz_savegame/fresh", Header(0, Script()));
    SeededRandom random(7);
    const Game prepared = PreparedGame(library, random);
    Bytes played = Header(2, Script());
    Append(played, WriteRecord(PlayedGame(prepared, random)));
    Write(out / "fuzz_savegame/played", played);
    // Saved with the layers one drop from full: a script of drops clears them.
    Bytes full = Header(2, Bytes(16, Op(Space)));
    Append(full, WriteRecord(prepared.S));
    Write(out / "fuzz_savegame/nearfull", full);
    // The piece stands out past the walls as far as its empty slices let it.
    Bytes outside = Header(0, Script());
    Patch(outside, RecordOffset::BlockX, {0xFE, 0xFF, 0xFF, 0xFF});
    Patch(outside, RecordOffset::BlockY, {0xFE, 0xFF, 0xFF, 0xFF});
    Write(out / "fuzz_savegame/outside", outside);
    // Odd bytes: a shape with cubes of 2 on the lid, a wall cell empty, colour 9.
    Bytes odd = Header(1, Script());
    Patch(odd, RecordOffset::Block, {2, 1, 1, 1});
    Patch(odd, RecordOffset::BlockColor, {9});
    Patch(odd, RecordOffset::BasePole + 2 * PoleIndex(0, 4, 4), {0});
    Write(out / "fuzz_savegame/odd", odd);

    // Wells that play leaves: a new game, layers one drop from full, after they cleared, and
    // one with an overlap, a cube of colour 9 and an empty wall cell.
    Game fresh;
    fresh.Blocks = library;
    SeededRandom freshRandom(7);
    NewGame(fresh, freshRandom);
    Write(out / "fuzz_well/fresh", WellOf(fresh.S));
    Write(out / "fuzz_well/nearfull", WellOf(prepared.S));
    Write(out / "fuzz_well/played", WellOf(PlayedGame(prepared, random)));
    TGameState oddWell = prepared.S;
    oddWell.Pole.at(4, 4, 12).Count = 2;
    oddWell.Pole.at(4, 5, 12).Color = 9;
    oddWell.Pole.at(0, 4, 4).Count = 0;
    Write(out / "fuzz_well/odd", WellOf(oddWell));

    // The piece library.
    Write(out / "fuzz_blocks/delivered", blocks);
    Bytes blocksPlayed = blocks;
    Append(blocksPlayed, Script());
    Write(out / "fuzz_blocks/played", blocksPlayed);

    // The settings.
    Write(out / "fuzz_options/delivered", opt);
    Write(out / "fuzz_options/fastest", {0, 0, 0, 0, 20, 1});
    Write(out / "fuzz_options/slowest", {1, 7, 0xFF, 0xFF, 0, 0});
    Write(out / "fuzz_options/short", {1, 0, 100});

    // The best results.
    Write(out / "fuzz_cham/delivered", cham);
    Bytes first = cham;
    Append(first, Bytes{5, 0});
    Append(first, Cp1251({0xC8, 0xE2, 0xE0, 0xED}));  // "Иван"
    Write(out / "fuzz_cham/first", first);
    TChamTable table;
    const std::uint16_t scores[] = {10, 8, 5, 5, 3};
    for (std::size_t i = 0; i < ChamPlaces; ++i) {
      table.Entries[i].SetName("Player " + std::to_string(i + 1));
      table.Entries[i].Score = scores[i];
    }
    Bytes middle;
    Append(middle, WriteChamTable(table));
    Append(middle, Bytes{5, 0});
    Append(middle, std::string("A name of thirty letters, long"));
    Write(out / "fuzz_cham/middle", middle);
    Write(out / "fuzz_cham/short", Bytes(cham.begin(), cham.begin() + 139));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
