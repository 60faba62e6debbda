// The Load and Save flows.
#include "ui/savedgames.h"

#include <QFile>

#include "game/record.h"
#include "platform/gamefiles.h"

namespace zalmo::ui {

// Both flows ask the dialog first, and a cancelled one ends them before any file is touched.
// Loading reads into a local state and only then starts it, so a throw while reading leaves the
// live game alone. Saving returns the path only after the write has come back without a throw.
std::optional<QString> LoadChosenGame(FileDialogs& dialogs, QWidget* parent,
                                      const std::filesystem::path& folder, Game& game) {
  const std::optional<QString> chosen =
      dialogs.OpenGame(parent, QString::fromStdString(folder.string()));
  if (!chosen) return std::nullopt;
  const TGameState loaded = platform::LoadGameFile(FileSystemPath(*chosen));
  StartLoadedGame(game, loaded);
  return chosen;
}

std::optional<QString> SaveChosenGame(FileDialogs& dialogs, QWidget* parent,
                                      const std::filesystem::path& folder,
                                      const TGameState& state) {
  const std::optional<QString> chosen =
      dialogs.SaveGame(parent, QString::fromStdString(folder.string()));
  if (!chosen) return std::nullopt;
  platform::SaveGameFile(FileSystemPath(*chosen), state);
  return chosen;
}

std::filesystem::path FileSystemPath(const QString& path) {
  // encodeName gives the bytes Qt itself uses for file names, so both sides name the same file.
  const QByteArray bytes = QFile::encodeName(path);
  return std::filesystem::path(
      std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace zalmo::ui
