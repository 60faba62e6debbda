// The program: title, the main window, the message loop.
#include <QApplication>

#include <memory>

#include "ui/application.h"
#include "ui/mainform.h"

int main(int argc, char* argv[]) {
  using namespace zalmo::ui;
  QApplication app(argc, argv);
  SetUpApplication(app);

  // The main window's creation is the start-up; it makes the side windows when first needed.
  auto mainWindow = std::make_unique<TMain>();
  Main = mainWindow.get();

  Main->ShowOnScreen();
  return app.exec();
}
