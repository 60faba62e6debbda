#include "ui/optform.h"

namespace zalmo::ui {

TOpt* Opt = nullptr;

TOpt::TOpt(QWidget* parent) : QWidget(parent) {}

}  // namespace zalmo::ui
