// The best-results window and the table's part in the end of a game.
#pragma once

#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <filesystem>

#include "game/cham.h"
#include "ui/sidewindow.h"
#include "ui/widgets.h"

namespace zalmo::ui {

class TPName;

class TCham : public SideWindow {
 public:
  // Every score's right edge, whatever its width.
  static constexpr int ScoreRight = 278;
  // The least room between a name and its score, in pixels.
  static constexpr int NameScoreGap = 6;

  explicit TCham(SideWindowHost& host);

  void Button1Click();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  BevelLine* Bevel1;
  std::array<QLabel*, ChamPlaces> PlaceLabels;  // Label4 to Label8
  std::array<QLabel*, ChamPlaces> PlayerNames;  // PlayerName1 to PlayerName5
  std::array<QLabel*, ChamPlaces> Scores;       // P1 to P5
  BevelLine* Bevel2;
  QPushButton* Button1;

 protected:
  // Shows the table as the file holds it now.
  void Fill() override;
};

// The end of a game, once Playing is clear and the fall timer stopped: a score that enters
// the table asks for the player's name, any other shows "Игра закончена.". A table that
// cannot be read is reported and nothing else happens.
void ConsultBestResults(SideWindowHost& host, TPName& nameWindow, std::uint16_t score);

// Reads the table in `file` again and puts the name with the score in its place, above equal scores;
// the last place drops out. Throws when the table cannot be read or written. When no place
// fits (the file changed since the game ended), nothing is written.
void AddBestResult(const std::filesystem::path& file, const QString& playerName,
                   std::uint16_t score);

}  // namespace zalmo::ui
