// The best-results window.
#pragma once

#include <QWidget>

namespace zalmo::ui {

class TCham : public QWidget {
  Q_OBJECT

 public:
  explicit TCham(QWidget* parent = nullptr);
};

extern TCham* Cham;

}  // namespace zalmo::ui
