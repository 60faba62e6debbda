#include "ui/chamform.h"

namespace zalmo::ui {

TCham* Cham = nullptr;

TCham::TCham(QWidget* parent) : QWidget(parent) {}

}  // namespace zalmo::ui
