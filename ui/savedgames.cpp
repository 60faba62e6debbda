// The Load and Save flows and their file dialogs.
#include "ui/savedgames.h"

#include <QFile>
#include <QFileDialog>

#include "game/record.h"
#include "platform/gamefiles.h"

namespace zalmo::ui {
namespace {

// Runs the Load and Save flows: ask for a file, then read or write it, and hand the chosen path
// back to the caller. Both dialogs share this one function, which differs by mode only in the
// overwrite question. An empty optional means the player cancelled, and the flows then return
// before touching a file or the game. File errors are not caught here but pass to the caller.
std::optional<QString> RunDialog(QWidget* parent, const QString& caption, const QString& folder,
                                 QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, caption, folder, QString::fromLatin1(SavedGameFilter));
  // Qt's own dialog: it needs no desktop portal or session bus, and looks the same everywhere.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  // Lets the player type a name that does not exist yet, which saving to a new file needs.
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed as "first" comes back as "first.zlm".
  dialog.setDefaultSuffix(QString::fromLatin1(SavedGameSuffix));
  if (mode == QFileDialog::AcceptSave) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // An accepted dialog without a name counts as cancelled, so the flows get no empty path from
  // here.
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front();
}

}  // namespace

std::optional<QString> QtFileDialogs::OpenGame(QWidget* parent, const QString& folder) {
  return RunDialog(parent, QStringLiteral("Загрузить игру"), folder, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileDialogs::SaveGame(QWidget* parent, const QString& folder) {
  return RunDialog(parent, QStringLiteral("Сохранить игру"), folder, QFileDialog::AcceptSave);
}

std::optional<QString> LoadChosenGame(FileDialogs& dialogs, QWidget* parent,
                                      const std::filesystem::path& folder, Game& game) {
  const std::optional<QString> chosen =
      dialogs.OpenGame(parent, QString::fromStdString(folder.string()));
  if (!chosen) return std::nullopt;
  // Read into a local record first: if this throws, StartLoadedGame is not reached and `game`
  // keeps its state.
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

QString ShortenedPath(const QString& path) {
  constexpr qsizetype Whole = 20;
  constexpr qsizetype Kept = 21;  // one more than fits whole
  // Characters, not UTF-16 units: a character outside the basic plane counts once.
  const QList<uint> characters = path.toUcs4();
  // Anything longer has at least 21 characters, so the start of the tail cannot be negative. A
  // path of 21 keeps them all behind the dots; one of 30 loses its first 9. Either way 24
  // characters are shown.
  if (characters.size() <= Whole) return path;
  const QList<uint> tail = characters.mid(characters.size() - Kept);
  return QStringLiteral("...") +
         QString::fromUcs4(reinterpret_cast<const char32_t*>(tail.constData()), tail.size());
}

std::filesystem::path FileSystemPath(const QString& path) {
  // Uses the same encoding as Qt's own file functions, so a name with Cyrillic letters leads to
  // the file the dialog showed.
  const QByteArray bytes = QFile::encodeName(path);
  return std::filesystem::path(
      std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace zalmo::ui
