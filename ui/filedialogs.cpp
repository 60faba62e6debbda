// The file dialogs of Load and Save: Qt's own.
#include "ui/filedialogs.h"

#include <QFileDialog>

namespace zalmo::ui {
namespace {

std::optional<QString> RunDialog(QWidget* parent, const QString& caption, const QString& folder,
                                 QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, caption, folder, QString::fromLatin1(SavedGameFilter));
  // Qt's own dialog: it needs no desktop portal or session bus, and looks the same everywhere.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromLatin1(SavedGameSuffix));
  if (mode == QFileDialog::AcceptSave) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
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

}  // namespace zalmo::ui
