// The program's boxes and file dialog minimised as Qt's own frame minimises them on Wayland
// alone, where a click on that frame cannot be sent (mutter's remote-desktop pointer finds a
// window opened under it too late): a full-screen window, the box or the dialog over it, then
// the very call that the frame's minimise button makes, once the box has the keyboard. Prints
// "minimised" then; ends with status 0 when a key has closed the box or dialog.
//   wayland_minimise_probe box|dialog
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>

#include "ui/messages.h"
#include "ui/stacking.h"

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "box") != 0 && std::strcmp(argv[1], "dialog") != 0)) {
    std::fprintf(stderr, "usage: wayland_minimise_probe box|dialog\n");
    return 2;
  }
  const bool box = std::strcmp(argv[1], "box") == 0;
  QApplication app(argc, argv);
  zalmo::ui::KeepDialogsFromMinimising(app);
  QWidget main;
  main.setWindowTitle(QStringLiteral("Zalmo"));
  main.showFullScreen();

  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* above = QApplication::activeModalWidget();
    if (above == nullptr || !above->isActiveWindow()) return;
    watch.stop();
    above->windowHandle()->setWindowState(Qt::WindowMinimized);  // the frame's button
    std::printf("minimised\n");
    std::fflush(stdout);
  });
  watch.start(50);
  // Once the main window has the keyboard, as the game's has when a box opens.
  QTimer start;
  QObject::connect(&start, &QTimer::timeout, [&] {
    if (!main.isActiveWindow()) return;
    start.stop();
    if (box) {
      zalmo::ui::QtMessageBoxes().ShowMessage(QStringLiteral("Нажмите ОК, для продолжения игры."));
    } else {
      QFileDialog dialog(&main, QStringLiteral("Загрузить игру"));
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.exec();
    }
    app.quit();
  });
  start.start(50);
  return app.exec();
}
