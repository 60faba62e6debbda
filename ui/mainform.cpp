// The main window's steps: start-up, activation and close, the game operations, the keys and
// the command buttons.
#include "ui/mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

#include <string>
#include <utility>

#include "game/options.h"
#include "game/record.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/gamefiles.h"
#include "render/well.h"
#include "ui/about.h"
#include "ui/chamform.h"
#include "ui/helpform.h"
#include "ui/keys.h"
#include "ui/focus.h"
#include "ui/layoutscreen.h"
#include "ui/mainlayout.h"
#include "ui/messages.h"
#include "ui/optform.h"
#include "ui/pnform.h"
#include "ui/savedgames.h"
#include "ui/stacking.h"
#include "ui/x11window.h"

namespace zalmo::ui {

namespace {

constexpr int TuneCount = 3;  // music00.mid .. music02.mid

}  // namespace

TMain::TMain(platform::DataPaths paths, MessageBoxes& boxes, FileDialogs& dialogs,
             PlayerFactory makePlayer)
    : paths_(std::move(paths)),
      boxes_(boxes),
      dialogs_(dialogs),
      makePlayer_(makePlayer ? std::move(makePlayer) : [sounds = paths_.Sounds] {
        return platform::MakeGamePlayer(sounds);
      }) {
  setWindowTitle(QString::fromLatin1(AppTitle));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, OutsideColor);
  setPalette(palette);
  setAutoFillBackground(true);

  Timer1 = new FallTimer(this);
  Timer1->HoldWhileMinimised(this);
  connect(Timer1, &FallTimer::Tick, this, [this] { Guarded(boxes_, [this] { Timer1Timer(); }); });
  BuildLayout();
  presentation_.emplace(*this, *ui_.Panel1);
  qApp->installEventFilter(new KeyFilter(
      this, ui_.Panel1, [this](Key key) { Guarded(boxes_, [this, key] { FormKeyDown(key); }); },
      [this](Key key) { Guarded(boxes_, [this, key] { FormKeyUp(key); }); }));
  platform::RemoveDeadWritersFiles(paths_);  // of copies killed while they wrote
  Guarded(boxes_, [this] { FormCreate(); });
  // Qt does not activate a window a modal box blocks, yet it can take the X focus (moved by
  // hand, or by a window manager); Qt's own hand-over to the box is then refused as too old.
  // Fails without: WindowsTest.StaysOnTopWhateverActivates.../PauseBox_NoWindowManager (windows_e2e).
  OnXFocusIn(this, [this] {
    if (!closing_ && QApplication::activeModalWidget() != nullptr) KeepOpenWindowOnTop();
  });
}

TMain::~TMain() = default;

// The layout, and each picture button's click through the handlers' guard.
void TMain::BuildLayout() {
  BuildMainLayout(*this, ui_);
  const std::pair<PictureButton*, void (TMain::*)()> clicks[] = {
      {ui_.SpeedButton3, &TMain::SpeedButton3Click},
      {ui_.SpeedButton4, &TMain::SpeedButton4Click},
      {ui_.SpeedButton6, &TMain::SpeedButton6Click},
      {ui_.SpeedButton5, &TMain::SpeedButton5Click},
      {ui_.SpeedButton7, &TMain::SpeedButton7Click},
      {ui_.SpeedButton8, &TMain::SpeedButton8Click},
      {ui_.SpeedButton9, &TMain::SpeedButton9Click},
      {ui_.SpeedButton10, &TMain::SpeedButton10Click},
      {ui_.ButExit, &TMain::ButExitClick},
  };
  for (const auto& [button, click] : clicks) {
    connect(button, &QAbstractButton::clicked, this,
            [this, click] { Guarded(boxes_, [this, click] { (this->*click)(); }); });
  }
}

// --- start-up, activation, close ---

void TMain::FormCreate() {
  random_ = SeededRandom(MillisecondsSinceMidnightUtc());
  const TOptRecord options = platform::LoadOptions(paths_.Settings);
  Timer1->SetInterval(options.Interval);
  platform::NotifyScreenSaverRunning();
  // The synthesizer starts after the first picture (StartMusic), beside the game.
  if (options.Music != 0) {
    std::string tune = "music0";  // appended: gcc 12 warns falsely (-Wrestrict) on "…" + s
    tune += std::to_string(random_.Next(TuneCount));
    tune += ".mid";
    tune_ = paths_.Sounds / tune;
  }
  game_.Blocks = platform::LoadBlockLibrary(paths_.Pieces);
  piecesLoaded_ = true;
  PaintSetka();
  NewGame();
}

// The fall waits while the box is up, as it does for the pause; a side window that is open
// keeps the fall stopped and the keyboard.
void TMain::MusicFailed(const QString& text) {
  if (closing_) return;
  const bool falling = Timer1->Enabled();
  Timer1->SetEnabled(false);
  ReportError(boxes_, text);
  if (falling && game_.Playing) Timer1->SetEnabled(true);
}

// The first picture does not wait for the synthesizer's libraries, soundfont and sound device:
// the tune starts once it is painted (bench/music_start_bench). A tune that cannot be played is
// reported; the game does not need it.
void TMain::StartMusic() {
  if (tune_.empty() || closing_) return;
  const std::filesystem::path tune = std::exchange(tune_, {});
  try {
    std::unique_ptr<platform::MusicPlayer> player = makePlayer_();
    player->Play(tune);
    MediaPlayer1 = std::move(player);
  } catch (...) {
    MusicFailed(ErrorText(std::current_exception()));
  }
}

void TMain::ShowOnScreen() {
  if (QScreen* where = LayoutScreen(screen())) {
    setScreen(where);
    setGeometry(where->geometry());
  }
  SetFullscreenMode();  // the verdict comes with the activation
  showFullScreen();
  GiveKeyboard(this);
}

bool TMain::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Guarded(boxes_, [this] { FormActivate(); });
  // Queued: it runs once this picture has gone to the screen (a second one starts nothing).
  if (event->type() == QEvent::Paint && !tune_.empty())
    QMetaObject::invokeMethod(this, [this] { StartMusic(); }, Qt::QueuedConnection);
  return QWidget::event(event);
}

void TMain::FormActivate() {
  if (closing_) return;
  if (SetFullscreenMode()) {
    // While a side window or a box holds the main window, it takes no input: whatever
    // activated it (a click, the focus moved by hand), that window comes back on top with the
    // focus. Otherwise the main window keeps the focus, below a side window left open.
    // Fails without: WindowsTest.StaysOnTopWhateverActivates.../Help_NoWindowManager (windows_e2e).
    if (!KeepOpenWindowOnTop()) {
      raise();
      // Fails without: EndToEnd.UnwritableTableLeavesTheGamePlayable (e2e_suite).
      RaiseOpenSideWindows(this);
    }
    return;
  }
  closing_ = true;  // the box's own activation changes must not ask again
  Timer1->SetEnabled(false);
  boxes_.ShowMessage(QStringLiteral("Программа не смогла установить нужные параметры экрана."));
  close();
}

bool TMain::KeepOpenWindowOnTop() {
  QWidget* above = WindowAboveMain(this);
  if (above == nullptr) return false;
  GiveKeyboard(above);
  return true;
}

bool TMain::SetFullscreenMode() {
  // Another monitor serves when the window's own cannot show the layout.
  QScreen* where = LayoutScreen(screen());
  if (!where) return false;
  if (where != screen()) setScreen(where);
  const QRect area = where->geometry();
  const platform::Presentation fit = platform::FitLayout(area.width(), area.height());
  if (!fit.Possible) return false;
  if (!(windowState() & Qt::WindowFullScreen)) setWindowState(windowState() | Qt::WindowFullScreen);
  presentation_->Apply(fit.Scale, fit.Left, fit.Top);
  return true;
}

void TMain::RestoreDefaultMode() {
  if (windowState() & Qt::WindowFullScreen) setWindowState(windowState() & ~Qt::WindowFullScreen);
}

void TMain::FormClose() {
  tune_.clear();  // the program ends: a tune not started yet is not wanted
  RestoreDefaultMode();
  Timer1->SetEnabled(false);  // nothing draws after this
  ui_.OutPole->Clear();
  setka_ = {};  // ShowPole refuses from here on
}

void TMain::closeEvent(QCloseEvent* event) {
  closing_ = true;
  Guarded(boxes_, [this] { FormClose(); });
  QWidget::closeEvent(event);
}

// --- game operations ---

void TMain::Move() { MoveDone(zalmo::Move(game_, random_)); }

void TMain::MoveDone(const MoveOutcome& outcome) {
  switch (outcome.Result) {
    case MoveResult::Landed:
      ShowScore();
      break;
    case MoveResult::GameOver:
      GameOver();
      break;
    case MoveResult::Placed:
    case MoveResult::Waiting:
      break;
  }
  ShowPole();
}

void TMain::ShowScore() {
  SetRightAlignedText(ui_.Label1, QString::number(game_.S.Score), ScoreRight);
}

void TMain::ReadPiecesIfMissing(const QString& refused) {
  // A start-up that stopped early, at the settings or at the pieces, read no pieces and made
  // no grid: both are made now. Whole pieces let the game go on; a piece file that is still
  // faulty says why, in its own words.
  if (!piecesLoaded_ && !closing_) {
    try {
      game_.Blocks = platform::LoadBlockLibrary(paths_.Pieces);
    } catch (const platform::FileError& error) {
      QString cause = QString::fromStdString(error.what());
      if (!cause.isEmpty()) cause[0] = cause[0].toLower();
      throw platform::FileError(QStringLiteral("%1: %2").arg(refused, cause).toStdString(),
                                error.Path(), error.Errno());
    }
    piecesLoaded_ = true;
    PaintSetka();
  }
  RequireGrid(refused);
}

void TMain::RequireGrid(const QString& refused) const {
  // Gone once the window has closed.
  if (setka_.Runs.empty()) {
    throw platform::Error(QStringLiteral("%1: сетка поля не создана").arg(refused).toStdString());
  }
}

void TMain::NewGame() {
  ReadPiecesIfMissing(QStringLiteral("Новая игра не может начаться"));
  zalmo::NewGame(game_, random_);
  SetRightAlignedText(ui_.Label1, QStringLiteral("0"), ScoreRight);
  SetRightAlignedText(ui_.Label4, NoPlayerName, NameRight);
  Timer1->SetEnabled(true);
  ShowPole();
}

void TMain::ShowPole() {
  RequireGrid(QStringLiteral("Поле игры не может быть нарисовано"));
  shownPole_ = game_.S.Pole;
  ui_.OutPole->SetDrawing(QSize(render::PoleBitmapWidth, render::PoleBitmapHeight),
                      [this](render::PixelRows rows) {
                        canvas_.SetTarget(rows);
                        render::DrawWell(canvas_, setka_, shownPole_);
                        canvas_.SetTarget({});  // the rows are lent for this drawing only
                      });
}

void TMain::PaintSetka() { setka_ = render::TraceSetka(); }

void TMain::GameOver() {
  // The rule has cleared Playing already.
  Timer1->SetEnabled(false);  // before any message: no tick while it shows
  finishedScore_ = game_.S.Score;
  sides_.Make();
  ConsultBestResults(*this, *sides_.PName(), finishedScore_);
}

void TMain::ChamAdd() { AddBestResult(paths_.BestResults, PlayerName, finishedScore_); }

void TMain::Timer1Timer() {
  const TickOutcome tick = Tick(game_, random_);
  if (tick.FallStep) MoveDone(tick.Move);
}

// --- command buttons ---

void TMain::SpeedButton3Click() {
  if (!NameWindowOpen()) NewGame();
}

bool TMain::NameWindowOpen() { return sides_.PName() != nullptr && sides_.PName()->RaiseIfOpen(); }

template <typename Window>
void TMain::OpenSideWindow(Window* (SideWindows::*which)() const) {
  sides_.Make();
  (sides_.*which)()->Open();
}

void TMain::SpeedButton5Click() { OpenSideWindow(&SideWindows::Help); }
void TMain::SpeedButton7Click() { OpenSideWindow(&SideWindows::Form2); }
void TMain::SpeedButton8Click() { OpenSideWindow(&SideWindows::Opt); }
void TMain::SpeedButton9Click() { OpenSideWindow(&SideWindows::Cham); }

template <typename Step>
void TMain::WithFallHeld(Step step) {
  StopFallTimer();
  Guarded(boxes_, step);  // a failure's box shows here, before the fall goes on
  // Fails without: EndToEnd.GameOverBoxGivesTheKeysBack (e2e_suite).
  GiveKeyboard(this);
  StartFallTimerIfPlaying();
}

void TMain::SpeedButton10Click() {
  if (!game_.Playing) return;
  WithFallHeld([this] { boxes_.ShowMessage(QStringLiteral("Нажмите ОК, для продолжения игры.")); });
}

void TMain::ButExitClick() { close(); }

void TMain::SpeedButton4Click() {
  // Without the pieces or the grid a loaded game could not go on.
  ReadPiecesIfMissing(QStringLiteral("Игра не может быть загружена"));
  if (NameWindowOpen()) return;
  WithFallHeld([this] {
    const std::optional<QString> chosen = LoadChosenGame(dialogs_, this, paths_.Saves, game_);
    if (!chosen) return;
    ShowPole();
    SetRightAlignedText(ui_.Label4, ShortenedPath(*chosen), NameRight);
    ShowScore();
  });
}

void TMain::SpeedButton6Click() {
  if (!game_.Playing) return;
  WithFallHeld([this] {
    const std::optional<QString> chosen = SaveChosenGame(dialogs_, this, paths_.Saves, game_.S);
    if (chosen) SetRightAlignedText(ui_.Label4, ShortenedPath(*chosen), NameRight);
  });
}

// --- the side-window protocol ---

void TMain::StopFallTimer() { Timer1->SetEnabled(false); }

void TMain::StartFallTimerIfPlaying() {
  if (game_.Playing) Timer1->SetEnabled(true);
}

void TMain::SetMainEnabled(bool enabled) { setEnabled(enabled); }

// --- keyboard ---

void TMain::FormKeyDown(Key key) {
  const KeyDownOutcome outcome = zalmo::KeyDown(game_, key, random_);
  if (!outcome.Acted) return;  // no game: the timer keeps its state
  Timer1->SetEnabled(false);   // a held key holds the fall
  if (outcome.LayersCleared > 0) ShowScore();
  if (outcome.GameOver) {
    GameOver();
  } else if (key == Key::Space) {
    Timer1->SetEnabled(true);  // the drop lets the fall go on between repeats
  }
  ShowPole();
}

void TMain::FormKeyUp(Key key) {
  if (zalmo::KeyUp(game_, key)) ShowPole();
  StartFallTimerIfPlaying();
}

}  // namespace zalmo::ui
