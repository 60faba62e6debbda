// Draws the game's pictures into a folder:
//   zalmo_make_pictures OUTPUT_FOLDER
// logo.png (244 x 70), about.png (32 x 32) and nine button strips btn_*.png (146 x 73: the
// face, then the disabled face). With --icons, the program's icon instead: zalmo-N.png in the
// menu's sizes, the About picture's piece on a clear ground. Everything is drawn from shapes;
// no font is used, so the pixels do not depend on what fonts a machine has.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "buttons.h"
#include "logo.h"

using namespace zalmo::pictures;

namespace {

bool WritePng(const QImage& image, const QString& folder, const char* name) {
  const QString path = folder + "/" + name;
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool icons = argc == 3 && std::string(argv[1]) == "--icons";
  if (argc != 2 && !icons) {
    std::fprintf(stderr, "usage: %s [--icons] OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[argc - 1]);
  QDir().mkpath(folder);
  if (icons) {
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
      ok = ok && WritePng(Icon(size), folder, ("zalmo-" + std::to_string(size) + ".png").c_str());
    return ok ? 0 : 1;
  }
  bool ok = WritePng(Logo(), folder, "logo.png") && WritePng(AboutPicture(), folder, "about.png");
  const std::vector<std::pair<const char*, std::function<void(QPainter&)>>> buttons = {
      {"btn_new.png", DrawNewGame}, {"btn_load.png", DrawLoad},   {"btn_save.png", DrawSave},
      {"btn_help.png", DrawHelp},   {"btn_about.png", DrawAbout}, {"btn_options.png", DrawOptions},
      {"btn_best.png", DrawBest},   {"btn_pause.png", DrawPause}, {"btn_exit.png", DrawExit},
  };
  for (const auto& [name, icon] : buttons) ok = ok && WritePng(ButtonStrip(icon), folder, name);
  return ok ? 0 : 1;
}
