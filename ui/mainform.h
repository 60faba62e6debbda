// The main window's steps: start-up and close, the game operations, the keys and the command
// buttons, each a thin step: the rule in game/, then the window's part.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "game/game.h"
#include "game/random.h"
#include "platform/datapaths.h"
#include "platform/music.h"
#include "render/canvas.h"
#include "ui/falltimer.h"
#include "ui/focus.h"
#include "ui/mainwidgets.h"
#include "ui/presentation.h"
#include "ui/sidewindow.h"
#include "ui/sidewindows.h"
#include "ui/widgets.h"

namespace zalmo::ui {

class FileDialogs;
class MessageBoxes;

class TMain : public QWidget, public SideWindowHost {
  Q_OBJECT

 public:
  using PlayerFactory = std::function<std::unique_ptr<platform::MusicPlayer>()>;

  // Builds the window and runs FormCreate; a failed start-up step has been reported when
  // this returns. Every data file is found through `paths`; every box and file dialog goes
  // through `boxes` and `dialogs`; the factory makes the background music player, only when
  // music is on. Without one, the game's own player on the soundfont in paths.Sounds.
  TMain(platform::DataPaths paths, MessageBoxes& boxes, FileDialogs& dialogs,
        PlayerFactory makePlayer = {});
  ~TMain() override;

  // The 800 x 600 layout's widgets (mainwidgets.h), under the designer's names.
  const MainWidgets& Widgets() const { return ui_; }
  FallTimer* Timer1 = nullptr;
  QString PlayerName;

  // Game operations.
  void Move();
  void NewGame();
  void ShowScore();
  void ShowPole();
  void PaintSetka();
  void GameOver();
  void ChamAdd() override;
  void Timer1Timer();

  // Keyboard: the handlers of the keys the window's filter passes on.
  void FormKeyDown(zalmo::Key key);
  void FormKeyUp(zalmo::Key key);

  // Life cycle and display.
  void FormCreate();
  void FormActivate();
  void FormClose();
  bool SetFullscreenMode();
  void RestoreDefaultMode();
  // First display: full screen on the window's screen, then activation runs FormActivate.
  void ShowOnScreen();

  // Command buttons.
  void SpeedButton3Click();   // New game
  void SpeedButton4Click();   // Load game
  void SpeedButton6Click();   // Save game
  void SpeedButton5Click();   // Help
  void SpeedButton7Click();   // About
  void SpeedButton8Click();   // Options
  void SpeedButton9Click();   // Best results
  void SpeedButton10Click();  // Pause
  void ButExitClick();        // Exit

  // The game record and the state beside it.
  zalmo::Game& State() { return game_; }
  const zalmo::Game& State() const { return game_; }
  RandomSource& Random() { return random_; }
  SideWindows& Sides() { return sides_; }

  // The main window's part in the side-window protocol.
  void StopFallTimer() override;
  void StartFallTimerIfPlaying() override;
  void SetMainEnabled(bool enabled) override;
  const platform::DataPaths& Paths() const override { return paths_; }
  MessageBoxes& Boxes() override { return boxes_; }
  QWidget* MainWidget() override { return this; }
  void SetPlayerName(const QString& name) override { PlayerName = name; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Pause, Load and Save: stops the fall, runs `step` and reports its failure while the fall
  // stands still, then gives the keyboard back and restarts the fall if a game is on.
  template <typename Step>
  void WithFallHeld(Step step);
  void BuildLayout();
  void MoveDone(const MoveOutcome& outcome);
  // The name window waiting for another try comes back instead of a new or loaded game.
  bool NameWindowOpen();
  // Reads the pieces and makes the grid where the start-up stopped before them. Throws,
  // starting with `refused`, when the piece file cannot be read or the grid is gone.
  void ReadPiecesIfMissing(const QString& refused);
  // Throws, starting with `refused`, when there is no frame grid to draw with.
  void RequireGrid(const QString& refused) const;
  // While a box, or a side window that holds the main window disabled, is open, it comes back
  // on top with the focus; false when none does.
  bool KeepOpenWindowOnTop();
  // Makes the side windows if need be, then opens the one `which` gives.
  template <typename Window>
  void OpenSideWindow(Window* (SideWindows::*which)() const);

  platform::DataPaths paths_;
  MessageBoxes& boxes_;
  FileDialogs& dialogs_;
  PlayerFactory makePlayer_;
  void StartMusic();
  // Reports a tune that could not be started; the game goes on without it.
  void MusicFailed(const QString& text);

  MainWidgets ui_;
  std::unique_ptr<platform::MusicPlayer> MediaPlayer1;  // made only with music on
  std::filesystem::path tune_;  // chosen at start-up, until the music starts
  std::optional<LayoutPresentation> presentation_;
  SideWindows sides_{*this};

  zalmo::Game game_;
  SeededRandom random_{0};
  // The well draws itself on the window's pixels, where the view stands (WellView), from the
  // well as ShowPole last saw it; one canvas serves the whole run.
  render::Canvas canvas_;
  TPole shownPole_;
  render::Stencil setka_;                 // the frame grid
  bool piecesLoaded_ = false;
  // The score of the game that ended last: the one the name window enters in the table (no
  // game starts while the name window is open).
  std::uint16_t finishedScore_ = 0;
  bool closing_ = false;
};

}  // namespace zalmo::ui
