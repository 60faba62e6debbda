// What the in-process benchmarks share: the main window on Qt's offscreen platform, started
// from a scratch folder with data written here, and message boxes that do not block.
#pragma once

#include <QApplication>
#include <QString>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include "game/types.h"
#include "platform/datapaths.h"
#include "ui/application.h"
#include "ui/mainform.h"
#include "ui/messages.h"
#include "ui/savedgames.h"

namespace zalmo::bench {

// A box would wait for a click that never comes: count it and say it on stderr instead.
class QuietBoxes final : public ui::MessageBoxes {
 public:
  void ShowError(const QString& text) override { Say("error", text); }
  void ShowMessage(const QString& text) override { Say("message", text); }
  int Shown = 0;

 private:
  void Say(const char* kind, const QString& text) {
    ++Shown;
    std::fprintf(stderr, "%s box: %s\n", kind, text.toUtf8().constData());
  }
};

// A start-up folder of its own that is the current directory while it lives: the settings
// (music off, the given interval) and a library of one shape five times, and the data paths
// below it.
class StartFolder {
 public:
  StartFolder(std::uint16_t interval, const TBlock& shape)
      : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zalmo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
    std::filesystem::create_directories(path_ / "Data/Sys");
    const char settings[4] = {0, 0, static_cast<char>(interval & 0xFF),
                              static_cast<char>(interval >> 8)};
    std::ofstream(path_ / "Data/Sys/Opt.zdt", std::ios::binary).write(settings, 4);
    std::ofstream pieces(path_ / "Data/Sys/blocks.dat", std::ios::binary);
    for (int i = 0; i < PieceCount; ++i) {
      pieces.write(reinterpret_cast<const char*>(shape.data()),
                   static_cast<std::streamsize>(shape.size()));
    }
    pieces.close();
    std::filesystem::current_path(path_);
  }
  ~StartFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  StartFolder(const StartFolder&) = delete;
  StartFolder& operator=(const StartFolder&) = delete;

  platform::DataPaths Paths() const { return platform::PortablePaths(path_); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The offscreen platform unless the caller chose another; set before the application exists.
inline void UseOffscreenPlatform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A shape of the given box cells (I, J, K), each 1..4.
inline TBlock Shape(std::initializer_list<std::array<int, 3>> cells) {
  TBlock shape{};
  for (const auto& [i, j, k] : cells) shape[static_cast<std::size_t>(BoxIndex(i, j, k))] = 1;
  return shape;
}

// Shows the real main window as the program does (after the caller's QApplication and
// StartFolder) and lets it settle; false, said on stderr, when the game did not start.
inline bool StartMainWindow(ui::TMain& window, const QuietBoxes& boxes, const char* bench) {
  window.ShowOnScreen();
  QCoreApplication::processEvents();
  if (boxes.Shown != 0 || !window.State().Playing) {
    std::fprintf(stderr, "%s: the game did not start\n", bench);
    return false;
  }
  return true;
}

// The program's start on the offscreen platform, from a start-up folder of one shape and
// `interval` ms a tick: the real main window shown and settled, then `body(window)`, whose
// result is returned; 1 when the game did not start.
template <typename Body>
int WithMainWindow(int& argc, char** argv, std::uint16_t interval, const TBlock& shape,
                   const char* bench, Body body) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  ui::SetUpApplication(app);
  QuietBoxes boxes;
  StartFolder folder(interval, shape);
  ui::QtFileDialogs dialogs;  // never opened here
  ui::TMain window(folder.Paths(), boxes, dialogs);
  if (!StartMainWindow(window, boxes, bench)) return 1;
  return body(window);
}

// A game in progress on `well`, the timer stopped: a new piece of `shape` in `colour` at the
// entry, in layer `z`, no score and no ticks counted.
inline void PutGame(ui::TMain& window, const TPole& well, const TBlock& shape, std::uint8_t colour,
                    std::int32_t z) {
  window.Timer1->SetEnabled(false);
  Game& game = window.State();
  game.S.BasePole = well;
  game.S.Pole = well;
  game.S.Block = shape;
  game.S.BlockColor = colour;
  game.S.BlockX = EntryX;
  game.S.BlockY = EntryY;
  game.S.BlockZ = z;
  game.S.Score = 0;
  game.TickCount = 0;
  game.Playing = true;
}

// Cell colours that vary from cube to cube, as in a long game.
inline std::uint8_t ColourOf(int x, int y, int z) {
  return static_cast<std::uint8_t>(1 + (x + 2 * y + 3 * z) % ColorCount);
}

}  // namespace zalmo::bench
