// The owner of the main window's five side windows.
#include "ui/sidewindows.h"

#include "ui/about.h"
#include "ui/chamform.h"
#include "ui/helpform.h"
#include "ui/optform.h"
#include "ui/pnform.h"

namespace zalmo::ui {

SideWindows::SideWindows(SideWindowHost& host) : host_(host) {}

SideWindows::~SideWindows() = default;

void SideWindows::Make() {
  if (help_) return;
  help_ = std::make_unique<THelp>(host_);
  opt_ = std::make_unique<TOpt>(host_);
  cham_ = std::make_unique<TCham>(host_);
  pname_ = std::make_unique<TPName>(host_);
  form2_ = std::make_unique<TForm2>(host_);
}

}  // namespace zalmo::ui
