// The options window.
#pragma once

#include <QWidget>

namespace zalmo::ui {

class TOpt : public QWidget {
  Q_OBJECT

 public:
  explicit TOpt(QWidget* parent = nullptr);
};

extern TOpt* Opt;

}  // namespace zalmo::ui
