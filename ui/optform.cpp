#include "ui/optform.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "game/record.h"

namespace zalmo::ui {

namespace {

constexpr std::size_t OptSize = 4;

// Interval div 10 counted down from 20; the slider holds the result to 1..20.
int SliderPosition(std::uint16_t interval) { return std::clamp(20 - interval / 10, 1, 20); }

std::uint16_t IntervalFor(int position) { return static_cast<std::uint16_t>(200 - 10 * position); }

}  // namespace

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
  TrackBar1->setRange(1, 20);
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
  const std::string bytes = ReadFilePrefix(SysFile(host_.StartDir(), "Opt.zdt"), OptSize);
  const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  CheckBox1->setChecked(byte(0) != 0);
  TrackBar1->setValue(SliderPosition(static_cast<std::uint16_t>(byte(2) | byte(3) << 8)));
}

void TOpt::Button1Click() {
  const std::uint16_t interval = IntervalFor(TrackBar1->value());
  const std::array<std::uint8_t, OptSize> bytes = {
      static_cast<std::uint8_t>(CheckBox1->isChecked() ? 1 : 0), 0,
      static_cast<std::uint8_t>(interval & 0xFF), static_cast<std::uint8_t>(interval >> 8)};
  try {
    WriteFileReplacing(SysFile(host_.StartDir(), "Opt.zdt"), bytes);
  } catch (const std::exception& error) {
    host_.ReportError(error);
    return;
  }
  close();
}

void TOpt::Button2Click() { close(); }

}  // namespace zalmo::ui
