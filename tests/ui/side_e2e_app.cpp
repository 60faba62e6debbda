// The program's windows as the program makes them, with a game that is about to end: the
// well is full and the score is given, so the next fall step of the real timer ends the game.
//   side_e2e_app <score>     (run in a start-up folder with Data/Sys)
#include <QApplication>

#include <memory>
#include <string>

#include "ui/about.h"
#include "ui/application.h"
#include "ui/chamform.h"
#include "ui/helpform.h"
#include "ui/mainform.h"
#include "ui/optform.h"
#include "ui/pnform.h"

int main(int argc, char* argv[]) {
  using namespace zalmo;
  using namespace zalmo::ui;
  QApplication app(argc, argv);
  SetUpApplication(app);
  if (argc != 2) return 2;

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

  Game& game = Main->State();
  if (!game.Playing) return 3;
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x)
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y)
      for (int z = InteriorFirst; z <= InteriorLastZ; ++z) game.S.BasePole.at(x, y, z).Count = 1;
  game.S.Pole = game.S.BasePole;
  game.S.Score = static_cast<std::uint16_t>(std::stoi(argv[1]));

  Main->ShowOnScreen();
  return app.exec();
}
