#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>
#include <string>

#include "platform/error.h"

namespace zalmo::platform {

namespace {

constexpr const char* CodePageName = "windows-1251";
// What the converter writes for a character the code page lacks (ASCII SUB).
constexpr char Substitute = '\x1A';

void RequireValid(const QStringConverter& converter, const char* name) {
  if (!converter.isValid()) {
    throw Error(std::string("Кодовая страница «") + name +
                "» недоступна: имена лучших результатов не могут быть перекодированы");
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string ToCp1251(const std::u16string& text) {
  QStringEncoder encoder(CodePageName);
  RequireValid(encoder, CodePageName);
  std::string bytes;
  bytes.reserve(text.size());
  // One character at a time, so a character the code page lacks (or a broken surrogate) gives
  // exactly one '?', and a real SUB character is told from the converter's substitute.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) length = 2;
    const bool lone = length == 1 && (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]));
    if (lone || length == 2) {
      bytes += '?';  // the code page has nothing outside the Basic Multilingual Plane
    } else {
      const QByteArray one = encoder.encode(QStringView(&text[i], 1));
      const bool lacking = one.size() != 1 || (one[0] == Substitute && text[i] != Substitute);
      bytes += lacking ? '?' : one[0];
    }
    i += length;
  }
  return bytes;
}

std::u16string FromCp1251(const std::string& bytes) {
  QStringDecoder decoder(CodePageName);
  RequireValid(decoder, CodePageName);
  const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

}  // namespace zalmo::platform
