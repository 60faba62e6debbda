#include "ui/about.h"

namespace zalmo::ui {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QWidget(parent) {}

}  // namespace zalmo::ui
