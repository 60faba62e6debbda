/*
 * Starts the main window for the window tests and makes its music start something a test can wait
 * for. The window gets a player factory wrapped twice: the inner one logs tunes instead of playing
 * them, the outer one tells a MusicStartWatch how the start ended. StartAlone paints the window
 * once, then waits on that watch, and for a message box if the music failed. The watch's result is
 * guarded by a mutex, so it may be reported from another thread.
 */
#include "fixture.h"

#include <QCoreApplication>
#include <QPaintEvent>

#include <chrono>
#include <thread>

#include "game/options.h"
#include "platform/gamefiles.h"

#include "tests/support/read_all.h"

namespace zalmo::ui::test {

Bytes ReadAll(const std::filesystem::path& file) {
  const std::string bytes = support::ReadAll(file);
  return Bytes(bytes.begin(), bytes.end());
}

namespace {

class RecordingPlayer final : public platform::MusicPlayer {
 public:
  explicit RecordingPlayer(MusicLog& log) : log_(log) {}
  void Play(const std::filesystem::path& midiFile) override {
    // Logged before the check, so a missing tune is in Played too.
    log_.Played.push_back(midiFile);
    if (!std::filesystem::exists(midiFile)) {
      throw platform::MusicError("Файл музыки \"" + midiFile.string() + "\" не найден");
    }
  }

 private:
  MusicLog& log_;
};

// Tells the watch when its Play is over.
class WatchedPlayer final : public platform::MusicPlayer {
 public:
  WatchedPlayer(std::unique_ptr<platform::MusicPlayer> player, MusicStartWatch& watch)
      : player_(std::move(player)), watch_(watch) {}
  void Play(const std::filesystem::path& midiFile) override {
    try {
      player_->Play(midiFile);
    } catch (...) {
      // Reported before rethrowing, so a waiting Plays returns at once instead of after the full
      // wait.
      watch_.Over(false);
      throw;
    }
    watch_.Over(true);
  }

 private:
  std::unique_ptr<platform::MusicPlayer> player_;
  MusicStartWatch& watch_;
};

// Limits each wait separately: a start that reports nothing and shows no box holds StartAlone for
// about 20 s.
constexpr auto LongestWait = std::chrono::seconds(10);

}  // namespace

TMain::PlayerFactory MusicStartWatch::Around(TMain::PlayerFactory make) {
  {
    const std::lock_guard lock(mutex_);
    // Forgets the previous start, whose result would otherwise satisfy Plays at once.
    plays_.reset();
  }
  // The factory and its players keep a pointer to this watch, which must outlive them.
  return [this, make = std::move(make)]() -> std::unique_ptr<platform::MusicPlayer> {
    try {
      return std::make_unique<WatchedPlayer>(make(), *this);
    } catch (...) {
      Over(false);
      throw;
    }
  };
}

void MusicStartWatch::Over(bool plays) {
  {
    const std::lock_guard lock(mutex_);
    plays_ = plays;
  }
  changed_.notify_all();
}

bool MusicStartWatch::Plays() {
  std::unique_lock lock(mutex_);
  // False means either a failed start or a timeout; the result is read only once it is set.
  return changed_.wait_for(lock, LongestWait, [this] { return plays_.has_value(); }) && *plays_;
}

void MainWindowTest::Paint(TMain& main) {
  QPaintEvent paint(main.rect());
  QCoreApplication::sendEvent(&main, &paint);
  QCoreApplication::sendPostedEvents(&main, QEvent::MetaCall);
}

bool MainWindowTest::BoxesShown(std::size_t count) {
  const auto until = std::chrono::steady_clock::now() + LongestWait;
  // Counts all boxes since the fixture was made, so callers add to the number already there.
  while (boxes.Boxes.size() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
  }
  return true;
}

TMain::PlayerFactory RecordingPlayers(MusicLog& log) {
  return [&log]() -> std::unique_ptr<platform::MusicPlayer> {
    // Counted before the throw, so failed attempts are included.
    ++log.Created;
    if (log.NoSynthesizer) throw platform::MusicError("Синтезатор не найден");
    return std::make_unique<RecordingPlayer>(log);
  };
}

void MainWindowTest::WriteGoodData(std::uint8_t musicOn, std::uint16_t interval) {
  folder.Write("Data/Sys/Opt.zdt", Settings(musicOn, interval));
  folder.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 2}, {3, 2, 2}}))));
  folder.Write("Data/Sys/Cham.zdt", BestResults({}));
}

TMain& MainWindowTest::StartAlone() {
  window.reset();
  const platform::DataPaths at = paths.value_or(platform::PortablePaths(folder.Path()));
  // Unreadable settings stop the start before a tune is chosen.
  bool musicOn = false;
  try {
    musicOn = platform::LoadOptions(at.Settings).Music != 0;
  } catch (const std::exception&) {
  }
  window = std::make_unique<TMain>(at, boxes, *fileDialogs,
                                   musicStart.Around(RecordingPlayers(music)));
  boxes.Watch = window->Timer1;
  // As after the program's first moments: the first picture has started the music, and it
  // plays or its failure is shown.
  const std::size_t shown = boxes.Boxes.size();
  // The count is taken before painting, so a failure box shown during Paint itself still counts.
  Paint(*window);
  if (musicOn && !musicStart.Plays()) {
    EXPECT_TRUE(BoxesShown(shown + 1)) << "no music failure shown";
  }
  return *window;
}

TMain& MainWindowTest::Start() {
  TMain& main = StartAlone();
  main.Sides().Make();
  return main;
}

}  // namespace zalmo::ui::test
