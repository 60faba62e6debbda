// The rules of the game. No window, no timer, no drawing: each step reports what happened,
// and the window decides what to show.
#pragma once

#include <cstdint>

#include "game/random.h"
#include "game/types.h"

namespace zalmo {

// The game record and the state beside it that is never saved.
struct Game {
  TGameState S;
  TPole PoleBackup;       // the unturned Pole while the turned view shows
  TBlockLibrary Blocks{};  // the five shapes of the piece library
  std::uint16_t TickCount = 0;
  bool Playing = false;
  bool ViewShowing = false;  // the turned view (A or S held) is on screen
};

// A fresh well: Count 1 on every wall cell, 0 inside; Color bytes untouched.
void MakeFreshPole(TPole& pole);

// True when no cell, walls included, has a Count of 2 or more.
bool CheckPole(const TPole& pole);

// Copies base into trial and adds shape's cubes with the box at (x, y, z). Fits when every
// cube lies inside the array and CheckPole(trial) holds. Never touches memory outside the array.
bool ComposeBlock(const TPole& base, const TBlock& shape, std::int32_t x, std::int32_t y,
                  std::int32_t z, std::uint8_t color, TPole& trial);

enum class MoveResult {
  Placed,    // the composition fitted and is now Pole
  Landed,    // the piece landed; the next one waits at depth 0; layers were cleared
  GameOver,  // the piece could not enter at depth 1; Playing is now clear
  Waiting,   // a new piece does not fit at depth 0: nothing changed, it keeps waiting
};

struct MoveOutcome {
  MoveResult Result = MoveResult::Placed;
  int LayersCleared = 0;  // with Landed
};

// Composes the falling piece where it stands and accepts it, lands it or ends the game.
MoveOutcome Move(Game& game, RandomSource& random);

// True when the falling piece with its current shape fits with its box at (x, y, BlockZ).
bool TestMove(const Game& game, std::int32_t x, std::int32_t y);

// Lands the piece as last composed (Pole becomes BasePole), brings the next piece at
// (3, 3, 0) and clears full layers; gives the number of layers cleared.
int NewBlock(Game& game, RandomSource& random);

// The state part of a new game: score 0, both wells fresh, Playing set, the first piece.
// A turned view of the old game is dropped.
void NewGame(Game& game, RandomSource& random);

// The state part of a successful load: the whole record replaced, Playing set, any turned
// view dropped. TickCount and the piece library stay.
void StartLoadedGame(Game& game, const TGameState& state);

// True and the deepest full layer of BasePole in `layer`, or false leaving it untouched.
bool FindFullLayer(const TPole& pole, std::int32_t& layer);

// Removes every full layer of BasePole, deepest first; adds 1 to Score (wrapping) per layer.
int Level(TGameState& state);

// The three quarter turns of a piece, by their keys.
enum class TurnType : std::uint8_t {
  AboutY = 1,  // Q: the +X side to the top
  AboutZ = 2,  // W: the +X side to +Y
  AboutX = 3,  // E: the +Y side to the bottom
};

// The turned shape; a value outside the three turns gives the shape unturned.
TBlock TurnedBlock(const TBlock& shape, TurnType turnType);

// Tries the turned shape at the same box position; takes it (Pole and Block) if it fits.
bool Povorot(Game& game, TurnType turnType);

// The two turned views of the well, by their keys.
enum class ViewType : std::uint8_t {
  Clockwise = 1,         // S: the +X side comes to +Y
  CounterClockwise = 2,  // A: the +Y side comes to +X
};

// Starts the turned view; a value outside the two views starts none.
void PolePovorot(Game& game, ViewType viewType);

// Ends the turned view if it shows: Pole back from PoleBackup, Playing set. True if it ended.
bool EndPolePovorot(Game& game);

// Ticks of the fall timer to one fall step.
inline constexpr int TicksPerFallStep = 10;

// One tick of the fall timer. Every tenth tick the piece sinks a layer through Move.
struct TickOutcome {
  bool FallStep = false;
  MoveOutcome Move;  // with FallStep
};
TickOutcome Tick(Game& game, RandomSource& random);

// The piece one layer down at once (Space); the timer part is the window's.
MoveOutcome DownMove(Game& game, RandomSource& random);

// Keys by their place on the keyboard.
enum class Key { Space, Left, Up, Right, Down, Q, W, E, A, S, Other };

struct KeyDownOutcome {
  bool Acted = false;   // passed the Playing guard: Pole may have changed, the fall holds
  bool GameOver = false;  // this key ended the game (once)
  MoveOutcome Move;       // of the key's last Move
  int LayersCleared = 0;  // by every landing this key caused (Space can land, then Move)
};

// The key-down handler's rule part: guard, the key's action, the closing Move (skipped when
// the action ended the game), then A or S start the turned view (not after a game over).
KeyDownOutcome KeyDown(Game& game, Key key, RandomSource& random);

// The key-up rule part: A or S end a showing view. True when the view ended (redraw).
// The window then starts the fall timer if Playing is set.
bool KeyUp(Game& game, Key key);

}  // namespace zalmo
