// The nine button strips: each icon drawn on the button's face, then the disabled face.
#pragma once

#include <QImage>
#include <QPainter>

#include <functional>

namespace zalmo::pictures {

void DrawNewGame(QPainter& p);
void DrawLoad(QPainter& p);
void DrawSave(QPainter& p);
void DrawHelp(QPainter& p);
void DrawAbout(QPainter& p);
void DrawOptions(QPainter& p);
void DrawBest(QPainter& p);
void DrawPause(QPainter& p);
void DrawExit(QPainter& p);

// The strip of one button (146 x 73): `icon` on the face, then the same disabled.
QImage ButtonStrip(const std::function<void(QPainter&)>& icon);

}  // namespace zalmo::pictures
