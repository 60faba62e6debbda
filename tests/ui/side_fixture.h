// The side-window tests: the program's windows started in a scratch folder, and a game that
// can be ended with any score.
#pragma once

#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

namespace zalmo::ui::test {

// Types any text, letters outside ASCII included, one key event per character.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                        Qt::NoModifier);
  }
}

class SideWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    WriteGoodData();
    Start();
  }

  TMain& Main() { return *window; }
  // The main window's side windows, nullptr before they are made.
  THelp* Help() const { return window->Sides().Help(); }
  TOpt* Opt() const { return window->Sides().Opt(); }
  TCham* Cham() const { return window->Sides().Cham(); }
  TPName* PName() const { return window->Sides().PName(); }
  TForm2* Form2() const { return window->Sides().Form2(); }
  std::filesystem::path Sys(const char* name) const { return folder.Path() / "Data" / "Sys" / name; }

  Bytes ReadBytes(const std::filesystem::path& path) const { return ReadAll(path); }

  // Place 1..5 of a best-results file: the name's bytes and the score.
  static std::pair<std::string, std::uint16_t> Place(const Bytes& table, int place) {
    const std::size_t at = static_cast<std::size_t>(place - 1) * 28;
    return {std::string(table.begin() + static_cast<std::ptrdiff_t>(at + 1),
                        table.begin() + static_cast<std::ptrdiff_t>(at + 1 + table[at])),
            static_cast<std::uint16_t>(table[at + 26] | table[at + 27] << 8)};
  }

  // Ends the running game through the fall step: the well is full, the piece cannot take its
  // first step.
  void EndGameWith(std::uint16_t score) {
    if (!Main().State().Playing) Main().Widgets().SpeedButton3->click();
    Game& game = Main().State();
    for (int x = InteriorFirst; x <= InteriorLastXY; ++x)
      for (int y = InteriorFirst; y <= InteriorLastXY; ++y)
        for (int z = InteriorFirst; z <= InteriorLastZ; ++z) game.S.BasePole.at(x, y, z).Count = 1;
    game.S.Score = score;
    game.S.BlockZ = 1;
    Main().Move();
    ASSERT_FALSE(game.Playing);
  }

  // The texts of the error boxes, or of the simple message boxes, shown so far.
  std::vector<QString> Texts(bool errors) const {
    std::vector<QString> texts;
    for (const Shown& box : boxes.Boxes) {
      if (box.Error == errors) texts.push_back(box.Text);
    }
    return texts;
  }
  std::vector<QString> Errors() const { return Texts(true); }
  std::vector<QString> MessageTexts() const { return Texts(false); }
};

}  // namespace zalmo::ui::test
