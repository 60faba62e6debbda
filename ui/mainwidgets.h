// The main window's layout built: its panels, logo, labels and picture buttons, placed as
// mainlayout.h says.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "ui/mainlayout.h"
#include "ui/names.h"
#include "ui/widgets.h"

namespace zalmo::ui {

// The layout's widgets; the names are the designer's.
struct MainWidgets {
  Panel* Panel1 = nullptr;
  Panel* Panel2 = nullptr;
  Panel* Panel3 = nullptr;
  Picture* Image1 = nullptr;
  WellView* OutPole = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  PictureButton* SpeedButton3 = nullptr;   // New game
  PictureButton* SpeedButton4 = nullptr;   // Load game
  PictureButton* SpeedButton6 = nullptr;   // Save game
  PictureButton* SpeedButton5 = nullptr;   // Help
  PictureButton* SpeedButton7 = nullptr;   // About
  PictureButton* SpeedButton8 = nullptr;   // Options
  PictureButton* SpeedButton9 = nullptr;   // Best results
  PictureButton* SpeedButton10 = nullptr;  // Pause
  PictureButton* ButExit = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label4 = nullptr;
};

// Builds the layout as the child of `window` and fills `widgets`; the buttons are not yet
// connected to anything.
void BuildMainLayout(QWidget& window, MainWidgets& widgets);

}  // namespace zalmo::ui
