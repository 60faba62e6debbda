// The program: title, the main window, the message loop.
#include <QApplication>

#include <filesystem>

#include "platform/datapaths.h"
#include "ui/application.h"
#include "ui/mainform.h"
#include "ui/messages.h"
#include "ui/savedgames.h"

int main(int argc, char* argv[]) {
  using namespace zalmo::ui;
  QApplication app(argc, argv);
  SetUpApplication(app);

  const zalmo::platform::DataPaths paths =
      zalmo::platform::PortablePaths(std::filesystem::current_path());
  QtMessageBoxes boxes;
  QtFileDialogs dialogs;
  // The main window's creation is the start-up; it makes the side windows when first needed.
  TMain mainWindow(paths, boxes, dialogs);
  mainWindow.ShowOnScreen();
  return app.exec();
}
