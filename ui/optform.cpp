// The options window.
#include "ui/optform.h"

#include "game/options.h"
#include "platform/gamefiles.h"
#include "ui/messages.h"

namespace zalmo::ui {

// Edits the settings as a copy held in the widgets: Fill reads the file into them, OK writes them
// back and Cancel drops them. The slider holds positions, not intervals, so loading and saving
// convert in opposite directions. Members are initialised in the header's order, which must keep
// each group box ahead of the widget that takes it as parent.
TOpt::TOpt(SideWindowHost& host)
    : SideWindow(host),
      GroupBox1(new QGroupBox(QStringLiteral("Фоновая музыка"), this)),
      CheckBox1(new QCheckBox(QStringLiteral("Включено"), GroupBox1)),
      GroupBox2(new QGroupBox(QStringLiteral("Скорость игры"), this)),
      TrackBar1(new QSlider(Qt::Horizontal, GroupBox2)),
      Button1(new QPushButton(QStringLiteral("ОК"), this)),
      Button2(new QPushButton(QStringLiteral("Отмена"), this)) {
  setWindowTitle(QStringLiteral("Опции"));
  setFixedSize(257, 175);

  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 8, 241, 49);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(16, 24, 97, 17);
  CheckBox1->setChecked(true);

  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(8, 64, 241, 73);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setGeometry(16, 24, 209, 45);
  // The range comes before the value, because a slider clamps its value to the range in force.
  TrackBar1->setRange(SliderMin, SliderMax);
  TrackBar1->setValue(10);
  TrackBar1->setTickInterval(1);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setPageStep(5);

  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(176, 144, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(96, 144, 75, 25);
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TOpt::Fill() {
  TOptRecord record;  // music on, an interval of 100
  // A file that cannot be read is told, and the window opens on those values all the same:
  // its OK is the one way to mend the file from within the game.
  try {
    // When LoadOptions throws, the assignment never happens and `record` keeps its defaults.
    // Exceptions other than FileError go on to the caller.
    record = platform::LoadOptions(host_.Paths().Settings);
  } catch (const platform::FileError& error) {
    ReportError(host_.Boxes(),
                WithFullStop(QString::fromStdString(error.what())) +
                    QStringLiteral(" В окне опций — исходные значения; «ОК» запишет файл заново."));
  }
  // Any nonzero value counts as on; OK writes it back as 1.
  CheckBox1->setChecked(record.Music != 0);
  TrackBar1->setValue(SliderPositionFromInterval(record.Interval));
}

void TOpt::Button1Click() {
  // Starts from the defaults, not from the file, so a field not set below is saved with its
  // default.
  TOptRecord record;
  record.Music = CheckBox1->isChecked() ? 1 : 0;
  record.Interval = IntervalFromSliderPosition(TrackBar1->value());
  // Guarded gives false after showing the error, so close() is skipped and the player's choices
  // stay in the widgets for another try.
  if (Guarded(host_.Boxes(), [&] { platform::SaveOptions(host_.Paths().Settings, record); })) close();
}

void TOpt::Button2Click() { close(); }

}  // namespace zalmo::ui
