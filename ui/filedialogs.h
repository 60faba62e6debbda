// The file dialogs of Load and Save, behind an interface the tests replace.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace zalmo::ui {

inline constexpr const char* SavedGameFilter = "3D Zalmo Game (*.zlm)";
inline constexpr const char* SavedGameSuffix = "zlm";

// A file's size as the dialogs show it, in Russian: "5 байт", "5,55 КБ" (units of 1024).
QString RussianDataSize(qint64 bytes);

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
// typed without one, opening in `folder`; sizes, dates and types in Russian, every column
// as wide as its entries.
class QtFileDialogs final : public FileDialogs {
 public:
  std::optional<QString> OpenGame(QWidget* parent, const QString& folder) override;
  std::optional<QString> SaveGame(QWidget* parent, const QString& folder) override;
};

}  // namespace zalmo::ui
