// A player's name as the windows show and keep it.
#pragma once

#include <QString>

namespace zalmo::ui {

// The name label's text before a player has a name.
inline const QString NoPlayerName = QStringLiteral("NONAME");

// The name label's text: a path of up to 20 characters whole, a longer one as "..." and
// its last 21 characters.
QString ShortenedPath(const QString& path);

// A name as the best-results table keeps it: its first 25 characters.
QString KeptName(const QString& name);

}  // namespace zalmo::ui
