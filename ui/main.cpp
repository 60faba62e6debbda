// The program: title, the main window, the message loop.
#include <QApplication>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/datapaths.h"
#include "platform/fonts.h"
#include "platform/session.h"
#include "ui/application.h"
#include "ui/mainform.h"
#include "ui/messages.h"
#include "ui/savedgames.h"

int main(int argc, char* argv[]) {
  using namespace zalmo::ui;
  // Fails without: XWaylandTest.* (desktops_e2e): Qt would take Wayland where both are there.
  zalmo::platform::ChooseQtPlatform();
  // Fonts read beside the display's opening: start-up 1.05 x as long without (bench/README.md).
  zalmo::platform::FontConfigurationLoader fonts;
  Application app(argc, argv);
  SetUpApplication(app);

  QtMessageBoxes boxes;
  app.SetErrorBoxes(&boxes);
  QtFileDialogs dialogs;
  // Portable below the start-up folder, or installed with the player's files in their home.
  const zalmo::platform::LocatedPaths located = zalmo::platform::LocateDataPaths();
  fonts.Wait();  // before the first text is laid out
  if (!located.Error.empty()) ReportError(boxes, QString::fromStdString(located.Error));

  int status = 0;
  try {
    // The main window's creation is the start-up; it makes the side windows when first needed.
    TMain mainWindow(located.Paths, boxes, dialogs);
    mainWindow.ShowOnScreen();
    status = app.exec();
  } catch (...) {
    // Outside every handler: the window could not even be built.
    ReportError(boxes, FatalErrorText(std::current_exception()));
    status = EXIT_FAILURE;
  }
  if (!located.TemporaryFolder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(located.TemporaryFolder, ignored);
  }
  return status;
}
