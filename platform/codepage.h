// Names in the best-results file are stored one byte per character in code page 1251.
#pragma once

#include <string>

namespace zalmo::platform {

// Every character the code page lacks becomes '?'.
std::string ToCp1251(const std::u16string& text);
std::u16string FromCp1251(const std::string& bytes);

}  // namespace zalmo::platform
