#include "ui/pnform.h"

namespace zalmo::ui {

TPName* PName = nullptr;

TPName::TPName(QWidget* parent) : QWidget(parent) {}

}  // namespace zalmo::ui
