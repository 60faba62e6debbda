// The reference for the start-up and memory benchmarks: an empty Qt Widgets window, shown
// full screen in one flat colour, and nothing else.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(20, 140, 60));  // what startup_bench looks for
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.showFullScreen();
  return app.exec();
}
