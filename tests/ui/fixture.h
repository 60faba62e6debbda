// What the window tests share: a scratch start-up folder with its own data files, message
// boxes that record instead of blocking, file dialogs that must not be asked unless a test
// scripts them, and a music player that records what it was given.
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "game/types.h"
#include "platform/datapaths.h"
#include "platform/music.h"
#include "ui/about.h"
#include "ui/chamform.h"
#include "ui/falltimer.h"
#include "ui/helpform.h"
#include "ui/mainform.h"
#include "ui/messages.h"
#include "ui/optform.h"
#include "ui/pnform.h"
#include "ui/savedgames.h"
#include "tests/support/game_data.h"
#include "tests/support/scratch_folder.h"

namespace zalmo::ui::test {

using support::Bytes;
using support::BestResults;
using support::Cubes;
using support::FullBox;
using support::Library;
using support::Pieces;
using support::Settings;

// A scratch folder that is the current directory while it lives.
class CurrentFolder : public support::ScratchFolder {
 public:
  CurrentFolder() : ScratchFolder("zalmo-ui"), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(Path());
  }
  ~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// A whole file's bytes; none when it cannot be read.
Bytes ReadAll(const std::filesystem::path& file);

struct Shown {
  bool Error = false;
  QString Text;
  bool TimerRunning = false;  // Timer1 of the watched window while the box was up
};

class RecordingBoxes final : public MessageBoxes {
 public:
  void ShowError(const QString& text) override { Record(true, text); }
  void ShowMessage(const QString& text) override { Record(false, text); }

  const FallTimer* Watch = nullptr;
  std::vector<Shown> Boxes;

 private:
  void Record(bool error, const QString& text) {
    Boxes.push_back({error, text, Watch != nullptr && Watch->Enabled()});
  }
};

struct MusicLog {
  int Created = 0;
  std::vector<std::filesystem::path> Played;
  bool NoSynthesizer = false;  // the factory fails as without a soundfont
};

// Keeps the player's promise: a missing file is a MusicError.
TMain::PlayerFactory RecordingPlayers(MusicLog& log);

// Dialogs no test scripted: asking one fails the test.
class UnexpectedDialogs final : public FileDialogs {
 public:
  std::optional<QString> OpenGame(QWidget*, const QString&) override { return Unexpected(); }
  std::optional<QString> SaveGame(QWidget*, const QString&) override { return Unexpected(); }

 private:
  static std::optional<QString> Unexpected() {
    ADD_FAILURE() << "an unexpected file dialog";
    return std::nullopt;
  }
};

// The music start of the window a factory wrapped here is given to: over once the player is
// made and its Play has returned, or once either has thrown.
class MusicStartWatch {
 public:
  // The same factory, watched; a new start to watch.
  TMain::PlayerFactory Around(TMain::PlayerFactory make);
  // Waits until the start is over, 10 s at most; true when the tune plays.
  bool Plays();
  void Over(bool plays);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<bool> plays_;
};

// A start-up folder and the main window started in it with the folder's data paths, its side
// windows made.
class MainWindowTest : public ::testing::Test {
 protected:
  void WriteGoodData(std::uint8_t music = 0, std::uint16_t interval = 100);
  TMain& Start();
  // The main window alone, as the program starts it: no side window made yet.
  TMain& StartAlone();
  // A paint event to the window, as its first picture on a screen, and the music start it
  // queues.
  void Paint(TMain& main);
  // Delivers the window's queued calls until `count` boxes have been shown; false after 10 s.
  bool BoxesShown(std::size_t count);

  CurrentFolder folder;
  std::optional<platform::DataPaths> paths;  // the folder's portable layout when not set
  RecordingBoxes boxes;
  UnexpectedDialogs unexpectedDialogs;
  FileDialogs* fileDialogs = &unexpectedDialogs;  // what the main window is handed
  MusicLog music;
  MusicStartWatch musicStart;
  std::unique_ptr<TMain> window;
};

}  // namespace zalmo::ui::test
