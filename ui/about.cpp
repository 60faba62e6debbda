// The About window.
#include "ui/about.h"

#include <QFont>
#include <QPixmap>

#include "ui/application.h"
#include "ui/pictures.h"

namespace zalmo::ui {

namespace {

// Arial, through its substitutes (InstallFontSubstitutes).
QFont ArialPixels(int pixels, bool bold) {
  QFont font;
  font.setFamily(QStringLiteral("Arial"));
  // Pixels, not points: the labels stand at fixed pixel positions, and a size in points would grow
  // with the screen's resolution and run over them.
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

// Nothing here is laid out by Qt: each child has fixed coordinates, so a longer text or a larger
// font means moving what lies below or beside it by hand. The window is the parent of the widgets
// it creates and deletes them with itself.
TForm2::TForm2(SideWindowHost& host) : SideWindow(host) {
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(263, 215);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  // The label does not scale its picture, so one larger than 32 by 32 would be cut.
  Image1->setPixmap(QPixmap::fromImage(ProgramPicture("about")));
  Image1->setGeometry(16, 16, 32, 32);

  Label1 = MakeLabel(this, "Label1", QStringLiteral("Zalmo 3D"), 64, 16, ArialPixels(24, true));
  // ZALMO_VERSION must expand to a string literal, as QStringLiteral builds its text at compile
  // time.
  Label2 = MakeLabel(this, "Label2", QStringLiteral("Версия: %1").arg(QStringLiteral(ZALMO_VERSION)),
                     64, 48, ArialPixels(SmallFontPixels, true));

  Bevel1 = new BevelLine(this, BevelLine::Edge::Top);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(64, 80, 185, 2);
  Label3 = MakeLabel(this, "Label3", QStringLiteral("Zalmo — проект команды Zalmo."), 64, 88,
                     ArialPixels(SmallFontPixels, false));
  // Both lines share one label and have the 40 pixels from 104 down to Bevel2 at 144.
  Label4 = MakeLabel(this, "Label4", QStringLiteral("Исходный код, сборка и вопросы:\nсм. README проекта."),
                     64, 104, ArialPixels(SmallFontPixels, false));

  Bevel2 = new BevelLine(this, BevelLine::Edge::Top);
  Bevel2->setObjectName(QStringLiteral("Bevel2"));
  Bevel2->setGeometry(64, 144, 185, 2);
  Label5 = MakeLabel(this, "Label5", QStringLiteral("Сделано на C++ и Qt для Linux."), 64, 149,
                     ArialPixels(SmallFontPixels, false));

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(96, 176, 75, 25);
  // With both flags off, Qt's default-button handling does not let Enter press OK from elsewhere
  // in the window.
  Button1->setAutoDefault(false);
  Button1->setDefault(false);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// The close box and Escape end the window the same way, through FormClose.
void TForm2::Button1Click() { close(); }

}  // namespace zalmo::ui
