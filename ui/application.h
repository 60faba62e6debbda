// What the program sets up before its first window: title, style, palette and fonts.
#pragma once

#include <QFont>

class QApplication;

namespace zalmo::ui {

// Sizes are pixels as the layout was drawn at 96 dots per inch: 8 points are 11 pixels.
inline constexpr int SmallFontPixels = 11;

// The windows' own font, "MS Sans Serif" at 8 points, through the substitutes below.
QFont FormFont();

// The design's Windows font families mapped to fonts of this machine.
void InstallFontSubstitutes();

// Qt's own texts (the file dialogs above all) in Russian, like the rest of the game; false
// where Qt's translations (package qt6-translations-l10n) are not installed.
bool InstallQtTranslation(QApplication& app);

// Title "Zalmo", the Fusion style with its own palette (the look does not depend on a desktop
// theme), the font substitutes, the windows' font and Qt's Russian texts.
void SetUpApplication(QApplication& app);

}  // namespace zalmo::ui
