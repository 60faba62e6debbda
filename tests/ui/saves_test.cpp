// Saved games through the Load and Save buttons: dialogs replaced by a script, real files in
// the start-up folder, the labels, the fall timer around the dialog and after a failure.
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <fstream>
#include <iterator>

#include <sys/fsuid.h>
#include <unistd.h>

#include "game/record.h"
#include "keys_support.h"
#include "ui/names.h"
#include "ui/savedgames.h"

namespace zalmo::ui::test {
namespace {

// Answers each dialog from a script and remembers how it was asked.
class ScriptedDialogs final : public FileDialogs {
 public:
  // Takes a reference to the pointer, not its value: the dialogs are built before there is a
  // window, and they see it once the fixture's pointer is set.
  explicit ScriptedDialogs(const TMain*& window) : window_(window) {}

  struct Asked {
    bool Open;
    QString Folder;
    // Whether the fall timer was running at the moment the dialog was asked for, which cannot be
    // found out after it has closed.
    bool TimerRunning;
  };
  // Used up from the front, one per dialog. An entry without a value stands for a cancelled
  // dialog, which is different from having no entry left.
  std::deque<std::optional<QString>> Answers;
  std::vector<Asked> Calls;
  std::function<void()> WhileAsked;  // what happens while the dialog is up

  std::optional<QString> OpenGame(QWidget*, const QString& folder) override {
    return Answer(true, folder);
  }
  std::optional<QString> SaveGame(QWidget*, const QString& folder) override {
    return Answer(false, folder);
  }

 private:
  std::optional<QString> Answer(bool open, const QString& folder) {
    // The call is noted before anything else happens, so it is counted even when the script has no
    // answer. A window that has not been set yet counts as a stopped timer.
    Calls.push_back({open, folder, window_ && window_->Timer1->Enabled()});
    if (WhileAsked) WhileAsked();
    EXPECT_FALSE(Answers.empty()) << "an unexpected dialog";
    // An unscripted dialog fails the test and then counts as cancelled, because front() on an
    // empty deque is undefined.
    if (Answers.empty()) return std::nullopt;
    std::optional<QString> answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  const TMain*& window_;
};

// Gives the record that WriteRecord() makes of a state as Bytes, so it can be compared with a file
// read back or written out as a ready-made saved game.
Bytes RecordBytesOf(const TGameState& state) {
  const RecordBytes bytes = WriteRecord(state);
  return Bytes(bytes.begin(), bytes.end());
}

QString Text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

class SavedGameTest : public KeyboardWindowTest {
 protected:
  // The base fixture's pointer is set here so that it is in place before a test body makes the
  // window. The members are already constructed when this body runs.
  SavedGameTest() { fileDialogs = &dialogs; }

  TMain& StartGame() {
    TMain& main = StartWith(Tripod());
    shown = &main;
    // Save does not create missing folders, as the FolderMissing case shows, so the tests need
    // this one to exist.
    std::filesystem::create_directories(folder.Path() / "Data/Save");
    return main;
  }

  // A game with something in it: landed cubes, a score, a turned piece off the entry place.
  void PlaySome(TMain& main) {
    main.State().S.BasePole.at(2, 7, 12) = {1, 5};
    // Set in the state and not scored by play, so the score label still shows 0. Later checks use
    // this to tell whether a command refreshed the label.
    main.State().S.Score = 321;
    main.State().S.BlockColor = 3;
    PlacePiece(main, 2, 4, 6);
    main.FormKeyDown(Key::Q);
    main.FormKeyUp(Key::Q);
    // Three ticks stay below the ten that make the piece sink, so they leave the piece where it is
    // and TickCount at 3.
    for (int tick = 0; tick < 3; ++tick) main.Timer1Timer();
  }

  // A new game over at once: its waiting piece cannot enter.
  void EndGame(TMain& main) {
    main.Widgets().SpeedButton3->click();
    // Placed after the new game has started, since that begins with an empty well. The key press
    // that follows then finds the way in blocked and the game ends.
    main.State().S.BasePole.at(4, 4, 2) = {1, 3};
    main.FormKeyDown(Key::Space);
    main.FormKeyUp(Key::Space);
    // A fatal check in a helper leaves just the helper, not the test that called it.
    ASSERT_FALSE(main.State().Playing);
    // Drops the end-of-game message, so that the tests count only the boxes their own commands
    // bring up.
    boxes.Boxes.clear();
  }

  std::filesystem::path SaveFolder() const { return folder.Path() / "Data/Save"; }

  // Null until StartGame() sets it. The dialogs keep a reference to this very pointer, so it must
  // stay a member that lives as long as they do.
  const TMain* shown = nullptr;
  ScriptedDialogs dialogs{shown};
};

// --- round trips ---

TEST_F(SavedGameTest, RunningGameSavesAndLoadsBackByteForByte) {
  TMain& main = StartGame();
  PlaySome(main);
  // A copy, not a reference: it is compared with the game after the save, after a new game and
  // after the load.
  const TGameState saved = main.State().S;
  const std::filesystem::path file = SaveFolder() / "first.zlm";

  dialogs.Answers = {Text(file)};
  main.Widgets().SpeedButton6->click();
  ASSERT_EQ(dialogs.Calls.size(), 1u);
  EXPECT_FALSE(dialogs.Calls[0].Open);
  EXPECT_EQ(dialogs.Calls[0].Folder, Text(SaveFolder()));
  // The timer has to stand still while the dialog is up, since a dialog's event loop would
  // otherwise let the piece go on falling.
  EXPECT_FALSE(dialogs.Calls[0].TimerRunning);
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_EQ(ReadAll(file), RecordBytesOf(saved));
  EXPECT_EQ(ReadAll(file).size(), RecordSize);
  EXPECT_EQ(main.Widgets().Label4->text(), ShortenedPath(Text(file)));
  EXPECT_EQ(main.Widgets().Label1->text(), "0");  // a save leaves the score label alone
  EXPECT_EQ(main.State().S, saved);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.State().TickCount, 3);

  main.Widgets().SpeedButton3->click();  // a new game in between
  // Makes sure the new game really changed the state; without it, a load that did nothing would
  // pass the checks below.
  ASSERT_NE(main.State().S, saved);
  dialogs.Answers = {Text(file)};
  main.Widgets().SpeedButton4->click();
  EXPECT_TRUE(dialogs.Calls[1].Open);
  EXPECT_EQ(dialogs.Calls[1].Folder, Text(SaveFolder()));
  EXPECT_FALSE(dialogs.Calls[1].TimerRunning);
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_EQ(main.State().S, saved);
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  // TickCount is not part of S and so not of the record. The 3 is what the new game and the load
  // both left alone, not a value read from the file.
  EXPECT_EQ(main.State().TickCount, 3);
  // Unlike a save, a load refreshes the score label: it showed 0 until now.
  EXPECT_EQ(main.Widgets().Label1->text(), "321");
  EXPECT_EQ(main.Widgets().Label4->text(), ShortenedPath(Text(file)));
  EXPECT_TRUE(SamePicture(main.Widgets().OutPole->Image(), saved.Pole));

  // The loaded game plays on from where it was.
  main.FormKeyDown(Key::Right);
  main.FormKeyUp(Key::Right);
  EXPECT_EQ(main.State().S.BlockY, saved.BlockY + 1);
}

TEST_F(SavedGameTest, AnyRecordLoadsAndSavesBackUnchanged) {
  TMain& main = StartGame();
  // Every byte of the record, fillers and unused cell bytes too, survives a load and a save.
  Bytes record(RecordSize);
  // A fixed seed gives the same record in each run, so a failure can be repeated. The 32-bit
  // product wraps round, which is well defined for unsigned values.
  std::uint32_t seed = 12345;
  for (auto& byte : record) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so bits 16 to 23 are taken. The
    // first round turns 12345 into 3554416254, and shifted right by 16 that is 54236, whose low
    // byte is 220.
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  folder.Write("Data/Save/odd.zlm", record);

  // The two answers are used in order, the first by Load and the second by Save.
  dialogs.Answers = {Text(SaveFolder() / "odd.zlm"), Text(SaveFolder() / "again.zlm")};
  main.Widgets().SpeedButton4->click();
  main.Widgets().SpeedButton6->click();
  // The text behind << is evaluated only when the check fails, and then there is a first box to
  // read.
  EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Boxes[0].Text.toStdString();
  EXPECT_EQ(ReadAll(SaveFolder() / "again.zlm"), record);
}

TEST_F(SavedGameTest, SaveReplacesAnExistingFileWhole) {
  TMain& main = StartGame();
  // The old file is 1000 bytes longer than a record, so writing over its start without cutting it
  // would leave a tail that the comparison finds.
  folder.Write("Data/Save/old.zlm", Bytes(RecordSize + 1000, 0xEE));
  dialogs.Answers = {Text(SaveFolder() / "old.zlm")};
  main.Widgets().SpeedButton6->click();
  EXPECT_EQ(ReadAll(SaveFolder() / "old.zlm"), RecordBytesOf(main.State().S));
}

TEST_F(SavedGameTest, FileLongerThanARecordLoadsFromItsFirstBytes) {
  TMain& main = StartGame();
  PlaySome(main);
  const TGameState saved = main.State().S;
  Bytes longer = RecordBytesOf(saved);
  // Appends 300 bytes of 0x77 behind the intact record; the load has to take the first RecordSize
  // bytes and pass over the rest.
  longer.resize(RecordSize + 300, 0x77);
  folder.Write("Data/Save/long.zlm", longer);
  main.Widgets().SpeedButton3->click();

  dialogs.Answers = {Text(SaveFolder() / "long.zlm")};
  main.Widgets().SpeedButton4->click();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_EQ(main.State().S, saved);
  EXPECT_TRUE(main.State().Playing);
}

TEST_F(SavedGameTest, LoadAfterGameOverRunsTheLoadedGame) {
  TMain& main = StartGame();
  PlaySome(main);
  const TGameState saved = main.State().S;
  // Written straight from the state, without the Save button, and before EndGame() replaces that
  // state with another game.
  folder.Write("Data/Save/g.zlm", RecordBytesOf(saved));
  EndGame(main);
  ASSERT_FALSE(main.Timer1->Enabled());

  dialogs.Answers = {Text(SaveFolder() / "g.zlm")};
  main.Widgets().SpeedButton4->click();
  EXPECT_EQ(main.State().S, saved);
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.Widgets().Label1->text(), "321");
  // Keys act again.
  main.FormKeyDown(Key::Left);
  EXPECT_EQ(main.State().S.BlockY, saved.BlockY - 1);
}

TEST_F(SavedGameTest, LoadDuringTheTurnedViewDropsTheView) {
  TMain& main = StartGame();
  PlaySome(main);
  const TGameState saved = main.State().S;
  folder.Write("Data/Save/g.zlm", RecordBytesOf(saved));
  // The key stays down: the turned view lasts until its key-up, and Playing is false meanwhile.
  // The load therefore arrives in the middle of the view.
  main.FormKeyDown(Key::A);
  ASSERT_FALSE(main.State().Playing);

  dialogs.Answers = {Text(SaveFolder() / "g.zlm")};
  main.Widgets().SpeedButton4->click();
  EXPECT_EQ(main.State().S, saved);
  EXPECT_TRUE(main.State().Playing);
  main.FormKeyUp(Key::A);  // the view is gone: the key-up restores nothing
  EXPECT_EQ(main.State().S, saved);
}

// --- cancelled dialogs and Save without a game ---

TEST_F(SavedGameTest, CancelledDialogsLeaveTheGameAsItWas) {
  TMain& main = StartGame();
  PlaySome(main);
  main.Widgets().Label4->setText("named.zlm");
  const TGameState before = main.State().S;

  dialogs.Answers = {std::nullopt, std::nullopt};
  main.Widgets().SpeedButton4->click();
  main.Widgets().SpeedButton6->click();
  EXPECT_EQ(dialogs.Calls.size(), 2u);
  EXPECT_EQ(main.State().S, before);
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  EXPECT_EQ(main.State().TickCount, 3);
  EXPECT_EQ(main.Widgets().Label4->text(), "named.zlm");
  EXPECT_TRUE(boxes.Boxes.empty());
  // A cancelled Save must not leave so much as an empty file behind.
  EXPECT_TRUE(std::filesystem::is_empty(SaveFolder()));
}

TEST_F(SavedGameTest, WithoutAGameLoadCancelledStartsNothingAndSaveAsksNothing) {
  TMain& main = StartGame();
  EndGame(main);
  const TGameState over = main.State().S;

  main.Widgets().SpeedButton6->click();
  // Save returns before it asks for a file when no game is running. The script is empty as well,
  // so a dialog would also fail in ScriptedDialogs.
  EXPECT_TRUE(dialogs.Calls.empty());

  dialogs.Answers = {std::nullopt};
  main.Widgets().SpeedButton4->click();
  EXPECT_EQ(dialogs.Calls.size(), 1u);
  EXPECT_FALSE(main.State().Playing);
  EXPECT_FALSE(main.Timer1->Enabled());
  EXPECT_EQ(main.State().S, over);
  EXPECT_TRUE(boxes.Boxes.empty());
}

// --- failures: reported with the file and the cause, the game untouched and running ---

struct LoadFailure {
  const char* name;
  // No value and an empty value are two different cases: the first writes no file at all, the
  // second a file of zero bytes.
  std::optional<Bytes> content;  // nothing: no such file
  const char* cause;             // a word of the error text
};

void PrintTo(const LoadFailure& c, std::ostream* out) { *out << c.name; }

class FailedLoadTest : public SavedGameTest, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(FailedLoadTest, LeavesTheGameUntouchedAndGoesOn) {
  const LoadFailure& c = GetParam();
  TMain& main = StartGame();
  PlaySome(main);
  main.Widgets().Label4->setText("named.zlm");
  const TGameState before = main.State().S;
  const QImage picture = main.Widgets().OutPole->Image();
  const std::filesystem::path file = SaveFolder() / "bad.zlm";
  if (c.content) folder.Write("Data/Save/bad.zlm", *c.content);

  dialogs.Answers = {Text(file)};
  main.Widgets().SpeedButton4->click();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  // Refers into the list of recorded boxes, so it holds only while no further box is added.
  const Shown& box = boxes.Boxes[0];
  EXPECT_TRUE(box.Error);
  EXPECT_TRUE(box.Text.contains(Text(file))) << box.Text.toStdString();
  // The words are Russian text in UTF-8, so they are converted explicitly before the search.
  EXPECT_TRUE(box.Text.contains(QString::fromUtf8(c.cause))) << box.Text.toStdString();
  EXPECT_FALSE(box.TimerRunning);  // no fall while the box is up
  EXPECT_EQ(main.State().S, before);
  EXPECT_EQ(main.Widgets().OutPole->Image(), picture);
  EXPECT_EQ(main.Widgets().Label4->text(), "named.zlm");
  // The state has held a score of 321 since PlaySome(), so a 0 here means that the failed load did
  // not refresh the label.
  EXPECT_EQ(main.Widgets().Label1->text(), "0");
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
}

// RecordSize - 1 is the longest file that must still be refused. The empty file gives the same
// cause as the short one, while a missing file has its own.
INSTANTIATE_TEST_SUITE_P(
    Files, FailedLoadTest,
    ::testing::Values(LoadFailure{"Missing", std::nullopt, "не найден"},
                      LoadFailure{"OneByteShort", Bytes(RecordSize - 1, 1), "короче"},
                      LoadFailure{"Empty", Bytes{}, "короче"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SavedGameTest, FailedLoadAfterGameOverStartsNothing) {
  TMain& main = StartGame();
  EndGame(main);
  folder.Write("Data/Save/short.zlm", Bytes(100, 1));
  dialogs.Answers = {Text(SaveFolder() / "short.zlm")};
  main.Widgets().SpeedButton4->click();
  EXPECT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_FALSE(main.State().Playing);
  // Stopping the timer for the dialog and the error box must not end in a restart here: the fall
  // comes back only if it was running before.
  EXPECT_FALSE(main.Timer1->Enabled());
}

struct SaveFailure {
  const char* name;
  const char* target;  // below the save folder
};

void PrintTo(const SaveFailure& c, std::ostream* out) { *out << c.name; }

class FailedSaveTest : public SavedGameTest, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(FailedSaveTest, IsReportedAndTheGameGoesOn) {
  TMain& main = StartGame();
  PlaySome(main);
  // Serves two purposes: one case uses this file as if it were a folder, and in all three its
  // bytes must come through the failed save unchanged.
  folder.Write("Data/Save/plain-file", {1, 2, 3});
  // A folder that bears the name of a saved game, the target of the third case.
  std::filesystem::create_directories(SaveFolder() / "folder.zlm");
  main.Widgets().Label4->setText("named.zlm");
  const TGameState before = main.State().S;
  const std::filesystem::path target = SaveFolder() / GetParam().target;

  dialogs.Answers = {Text(target)};
  main.Widgets().SpeedButton6->click();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Error);
  EXPECT_TRUE(boxes.Boxes[0].Text.contains(Text(target))) << boxes.Boxes[0].Text.toStdString();
  EXPECT_FALSE(boxes.Boxes[0].TimerRunning);
  EXPECT_EQ(main.State().S, before);
  EXPECT_EQ(main.Widgets().Label4->text(), "named.zlm");
  EXPECT_TRUE(main.State().Playing);
  EXPECT_TRUE(main.Timer1->Enabled());
  // Nothing half-written is left behind.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(SaveFolder()))
    left.push_back(entry.path().filename().string());
  // The order in which a directory is listed is unspecified, so the names are sorted before they
  // are compared.
  std::sort(left.begin(), left.end());
  // The exact list also shows that the missing folder was not created and that no temporary file
  // stayed behind.
  EXPECT_EQ(left, (std::vector<std::string>{"folder.zlm", "plain-file"}));
  EXPECT_EQ(ReadAll(SaveFolder() / "plain-file"), (Bytes{1, 2, 3}));
}

// Three ways in which the target cannot be written: its folder does not exist, a plain file stands
// where the folder should be, or the target is itself a folder.
INSTANTIATE_TEST_SUITE_P(
    Targets, FailedSaveTest,
    ::testing::Values(SaveFailure{"FolderMissing", "no-such-folder/g.zlm"},
                      SaveFailure{"FolderIsAFile", "plain-file/g.zlm"},
                      SaveFailure{"TargetIsAFolder", "folder.zlm"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Root may write anywhere: for the file operations of this thread it acts as another user.
class NotRoot {
 public:
  NotRoot() : wasRoot_(geteuid() == 0) {
    // On Linux this changes the user id for file access alone, and leaving id 0 also drops root's
    // right to pass over file permissions. The effective user id stays root, which is what lets
    // the destructor switch back.
    if (wasRoot_) setfsuid(65534);
  }
  ~NotRoot() {
    if (wasRoot_) setfsuid(0);
  }
  // Not copyable, because the end of a copy's life would give root's access back while the
  // original is still in its scope.
  NotRoot(const NotRoot&) = delete;
  NotRoot& operator=(const NotRoot&) = delete;

 private:
  bool wasRoot_;
};

TEST_F(SavedGameTest, UnwritableFolderIsReportedAndItsFileKept) {
  TMain& main = StartGame();
  const std::filesystem::path locked = SaveFolder() / "locked";
  folder.Write("Data/Save/locked/g.zlm", {9, 9});
  namespace fs = std::filesystem;
  // Works out as 0777 without the two write bits for group and others, so 0755. The other user
  // must be able to pass through the start-up folder, or the save would fail there instead of at
  // the locked folder.
  fs::permissions(folder.Path(),
                  fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  // Read and search for everyone but write for no one (0555), so no file can be created, renamed
  // or removed in this folder.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  // Nor the file: a writable one would be written in place.
  fs::permissions(locked / "g.zlm", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  dialogs.Answers = {Text(locked / "g.zlm")};
  {
    // The block limits the change of user to the click itself; the permission changes before and
    // after it run with the test's own rights.
    NotRoot user;
    main.Widgets().SpeedButton6->click();
  }
  // Gives the owner write access again, since a file cannot be removed from a folder without it.
  // It stands before the fatal check, which would otherwise leave the test with the folder still
  // locked.
  fs::permissions(locked, fs::perms::owner_all);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(boxes.Boxes[0].Text.contains(Text(locked / "g.zlm")))
      << boxes.Boxes[0].Text.toStdString();
  EXPECT_TRUE(boxes.Boxes[0].Text.contains("нет доступа")) << boxes.Boxes[0].Text.toStdString();
  EXPECT_TRUE(main.Timer1->Enabled());
  // The old bytes are still there, so the failed save neither emptied the file nor replaced it.
  EXPECT_EQ(ReadAll(locked / "g.zlm"), (Bytes{9, 9}));
}

// --- the keyboard after the dialog ---

// Without a window manager nobody gives the keyboard back when a dialog closes: Load and Save
// take it back themselves, however the dialog ended.
TEST_F(SavedGameTest, KeyboardComesBackToTheMainWindowAfterTheDialog) {
  TMain& main = StartGame();
  QWidget dialogWindow;  // has the keyboard while the dialog is up
  dialogs.WhileAsked = [&] {
    dialogWindow.show();
    dialogWindow.activateWindow();
    // Waits until the other window really has the keyboard. Without this the main window might not
    // have lost it, and the check after the dialog would prove nothing.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialogWindow));
  };
  // Load and Save are each tried once cancelled and once answered. The answered load names a file
  // that does not exist, so the way back through an error box is covered too.
  const struct {
    const char* name;
    PictureButton* command;
    std::optional<QString> answer;
  } cases[] = {
      {"load cancelled", main.Widgets().SpeedButton4, std::nullopt},
      {"load of a missing file", main.Widgets().SpeedButton4, Text(SaveFolder() / "missing.zlm")},
      {"save cancelled", main.Widgets().SpeedButton6, std::nullopt},
      {"save", main.Widgets().SpeedButton6, Text(SaveFolder() / "g.zlm")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.Answers = {c.answer};
    c.command->click();
    // Activation arrives as an event after the command has returned, so it is waited for and not
    // read at once.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_TRUE(main.Timer1->Enabled());
  }
  EXPECT_EQ(boxes.Boxes.size(), 1u);  // the missing file
}

// --- the start-up folder stays the program's ---

TEST_F(SavedGameTest, DialogsOpenBelowTheStartUpFolderAndDataIsFoundAfterwards) {
  TMain& main = StartGame();
  // Changed after the start, so the folder the dialogs open in must come from the paths given to
  // the window and not from the current directory.
  CurrentFolder elsewhere;  // where a dialog might have left the current directory
  dialogs.Answers = {std::nullopt, std::nullopt};
  main.Widgets().SpeedButton4->click();
  main.Widgets().SpeedButton6->click();
  for (const auto& call : dialogs.Calls) EXPECT_EQ(call.Folder, Text(SaveFolder()));
  main.Widgets().SpeedButton3->click();  // reads nothing new, but must not fail
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(main.State().Playing);
}

// --- the name label ---

struct PathCase {
  const char* name;
  const char* path;
  const char* shown;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class ShortenedPathTest : public ::testing::TestWithParam<PathCase> {};

// Up to 20 characters are shown whole; from 21 on, three dots stand before the last 21. The 30
// characters of /home/user/Data/Save/game1.zlm lose their first 9, which leaves
// "...r/Data/Save/game1.zlm".
TEST_P(ShortenedPathTest, ShowsShortPathsWholeAndLongOnesByTheirLast21Characters) {
  const PathCase& c = GetParam();
  EXPECT_EQ(ShortenedPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.shown));
}

// Twenty and twenty-one characters lie on both sides of the limit, and at twenty-one the dots make
// the label longer than the path. The emoji take two UTF-16 units each in a QString, so counting
// units instead of characters would cut a path that has to stay whole.
INSTANTIATE_TEST_SUITE_P(
    Paths, ShortenedPathTest,
    ::testing::Values(
        PathCase{"Fourteen", "/home/a/g.zlm0", "/home/a/g.zlm0"},
        PathCase{"Twenty", "/home/ab/cdefgh/.zlm", "/home/ab/cdefgh/.zlm"},
        PathCase{"TwentyOneShowsAllBehindTheDots", "/home/abc/cdefgh/.zlm",
                 ".../home/abc/cdefgh/.zlm"},
        PathCase{"ThirtyShowsCharacters10To30", "/home/user/Data/Save/game1.zlm",
                 "...r/Data/Save/game1.zlm"},
        PathCase{"CyrillicCountsCharacters", "/home/игрок/Сохранения/игра.zlm",
                 "...к/Сохранения/игра.zlm"},
        PathCase{"TwentyCyrillicWhole", "/дом/игрок/игра1.zlm", "/дом/игрок/игра1.zlm"},
        PathCase{"OutsideTheBasicPlaneCountsOnce", "/😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀.zlm", "/😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀.zlm"},
        PathCase{"Empty", "", ""}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(ShortenedPathLength, LongPathsAreShownIn24Characters) {
  // Runs from 21, the shortest path that gets the dots, up to 294. The result is 3 dots and 21
  // characters, and size() may count them because each of them is a single UTF-16 unit.
  for (int length = 21; length < 300; length += 7) {
    const QString path(length, QLatin1Char('x'));
    EXPECT_EQ(ShortenedPath(path).size(), 24);
  }
}

// --- Qt's own dialogs, as the program runs them ---

struct DialogCase {
  const char* name;
  bool save;
  // Null rejects the dialog; otherwise this is the text put into the name field.
  const char* typed;     // nothing: cancelled
  const char* expected;  // file name in the folder
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class RealDialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(RealDialogTest, OffersSavedGamesInTheFolderAndAddsTheSuffix) {
  const DialogCase& c = GetParam();
  CurrentFolder folder;
  const std::filesystem::path saves = folder.Path() / "Data/Save";
  std::filesystem::create_directories(saves);
  // The file merely has to exist for the dialog to offer it or write over it; its content plays no
  // part here.
  folder.Write("Data/Save/there.zlm", Bytes(RecordSize, 0));

  QFileDialog* seen = nullptr;
  QStringList filters;
  QString suffix;
  QString shownFolder;
  QString caption;
  // This flag and the next start out as the opposite of what is expected for a save, so a look at
  // the dialog that did not take place cannot pass as a good one.
  bool nonNative = false;
  bool confirmsOverwrite = true;
  QString acceptText;
  QString nameLabel;
  // Opening the dialog blocks until it is closed, so the look inside is queued beforehand and runs
  // from the dialog's own event loop. What it finds goes into the variables above, because the
  // dialog may be gone once the call returns.
  QTimer::singleShot(0, [&] {
    // The cast gives null if no file dialog is the active modal window; seen then stays null and
    // is reported after the call.
    seen = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!seen) return;
    filters = seen->nameFilters();
    suffix = seen->defaultSuffix();
    shownFolder = seen->directory().absolutePath();
    caption = seen->windowTitle();
    nonNative = seen->testOption(QFileDialog::DontUseNativeDialog);
    confirmsOverwrite = !seen->testOption(QFileDialog::DontConfirmOverwrite);
    // These children are found by the object names Qt gives them in its own dialog. A native
    // dialog would not have them.
    if (auto* box = seen->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
      // The button's text carries an & that marks its shortcut key, so it is taken out before the
      // comparison.
      if (QPushButton* accept = box->button(c.save ? QDialogButtonBox::Save : QDialogButtonBox::Open))
        acceptText = accept->text().remove(QLatin1Char('&'));
    }
    if (auto* label = seen->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
      nameLabel = label->text().remove(QLatin1Char('&'));
    auto* name = seen->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (c.typed && name) {
      // As a player does: type the name, press Return.
      name->setText(QString::fromUtf8(c.typed));
      // Return takes the dialog's normal way of accepting, which is where the default suffix is
      // added to the typed name.
      QTest::keyClick(name, Qt::Key_Return);
    } else {
      // Also reached when the name field was not found: the dialog has to be closed in either
      // case, or the blocking call below would not return.
      seen->reject();
    }
  });
  QtFileDialogs dialogs;
  const QString start = Text(saves);
  const std::optional<QString> chosen = c.save ? dialogs.SaveGame(nullptr, start)
                                               : dialogs.OpenGame(nullptr, start);
  // The pointer is just compared with null, not followed, since the dialog behind it may no longer
  // exist.
  ASSERT_NE(seen, nullptr) << "no file dialog was shown";
  EXPECT_EQ(filters, QStringList{"3D Zalmo Game (*.zlm)"});
  EXPECT_EQ(suffix, "zlm");
  EXPECT_EQ(shownFolder, QDir(start).absolutePath());
  EXPECT_TRUE(nonNative);
  EXPECT_EQ(caption, c.save ? "Сохранить игру" : "Загрузить игру");
  // Qt's own words in the dialog speak Russian too, where Qt's translations are installed.
  if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                    QStringLiteral("/qtbase_ru.qm"))) {
    EXPECT_EQ(acceptText, c.save ? "Сохранить" : "Открыть");
    EXPECT_EQ(nameLabel, "Имя файла:");
  }
  if (c.save) {
    // With Qt's question about overwriting switched off, the SaveOverAFile case is accepted by one
    // press of Return; a second box would wait for an answer that the test does not give.
    EXPECT_FALSE(confirmsOverwrite);
  }
  if (c.expected) {
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, Text(saves / c.expected));
  } else {
    EXPECT_FALSE(chosen);
  }
}

// A name without a suffix gets .zlm, so "game" becomes "game.zlm", and in the open dialog "there"
// finds "there.zlm". A suffix that was typed is kept, so "notes.txt" stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, RealDialogTest,
    ::testing::Values(DialogCase{"SaveAddsTheSuffix", true, "game", "game.zlm"},
                      DialogCase{"SaveKeepsAGivenSuffix", true, "notes.txt", "notes.txt"},
                      DialogCase{"SaveOverAFile", true, "there.zlm", "there.zlm"},
                      DialogCase{"SaveCancelled", true, nullptr, nullptr},
                      DialogCase{"OpenAFile", false, "there.zlm", "there.zlm"},
                      DialogCase{"OpenANameWithoutTheSuffix", false, "there", "there.zlm"},
                      DialogCase{"OpenCancelled", false, nullptr, nullptr}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace zalmo::ui::test
