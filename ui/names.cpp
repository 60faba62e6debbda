// A player's name as the windows show and keep it.
#include "ui/names.h"

#include <algorithm>

#include "game/cham.h"

namespace zalmo::ui {

QString ShortenedPath(const QString& path) {
  constexpr qsizetype Whole = 20;
  constexpr qsizetype Kept = 21;  // one more than fits whole
  // Characters, not UTF-16 units: a character outside the basic plane counts once.
  const QList<uint> characters = path.toUcs4();
  if (characters.size() <= Whole) return path;
  const QList<uint> tail = characters.mid(characters.size() - Kept);
  return QStringLiteral("...") +
         QString::fromUcs4(reinterpret_cast<const char32_t*>(tail.constData()), tail.size());
}

QString KeptName(const QString& name) {
  // Counted by characters, so a letter beyond 16 bits is never cut in half.
  const QList<uint> characters = name.toUcs4();
  const auto* first = reinterpret_cast<const char32_t*>(characters.constData());
  return QString::fromUcs4(first, std::min<qsizetype>(characters.size(), qsizetype{ChamNameMax}));
}

}  // namespace zalmo::ui
