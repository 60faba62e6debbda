// The About window.
#pragma once

#include <QWidget>

namespace zalmo::ui {

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
};

extern TForm2* Form2;

}  // namespace zalmo::ui
