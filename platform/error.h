// The program's own errors: their text is written for the player, in Russian, and is shown
// as it stands. Anything else that reaches a player is worded by ErrorText (errortext.h).
#pragma once

#include <stdexcept>

namespace zalmo::platform {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zalmo::platform
