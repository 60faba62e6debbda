// Whether a message is a sentence a Russian player reads: it opens with a Cyrillic capital,
// and Latin words stand only inside «quotes» (file names), inside (a detail, such as a
// library's own English cause), or are names the game's texts keep as they are.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zalmo::test {

inline ::testing::AssertionResult IsRussianSentence(std::string_view text) {
  // The UTF-8 bytes of the Cyrillic capitals А..Я and Ё: D0 90..AF, D0 81.
  const auto cyrillicCapital = [](std::string_view s) {
    return s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0xD0 &&
           ((static_cast<unsigned char>(s[1]) >= 0x90 && static_cast<unsigned char>(s[1]) <= 0xAF) ||
            static_cast<unsigned char>(s[1]) == 0x81);
  };
  if (!cyrillicCapital(text))
    return ::testing::AssertionFailure() << "does not open with a Cyrillic capital: " << text;
  static constexpr std::string_view Names[] = {"FluidSynth", "General", "MIDI"};
  int quoted = 0, detail = 0;
  std::string word;
  const auto endWord = [&]() -> bool {
    bool named = word.empty();
    for (std::string_view name : Names) named = named || word == name;
    word.clear();
    return named;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("«")) ++quoted;
    if (rest.starts_with("»") && quoted > 0) --quoted;
    if (text[i] == '(') ++detail;
    if (text[i] == ')' && detail > 0) --detail;
    const char c = text[i];
    const bool latin = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (latin && quoted == 0 && detail == 0) {
      word += c;
    } else if (!endWord()) {
      return ::testing::AssertionFailure() << "a Latin word outside quotes and details: " << text;
    }
  }
  if (!endWord())
    return ::testing::AssertionFailure() << "a Latin word outside quotes and details: " << text;
  return ::testing::AssertionSuccess();
}

}  // namespace zalmo::test
