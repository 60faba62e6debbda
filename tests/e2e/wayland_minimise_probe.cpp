// The program's boxes and dialogs minimised or maximised as Qt's own frame does it on Wayland
// alone, where a click on that frame cannot be sent (mutter's remote-desktop pointer finds a
// window opened under it too late): a full-screen window, the box or a dialog over it, then the
// very call that the frame's button makes, once the window has the keyboard.
//   box, dialog: minimises the message box or the file dialog and prints "minimised"; ends with
//     status 0 when a key has closed it.
//   fixed: maximises a dialog of a fixed size; prints "restored" once it is no longer maximised
//     (nor resized), and ends.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <string>

#include "ui/messages.h"
#include "ui/stacking.h"

int main(int argc, char** argv) {
  const std::string which = argc == 2 ? argv[1] : "";
  if (which != "box" && which != "dialog" && which != "fixed") {
    std::fprintf(stderr, "usage: wayland_minimise_probe box|dialog|fixed\n");
    return 2;
  }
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
    if (which == "fixed") {
      // The frame's maximise button; the window must come back to its own state and size.
      above->windowHandle()->setWindowStates(above->windowHandle()->windowStates() ^
                                             Qt::WindowMaximized);
      auto* restored = new QTimer(above);
      QObject::connect(restored, &QTimer::timeout, above, [above, size = above->size()] {
        if (above->windowHandle()->windowStates() & Qt::WindowMaximized || above->size() != size)
          return;
        std::printf("restored\n");
        std::fflush(stdout);
        above->close();
      });
      restored->start(50);
      return;
    }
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
    if (which == "box") {
      zalmo::ui::QtMessageBoxes().ShowMessage(QStringLiteral("Нажмите ОК, для продолжения игры."));
    } else if (which == "fixed") {
      QDialog dialog(&main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
      dialog.setWindowTitle(QStringLiteral("Опции"));
      dialog.setFixedSize(257, 175);
      dialog.exec();
    } else {
      QFileDialog dialog(&main, QStringLiteral("Загрузить игру"));
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      zalmo::ui::RunModal(dialog);
    }
    app.quit();
  });
  start.start(50);
  return app.exec();
}
