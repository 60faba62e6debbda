#include "ui/mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScreen>

#include <stdexcept>
#include <string>

#include "game/options.h"
#include "game/record.h"
#include "platform/display.h"
#include "render/well.h"
#include "ui/about.h"
#include "ui/application.h"
#include "ui/chamform.h"
#include "ui/helpform.h"
#include "ui/keys.h"
#include "ui/layoutscreen.h"
#include "ui/messages.h"
#include "ui/optform.h"
#include "ui/pictures.h"
#include "ui/pnform.h"
#include "ui/savedgames.h"
#include "ui/stacking.h"
#include "ui/x11window.h"

namespace zalmo::ui {

TMain* Main = nullptr;

namespace {

const QColor Panel1Color(2, 0, 85);
const QColor Panel2Color(0, 0, 0);
const QColor Panel3Color(56, 63, 56);
const QColor LabelColor(0, 255, 0);
const QColor OutsideColor(0, 0, 0);  // around the layout on a larger screen

// Right edges of the two value labels in Panel2; their text grows to the left.
constexpr int ScoreRight = 214;
constexpr int NameRight = 215;

const std::filesystem::path SettingsFile = std::filesystem::path("Data") / "Sys" / "Opt.zdt";
const std::filesystem::path PiecesFile = std::filesystem::path("Data") / "Sys" / "blocks.dat";
const std::filesystem::path SoundsFolder = std::filesystem::path("Data") / "Sounds";
constexpr int TuneCount = 3;  // music00.mid .. music02.mid

QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

QLabel* MakeLabel(const QString& text, int left, int top, QWidget* parent) {
  auto* label = new QLabel(parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, LabelColor);
  label->setPalette(palette);
  label->setMargin(0);
  label->setAlignment(Qt::AlignRight | Qt::AlignTop);
  label->setFocusPolicy(Qt::NoFocus);
  label->move(left, top);
  const QFontMetrics metrics(label->font());
  SetRightAlignedText(label, text, left + metrics.horizontalAdvance(text));
  return label;
}

template <typename Window>
void MakeOnce(Window*& global, std::unique_ptr<Window>& own, SideWindowHost& host) {
  if (global != nullptr) return;
  own = std::make_unique<Window>(host);
  global = own.get();
}

template <typename Window>
void ForgetOwn(Window*& global, const std::unique_ptr<Window>& own) {
  if (own && global == own.get()) global = nullptr;
}

}  // namespace

TMain::TMain(PlayerFactory makePlayer) : makePlayer_(std::move(makePlayer)) {
  setWindowTitle(QString::fromLatin1(AppTitle));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, OutsideColor);
  setPalette(palette);
  setAutoFillBackground(true);

  Timer1 = new FallTimer(this);
  connect(Timer1, &FallTimer::Tick, this, [this] { Guarded([this] { Timer1Timer(); }); });
  BuildLayout();
  qApp->installEventFilter(new KeyFilter(
      this, Panel1, [this](Key key) { Guarded([this, key] { FormKeyDown(key); }); },
      [this](Key key) { Guarded([this, key] { FormKeyUp(key); }); }));
  Guarded([this] { FormCreate(); });
  // Qt does not activate a window a modal box blocks, yet it can take the X focus (moved by
  // hand, or by a window manager); Qt's own hand-over to the box is then refused as too old.
  OnXFocusIn(this, [this] {
    if (!closing_ && QApplication::activeModalWidget() != nullptr) KeepOpenWindowOnTop();
  });
}

TMain::~TMain() {
  // Our side windows go with us; the pointers to them must not outlive them.
  ForgetOwn(Help, help_);
  ForgetOwn(Opt, opt_);
  ForgetOwn(Cham, cham_);
  ForgetOwn(PName, pname_);
  ForgetOwn(Form2, form2_);
}

void TMain::MakeSideWindows() {
  MakeOnce(Help, help_, *this);
  MakeOnce(Opt, opt_, *this);
  MakeOnce(Cham, cham_, *this);
  MakeOnce(PName, pname_, *this);
  MakeOnce(Form2, form2_, *this);
}

void TMain::BuildLayout() {
  Panel1 = new Panel(Panel1Color, Panel::Bevel::None);
  Panel1->setFont(FormFont());
  Panel1->setGeometry(0, 0, platform::LayoutWidth, platform::LayoutHeight);

  Panel2 = new Panel(Panel2Color, Panel::Bevel::Lowered, Panel1);
  Panel2->setGeometry(8, 8, 257, 585);
  Image1 = new Picture(ProgramPicture("logo"), Panel2);
  Image1->setGeometry(5, 3, 244, 70);
  Label2 = MakeLabel(QStringLiteral("Очки:"), 40, 96, Panel2);
  Label3 = MakeLabel(QStringLiteral("Имя:"), 40, 120, Panel2);

  struct ButtonPlace {
    PictureButton** button;
    const char* picture;
    const char* hint;
    int left;
    int top;
    void (TMain::*click)();
  };
  const ButtonPlace grid[] = {
      {&SpeedButton3, "btn_new", "Новая игра", 16, 344, &TMain::SpeedButton3Click},
      {&SpeedButton4, "btn_load", "Загрузить игру", 91, 344, &TMain::SpeedButton4Click},
      {&SpeedButton6, "btn_save", "Сохранить игру", 166, 344, &TMain::SpeedButton6Click},
      {&SpeedButton5, "btn_help", "Вызов справки", 16, 419, &TMain::SpeedButton5Click},
      {&SpeedButton7, "btn_about", "О программе", 91, 419, &TMain::SpeedButton7Click},
      {&SpeedButton8, "btn_options", "Опции", 166, 419, &TMain::SpeedButton8Click},
      {&SpeedButton9, "btn_best", "Лучшие результаты", 16, 494, &TMain::SpeedButton9Click},
      {&SpeedButton10, "btn_pause", "Пауза", 91, 494, &TMain::SpeedButton10Click},
      {&ButExit, "btn_exit", "Выход из игры", 166, 494, &TMain::ButExitClick},
  };
  for (const ButtonPlace& place : grid) {
    auto* button = new PictureButton(ProgramPicture(place.picture),
                                     QString::fromUtf8(place.hint), Panel2);
    button->move(place.left, place.top);
    const auto click = place.click;
    connect(button, &QAbstractButton::clicked, this, [this, click] {
      Guarded([this, click] { (this->*click)(); });
    });
    *place.button = button;
  }

  Label1 = MakeLabel(QStringLiteral("0"), 0, 96, Panel2);
  SetRightAlignedText(Label1, QStringLiteral("0"), ScoreRight);
  Label4 = MakeLabel(QStringLiteral("NONAME"), 0, 120, Panel2);
  SetRightAlignedText(Label4, QStringLiteral("NONAME"), NameRight);

  Panel3 = new Panel(Panel3Color, Panel::Bevel::Lowered, Panel1);
  Panel3->setGeometry(272, 8, 521, 585);
  OutPole = new WellView(Panel3);
  OutPole->setGeometry(1, 1, render::PoleBitmapWidth, render::PoleBitmapHeight);

  Panel1->setParent(this);
  ApplyPresentation(1, 0, 0);
}

void TMain::ApplyPresentation(int scale, int left, int top) {
  // At scale 1, the common case, the layout is a plain child; it costs nothing to show.
  if (scale == 1 && !view_) {
    Panel1->move(left, top);
    return;
  }
  if (!view_) MakeScalingView();
  view_->setGeometry(left, top, platform::LayoutWidth * scale, platform::LayoutHeight * scale);
  view_->setTransform(QTransform::fromScale(scale, scale));
}

// A larger screen shows the layout, drawn at 800 x 600, through a view that scales it by a
// whole factor: text is drawn at the larger size, and without smooth pixmap scaling the well's
// pixels stay square. Once made, the view stays, also for a later scale of 1.
void TMain::MakeScalingView() {
  Panel1->setParent(nullptr);  // a scene takes only a widget of its own
  scene_ = new QGraphicsScene(this);
  scene_->setSceneRect(0, 0, platform::LayoutWidth, platform::LayoutHeight);
  scene_->setBackgroundBrush(OutsideColor);
  QGraphicsProxyWidget* proxy = scene_->addWidget(Panel1);
  proxy->setPos(0, 0);
  proxy->setFocusPolicy(Qt::NoFocus);
  view_ = new QGraphicsView(scene_, this);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  view_->setTransformationAnchor(QGraphicsView::NoAnchor);
  view_->setResizeAnchor(QGraphicsView::NoAnchor);
  view_->setRenderHints(QPainter::TextAntialiasing);
  view_->setBackgroundBrush(OutsideColor);
  view_->setFocusPolicy(Qt::NoFocus);  // arrows would scroll it
  view_->viewport()->setFocusPolicy(Qt::NoFocus);
  view_->show();
}

// --- start-up, activation, close ---

void TMain::FormCreate() {
  startDir_ = std::filesystem::current_path();
  random_ = SeededRandom(MillisecondsSinceMidnightUtc());
  const TOptRecord options = LoadOptions(startDir_ / SettingsFile);
  Timer1->SetInterval(options.Interval);
  platform::NotifyScreenSaverRunning();
  if (options.Music != 0) {
    const std::string tune = "music0" + std::to_string(random_.Next(TuneCount)) + ".mid";
    // A tune that cannot be played is reported; the game does not need it.
    try {
      std::unique_ptr<platform::MusicPlayer> player = makePlayer_();
      player->Play(startDir_ / SoundsFolder / tune);
      MediaPlayer1 = std::move(player);
    } catch (const std::exception& error) {
      ReportError(QString::fromUtf8(error.what()));
    }
  }
  poleBitmap_ = render::Bitmap(render::PoleBitmapWidth, render::PoleBitmapHeight);
  canvas_.emplace(poleBitmap_);
  game_.Blocks = LoadBlockLibrary(startDir_ / PiecesFile);
  piecesLoaded_ = true;
  PaintSetka();
  NewGame();
}

void TMain::ShowOnScreen() {
  if (QScreen* where = LayoutScreen(screen())) {
    setScreen(where);
    setGeometry(where->geometry());
  }
  SetFullscreenMode();  // the verdict comes with the activation
  showFullScreen();
  raise();
  activateWindow();
}

bool TMain::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Guarded([this] { FormActivate(); });
  return QWidget::event(event);
}

void TMain::FormActivate() {
  if (closing_) return;
  if (SetFullscreenMode()) {
    // While a side window or a box is open the main window takes no input: whatever activated
    // it (a click, the focus moved by hand), that window comes back on top with the focus.
    if (!KeepOpenWindowOnTop()) raise();
    return;
  }
  closing_ = true;  // the box's own activation changes must not ask again
  Timer1->SetEnabled(false);
  Messages().ShowMessage(QStringLiteral("Программа не смогла установить нужные параметры экрана."));
  close();
}

bool TMain::KeepOpenWindowOnTop() {
  QWidget* above = WindowAboveMain(this);
  if (above == nullptr) return false;
  above->raise();
  above->activateWindow();
  TakeFocusNow(above);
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
  // Without a window manager nobody acts on the full-screen state: the geometry does it.
  if (geometry() != area) setGeometry(area);
  if (!(windowState() & Qt::WindowFullScreen)) setWindowState(windowState() | Qt::WindowFullScreen);
  ApplyPresentation(fit.Scale, fit.Left, fit.Top);
  return true;
}

void TMain::RestoreDefaultMode() {
  if (windowState() & Qt::WindowFullScreen) setWindowState(windowState() & ~Qt::WindowFullScreen);
}

void TMain::FormClose() {
  RestoreDefaultMode();
  Timer1->SetEnabled(false);  // nothing draws after this
  OutPole->Clear();            // it shows the back buffer's own pixels
  canvas_.reset();
  poleBitmap_ = render::Bitmap();
}

void TMain::closeEvent(QCloseEvent* event) {
  closing_ = true;
  Guarded([this] { FormClose(); });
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

void TMain::NewBlock() {
  zalmo::NewBlock(game_, random_);
  ShowScore();
}

void TMain::Level() {
  zalmo::Level(game_.S);
  ShowScore();
}

void TMain::ShowScore() {
  SetRightAlignedText(Label1, QString::number(game_.S.Score), ScoreRight);
}

void TMain::NewGame() {
  // After a failed start-up there is nothing to play with: say what is missing.
  if (!piecesLoaded_) {
    throw FileError(QStringLiteral("Новая игра не может начаться: файл фигур «%1» не был "
                                   "прочитан при запуске программы")
                        .arg(PathText(startDir_ / PiecesFile))
                        .toStdString());
  }
  if (!canvas_ || setkaBitmap_.Empty()) {
    throw std::runtime_error("Новая игра не может начаться: поле игры не создано");
  }
  zalmo::NewGame(game_, random_);
  SetRightAlignedText(Label1, QStringLiteral("0"), ScoreRight);
  SetRightAlignedText(Label4, QStringLiteral("NONAME"), NameRight);
  Timer1->SetEnabled(true);
  ShowPole();
}

void TMain::ShowPole() {
  if (!canvas_ || setkaBitmap_.Empty()) {
    throw std::runtime_error(
        "Поле игры не может быть нарисовано: при запуске программы не были созданы "
        "буфер изображения и сетка поля");
  }
  render::DrawWell(*canvas_, setkaBitmap_, game_.S.Pole);
  OutPole->SetPicture(poleBitmap_);
}

void TMain::PaintSetka() { setkaBitmap_ = render::PaintSetka(); }

void TMain::GameOver() {
  game_.Playing = false;
  Timer1->SetEnabled(false);  // before any message: no tick while it shows
  finishedScore_ = game_.S.Score;
  MakeSideWindows();
  ConsultBestResults(*this, *PName, finishedScore_);
}

void TMain::ChamAdd() { AddBestResult(startDir_, PlayerName, finishedScore_); }

void TMain::Timer1Timer() {
  const TickOutcome tick = Tick(game_, random_);
  if (tick.FallStep) MoveDone(tick.Move);
}

// --- command buttons ---

void TMain::SpeedButton3Click() { NewGame(); }

template <typename Window>
void TMain::OpenSideWindow(Window* const& window) {
  MakeSideWindows();
  window->Open();
}

void TMain::SpeedButton5Click() { OpenSideWindow(Help); }
void TMain::SpeedButton7Click() { OpenSideWindow(Form2); }
void TMain::SpeedButton8Click() { OpenSideWindow(Opt); }
void TMain::SpeedButton9Click() { OpenSideWindow(Cham); }

// --- the side-window protocol ---

void TMain::StopFallTimer() { Timer1->SetEnabled(false); }

void TMain::StartFallTimerIfPlaying() {
  if (game_.Playing) Timer1->SetEnabled(true);
}

void TMain::SetMainEnabled(bool enabled) { setEnabled(enabled); }

void TMain::SpeedButton10Click() {
  if (!game_.Playing) return;
  Timer1->SetEnabled(false);
  Messages().ShowMessage(QStringLiteral("Нажмите ОК, для продолжения игры."));
  TakeKeyboardBack();
  if (game_.Playing) Timer1->SetEnabled(true);
}

void TMain::ButExitClick() { close(); }

// --- keyboard ---

void TMain::FormKeyDown(Key key) {
  if (!game_.Playing) return;  // the timer keeps its state
  Timer1->SetEnabled(false);   // a held key holds the fall
  const KeyDownOutcome outcome = zalmo::KeyDown(game_, key, random_);
  if (outcome.LayersCleared > 0) ShowScore();
  if (outcome.GameOver) {
    GameOver();
  } else if (key == Key::Space && game_.Playing) {
    Timer1->SetEnabled(true);  // the drop lets the fall go on between repeats
  }
  ShowPole();
}

void TMain::FormKeyUp(Key key) {
  if (zalmo::KeyUp(game_, key)) ShowPole();
  if (game_.Playing) Timer1->SetEnabled(true);
}

// --- saved games ---

void TMain::TakeKeyboardBack() {
  // Without a window manager nobody gives the keyboard back when a dialog or box closes.
  if (isVisible() && !isActiveWindow()) {
    activateWindow();
    TakeFocusNow(this);  // Qt's request would bear the time of the click, older than the box
  }
}

namespace {
const std::filesystem::path SaveFolder = std::filesystem::path("Data") / "Save";
}  // namespace

void TMain::SpeedButton4Click() {
  // Without the pieces or the back buffer a loaded game could not go on: say what is missing.
  if (!piecesLoaded_) {
    throw FileError(QStringLiteral("Игра не может быть загружена: файл фигур «%1» не был "
                                   "прочитан при запуске программы")
                        .arg(PathText(startDir_ / PiecesFile))
                        .toStdString());
  }
  if (!canvas_ || setkaBitmap_.Empty()) {
    throw std::runtime_error("Игра не может быть загружена: поле игры не создано");
  }
  Timer1->SetEnabled(false);
  // A failed load is reported with the dialog closed and the timer still stopped; the game
  // is untouched, and it goes on afterwards if it was in progress.
  Guarded([this] {
    const std::optional<QString> chosen =
        Dialogs().OpenGame(this, PathText(startDir_ / SaveFolder));
    if (!chosen) return;
    const TGameState loaded = LoadGameFile(FileSystemPath(*chosen));
    StartLoadedGame(game_, loaded);
    ShowPole();
    Timer1->SetEnabled(true);
    SetRightAlignedText(Label4, ShortenedPath(*chosen), NameRight);
    ShowScore();
  });
  TakeKeyboardBack();  // after the dialog and any error box
  if (game_.Playing) Timer1->SetEnabled(true);
}

void TMain::SpeedButton6Click() {
  if (!game_.Playing) return;
  Timer1->SetEnabled(false);
  Guarded([this] {
    const std::optional<QString> chosen =
        Dialogs().SaveGame(this, PathText(startDir_ / SaveFolder));
    if (!chosen) return;
    SaveGameFile(FileSystemPath(*chosen), game_.S);
    SetRightAlignedText(Label4, ShortenedPath(*chosen), NameRight);
  });
  TakeKeyboardBack();
  if (game_.Playing) Timer1->SetEnabled(true);
}

}  // namespace zalmo::ui
