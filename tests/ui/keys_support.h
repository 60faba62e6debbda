// What the keyboard and saved-game window tests share: key events as the platform sends
// them, a window that has the keyboard, and the well's picture drawn from a given well.
#pragma once

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "fixture.h"
#include "tests/support/drawn_well.h"

namespace zalmo::ui::test {

// Linux keycodes (evdev + 8) of the game keys and of Enter.
namespace Scan {
inline constexpr quint32 Space = 65, Left = 113, Up = 111, Right = 114, Down = 116;
inline constexpr quint32 Q = 24, W = 25, E = 26, A = 38, S = 39, Enter = 36;
}  // namespace Scan

struct KeyStroke {
  int Key;                // Qt::Key as the layout reports it
  quint32 ScanCode = 0;   // 0: the platform has none
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

// Sends one key event the way the platform hands it to the focused widget.
inline void SendKey(QWidget* to, QEvent::Type type, const KeyStroke& key, bool autoRepeat = false) {
  QKeyEvent event(type, key.Key, key.Modifiers, key.ScanCode, 0, 0, QString(), autoRepeat);
  QApplication::sendEvent(to, &event);
}
inline void Press(QWidget* to, const KeyStroke& key, bool autoRepeat = false) {
  SendKey(to, QEvent::KeyPress, key, autoRepeat);
}
inline void Release(QWidget* to, const KeyStroke& key, bool autoRepeat = false) {
  SendKey(to, QEvent::KeyRelease, key, autoRepeat);
}
// A held key as X11 reports it: each repeat is a release and a press, both auto-repeat.
inline void Repeat(QWidget* to, const KeyStroke& key) {
  Release(to, key, true);
  Press(to, key, true);
}

using support::Drawn;

inline bool SamePicture(const QImage& shown, const TPole& pole) {
  return shown.convertToFormat(QImage::Format_RGB32) == Drawn(pole);
}

// A start-up folder with one shape five times and an interval so long that only the tests'
// own calls move the piece; the window shown and active, so it has the keyboard.
class KeyboardWindowTest : public MainWindowTest {
 protected:
  TMain& StartWith(const TBlock& shape) {
    WriteGoodData(0, 65535);
    folder.Write("Data/Sys/blocks.dat", Pieces(Library(shape)));
    TMain& main = Start();
    main.show();
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    return main;
  }

  // Puts the piece with its box at (x, y, z) and composes it there.
  static void PlacePiece(TMain& main, int x, int y, int z) {
    main.State().S.BlockX = x;
    main.State().S.BlockY = y;
    main.State().S.BlockZ = z;
    main.Move();
  }
};

// A piece of four cubes with a corner at box cell (2, 2, 2) and one arm along each axis:
// each of the three turns gives a shape of its own.
inline TBlock Tripod() { return Cubes({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {2, 2, 3}}); }

}  // namespace zalmo::ui::test
