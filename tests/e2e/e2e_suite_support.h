// What the end-to-end suite uses to drive the real program on its X server: real key presses
// and clicks, a start-up folder written by the test, and the rules and drawing of the project
// itself to say what the well must look like.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/types.h"
#include "render/canvas.h"
#include "tests/support/game_data.h"
#include "tests/support/scratch_folder.h"
#include "xscreen.h"

namespace zalmo::e2e {

using namespace std::chrono_literals;
using xscreen::Clock;
using xscreen::OnPath;
using xscreen::Process;
using xscreen::SavePpm;
using xscreen::Shot;
using xscreen::XServer;
using support::BestResults;
using support::Bytes;
using support::Cubes;
using support::Library;
using support::Pieces;
using support::Places;
using support::Settings;

Shot FromBitmap(const render::Bitmap& bitmap);

// Real input through xdotool (XTEST): the program cannot tell it from a keyboard and a mouse.
class Input {
 public:
  explicit Input(XServer& server) : server_(server), display_(server.Name()) {}
  // Key names as xdotool knows them: "Up", "space", "q", "Return", ...
  bool Keys(const std::vector<std::string>& keys);
  bool Type(const std::string& utf8);
  bool Click(int x, int y);
  bool Move(int x, int y);

 private:
  bool Xdotool(std::vector<std::string> args);
  XServer& server_;
  std::string display_;
};

// A start-up folder of the test's own, removed at the end.
// A window manager on `server`, as a player's desktop runs it: "openbox", or "kwin_x11" with
// its settings under `config`, no compositing (nothing here draws with it) and no session bus
// to look for. True once it manages the screen.
bool StartWindowManager(Process& manager, XServer& server, const std::string& program,
                        const std::filesystem::path& config);

class StartFolder : public support::ScratchFolder {
 public:
  StartFolder() : ScratchFolder("zalmo-e2e", {"Data/Sys", "Data/Save"}) {}
};

// The program in its start-up folder on the test's screen, as a player starts it: nothing but
// a display in its environment. Its output is kept in the folder for a failing test to show.
// `runAs` goes in front of the program's name: a command that runs it as another user.
class Program {
 public:
  Program(const XServer& server, const StartFolder& folder,
          const std::vector<std::string>& runAs = {});
  ~Program() { process_.Stop(); }
  bool Running() { return process_.Running(); }
  Process& process() { return process_; }
  std::string Log() const;

 private:
  Process process_;
  std::filesystem::path log_;
};

// The best-results table of a start-up folder made one the program cannot write, from outside
// the program: run as root, the program runs as the unprivileged user nobody over a folder it
// may only read; run as another user, the file and its folder are write-protected; where
// neither holds, the file is made immutable. The folder is the test's again afterwards.
class UnwritableTable {
 public:
  explicit UnwritableTable(const StartFolder& folder);
  ~UnwritableTable();
  UnwritableTable(const UnwritableTable&) = delete;
  UnwritableTable& operator=(const UnwritableTable&) = delete;

  bool Made() const { return why_.empty(); }
  const std::string& WhyNot() const { return why_; }
  // What runs the program as another user (empty: as the test's own).
  const std::vector<std::string>& RunAs() const { return runAs_; }

 private:
  std::filesystem::path folder_;
  std::vector<std::string> runAs_;
  bool immutable_ = false;
  std::string why_;
};

// The game as the rules play it, beside the real one. The program draws its pieces' colours at
// random, so a piece's colour is learnt from the screen when it first shows.
class Model {
 public:
  explicit Model(const TBlock& shape);
  explicit Model(const TBlock& shape, const TGameState& loaded);

  Game& game() { return game_; }
  void Key(Key key);  // key-down and key-up
  bool ColourKnown() const { return colourKnown_; }
  // The well as the program must show it, with the falling piece in `colour` (1..5).
  TPole Expected(int colour) const;
  // Candidate colours of the falling piece: the known one, or all five.
  std::vector<int> Colours() const;
  // The piece showed in `colour`: from now on the rules use it.
  void Learn(int colour);
  // Cells of the falling piece: in Pole, not in BasePole.
  bool PieceShows() const;

 private:
  class Fixed : public RandomSource {
   public:
    int Next(int) override { return 0; }
  };
  Game game_;
  Fixed random_;
  bool colourKnown_ = false;
};

// The well view's place on an 800 x 600 screen.
inline constexpr int WellLeft = 273;
inline constexpr int WellTop = 9;

// The well picture the program's own drawing makes of `pole`.
Shot WellPicture(const TPole& pole);

// Pixels that differ, and the first of them.
struct Difference {
  int count = 0;
  int x = -1, y = -1;
};
Difference Compare(const Shot& a, const Shot& b);

// Where pictures of failures (and, with E2E_SHOTS set, every checked picture) are kept.
std::filesystem::path ShotsFolder();
// The picture of the running test's failure there: `<test name><suffix>.ppm`.
std::filesystem::path ShotOfThisTest(const std::string& suffix = "");

}  // namespace zalmo::e2e
