/*
 * Reduces Qt's screens to plain sizes, lets the platform code choose among them by index, and maps
 * that index back to a screen.
 */
#include "ui/layoutscreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <vector>

#include "platform/display.h"

namespace zalmo::ui {

QScreen* LayoutScreen(QScreen* own) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  std::vector<platform::ScreenSize> sizes;
  for (const QScreen* screen : screens) {
    sizes.push_back({screen->geometry().width(), screen->geometry().height()});
  }
  // Both lists share one order, so indexes match; an unlisted or null `own` goes in as -1.
  const int chosen = platform::ChooseScreen(sizes, static_cast<int>(screens.indexOf(own)));
  return chosen < 0 ? nullptr : screens[chosen];
}

}  // namespace zalmo::ui
