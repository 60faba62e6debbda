// The options window: background music on or off and the game speed, kept in the settings
// file for the next start of the program.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>

#include "ui/sidewindow.h"

namespace zalmo::ui {

// A settings file that cannot be read is reported, and the window opens on the design's values.
class TOpt : public SideWindow {
 public:
  explicit TOpt(SideWindowHost& host);

  // OK: stores the settings and closes; a failed write is reported and the window stays.
  void Button1Click();
  // Cancel: closes without storing.
  void Button2Click();

  QGroupBox* GroupBox1;
  QCheckBox* CheckBox1;
  QGroupBox* GroupBox2;
  QSlider* TrackBar1;
  QPushButton* Button1;
  QPushButton* Button2;

 protected:
  void Fill() override;
};

}  // namespace zalmo::ui
