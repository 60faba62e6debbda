// Saved games chosen by the player: the Load and Save flows, their file dialogs behind an
// interface the tests replace, and the name of a saved game as the main window shows it.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

#include "game/game.h"

class QWidget;

namespace zalmo::ui {

inline constexpr const char* SavedGameFilter = "3D Zalmo Game (*.zlm)";
inline constexpr const char* SavedGameSuffix = "zlm";

// Modal dialogs that give the chosen file's full path, or nothing when cancelled.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Accepts a typed name of a file that does not exist: the load then says so.
  virtual std::optional<QString> OpenGame(QWidget* parent, const QString& folder) = 0;
  // Does not ask before it replaces a file.
  virtual std::optional<QString> SaveGame(QWidget* parent, const QString& folder) = 0;
};

// Qt's own dialogs (no desktop portal): the saved-game filter, the suffix added to a name
// typed without one, opening in `folder`.
class QtFileDialogs final : public FileDialogs {
 public:
  std::optional<QString> OpenGame(QWidget* parent, const QString& folder) override;
  std::optional<QString> SaveGame(QWidget* parent, const QString& folder) override;
};

// Asks for a saved game in `folder`; a chosen file read in full becomes the live game. Gives
// the chosen file, or nothing when the dialog was cancelled. Throws FileError when the file
// cannot be read in full; the game is then untouched.
std::optional<QString> LoadChosenGame(FileDialogs& dialogs, QWidget* parent,
                                      const std::filesystem::path& folder, Game& game);

// Asks where to save in `folder` and writes the game's record there. Gives the chosen file, or
// nothing when the dialog was cancelled. Throws FileError when it cannot be written.
std::optional<QString> SaveChosenGame(FileDialogs& dialogs, QWidget* parent,
                                      const std::filesystem::path& folder,
                                      const TGameState& state);

// The name label's text: a path of up to 20 characters whole, a longer one as "..." and
// its last 21 characters.
QString ShortenedPath(const QString& path);

// The dialog's path as the file system spells it.
std::filesystem::path FileSystemPath(const QString& path);

}  // namespace zalmo::ui
