// What the window tests share: a scratch start-up folder with its own data files, message
// boxes that record instead of blocking, file dialogs that must not be asked unless a test
// scripts them, and a music player that records what it was given.
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

namespace zalmo::ui::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder that is the current directory while the test runs.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes a file below the folder, making its folders.
  void Write(const std::filesystem::path& relative, const Bytes& bytes) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A whole file's bytes; none when it cannot be read.
Bytes ReadAll(const std::filesystem::path& file);

// The settings record: Music, a filler byte, Interval little-endian.
Bytes Settings(std::uint8_t music, std::uint16_t interval);
// The piece library file: the five shapes in order.
Bytes Pieces(const TBlockLibrary& library);
// A library of one shape five times.
TBlockLibrary Library(const TBlock& shape);
TBlock Cubes(std::initializer_list<std::array<int, 3>> cells);  // box cells (I, J, K)
TBlock FullBox();
// The best-results file: the given places (name bytes in code page 1251, score), then "None"
// and 0 for the rest.
Bytes BestResults(const std::vector<std::pair<std::string, std::uint16_t>>& places);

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

// A start-up folder and the main window started in it with the folder's data paths, its side
// windows made.
class MainWindowTest : public ::testing::Test {
 protected:
  void WriteGoodData(std::uint8_t music = 0, std::uint16_t interval = 100);
  TMain& Start();
  // The main window alone, as the program starts it: no side window made yet.
  TMain& StartAlone();

  ScratchFolder folder;
  std::optional<platform::DataPaths> paths;  // the folder's portable layout when not set
  RecordingBoxes boxes;
  UnexpectedDialogs unexpectedDialogs;
  FileDialogs* fileDialogs = &unexpectedDialogs;  // what the main window is handed
  MusicLog music;
  std::unique_ptr<TMain> window;
};

}  // namespace zalmo::ui::test
