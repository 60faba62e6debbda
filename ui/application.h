// What the program sets up before its first window: title, style, palette and fonts.
#pragma once

#include <QApplication>
#include <QFont>

#include <exception>
#include <functional>

namespace zalmo::ui {

class MessageBoxes;

// The application object, and the last place that catches an error: one that escaped an event
// handler past the handlers' own guard has been unwound through Qt's code, which Qt does not
// promise to survive. The player is told once, in the error box, and then the program ends.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv) : QApplication(argc, argv) {}

  // Where such an error is reported (nowhere when nullptr), and how the program then ends; by
  // default the event loop ends with a failure status.
  void SetErrorBoxes(MessageBoxes* boxes, std::function<void()> end = {});

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void Escaped(const std::exception_ptr& error);

  MessageBoxes* boxes_ = nullptr;
  std::function<void()> end_;
  bool ending_ = false;
};

// What the player is told of an error that ends the program.
QString FatalErrorText(const std::exception_ptr& error);

// Sizes are pixels as the layout was drawn at 96 dots per inch: 8 points are 11 pixels.
inline constexpr int SmallFontPixels = 11;

// The windows' own font, "MS Sans Serif" at 8 points, through the substitutes below.
QFont FormFont();

// The design's Windows font families mapped to fonts of this machine.
void InstallFontSubstitutes();

// Qt's own texts (the file dialogs above all) in Russian, like the rest of the game; false
// where Qt's translations (package qt6-translations-l10n) are not installed.
bool InstallQtTranslation(QApplication& app);

// UTF-8 characters in every locale, title "Zalmo", the Fusion style with its own palette (the
// look does not depend on a desktop theme), the font substitutes, the windows' font, Qt's
// Russian texts, and no dialog left minimised.
void SetUpApplication(QApplication& app);

}  // namespace zalmo::ui
