#include "ui/helpform.h"

namespace zalmo::ui {

THelp* Help = nullptr;

THelp::THelp(QWidget* parent) : QWidget(parent) {}

}  // namespace zalmo::ui
