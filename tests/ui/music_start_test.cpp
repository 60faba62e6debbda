// The music starts once the window's first picture is painted: the picture does not wait for
// it, its failure is reported, and closing the window before it starts starts nothing.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "fixture.h"
#include "platform/fluidsynth_module.h"
#include "tests/support/process_maps.h"

namespace zalmo::ui::test {
namespace {

using namespace std::chrono_literals;
using zalmo::test::SynthesizerModuleMapped;

// What the logged player saw.
struct PlayerLog {
  int Made = 0;
  int Played = 0;
  int Destroyed = 0;
};

class LoggedPlayer final : public platform::MusicPlayer {
 public:
  LoggedPlayer(PlayerLog& log, bool fails, std::function<void()> onPlay)
      : log_(log), fails_(fails), onPlay_(std::move(onPlay)) {}
  ~LoggedPlayer() override { ++log_.Destroyed; }
  void Play(const std::filesystem::path& midiFile) override {
    if (onPlay_) onPlay_();
    ++log_.Played;
    if (fails_) throw platform::MusicError("Не удалось открыть звуковое устройство для " +
                                           midiFile.filename().string());
  }

 private:
  PlayerLog& log_;
  bool fails_;
  std::function<void()> onPlay_;
};

TMain::PlayerFactory LoggedPlayers(PlayerLog& log, bool fails,
                                   std::function<void()> onPlay = {}) {
  return [&log, fails, onPlay] {
    ++log.Made;
    return std::make_unique<LoggedPlayer>(log, fails, onPlay);
  };
}

class MusicStartTest : public MainWindowTest {
 protected:
  void SetUp() override {
    WriteGoodData(1);
    for (const char* tune : {"music00.mid", "music01.mid", "music02.mid"})
      folder.Write(std::filesystem::path("Data/Sounds") / tune, {1});
  }

  // The window as the program makes it, with its music still starting.
  TMain& StartWith(TMain::PlayerFactory players) {
    window = std::make_unique<TMain>(platform::PortablePaths(folder.Path()), boxes, *fileDialogs,
                                     std::move(players));
    boxes.Watch = window->Timer1;
    return *window;
  }

  void DeliverPosted() { QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall); }

  // Shown as the program shows it, until the first picture is painted and the start it queues
  // has run.
  void ShowAndPaint(TMain& main) {
    ShowUntilPainted(main);
    DeliverPosted();
  }

  // The same, stopped right after the first paint: the start it queued has not run yet.
  void ShowUntilPainted(TMain& main) {
    PaintWatch watch;
    main.installEventFilter(&watch);
    main.ShowOnScreen();
    for (int i = 0; i < 200 && !watch.Painted; ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(1ms);
    }
    main.removeEventFilter(&watch);
    ASSERT_TRUE(watch.Painted) << "the window was never painted";
  }

 private:
  struct PaintWatch : QObject {
    bool Painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) Painted = true;
      return false;
    }
  };
};

// Nothing of the music is made before the first picture is painted; then it starts by itself.
TEST_F(MusicStartTest, StartsOnlyOnceTheFirstPictureIsPainted) {
  PlayerLog log;
  TMain& main = StartWith(LoggedPlayers(log, false));
  QCoreApplication::processEvents();
  EXPECT_EQ(log.Made, 0) << "started before the window was painted";
  ShowAndPaint(main);
  EXPECT_EQ(log.Made, 1);
  EXPECT_EQ(log.Played, 1);
  main.repaint();  // a later picture starts nothing more
  DeliverPosted();
  EXPECT_EQ(log.Made, 1) << "started twice";
  // The player stops with the window, while the log it writes to is still here.
  window.reset();
  EXPECT_EQ(log.Destroyed, 1);
}

// The well is drawn and the game runs before the synthesizer starts; its failure comes as the
// same error box, with the fall stopped while the box is up.
TEST_F(MusicStartTest, FailureIsReportedAfterTheFirstPicture) {
  PlayerLog log;
  bool pictureFirst = false;
  bool playingFirst = false;
  TMain* shown = nullptr;
  TMain& main = StartWith(LoggedPlayers(log, true, [&] {
    pictureFirst = !shown->Widgets().OutPole->Image().isNull();
    playingFirst = shown->State().Playing && shown->Timer1->Enabled();
  }));
  shown = &main;
  ShowAndPaint(main);
  EXPECT_TRUE(pictureFirst);
  EXPECT_TRUE(playingFirst);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Error);
  EXPECT_TRUE(boxes.Boxes[0].Text.startsWith("Не удалось открыть звуковое устройство для music0"))
      << boxes.Boxes[0].Text.toStdString();
  EXPECT_TRUE(boxes.Boxes[0].Text.endsWith('.'));
  EXPECT_FALSE(boxes.Boxes[0].TimerRunning);
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(log.Destroyed, log.Made);  // a failed player is not kept
}

// A failure that comes while a side window is open leaves the fall as it was: stopped.
TEST_F(MusicStartTest, LateFailureLeavesAStoppedFallStopped) {
  PlayerLog log;
  TMain& main = StartWith(LoggedPlayers(log, true));
  main.Widgets().SpeedButton8->click();  // Options
  ASSERT_TRUE(main.Sides().Opt()->isVisible());
  ASSERT_FALSE(main.Timer1->Enabled());
  ShowAndPaint(main);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_FALSE(main.Timer1->Enabled());
  EXPECT_FALSE(main.isEnabled());
  EXPECT_TRUE(main.Sides().Opt()->isVisible());
}

TEST_F(MusicStartTest, TunePlaysWithoutAnyBox) {
  PlayerLog log;
  TMain& main = StartWith(LoggedPlayers(log, false));
  ShowAndPaint(main);
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_EQ(log.Played, 1);
  EXPECT_EQ(log.Destroyed, 0);  // the tune goes on
  window.reset();
  EXPECT_EQ(log.Destroyed, 1);  // and stops with the window
}

// The window is closed after its first picture, before the start that picture queued has run:
// nothing is made, nothing is reported.
TEST_F(MusicStartTest, ClosingBeforeTheMusicStartsStartsNothing) {
  PlayerLog log;
  TMain& main = StartWith(LoggedPlayers(log, false));
  ShowUntilPainted(main);
  main.Widgets().ButExit->click();
  EXPECT_FALSE(main.isVisible());
  DeliverPosted();
  window.reset();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_EQ(log.Made, 0);
}

// With the real synthesizer (silent: no sound device is asked for).
platform::FluidSynthOptions Silent() {
  platform::FluidSynthOptions options;
  options.AudioDrivers = {"no-such-driver"};
  return options;
}

TEST_F(MusicStartTest, MusicOffLoadsNoSynthesizer) {
  WriteGoodData(0);
  bool asked = false;
  TMain& main = StartWith([&asked] {
    asked = true;
    return platform::MakeFluidSynthPlayer(Silent());
  });
  ShowAndPaint(main);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(main.State().Playing);
  EXPECT_FALSE(SynthesizerModuleMapped());  // ctest runs each test in a process of its own
}

// The delivered tunes and soundfont on the real synthesizer: started, and stopped by a window
// that is destroyed at once, while the synthesizer may still be loading.
TEST_F(MusicStartTest, RealSynthesizerStartsAndStopsWithTheWindow) {
  const std::filesystem::path sounds = folder.Path() / "Data/Sounds";
  for (const char* file : {"music00.mid", "music01.mid", "music02.mid", "tunes.sf2"}) {
    std::filesystem::copy_file(std::filesystem::path(ZALMO_SOURCE_DIR) / "Data/Sounds" / file,
                               sounds / file, std::filesystem::copy_options::overwrite_existing);
  }
  platform::FluidSynthOptions options = Silent();
  options.Soundfont = sounds / platform::TunesSoundfont;
  TMain& main = StartWith([&options] { return platform::MakeFluidSynthPlayer(options); });
  ShowAndPaint(main);
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(SynthesizerModuleMapped());
  window.reset();

  for (int start = 0; start < 5; ++start) {
    StartWith([&options] { return platform::MakeFluidSynthPlayer(options); });
    window.reset();
  }
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(boxes.Boxes.empty());
}

// The game's own player (no factory given) without its soundfont: reported like any failure
// of the music, naming the file, and the game goes on.
TEST_F(MusicStartTest, MissingSoundfontIsReportedAndTheGamePlays) {
  for (const char* tune : {"music00.mid", "music01.mid", "music02.mid"})
    std::filesystem::copy_file(std::filesystem::path(ZALMO_SOURCE_DIR) / "Data/Sounds" / tune,
                               folder.Path() / "Data/Sounds" / tune,
                               std::filesystem::copy_options::overwrite_existing);
  TMain& main = StartWith({});
  ShowAndPaint(main);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  const std::string soundfont = (folder.Path() / "Data/Sounds/tunes.sf2").string();
  EXPECT_TRUE(boxes.Boxes[0].Text.startsWith(
      QString::fromStdString("Звуковой шрифт «" + soundfont + "» не найден")))
      << boxes.Boxes[0].Text.toStdString();
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
}

// A tune file that is not there: reported like any other failure.
TEST_F(MusicStartTest, RealSynthesizerReportsAMissingTune) {
  std::filesystem::remove_all(folder.Path() / "Data/Sounds");
  // The library stays loaded for the process: an earlier test in the same run may have opened it.
  const bool loadedBefore = SynthesizerModuleMapped();
  TMain& main = StartWith([] { return platform::MakeFluidSynthPlayer(Silent()); });
  ShowAndPaint(main);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Text.contains("не найден")) << boxes.Boxes[0].Text.toStdString();
  EXPECT_TRUE(main.State().Playing);
  // The file is checked before the library opens.
  if (!loadedBefore) {
    EXPECT_FALSE(SynthesizerModuleMapped());
  }
}

}  // namespace
}  // namespace zalmo::ui::test
