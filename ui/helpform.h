// The help window.
#pragma once

#include <QWidget>

namespace zalmo::ui {

class THelp : public QWidget {
  Q_OBJECT

 public:
  explicit THelp(QWidget* parent = nullptr);
};

extern THelp* Help;

}  // namespace zalmo::ui
