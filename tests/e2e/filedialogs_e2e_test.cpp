// The Load and Save dialogs of the real game on every desktop, read as Qt shows them to
// assistive tools: every word Russian but the files' own names and the saved games' filter, and
// every column wide enough for a player to read its entries whole.
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sessions_e2e.h"
#include "ui/application.h"
#include "ui/mainlayout.h"

namespace zalmo::e2e {
namespace {

struct Case {
  Desktop desktop;
  bool save;    // the Save dialog, else Load's
  bool locale;  // LANG=C.UTF-8, else no locale at all
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << DesktopName(c.desktop) << (c.save ? " Save" : " Load")
       << (c.locale ? " LANG=C.UTF-8" : " no locale");
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(DesktopName(info.param.desktop)) + (info.param.save ? "Save" : "Load") +
         (info.param.locale ? "CUtf8" : "NoLocale");
}

bool HasLatinLetter(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The saved games' sizes as Russian writes them, in units of 1024 with a decimal comma.
std::string KilobytesInRussian(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", double(bytes) / 1024);
  std::string shown = text;
  std::replace(shown.begin(), shown.end(), '.', ',');
  return shown + " КБ";
}

constexpr int NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3, Columns = 4;
const char* const SavesFilter = "3D Zalmo Game (*.zlm)";

// The width Qt's own tree view needs to show each text of a column whole, header and cells,
// in the program's own style and font: measured here, off screen, with the program's
// set-up. A view draws a text that does not fit its cell shortened by an ellipsis, so a
// column narrower than this has an entry a player cannot read.
int NeededWidth(const Accessible::Table& table, int column) {
  QStandardItemModel model(int(table.rows.size()), Columns);
  for (int c = 0; c < Columns; ++c)
    model.setHeaderData(c, Qt::Horizontal, QString::fromStdString(table.header[c].name));
  QPixmap icon(16, 16);  // the file's icon beside its name
  icon.fill(Qt::gray);
  for (int row = 0; row < int(table.rows.size()); ++row) {
    auto* item = new QStandardItem(QString::fromStdString(table.rows[row][column].name));
    if (column == NameColumn) item->setIcon(icon);
    model.setItem(row, column, item);
  }
  QTreeView view;
  view.setRootIsDecorated(false);
  view.setSortingEnabled(true);  // the dialog's header shows the order
  view.setModel(&model);
  view.ensurePolished();
  const QAbstractItemView& cells = view;  // public there
  return std::max(cells.sizeHintForColumn(column), view.header()->sectionSizeHint(column));
}

class FileDialogsTest : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    static int argc = 3;
    static char name[] = "filedialogs_e2e", platform[] = "-platform", offscreen[] = "offscreen";
    static char* argv[] = {name, platform, offscreen, nullptr};
    if (QCoreApplication::instance() == nullptr) {
      auto* app = new QApplication(argc, argv);
      ui::SetUpApplication(*app);
    }
  }

  void SetUp() override {
    if (const std::string missing = Missing(GetParam().desktop); !missing.empty())
      GTEST_SKIP() << missing;
    session_ = MakeSession(GetParam().desktop);
    ASSERT_TRUE(session_->Start(folder_.Path()));
    bus_.emplace(folder_.Path(), session_->SessionBus());
    ASSERT_NE(bus_->Reader(), nullptr) << "no bus for the program's accessibility";
    accessible_ = bus_->Reader();

    folder_.Write("Data/Sys/Opt.zdt", Settings(0, NeverFalls));
    folder_.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 1}}))));
    folder_.Write("Data/Sys/Cham.zdt", BestResults({}));
    const std::filesystem::path saves = folder_.Path() / "Data" / "Save";
    for (const auto& [name, score] : {std::pair{"end.zlm", "7"}, std::pair{"конец.zlm", "0"}})
      ASSERT_TRUE(xscreen::RunTool({ZALMO_ENDGAME, (saves / name).string(), score}));
    folder_.Write("Data/Save/три.zlm", std::string(3, '\0'));  // a damaged one
    folder_.Write("Data/Save/заметки.txt", "a file of another type: the filter hides it\n");
    std::filesystem::create_directories(saves / "Старые игры");
    // One time for every entry, read back in the Russian short form.
    const QDateTime when(QDate(2027, 1, 2), QTime(22, 12, 14));
    const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    for (const char* name : {"end.zlm", "конец.zlm", "три.zlm", "Старые игры"})
      ASSERT_EQ(::utimensat(AT_FDCWD, (saves / name).c_str(), times, 0), 0) << name;

    xscreen::StartOptions options =
        session_->Player(folder_.Path(), folder_.Path() / "program.log");
    options = xscreen::WithNoLocale(std::move(options));
    if (GetParam().locale) options.set.push_back({"LANG", "C.UTF-8"});
    // A first run: no columns kept by an earlier dialog.
    options.set.push_back({"XDG_CONFIG_HOME", (folder_.Path() / "config").string()});
    program_.Start({ZALMO_PROGRAM}, options);
    ASSERT_TRUE(Wait([&] { return MainShows() || !program_.Running(); }) && program_.Running())
        << "the main window did not show\n" << Log();
  }

  void TearDown() override {
    if (HasFailure() || std::getenv("E2E_SHOTS")) Picture();
    if (HasFailure()) std::printf("program output:\n%s\n", Log().c_str());
    program_.Stop();
  }

  static bool Wait(const std::function<bool()>& done, Clock::duration limit = 20s) {
    return xscreen::WaitFor(done, limit, 50ms);
  }
  std::string Log() const { return ReadText(folder_.Path() / "program.log"); }
  bool MainShows() {
    for (const Accessible::Window& w : accessible_->Windows())
      if (w.title == "Zalmo") return true;
    return false;
  }
  // The dialog: a window of its title that holds a table (its button's tool tip has the same
  // title).
  std::optional<Accessible::Window> Dialog() {
    const std::string title = GetParam().save ? "Сохранить игру" : "Загрузить игру";
    for (const Accessible::Window& w : accessible_->Windows())
      if (w.title == title && accessible_->FirstTable(w.path)) return w;
    return std::nullopt;
  }
  // A picture of the X screen, kept with the failures' pictures.
  void Picture() {
    if (session_ == nullptr || session_->Display().empty()) return;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    std::filesystem::create_directories(ShotsFolder());
    xscreen::GrabToFile(ZALMO_GRAB, session_->Display(), ShotsFolder() / (name + ".png"));
  }

  // The program's windows and what the dialog's table shows: for a failure's message.
  std::string Described() {
    std::ostringstream out;
    for (const Accessible::Window& w : accessible_->Windows()) {
      out << "window «" << w.title << "» " << w.width << "x" << w.height
          << (w.active ? " active" : "") << "; ";
    }
    if (const std::optional<Accessible::Window> dialog = Dialog()) {
      if (const std::optional<Accessible::Table> table = accessible_->FirstTable(dialog->path)) {
        out << "its table:";
        for (const Accessible::Node& h : table->header) out << " «" << h.name << "»";
        for (const auto& row : table->rows) {
          out << "\n ";
          for (const Accessible::Node& cell : row) out << " «" << cell.name << "»";
        }
      } else {
        out << "no table in it";
      }
    }
    return out.str();
  }

  // Escape for each window shown besides the main one, until none is left.
  ::testing::AssertionResult CloseAllButMain() {
    const auto others = [&] {
      const std::vector<Accessible::Window> shown = accessible_->Windows();
      return std::count_if(shown.begin(), shown.end(),
                           [](const Accessible::Window& w) { return w.width > 200; }) > 1;
    };
    for (int window = 0; window < 3 && others(); ++window) {
      if (auto pressed = session_->Escape(); !pressed) return pressed;
      (void)Wait([&] { return !others(); }, 3s);
    }
    if (others()) return ::testing::AssertionFailure() << "Escape left a window; " << Described();
    return ::testing::AssertionSuccess();
  }

  // Clicks on buttons of the layout, in turn, sent again while what they do does not show: a
  // click that comes before the compositor has the pointer's motion does nothing.
  ::testing::AssertionResult ClickUntil(const std::vector<ui::ButtonPlace>& places,
                                        const std::function<bool()>& done) {
    const auto [left, top] = session_->LayoutOrigin();
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) {
        std::printf("the clicks did nothing: sent again; %s\n", Described().c_str());
        // mutter on Wayland alone has been seen to give a press to another button: what it
        // opened goes first.
        if (auto closed = CloseAllButMain(); !closed) return closed;
      }
      for (const ui::ButtonPlace& place : places) {
        if (auto clicked = session_->Click(left + place.CentreX(), top + place.CentreY());
            !clicked)
          return clicked;
        // The pointer off the buttons, where no tool tip shows to take the next click.
        if (auto away = session_->Move(left + 790, top + 300); !away) return away;
      }
      if (Wait(done, 5s)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the clicks did nothing; " << Described();
  }

  // Opens the dialog as a player does, and reads its table once the folder's entries have
  // come, with their types and sizes, and the columns have stopped changing their widths.
  ::testing::AssertionResult Open(Accessible::Table& table, std::vector<Accessible::Node>& all) {
    // Save needs a game in play.
    const std::vector<ui::ButtonPlace> clicks =
        GetParam().save ? std::vector{ui::NewGamePlace, ui::SavePlace}
                        : std::vector{ui::LoadPlace};
    if (auto opened = ClickUntil(clicks, [&] { return Dialog().has_value(); }); !opened)
      return opened << "; no dialog";
    std::string last;
    int same = 0;
    const bool settled = Wait([&] {
      const std::optional<Accessible::Window> dialog = Dialog();
      if (!dialog) return false;
      std::optional<Accessible::Table> read = accessible_->FirstTable(dialog->path);
      if (!read || read->header.size() != Columns || read->rows.size() != 4) return false;
      std::ostringstream seen;
      for (const Accessible::Node& h : read->header) seen << h.name << h.box.width << '|';
      for (const auto& row : read->rows) {
        if (row[TypeColumn].name.empty()) return false;
        for (const Accessible::Node& cell : row) seen << cell.name << '|';
      }
      same = seen.str() == last ? same + 1 : 0;
      last = seen.str();
      table = std::move(*read);
      return same >= 3;
    });
    if (!settled)
      return ::testing::AssertionFailure() << "the dialog did not settle on the folder's 4 "
                                           << "entries; last read: " << last << "; "
                                           << Described();
    all = accessible_->Descendants(Dialog()->path);
    return ::testing::AssertionSuccess();
  }

  StartFolder folder_;
  std::unique_ptr<Session> session_;
  std::optional<AccessibilityBus> bus_;
  Accessible* accessible_ = nullptr;
  Process program_;
};

TEST_P(FileDialogsTest, SpeaksRussianAndShowsEveryEntryWhole) {
  Accessible::Table table;
  std::vector<Accessible::Node> all;
  ASSERT_TRUE(Open(table, all));

  // Every header and every size, type and date: Russian.
  for (const Accessible::Node& h : table.header)
    EXPECT_FALSE(h.name.empty() || HasLatinLetter(h.name)) << "header «" << h.name << "»";
  std::map<std::string, std::vector<std::string>> rows;
  for (const auto& row : table.rows) {
    for (int c = SizeColumn; c < Columns; ++c)
      EXPECT_FALSE(HasLatinLetter(row[c].name))
          << row[NameColumn].name << ": «" << row[c].name << "» in column «"
          << table.header[c].name << "»";
    for (const Accessible::Node& cell : row) rows[row[NameColumn].name].push_back(cell.name);
  }
  // Every other word the dialog shows, its tool tips too: the files' names (also in the path
  // of the folder, and the home folder's in the side bar) and the saved games' filter stay as
  // they are.
  std::vector<std::string> names;
  for (const auto& row : table.rows) names.push_back(row[NameColumn].name);
  const auto own = [&](std::string text) {
    if (const std::size_t at = text.find(SavesFilter); at != std::string::npos)
      text.erase(at, std::string(SavesFilter).size());
    const std::filesystem::path home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    return text.starts_with('/') || text == home.filename().string() ||
           std::find(names.begin(), names.end(), text) != names.end() || !HasLatinLetter(text);
  };
  for (const Accessible::Node& node : all) {
    EXPECT_TRUE(own(node.name)) << "a " << node.role << " named «" << node.name << "»";
    EXPECT_TRUE(own(node.description)) << "a " << node.role << " described «" << node.description
                                       << "»";
  }

  // Sizes and dates in the Russian forms; the folder has no size.
  const std::filesystem::path saves = folder_.Path() / "Data" / "Save";
  const struct {
    const char* name;
    std::string size, type;
  } expected[] = {
      {"end.zlm", KilobytesInRussian(std::filesystem::file_size(saves / "end.zlm")),
       "Сохранённая игра"},
      {"конец.zlm", KilobytesInRussian(std::filesystem::file_size(saves / "конец.zlm")),
       "Сохранённая игра"},
      {"три.zlm", "3 байта", "Сохранённая игра"},
      {"Старые игры", "", "Папка"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_EQ(rows.count(e.name), 1u) << "no entry";
    EXPECT_EQ(rows[e.name][SizeColumn], e.size);
    EXPECT_EQ(rows[e.name][TypeColumn], e.type);
    EXPECT_EQ(rows[e.name][DateColumn], "02.01.2027 22:12");
  }

  // Whole entries: each column as wide as its widest text needs, and none past the view's
  // right edge, where the view would cut it.
  for (int c = 0; c < Columns; ++c) {
    const Accessible::Node& h = table.header[c];
    const int needed = NeededWidth(table, c);
    EXPECT_GE(h.box.width, needed) << "column «" << h.name << "» cuts its entries: "
                                   << h.box.width << " px wide, they need " << needed << " px";
    EXPECT_LE(h.box.Right(), table.box.Right())
        << "column «" << h.name << "» runs past the view's right edge";
  }
}

const Case Cases[] = {
    {Desktop::Bare, false, true},           {Desktop::Bare, true, true},
    {Desktop::Bare, false, false},          {Desktop::Openbox, false, true},
    {Desktop::Openbox, true, true},         {Desktop::Openbox, false, false},
    {Desktop::KWin, false, true},           {Desktop::KWin, true, true},
    {Desktop::MutterX, false, true},        {Desktop::MutterX, true, true},
    {Desktop::MutterWayland, false, true},  {Desktop::MutterWayland, true, true},
    {Desktop::MutterWayland, false, false},
};

INSTANTIATE_TEST_SUITE_P(Desktops, FileDialogsTest, ::testing::ValuesIn(Cases), CaseName);

}  // namespace
}  // namespace zalmo::e2e
