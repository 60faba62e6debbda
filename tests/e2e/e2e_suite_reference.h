// The main window as the project draws it off screen, in this process: what the real program's
// panels and labels must look like on the X screen, pixel for pixel.
#pragma once

#include <cstdint>
#include <string>

#include "e2e_suite_support.h"

namespace zalmo::e2e {

// The whole 800 x 600 main window just after start-up, with the score label showing `score`
// and the name label `name`, drawn by the program's own window code on Qt's offscreen platform.
Shot MainWindowAsDrawn(std::uint16_t score, const std::string& name = "NONAME");

}  // namespace zalmo::e2e
