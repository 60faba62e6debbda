// Saved games chosen by the player: the Load and Save flows through the file dialogs.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

#include "game/game.h"
#include "ui/filedialogs.h"

class QWidget;

namespace zalmo::ui {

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

// The dialog's path as the file system spells it.
std::filesystem::path FileSystemPath(const QString& path);

}  // namespace zalmo::ui
