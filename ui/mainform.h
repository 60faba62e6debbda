// The main window: the layout, start-up and close, the fall timer and the command buttons.
// Each game operation is a thin step: the rule in game/, then the window's part.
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
#include "platform/music.h"
#include "render/canvas.h"
#include "ui/falltimer.h"
#include "ui/sidewindow.h"
#include "ui/widgets.h"

class QGraphicsScene;
class QGraphicsView;

namespace zalmo::ui {

class THelp;
class TOpt;
class TCham;
class TPName;
class TForm2;

class TMain : public QWidget, public SideWindowHost {
  Q_OBJECT

 public:
  using PlayerFactory = std::function<std::unique_ptr<platform::MusicPlayer>()>;

  // Builds the window and runs FormCreate; a failed start-up step has been reported when
  // this returns. The factory makes the background music player, only when music is on.
  explicit TMain(PlayerFactory makePlayer = [] { return platform::MakeFluidSynthPlayer(); });
  ~TMain() override;

  // The 800 x 600 layout; the names are the designer's.
  Panel* Panel1 = nullptr;
  Panel* Panel2 = nullptr;
  Panel* Panel3 = nullptr;
  Picture* Image1 = nullptr;
  WellView* OutPole = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  PictureButton* SpeedButton3 = nullptr;
  PictureButton* SpeedButton4 = nullptr;
  PictureButton* SpeedButton6 = nullptr;
  PictureButton* SpeedButton5 = nullptr;
  PictureButton* SpeedButton7 = nullptr;
  PictureButton* SpeedButton8 = nullptr;
  PictureButton* SpeedButton9 = nullptr;
  PictureButton* SpeedButton10 = nullptr;
  PictureButton* ButExit = nullptr;
  FallTimer* Timer1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label4 = nullptr;
  QString PlayerName;

  // Game operations.
  void Move();
  void NewBlock();
  void NewGame();
  void Level();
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
  const render::Bitmap& PoleBitmap() const { return poleBitmap_; }

  // The main window's part in the side-window protocol.
  void StopFallTimer() override;
  void StartFallTimerIfPlaying() override;
  void SetMainEnabled(bool enabled) override;
  std::filesystem::path StartDir() const override { return startDir_; }
  QWidget* MainWidget() override { return this; }
  void SetPlayerName(const QString& name) override { PlayerName = name; }
  bool PiecesLoaded() const { return piecesLoaded_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void MoveDone(const MoveOutcome& outcome);
  void ShowScore();
  void ApplyPresentation(int scale, int left, int top);
  void MakeScalingView();
  void TakeKeyboardBack();
  // While a side window, the name window or a box is open, it comes back on top with the
  // focus; false when none is open.
  bool KeepOpenWindowOnTop();
  // The side windows are made the first time one is needed, all five at once: none is seen
  // at start-up. Windows someone else made (the pointers already set) are used as they are.
  void MakeSideWindows();
  // Makes the side windows if need be, then opens `window`, one of them (taken by reference:
  // the making sets it).
  template <typename Window>
  void OpenSideWindow(Window* const& window);

  PlayerFactory makePlayer_;
  std::unique_ptr<platform::MusicPlayer> MediaPlayer1;
  QGraphicsScene* scene_ = nullptr;
  QGraphicsView* view_ = nullptr;
  std::unique_ptr<THelp> help_;
  std::unique_ptr<TOpt> opt_;
  std::unique_ptr<TCham> cham_;
  std::unique_ptr<TPName> pname_;
  std::unique_ptr<TForm2> form2_;

  std::filesystem::path startDir_;
  zalmo::Game game_;
  SeededRandom random_{0};
  render::Bitmap poleBitmap_;             // the back buffer, 519 x 583
  std::optional<render::Canvas> canvas_;  // kept for the whole run: brush and pen carry over
  render::Bitmap setkaBitmap_;            // the frame grid, 305 x 500
  bool piecesLoaded_ = false;
  // The score of the game that ended last: the one the name window enters in the table, even
  // if a new game has begun before the table could be written.
  std::uint16_t finishedScore_ = 0;
  bool closing_ = false;
};

// The one main window; closing it ends the program.
extern TMain* Main;

}  // namespace zalmo::ui
