// Turns the delivered PNG pictures into a C++ source of raw pixels, so the program shows them
// without decoding anything (no PNG decoder, no image plugins scanned at start-up).
//   zalmo_embed_pictures OUT.cpp PICTURE.png...
// A picture is named by its file name without the extension.
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zalmo_embed_pictures OUT.cpp PICTURE.png...\n");
    return 2;
  }
  std::string text =
      "// Made by zalmo_embed_pictures from ui/resources at build time; do not edit.\n"
      "#include \"ui/pictures.h\"\n\n"
      "namespace zalmo::ui::detail {\nnamespace {\n\n";
  std::string table;
  for (int i = 2; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
      std::fprintf(stderr, "zalmo_embed_pictures: cannot read the picture %s\n", argv[i]);
      return 1;
    }
    const std::string name = QFileInfo(path).completeBaseName().toStdString();
    const std::string array = "Pixels" + std::to_string(i - 2);
    text += "// " + name + "\nconstexpr std::uint32_t " + array + "[] = {";
    int column = 0;
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%08x,", static_cast<unsigned>(row[x]));
        text += (column++ % 8 == 0) ? "\n    " : " ";
        text += number;
      }
    }
    text += "\n};\n\n";
    table += "    {\"" + name + "\", " + std::to_string(image.width()) + ", " +
             std::to_string(image.height()) + ", " + array + "},\n";
  }
  text += "}  // namespace\n\nstd::span<const EmbeddedPicture> EmbeddedPictures() {\n"
          "  static constexpr EmbeddedPicture pictures[] = {\n" +
          table + "  };\n  return pictures;\n}\n\n}  // namespace zalmo::ui::detail\n";

  const std::string out = argv[1];
  const std::string temporary = out + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) {
      std::fprintf(stderr, "zalmo_embed_pictures: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "zalmo_embed_pictures: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
