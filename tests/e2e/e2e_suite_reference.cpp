/*
 * Draws the program's windows inside the test process on Qt's offscreen platform and copies their
 * pixels into Shots for comparison with the real screen. Both drawing functions first make sure
 * the shared QApplication exists, then write settings and pieces to a start folder and build a
 * TMain over it. The window's timer is stopped before anything is grabbed.
 */
#include "e2e_suite_reference.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <memory>

#include "platform/datapaths.h"
#include "ui/application.h"
#include "ui/chamform.h"
#include "ui/mainform.h"
#include "ui/messages.h"
#include "ui/savedgames.h"
#include "ui/widgets.h"

namespace zalmo::e2e {

namespace {

constexpr int NameRight = 215;  // the name label's right edge in the left panel

// Qt keeps references to argc and argv for the life of the application, so they are static. The
// platform variable has to be set before the constructor reads it, and a process may hold one
// QApplication, hence the static built on the first call.
QApplication& OffscreenApplication() {
  static int argc = 1;
  static char name[] = "e2e_suite";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto made = std::make_unique<QApplication>(argc, argv);
    ui::SetUpApplication(*made);
    return made;
  }();
  return *app;
}

}  // namespace

Shot MainWindowAsDrawn(std::uint16_t score, const std::string& name) {
  OffscreenApplication();
  StartFolder folder;
  folder.Write("Data/Sys/Opt.zdt", Settings(0, 65535));
  folder.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 2}}))));
  Shot shot;
  {
    // The window is given both helpers, so they are declared first and destroyed after it.
    ui::QtMessageBoxes boxes;
    ui::QtFileDialogs dialogs;
    ui::TMain window(platform::PortablePaths(folder.Path()), boxes, dialogs);
    window.Timer1->SetEnabled(false);
    window.State().S.Score = score;
    window.ShowScore();
    ui::SetRightAlignedText(window.Widgets().Label4, QString::fromStdString(name), NameRight);
    window.ShowOnScreen();
    // The offscreen screen is larger than 800 x 600: the layout sits centred on it at scale 1.
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A 1000 x 800 grab gives left 100 and top 100. A grab smaller than the layout returns the
    // Shot without pixels.
    const int left = (image.width() - 800) / 2, top = (image.height() - 600) / 2;
    if (left < 0 || top < 0) return shot;
    shot.width = 800;
    shot.height = 600;
    for (int y = top; y < top + 600; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)) + left;
      shot.pixels.insert(shot.pixels.end(), row, row + 800);
    }
  }
  return shot;
}

BestResultsDrawing BestResultsAsDrawn(const Places& table) {
  OffscreenApplication();
  StartFolder folder;
  folder.Write("Data/Sys/Opt.zdt", Settings(0, 65535));
  folder.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 2}}))));
  folder.Write("Data/Sys/Cham.zdt", BestResults(table));
  BestResultsDrawing drawing;
  ui::QtMessageBoxes boxes;
  ui::QtFileDialogs dialogs;
  ui::TMain window(platform::PortablePaths(folder.Path()), boxes, dialogs);
  window.Timer1->SetEnabled(false);
  window.Sides().Make();
  ui::TCham& cham = *window.Sides().Cham();
  if (!cham.Open()) return drawing;
  const QImage image = cham.grab().toImage().convertToFormat(QImage::Format_RGB32);
  drawing.client.width = image.width();
  drawing.client.height = image.height();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    drawing.client.pixels.insert(drawing.client.pixels.end(), row, row + image.width());
  }
  for (std::size_t i = 0; i < drawing.rows.size(); ++i) {
    const QRect name = cham.PlayerNames[i]->geometry(), score = cham.Scores[i]->geometry();
    drawing.nameColumns[i] = {name.left(), name.right()};
    drawing.scoreColumns[i] = {score.left(), score.right()};
    // QRect's right and bottom are inclusive: a label at top 10 with height 20 ends at 29. The row
    // spans both labels.
    drawing.rows[i] = {std::min(name.top(), score.top()), std::max(name.bottom(), score.bottom())};
  }
  cham.close();
  return drawing;
}

}  // namespace zalmo::e2e
