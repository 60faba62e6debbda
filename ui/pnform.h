// The name window, asked at the end of a game that enters the best results.
#pragma once

#include <QWidget>

namespace zalmo::ui {

class TPName : public QWidget {
  Q_OBJECT

 public:
  explicit TPName(QWidget* parent = nullptr);
};

extern TPName* PName;

}  // namespace zalmo::ui
