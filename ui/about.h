// The About window: the program's picture, name and version, and who makes it.
#pragma once

#include <QLabel>
#include <QPushButton>

#include "ui/sidewindow.h"
#include "ui/widgets.h"

namespace zalmo::ui {

class TForm2 : public SideWindow {
 public:
  explicit TForm2(SideWindowHost& host);

  void Button1Click();

  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label2;
  BevelLine* Bevel1;
  QLabel* Label3;
  QLabel* Label4;
  BevelLine* Bevel2;
  QLabel* Label5;
  QPushButton* Button1;
};

}  // namespace zalmo::ui
