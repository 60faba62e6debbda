// The main window as the project draws it off screen, in this process: what the real program's
// panels and labels must look like on the X screen, pixel for pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "e2e_suite_support.h"

namespace zalmo::e2e {

// The whole 800 x 600 main window just after start-up, with the score label showing `score`
// and the name label `name`, drawn by the program's own window code on Qt's offscreen platform.
Shot MainWindowAsDrawn(std::uint16_t score, const std::string& name = "NONAME");

// The best-results window's client area as the program draws it off screen for this table
// (names in code page 1251), with where each place's name and score labels lie in it.
struct BestResultsDrawing {
  Shot client;
  std::array<std::pair<int, int>, 5> nameColumns;   // first and last column of the label
  std::array<std::pair<int, int>, 5> scoreColumns;
  std::array<std::pair<int, int>, 5> rows;          // first and last row
};
BestResultsDrawing BestResultsAsDrawn(const Places& table);

}  // namespace zalmo::e2e
