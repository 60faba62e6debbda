// The file dialogs of Load and Save: Qt's own, with Russian sizes, dates and types.
#include "ui/filedialogs.h"
#include "ui/stacking.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

#include <iterator>

namespace zalmo::ui {
namespace {

enum Column { NameColumn, SizeColumn, TypeColumn, TimeColumn };

QLocale Russian() { return QLocale(QLocale::Russian, QLocale::Russia); }

// Qt's file model formats sizes and dates in the system's locale, whatever the default one,
// and names a file's type from what its bytes look like ("MATLAB file" for some saved games,
// "TGA image" for others).
class RussianColumns final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const QVariant given = QIdentityProxyModel::data(index, role);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || index.column() == NameColumn)
      return given;
    const QModelIndex file = mapToSource(index);
    switch (index.column()) {
      case SizeColumn:  // empty for a folder
        return given.toString().isEmpty() ? given : QVariant(RussianDataSize(files->size(file)));
      case TypeColumn: {
        // Qt's Russian texts have no word for a folder.
        if (files->isDir(file)) return QStringLiteral("Папка");
        // The file model's names come from the display texts, column by column.
        const QString name = files->fileName(file.siblingAtColumn(NameColumn));
        if (name.endsWith(QStringLiteral(".") + QLatin1String(SavedGameSuffix),
                          Qt::CaseInsensitive))
          return QStringLiteral("Сохранённая игра");
        return given;
      }
      case TimeColumn:
        return Russian().toString(files->lastModified(file), QLocale::ShortFormat);
      default:
        return given;
    }
  }
};

// Every column as wide as its longest entry: Qt's fixed widths cut the type and the date.
// Wider than the view, the view scrolls; a stretched last column would be cut instead.
void FitColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>();
  if (view == nullptr) return;
  view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->header()->setStretchLastSection(false);
}

std::optional<QString> RunDialog(QWidget* parent, const QString& caption, const QString& folder,
                                 QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, caption, folder, QString::fromUtf8(SavedGameFilter));
  // Qt's own dialog: it needs no desktop portal or session bus, and looks the same everywhere.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new RussianColumns(&dialog));
  FitColumns(dialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromLatin1(SavedGameSuffix));
  if (mode == QFileDialog::AcceptSave) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front();
}

}  // namespace

QString RussianDataSize(qint64 bytes) {
  const QLocale russian = Russian();
  if (bytes < 1024) {
    // 1 байт, 2 байта, 5 байт, 11 байт, 21 байт, 22 байта
    const qint64 ones = bytes % 10;
    const qint64 tens = bytes % 100 / 10;
    const bool few = ones >= 2 && ones <= 4 && tens != 1;
    return russian.toString(bytes) + (few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
  }
  static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ", "ПБ", "ЭБ"};
  double amount = double(bytes) / 1024;
  int unit = 0;
  while (amount >= 1024 && unit + 1 < int(std::size(units))) {
    amount /= 1024;
    ++unit;
  }
  return russian.toString(amount, 'f', 2) + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}

std::optional<QString> QtFileDialogs::OpenGame(QWidget* parent, const QString& folder) {
  return RunDialog(parent, QStringLiteral("Загрузить игру"), folder, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileDialogs::SaveGame(QWidget* parent, const QString& folder) {
  return RunDialog(parent, QStringLiteral("Сохранить игру"), folder, QFileDialog::AcceptSave);
}

}  // namespace zalmo::ui
