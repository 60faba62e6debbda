// The options window shows the settings file at every opening and writes it only on OK; the
// running game keeps its speed and music.
#include <QTest>

#include "side_fixture.h"

namespace zalmo::ui::test {
namespace {

class OptionsTest : public SideWindowTest {
 protected:
  TOpt& Open() {
    Main().Widgets().SpeedButton8->click();
    return *Opt();
  }
};

TEST_F(OptionsTest, EveryOpeningSetsTheControlsFromTheFile) {
  struct Case {
    Bytes file;
    bool checked;
    int position;
  };
  const Case cases[] = {
      {{0, 0, 190, 0}, false, 1},
      {{7, 0, 100, 0}, true, 10},
      {{1, 0, 5, 0}, true, 20},
      {{1, 0, 0xFF, 0xFF}, true, 1},   // read as unsigned: 65535, far beyond the slowest
      {{0, 9, 95, 0, 42}, false, 11},  // bytes past the record are not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    folder.Write("Data/Sys/Opt.zdt", c.file);
    // Whatever the controls showed last time is overwritten.
    Opt()->CheckBox1->setChecked(!c.checked);
    Opt()->TrackBar1->setValue(c.position == 1 ? 2 : 1);
    TOpt& opt = Open();
    ASSERT_TRUE(opt.isVisible());
    EXPECT_EQ(opt.CheckBox1->isChecked(), c.checked);
    EXPECT_EQ(opt.TrackBar1->value(), c.position);
    opt.Button2->click();
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(OptionsTest, OkWritesTheFileAndLeavesTheRunningGameAsItIs) {
  struct Case {
    bool checked;
    int position;
    Bytes bytes;
  };
  const Case cases[] = {
      {false, 1, {0, 0, 190, 0}},
      {true, 10, {1, 0, 100, 0}},
      {true, 19, {1, 0, 10, 0}},
      {false, 20, {0, 0, 0, 0}},
  };
  const int interval = Main().Timer1->Interval();
  const int players = music.Created;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    folder.Write("Data/Sys/Opt.zdt", {1, 0x55, 100, 0, 0x77});
    TOpt& opt = Open();
    opt.CheckBox1->setChecked(c.checked);
    opt.TrackBar1->setValue(c.position);
    opt.Button1->click();
    EXPECT_EQ(ReadBytes(Sys("Opt.zdt")), c.bytes);
    EXPECT_FALSE(opt.isVisible());
    EXPECT_TRUE(Main().isEnabled());
    EXPECT_TRUE(Main().Timer1->Enabled());
    EXPECT_EQ(Main().Timer1->Interval(), interval);
    EXPECT_EQ(music.Created, players);

    // What OK wrote opens at the same place.
    Open();
    EXPECT_EQ(opt.TrackBar1->value(), c.position);
    EXPECT_EQ(opt.CheckBox1->isChecked(), c.checked);
    opt.Button2->click();
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(OptionsTest, EnterPressesOk) {
  TOpt& opt = Open();
  opt.CheckBox1->setChecked(false);
  opt.TrackBar1->setValue(12);
  QTest::keyClick(&opt, Qt::Key_Return);
  EXPECT_EQ(ReadBytes(Sys("Opt.zdt")), (Bytes{0, 0, 80, 0}));
  EXPECT_FALSE(opt.isVisible());
}

TEST_F(OptionsTest, CancelCloseBoxAndEscapeLeaveTheFileAsItWas) {
  const Bytes before = {3, 0x55, 95, 0, 0xAA};
  folder.Write("Data/Sys/Opt.zdt", before);
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    TOpt& opt = Open();
    opt.CheckBox1->setChecked(false);
    opt.TrackBar1->setValue(20);
    if (way == 0) opt.Button2->click();
    if (way == 1) opt.close();
    if (way == 2) QTest::keyClick(&opt, Qt::Key_Escape);
    EXPECT_FALSE(opt.isVisible());
    EXPECT_EQ(ReadBytes(Sys("Opt.zdt")), before);
  }
}

// A file that cannot be read is told while the game stands still; the window then opens on
// the design's values (music on, an interval of 100), whatever it showed last, so that its OK
// can mend the file. Cancel leaves the file as it was.
TEST_F(OptionsTest, UnreadableFileIsReportedAndTheWindowOpensOnTheDesignValues) {
  struct Case {
    const char* name;
    bool present;
    Bytes file;
  };
  const Case cases[] = {{"missing", false, {}}, {"empty", true, {}}, {"short", true, {0, 0, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Sys("Opt.zdt"));
    if (c.present) folder.Write("Data/Sys/Opt.zdt", c.file);
    boxes.Boxes.clear();
    Opt()->CheckBox1->setChecked(false);
    Opt()->TrackBar1->setValue(20);
    TOpt& opt = Open();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Error);
    EXPECT_TRUE(boxes.Boxes[0].Text.contains("Opt.zdt")) << boxes.Boxes[0].Text.toStdString();
    EXPECT_FALSE(boxes.Boxes[0].TimerRunning);
    ASSERT_TRUE(opt.isVisible());
    EXPECT_TRUE(opt.CheckBox1->isChecked());
    EXPECT_EQ(opt.TrackBar1->value(), 10);
    EXPECT_FALSE(Main().isEnabled());
    opt.Button2->click();
    EXPECT_TRUE(Main().isEnabled());
    EXPECT_TRUE(Main().Timer1->Enabled());
    EXPECT_EQ(std::filesystem::exists(Sys("Opt.zdt")), c.present);
    if (c.present) {
      EXPECT_EQ(ReadBytes(Sys("Opt.zdt")), c.file);
    }
  }
  // OK writes a whole file in the place of a missing one.
  Open().Button1->click();
  EXPECT_EQ(ReadBytes(Sys("Opt.zdt")), (Bytes{1, 0, 100, 0}));
}

TEST_F(OptionsTest, FailedWriteIsReportedAndTheWindowStaysOpen) {
  TOpt& opt = Open();
  // A folder where the file should be: nothing can be moved over it.
  const auto file = Sys("Opt.zdt");
  std::filesystem::rename(file, folder.Path() / "kept");
  std::filesystem::create_directory(file);
  opt.Button1->click();
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains("Opt.zdt")) << errors[0].toStdString();
  EXPECT_TRUE(opt.isVisible());
  EXPECT_FALSE(Main().isEnabled());
  EXPECT_FALSE(Main().Timer1->Enabled());

  // With the file back, OK tries again and succeeds.
  std::filesystem::remove(file);
  std::filesystem::rename(folder.Path() / "kept", file);
  opt.TrackBar1->setValue(1);
  opt.Button1->click();
  EXPECT_FALSE(opt.isVisible());
  EXPECT_EQ(ReadBytes(file), (Bytes{0, 0, 190, 0}));
  EXPECT_TRUE(Main().Timer1->Enabled());
}

}  // namespace
}  // namespace zalmo::ui::test
