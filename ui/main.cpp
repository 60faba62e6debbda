// The program: title, the six windows, the message loop.
#include <QApplication>

#include <memory>

#include "ui/about.h"
#include "ui/application.h"
#include "ui/chamform.h"
#include "ui/helpform.h"
#include "ui/mainform.h"
#include "ui/optform.h"
#include "ui/pnform.h"

int main(int argc, char* argv[]) {
  using namespace zalmo::ui;
  QApplication app(argc, argv);
  SetUpApplication(app);

  // Created in this order; the main window's creation is the start-up.
  auto mainWindow = std::make_unique<TMain>();
  Main = mainWindow.get();
  auto help = std::make_unique<THelp>(*Main);
  Help = help.get();
  auto opt = std::make_unique<TOpt>(*Main);
  Opt = opt.get();
  auto cham = std::make_unique<TCham>(*Main);
  Cham = cham.get();
  auto pname = std::make_unique<TPName>(*Main);
  PName = pname.get();
  auto form2 = std::make_unique<TForm2>(*Main);
  Form2 = form2.get();

  Main->ShowOnScreen();
  return app.exec();
}
