// The game keys: which key an event is, and a filter that gives the main window every key
// before any of its controls sees it.
#pragma once

#include <QObject>

#include <functional>

#include "game/game.h"

class QKeyEvent;
class QWidget;

namespace zalmo::ui {

// The key by its place on the keyboard, so that a Russian layout plays the same and Shift,
// Ctrl and Alt change nothing. Platforms without scan codes fall back to Qt's key.
zalmo::Key GameKey(const QKeyEvent& event);

// The key at a Linux keycode (the kernel's evdev code plus 8, as X11 and Wayland report it).
zalmo::Key KeyAtScanCode(quint32 scanCode);
// The key by its meaning: Space, the arrows (keypad ones too) and the Latin letters.
zalmo::Key KeyOfQtKey(int qtKey);

// Installed on the application: while `window` is enabled and the active window, every key
// press and release meant for it or one of its controls goes to the handlers and no further,
// so no button, check box or slider takes Space or an arrow for itself. The window system's
// repeat of a held key arrives as a release and a press, both marked auto-repeat: the press
// is a full key-down, the release is not a key-up.
class KeyFilter : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(zalmo::Key)>;

  // `controls` is searched as well: widgets shown through a graphics view have their own top.
  KeyFilter(QWidget* window, QWidget* controls, Handler keyDown, Handler keyUp);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ForWindow(QObject* receiver) const;

  QWidget* window_;
  QWidget* controls_;
  Handler keyDown_;
  Handler keyUp_;
};

}  // namespace zalmo::ui
