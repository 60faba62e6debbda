// Game keys by their place on the keyboard, and the filter that hands them to the main window.
#include "ui/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <linux/input-event-codes.h>

namespace zalmo::ui {

namespace {

// X11 numbers a key by its evdev code plus 8.
constexpr quint32 X11(int evdevCode) { return static_cast<quint32>(evdevCode + 8); }

}  // namespace

zalmo::Key KeyAtScanCode(quint32 scanCode) {
  switch (scanCode) {
    case X11(KEY_SPACE): return Key::Space;
    case X11(KEY_LEFT): return Key::Left;
    case X11(KEY_UP): return Key::Up;
    case X11(KEY_RIGHT): return Key::Right;
    case X11(KEY_DOWN): return Key::Down;
    case X11(KEY_Q): return Key::Q;
    case X11(KEY_W): return Key::W;
    case X11(KEY_E): return Key::E;
    case X11(KEY_A): return Key::A;
    case X11(KEY_S): return Key::S;
    default: return Key::Other;
  }
}

zalmo::Key KeyOfQtKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Q: return Key::Q;
    case Qt::Key_W: return Key::W;
    case Qt::Key_E: return Key::E;
    case Qt::Key_A: return Key::A;
    case Qt::Key_S: return Key::S;
    default: return Key::Other;
  }
}

zalmo::Key GameKey(const QKeyEvent& event) {
  const quint32 scanCode = event.nativeScanCode();
  if (scanCode == 0) return KeyOfQtKey(event.key());  // no scan codes on this platform
  const Key atPlace = KeyAtScanCode(scanCode);
  if (atPlace != Key::Other) return atPlace;
  // The keypad's arrows (NumLock off) act as arrows; letters count only by their place.
  const Key meant = KeyOfQtKey(event.key());
  switch (meant) {
    case Key::Space:
    case Key::Left:
    case Key::Up:
    case Key::Right:
    case Key::Down:
      return meant;
    default:
      return Key::Other;
  }
}

KeyFilter::KeyFilter(QWidget* window, QWidget* controls, Handler keyDown, Handler keyUp)
    : QObject(window),
      window_(window),
      controls_(controls),
      keyDown_(std::move(keyDown)),
      keyUp_(std::move(keyUp)) {}

bool KeyFilter::ForWindow(QObject* receiver) const {
  // The platform window passes the key on to a widget: it is taken there, once.
  if (!receiver->isWidgetType()) return false;
  const auto* widget = static_cast<QWidget*>(receiver);
  return widget == window_ || window_->isAncestorOf(widget) ||
         (controls_ && (widget == controls_ || controls_->isAncestorOf(widget)));
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  // A disabled main window takes no key, nor one while it is not the active window.
  if (!window_->isEnabled() || QApplication::activeWindow() != window_) return false;
  if (!ForWindow(watched)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  key->accept();
  if (type == QEvent::KeyPress) {
    keyDown_(GameKey(*key));
  } else if (!key->isAutoRepeat()) {
    keyUp_(GameKey(*key));
  }
  return true;
}

}  // namespace zalmo::ui
