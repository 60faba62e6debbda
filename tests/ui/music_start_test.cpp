// The music starts beside the window once its first picture is painted: the picture does not
// wait for it, its failure is reported when it is known, and closing the window while it starts
// neither hangs nor crashes.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fixture.h"
#include "tests/support/gate.h"
#include "tests/support/process_maps.h"

namespace zalmo::ui::test {
namespace {

using namespace std::chrono_literals;
using zalmo::test::SynthesizerModuleMapped;

using zalmo::test::Gate;

// What the held player saw; read by the test only after the starting thread is done.
struct HeldLog {
  int Made = 0;
  int Played = 0;
  int Destroyed = 0;
};

enum class HeldIn { Factory, Play };

class HeldPlayer final : public platform::MusicPlayer {
 public:
  HeldPlayer(Gate* gate, HeldLog& log, bool fails) : gate_(gate), log_(log), fails_(fails) {}
  ~HeldPlayer() override { ++log_.Destroyed; }
  void Play(const std::filesystem::path& midiFile) override {
    if (gate_) gate_->Pass();
    ++log_.Played;
    if (fails_) throw platform::MusicError("Не удалось открыть звуковое устройство для " +
                                           midiFile.filename().string());
  }

 private:
  Gate* gate_;
  HeldLog& log_;
  bool fails_;
};

// The threads of this process.
std::size_t ThreadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

TMain::PlayerFactory HeldPlayers(Gate& gate, HeldIn where, HeldLog& log, bool fails) {
  return [&gate, where, &log, fails] {
    if (where == HeldIn::Factory) gate.Pass();
    ++log.Made;
    return std::make_unique<HeldPlayer>(where == HeldIn::Play ? &gate : nullptr, log, fails);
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
    PaintWatch watch;
    main.installEventFilter(&watch);
    main.ShowOnScreen();
    for (int i = 0; i < 200 && !watch.Painted; ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(1ms);
    }
    main.removeEventFilter(&watch);
    ASSERT_TRUE(watch.Painted) << "the window was never painted";
    DeliverPosted();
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
  Gate gate;
  HeldLog log;
  const std::size_t threads = ThreadCount();
  TMain& main = StartWith(musicStart.Around(HeldPlayers(gate, HeldIn::Factory, log, false)));
  QCoreApplication::processEvents();
  // A thread started too early would be there by now (held at the gate): std::thread returns
  // once the thread exists.
  EXPECT_EQ(ThreadCount(), threads) << "started before the window was painted";
  EXPECT_FALSE(gate.Entered()) << "started before the window was painted";
  ShowAndPaint(main);
  gate.WaitUntilEntered();
  EXPECT_EQ(ThreadCount(), threads + 1) << "no thread of its own";
  gate.Open();
  EXPECT_TRUE(musicStart.Plays());
  EXPECT_EQ(log.Made, 1);
  EXPECT_EQ(log.Played, 1);
  // The player stops with the window, while the log it writes to is still here.
  window.reset();
  EXPECT_EQ(log.Destroyed, 1);
}

// The well is drawn and the game runs while the synthesizer is still starting; its failure
// comes as the same error box afterwards, with the fall stopped while the box is up.
TEST_F(MusicStartTest, FailureIsReportedAfterTheFirstPicture) {
  Gate gate;
  HeldLog log;
  TMain& main = StartWith(musicStart.Around(HeldPlayers(gate, HeldIn::Play, log, true)));
  ShowAndPaint(main);
  gate.WaitUntilEntered();
  EXPECT_FALSE(main.Widgets().OutPole->Image().isNull());
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  DeliverPosted();
  EXPECT_TRUE(boxes.Boxes.empty());

  gate.Open();
  EXPECT_FALSE(musicStart.Plays());
  EXPECT_TRUE(boxes.Boxes.empty()) << "reported on the starting thread";
  EXPECT_TRUE(BoxesShown(1));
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

// A failure that arrives while a side window is open or after the game ended leaves the fall
// as it was: stopped.
TEST_F(MusicStartTest, LateFailureLeavesAStoppedFallStopped) {
  Gate gate;
  HeldLog log;
  TMain& main = StartWith(musicStart.Around(HeldPlayers(gate, HeldIn::Play, log, true)));
  main.Widgets().SpeedButton8->click();  // Options
  ASSERT_TRUE(main.Sides().Opt()->isVisible());
  ASSERT_FALSE(main.Timer1->Enabled());
  gate.Open();
  Paint(main);
  EXPECT_FALSE(musicStart.Plays());
  EXPECT_TRUE(BoxesShown(1));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_FALSE(main.Timer1->Enabled());
  EXPECT_FALSE(main.isEnabled());
  EXPECT_TRUE(main.Sides().Opt()->isVisible());
}

TEST_F(MusicStartTest, TunePlaysWithoutAnyBox) {
  Gate gate;
  HeldLog log;
  TMain& main = StartWith(musicStart.Around(HeldPlayers(gate, HeldIn::Play, log, false)));
  gate.Open();
  Paint(main);
  EXPECT_TRUE(musicStart.Plays());
  DeliverPosted();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_EQ(log.Played, 1);
  EXPECT_EQ(log.Destroyed, 0);  // the tune goes on
  window.reset();
  EXPECT_EQ(log.Destroyed, 1);  // and stops with the window
}

// The window is closed while the player is being made or is opening the tune, and destroyed
// while that step may still go on: the destruction waits for the step, nothing more is made or
// played, nothing is reported, and no player is left behind.
TEST_F(MusicStartTest, ClosingWhileTheMusicStartsNeitherHangsNorReports) {
  for (const HeldIn where : {HeldIn::Factory, HeldIn::Play}) {
    SCOPED_TRACE(where == HeldIn::Factory ? "factory" : "play");
    Gate gate;
    HeldLog log;
    TMain& main = StartWith(HeldPlayers(gate, where, log, true));
    ShowAndPaint(main);
    gate.WaitUntilEntered();
    main.Widgets().ButExit->click();
    EXPECT_FALSE(main.isVisible());
    // Whether the step ends before or during the destruction, the outcome is the same.
    std::thread opener([&gate] {
      std::this_thread::sleep_for(20ms);
      gate.Open();
    });
    window.reset();
    opener.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(log.Made, 1);
    EXPECT_EQ(log.Played, where == HeldIn::Play ? 1 : 0);  // a player made too late is not played
    EXPECT_EQ(log.Destroyed, log.Made);
  }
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
  const std::size_t threads = ThreadCount();
  Paint(main);
  EXPECT_EQ(ThreadCount(), threads) << "a start with music off";
  DeliverPosted();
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
  TMain& main =
      StartWith(musicStart.Around([&options] { return platform::MakeFluidSynthPlayer(options); }));
  Paint(main);
  EXPECT_TRUE(musicStart.Plays());
  DeliverPosted();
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
  TMain& main = StartWith({});  // the game's own player: no watch around it, its box tells
  Paint(main);
  EXPECT_TRUE(BoxesShown(1));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  const std::string soundfont = (folder.Path() / "Data/Sounds/tunes.sf2").string();
  EXPECT_TRUE(boxes.Boxes[0].Text.startsWith(
      QString::fromStdString("Звуковой шрифт «" + soundfont + "» не найден")))
      << boxes.Boxes[0].Text.toStdString();
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
}

// A tune file that is not there: reported from the starting thread like any other failure.
TEST_F(MusicStartTest, RealSynthesizerReportsAMissingTune) {
  std::filesystem::remove_all(folder.Path() / "Data/Sounds");
  // The library stays loaded for the process: an earlier test in the same run may have opened it.
  const bool loadedBefore = SynthesizerModuleMapped();
  TMain& main = StartWith(musicStart.Around([] { return platform::MakeFluidSynthPlayer(Silent()); }));
  Paint(main);
  EXPECT_FALSE(musicStart.Plays());
  EXPECT_TRUE(BoxesShown(1));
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
