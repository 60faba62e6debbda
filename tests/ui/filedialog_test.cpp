// Qt's own file dialog as Load and Save open it: sizes, dates and types in Russian whatever
// the system's locale, and every entry whole in its column.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "ui/filedialogs.h"

namespace zalmo::ui::test {
namespace {

constexpr int Columns = 4;  // name, size, type, date
using Row = std::array<QString, Columns>;
constexpr std::array<const char*, Columns> ColumnNames = {"name", "size", "type", "date"};

// What the dialog showed: its header, the rows by name, and the columns too narrow for an
// entry or their title, or running past the view's right edge.
struct Shown {
  Row Header;
  std::vector<Row> Rows;
  std::vector<std::string> Cut;
  std::vector<QString> Words;  // labels, buttons, hints, menu entries, the file types offered
};

const Row* Find(const Shown& shown, const QString& name) {
  for (const Row& row : shown.Rows)
    if (row[0] == name) return &row;
  return nullptr;
}

// Opens the dialog through the game's own function and reads it once the folder has loaded.
Shown ReadDialog(bool save, const QString& folder, int entries) {
  Shown shown;
  bool read = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* view = dialog ? dialog->findChild<QTreeView*>() : nullptr;
    if (view == nullptr) {
      if (dialog) dialog->reject();
      return;
    }
    const QAbstractItemModel& model = *view->model();
    // Rows come first, their sizes and types a moment later, from Qt's gathering thread.
    const auto loaded = [&] {
      const QModelIndex root = view->rootIndex();
      if (model.rowCount(root) != entries) return false;
      for (int row = 0; row < entries; ++row)
        if (model.index(row, 2, root).data().toString().isEmpty()) return false;
      return true;
    };
    QHeaderView& header = *view->header();
    const QAbstractItemView& cells = *view;  // the width each column's entries need
    const auto cut = [&](int column) {
      const int width = header.sectionSize(column);
      return width < cells.sizeHintForColumn(column) || width < header.sectionSizeHint(column) ||
             header.sectionViewportPosition(column) + width > view->viewport()->width();
    };
    if (QTest::qWaitFor(loaded, 10000)) {
      read = true;
      // The header sizes its sections after the rows have changed, on an event of its own.
      // A cut column is told below; the wait only gives the header its time.
      static_cast<void>(
          QTest::qWaitFor([&] { return !cut(0) && !cut(1) && !cut(2) && !cut(3); }, 1000));
      for (int column = 0; column < Columns; ++column) {
        shown.Header[column] = model.headerData(column, Qt::Horizontal).toString();
        if (cut(column))
          shown.Cut.push_back(std::string(ColumnNames[column]) + " " +
                              std::to_string(header.sectionSize(column)) + " px");
      }
      for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        shown.Words.push_back(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) shown.Words.push_back(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
          shown.Words.push_back(button->text());
      }
      for (const QAction* action : dialog->findChildren<QAction*>())
        shown.Words.push_back(action->text());
      if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int type = 0; type < types->count(); ++type)
          shown.Words.push_back(types->itemText(type));
      for (int row = 0; row < entries; ++row) {
        Row texts;
        for (int column = 0; column < Columns; ++column)
          texts[column] = model.index(row, column, view->rootIndex()).data().toString();
        shown.Rows.push_back(texts);
      }
    }
    dialog->reject();
  });
  // As on a first run: no columns kept from an earlier dialog.
  QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
  QtFileDialogs dialogs;
  if (save) {
    dialogs.SaveGame(nullptr, folder);
  } else {
    dialogs.OpenGame(nullptr, folder);
  }
  EXPECT_TRUE(read) << "the dialog did not show the folder's " << entries << " entries";
  return shown;
}

bool HasLatinLetter(const QString& text) {
  for (QChar c : text)
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
      return true;
  return false;
}

class FileDialogTest : public ::testing::TestWithParam<bool> {};

TEST_P(FileDialogTest, ShowsEveryEntryInRussianAndWhole) {
  support::ScratchFolder saves("zalmo-dialog", {"Старые игры"});
  saves.Write("конец.zlm", std::string(5684, '\x01'));
  saves.Write("short.zlm", std::string(1000, '\0'));
  saves.Write("три.zlm", std::string(3, '\0'));
  const QDateTime when(QDate(2027, 1, 2), QTime(22, 12, 14));
  for (const char* name : {"конец.zlm", "short.zlm", "три.zlm"}) {
    QFile file(QString::fromStdString((saves / name).string()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }

  const Shown shown = ReadDialog(GetParam(), QString::fromStdString(saves.Path().string()), 4);
  ASSERT_EQ(shown.Rows.size(), 4u);
  for (const QString& title : shown.Header)
    EXPECT_FALSE(HasLatinLetter(title)) << title.toStdString();
  EXPECT_GT(shown.Words.size(), 10u);
  // The filter is the game's own name for its files, kept as the game has always called them.
  for (QString words : shown.Words) {
    words.remove(QString::fromUtf8(SavedGameFilter));
    EXPECT_FALSE(HasLatinLetter(words)) << words.toStdString();
  }
  for (const Row& row : shown.Rows)
    for (int column = 1; column < Columns; ++column)
      EXPECT_FALSE(HasLatinLetter(row[column]))
          << row[0].toStdString() << ": " << row[column].toStdString();

  struct Expected {
    const char* name;
    const char* size;
    const char* type;
  };
  for (const Expected& e : {Expected{"конец.zlm", "5,55 КБ", "Сохранённая игра"},
                            Expected{"short.zlm", "1\u00a0000 байт", "Сохранённая игра"},
                            Expected{"три.zlm", "3 байта", "Сохранённая игра"},
                            Expected{"Старые игры", "", "Папка"}}) {
    const Row* row = Find(shown, QString::fromUtf8(e.name));
    ASSERT_NE(row, nullptr) << e.name;
    EXPECT_EQ((*row)[1].toStdString(), e.size) << e.name;
    EXPECT_EQ((*row)[2].toStdString(), e.type) << e.name;
    if (std::string(e.type) != "Папка") {
      EXPECT_EQ((*row)[3].toStdString(), "02.01.2027 22:12") << e.name;
    }
  }
  EXPECT_TRUE(shown.Cut.empty()) << "cut: " << ::testing::PrintToString(shown.Cut);
}

INSTANTIATE_TEST_SUITE_P(LoadAndSave, FileDialogTest, ::testing::Values(false, true),
                         [](const auto& dialog) { return dialog.param ? "Save" : "Load"; });

// Russian counts: one, a few, many; 1024 bytes and more in units of 1024.
TEST(RussianDataSize, CountsBytesAsRussianDoes) {
  const std::vector<std::pair<qint64, const char*>> sizes = {
      {0, "0 байт"},     {1, "1 байт"},       {2, "2 байта"},          {4, "4 байта"},
      {5, "5 байт"},     {11, "11 байт"},     {12, "12 байт"},         {21, "21 байт"},
      {22, "22 байта"},  {112, "112 байт"},   {1023, "1\u00a0023 байта"}, {1024, "1,00 КБ"},
      {5684, "5,55 КБ"}, {2000000, "1,91 МБ"}, {qint64(3) << 40, "3,00 ТБ"}};
  for (const auto& [bytes, text] : sizes)
    EXPECT_EQ(RussianDataSize(bytes).toStdString(), text) << bytes;
}

}  // namespace
}  // namespace zalmo::ui::test
