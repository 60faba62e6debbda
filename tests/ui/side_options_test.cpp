// The options window shows the settings file at every opening and writes it only on OK.
#include <QTest>

#include "tests/ui/side_fixture.h"
#include "ui/optform.h"

namespace zalmo::ui::testing {
namespace {

using OptionsTest = SideTest;

TEST_F(OptionsTest, EveryOpeningSetsTheControlsFromTheFile) {
  struct Case {
    std::vector<std::uint8_t> file;
    bool checked;
    int position;
  };
  const Case cases[] = {
      {{0, 0, 190, 0}, false, 1},
      {{7, 0, 100, 0}, true, 10},
      {{1, 0, 5, 0}, true, 20},
      {{1, 0, 0xFF, 0xFF}, true, 1},  // read as unsigned: 65535, far beyond the slowest
      {{0, 9, 95, 0, 42}, false, 11},  // bytes past the record are not read
  };
  TOpt opt(host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    WriteBytes(Sys("Opt.zdt"), c.file);
    // Whatever the controls showed last time is overwritten.
    opt.CheckBox1->setChecked(!c.checked);
    opt.TrackBar1->setValue(c.position == 1 ? 2 : 1);
    ASSERT_TRUE(opt.Open());
    EXPECT_EQ(opt.CheckBox1->isChecked(), c.checked);
    EXPECT_EQ(opt.TrackBar1->value(), c.position);
    opt.Button2Click();
  }
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(OptionsTest, OkWritesMusicAndIntervalAndGivesTheGameBack) {
  struct Case {
    bool checked;
    int position;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {false, 1, {0, 0, 190, 0}},
      {true, 10, {1, 0, 100, 0}},
      {true, 19, {1, 0, 10, 0}},
      {false, 20, {0, 0, 0, 0}},
  };
  host.playing = true;
  TOpt opt(host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    WriteBytes(Sys("Opt.zdt"), {1, 0x55, 100, 0, 0x77});
    ASSERT_TRUE(opt.Open());
    opt.CheckBox1->setChecked(c.checked);
    opt.TrackBar1->setValue(c.position);
    opt.Button1->click();
    EXPECT_EQ(ReadBytes(Sys("Opt.zdt")), c.bytes);
    EXPECT_FALSE(opt.isVisible());
    EXPECT_TRUE(host.MainEnabled());
    EXPECT_TRUE(host.timerRunning);

    // What OK wrote opens at the same place.
    ASSERT_TRUE(opt.Open());
    EXPECT_EQ(opt.TrackBar1->value(), c.position);
    EXPECT_EQ(opt.CheckBox1->isChecked(), c.checked);
    opt.Button2Click();
  }
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(OptionsTest, EnterPressesOk) {
  WriteBytes(Sys("Opt.zdt"), {1, 0, 100, 0});
  TOpt opt(host);
  ASSERT_TRUE(opt.Open());
  opt.CheckBox1->setChecked(false);
  QTest::keyClick(&opt, Qt::Key_Return);
  EXPECT_EQ(ReadBytes(Sys("Opt.zdt")), (std::vector<std::uint8_t>{0, 0, 100, 0}));
  EXPECT_FALSE(opt.isVisible());
}

TEST_F(OptionsTest, CancelCloseBoxAndEscapeLeaveTheFileAsItWas) {
  const std::vector<std::uint8_t> before = {3, 0x55, 95, 0, 0xAA};
  WriteBytes(Sys("Opt.zdt"), before);
  TOpt opt(host);
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(opt.Open());
    opt.CheckBox1->setChecked(false);
    opt.TrackBar1->setValue(20);
    if (way == 0) opt.Button2->click();
    if (way == 1) opt.close();
    if (way == 2) QTest::keyClick(&opt, Qt::Key_Escape);
    EXPECT_FALSE(opt.isVisible());
    EXPECT_EQ(ReadBytes(Sys("Opt.zdt")), before);
  }
}

TEST_F(OptionsTest, UnreadableFileIsReportedAndTheGameGoesOn) {
  struct Case {
    const char* name;
    bool present;
    std::vector<std::uint8_t> file;
  };
  const Case cases[] = {{"missing", false, {}}, {"empty", true, {}}, {"short", true, {1, 0, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Sys("Opt.zdt"));
    if (c.present) WriteBytes(Sys("Opt.zdt"), c.file);
    host.errors.clear();
    host.playing = true;
    host.timerRunning = true;
    TOpt opt(host);
    EXPECT_FALSE(opt.Open());
    EXPECT_FALSE(opt.isVisible());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("Opt.zdt"), std::string::npos) << host.errors[0];
    EXPECT_TRUE(host.MainEnabled());
    EXPECT_TRUE(host.timerRunning);
    EXPECT_EQ(std::filesystem::exists(Sys("Opt.zdt")), c.present);
  }
}

TEST_F(OptionsTest, FailedWriteIsReportedAndTheWindowStaysOpen) {
  const std::vector<std::uint8_t> before = {1, 0, 100, 0};
  WriteBytes(Sys("Opt.zdt"), before);
  host.playing = true;
  TOpt opt(host);
  ASSERT_TRUE(opt.Open());
  // A folder where the file should be: nothing can be moved over it.
  const auto file = Sys("Opt.zdt");
  std::filesystem::rename(file, host.dir / "kept");
  std::filesystem::create_directory(file);
  opt.Button1->click();
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("Opt.zdt"), std::string::npos) << host.errors[0];
  EXPECT_TRUE(opt.isVisible());
  EXPECT_FALSE(host.MainEnabled());
  EXPECT_FALSE(host.timerRunning);

  // With the file back, OK tries again and succeeds.
  std::filesystem::remove(file);
  std::filesystem::rename(host.dir / "kept", file);
  opt.TrackBar1->setValue(1);
  opt.Button1->click();
  EXPECT_FALSE(opt.isVisible());
  EXPECT_EQ(ReadBytes(file), (std::vector<std::uint8_t>{1, 0, 190, 0}));
  EXPECT_TRUE(host.timerRunning);
}

}  // namespace
}  // namespace zalmo::ui::testing
