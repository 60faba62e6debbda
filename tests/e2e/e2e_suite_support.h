// What the end-to-end suite uses to drive the real program: processes that always end, an X
// server of its own, pictures read back from the screen, real key presses and clicks, a
// start-up folder written by the test, and the rules and drawing of the project itself to
// say what the well must look like.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/types.h"
#include "render/canvas.h"

namespace zalmo::e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

bool OnPath(const std::string& name);

// A child process in a process group of its own. The group is ended on every path: by Stop,
// by the destructor, and by the kernel if the test itself dies.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { Stop(); }

  struct Options {
    std::filesystem::path folder = {};  // working folder; empty: the test's
    std::vector<std::pair<std::string, std::string>> set = {};
    std::vector<std::string> unset = {};
    std::filesystem::path output = {};  // stdout and stderr; empty: discarded
    int keepFd = -1;                    // a descriptor the child keeps open
  };
  void Start(const std::vector<std::string>& argv, const Options& options);

  bool Running();
  // The exit status once the process has ended.
  std::optional<int> ExitStatus() const { return status_; }
  // Waits at most `limit` for the process to end by itself.
  bool WaitForExit(Clock::duration limit);
  // SIGTERM to the group, SIGKILL after a bounded wait.
  void Stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs a command to its end, for at most `limit`; true when it exited with 0.
bool Run(const std::vector<std::string>& argv, const Process::Options& options = {},
         Clock::duration limit = 10s);

// A picture of part of the screen: 0xFFRRGGBB, rows top to bottom.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Saves a picture as PPM (any image viewer opens it).
void SavePpm(const Shot& shot, const std::filesystem::path& file);
Shot FromBitmap(const render::Bitmap& bitmap);

// An Xvfb of 800 x 600 x 24 on a display number it picks itself, and a connection to it.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Started() const { return display_ != nullptr; }
  const std::string& Name() const { return name_; }
  Shot Grab(int x, int y, int width, int height);
  // The title of the window that has the keyboard focus ("" when none).
  std::string FocusTitle();
  // Visible top-level windows with this title: their position and size.
  struct Window {
    int x, y, width, height;
  };
  std::vector<Window> WindowsTitled(const std::string& title);

 private:
  Process xvfb_;
  std::string name_;
  void* display_ = nullptr;  // Display*
};

// Real input through xdotool (XTEST): the program cannot tell it from a keyboard and a mouse.
class Input {
 public:
  explicit Input(const XServer& server) : display_(server.Name()) {}
  // Key names as xdotool knows them: "Up", "space", "q", "Return", ...
  bool Keys(const std::vector<std::string>& keys);
  bool Type(const std::string& utf8);
  bool Click(int x, int y);

 private:
  bool Xdotool(std::vector<std::string> args);
  std::string display_;
};

// A start-up folder of the test's own, removed at the end.
class StartFolder {
 public:
  StartFolder();
  ~StartFolder();
  StartFolder(const StartFolder&) = delete;
  StartFolder& operator=(const StartFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::filesystem::path& relative, const Bytes& bytes) const;
  Bytes Read(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

Bytes Settings(std::uint8_t music, std::uint16_t interval);
Bytes Library(const TBlock& shape);                             // five times the same shape
TBlock Shape(std::initializer_list<std::array<int, 3>> cells);  // box cells (I, J, K), 1..4
struct Place {
  std::string name;  // ASCII
  std::uint16_t score;
};
Bytes ChamTable(const std::vector<Place>& places);

// The program in its start-up folder on the test's screen, as a player starts it: nothing but
// a display in its environment. Its output is kept in the folder for a failing test to show.
class Program {
 public:
  Program(const XServer& server, const StartFolder& folder);
  ~Program() { process_.Stop(); }
  bool Running() { return process_.Running(); }
  Process& process() { return process_; }
  std::string Log() const;

 private:
  Process process_;
  std::filesystem::path log_;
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

}  // namespace zalmo::e2e
