#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace zalmo::platform {
namespace {

struct CodeCase {
  std::u16string Text;
  std::string Bytes;
};

// Characters the code page has, with the bytes the best-results file holds for them.
TEST(CodePage1251, ConvertsBothWaysCharactersItHas) {
  const CodeCase cases[] = {
      {u"", ""},
      {u"None", "None"},
      {u"Player 1 (max)", "Player 1 (max)"},
      {u"Ё", "\xA8"},
      {u"ё", "\xB8"},
      {u"А", "\xC0"},
      {u"я", "\xFF"},
      {u"Безымянный", "\xC1\xE5\xE7\xFB\xEC\xFF\xED\xED\xFB\xE9"},
      {u"Ёжик ёлкин", "\xA8\xE6\xE8\xEA \xB8\xEB\xEA\xE8\xED"},
      {u"€", "\x88"},
      {u"№7", "\xB9" "7"},
      {u"Ґґ Її Єє", "\xA5\xB4 \xAF\xBF \xAA\xBA"},
      {u"«»—", "\xAB\xBB\x97"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(ToCp1251(c.Text), c.Bytes);
    EXPECT_EQ(FromCp1251(c.Bytes), c.Text);
  }
}

TEST(CodePage1251, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += char(b);
  const std::u16string text = FromCp1251(all);
  EXPECT_EQ(text.size(), all.size());
  EXPECT_EQ(ToCp1251(text), all);
}

// Each character the code page lacks becomes exactly one '?', whatever its UTF-16 length.
TEST(CodePage1251, CharactersItLacksBecomeOneQuestionMarkEach) {
  const CodeCase cases[] = {
      {u"中", "?"},
      {u"ü", "?"},
      {u"😀", "?"},                        // outside the BMP: two UTF-16 units, one character
      {u"Игрок中😀1", "\xC8\xE3\xF0\xEE\xEA??1"},
      {u"a\xD800z", "a?z"},               // lone high surrogate
      {u"a\xDC00z", "a?z"},               // lone low surrogate
      {u"\xD83D", "?"},                    // high surrogate at the very end
      {u"\x1A", "\x1A"},                  // a real SUB control character stays itself
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(ToCp1251(c.Text), c.Bytes);
  }
}

}  // namespace
}  // namespace zalmo::platform
