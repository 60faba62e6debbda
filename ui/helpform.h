// The help window: a fixed text about the rules, the buttons, the keys and the options.
#pragma once

#include <QTextEdit>
#include <QPushButton>

#include "ui/sidewindow.h"

namespace zalmo::ui {

class THelp : public SideWindow {
 public:
  explicit THelp(SideWindowHost& host);

  void Button1Click();

  QTextEdit* Memo1;
  QPushButton* Button1;
};

// The help text, one line per entry.
QString HelpText();

}  // namespace zalmo::ui
