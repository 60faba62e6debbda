// Names in the best-results file are stored one byte per character in code page 1251.
#pragma once

#include <string>

namespace zalmo::platform {

// Throws, with a sentence for the player, when the system cannot convert to the code page.
void RequireCodePage(const char* name);

// Every character the code page lacks becomes '?'.
std::string ToCp1251(const std::u16string& text);
std::u16string FromCp1251(const std::string& bytes);

}  // namespace zalmo::platform
