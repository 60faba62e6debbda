// The delivered tunes and pictures are what their generators make today.
#include "platform/music.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/read_all.h"
#include "tests/support/scratch_folder.h"

namespace zalmo::platform {
namespace {

namespace fs = std::filesystem;

using support::ReadAll;

// Runs a generator into a folder of its own below `scratch` and returns that folder.
fs::path Generate(const std::string& tool, const support::ScratchFolder& scratch,
                  const std::string& option = "") {
  const fs::path folder = scratch / "generated";
  const std::string command = "\"" + tool + "\" " + option + " \"" + folder.string() + "\"";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return folder;
}

TEST(DeliveredMusic, EqualsTheGeneratorsOutputAndIsWholeMidi) {
  const support::ScratchFolder scratch("zalmo-music-check");
  const fs::path fresh = Generate(ZALMO_MAKE_MUSIC, scratch);
  const fs::path delivered = fs::path(ZALMO_SOURCE_DIR) / "Data" / "Sounds";
  for (const char* name : {"music00.mid", "music01.mid", "music02.mid"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadAll(delivered / name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, ReadAll(fresh / name)) << "rerun the generator and commit its output";
    EXPECT_NO_THROW(CheckMidiFile(delivered / name));
  }
}

QImage Decode(const fs::path& path) {
  QImage image(QString::fromStdString(path.string()));
  // RGB32 has no alpha, so every pixel reads as opaque and SamePixels compares colours only. A
  // file that cannot be read gives a null image, and two null images have equal sizes and no
  // pixels to differ: callers assert first that the stored one loads.
  return image.convertToFormat(QImage::Format_RGB32);
}

// Qt's painter may round a gradient or an edge a unit differently on another processor's
// instruction set; anything more than that is a changed picture.
testing::AssertionResult SamePixels(const QImage& a, const QImage& b) {
  // Equal sizes are a precondition of the loop, which reads b at a's coordinates.
  if (a.size() != b.size()) return testing::AssertionFailure() << "sizes differ";
  constexpr int Tolerance = 2;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // Each channel is held to the tolerance by itself: red 100 against 102 passes, 100 against
      // 103 fails, however well the other channels agree.
      if (std::abs(qRed(p) - qRed(q)) > Tolerance || std::abs(qGreen(p) - qGreen(q)) > Tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > Tolerance || std::abs(qAlpha(p) - qAlpha(q)) > Tolerance)
        return testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << QString::number(p, 16).toStdString()
               << " instead of " << QString::number(q, 16).toStdString();
    }
  return testing::AssertionSuccess();
}

TEST(DeliveredPictures, EqualTheGeneratorsOutputPixelForPixel) {
  const support::ScratchFolder scratch("zalmo-pictures-check");
  const fs::path fresh = Generate(ZALMO_MAKE_PICTURES, scratch);
  const fs::path delivered = fs::path(ZALMO_SOURCE_DIR) / "ui" / "resources";
  struct Picture {
    const char* Name;
    int Width, Height;
  } pictures[] = {
      {"logo.png", 244, 70},        {"about.png", 32, 32},         {"btn_new.png", 146, 73},
      {"btn_load.png", 146, 73},    {"btn_save.png", 146, 73},     {"btn_help.png", 146, 73},
      {"btn_about.png", 146, 73},   {"btn_options.png", 146, 73},  {"btn_best.png", 146, 73},
      {"btn_pause.png", 146, 73},   {"btn_exit.png", 146, 73},
  };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.Name);
    const QImage stored(QString::fromStdString((delivered / picture.Name).string()));
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.width(), picture.Width);
    EXPECT_EQ(stored.height(), picture.Height);
    EXPECT_FALSE(stored.hasAlphaChannel());  // 24-bit pictures
    EXPECT_TRUE(SamePixels(Decode(delivered / picture.Name), Decode(fresh / picture.Name)))
        << "rerun the generator and commit its output";
  }
  // The disabled face differs from the face: it is not a copy of it.
  const QImage strip = Decode(delivered / "btn_new.png");
  EXPECT_NE(strip.copy(0, 0, 73, 73), strip.copy(73, 0, 73, 73));
}

// The menu's icons, one per hicolor size, with a clear ground around the piece.
TEST(DeliveredIcons, EqualTheGeneratorsOutputInEverySize) {
  const support::ScratchFolder scratch("zalmo-icons-check");
  const fs::path fresh = Generate(ZALMO_MAKE_PICTURES, scratch, "--icons");
  const fs::path delivered = fs::path(ZALMO_SOURCE_DIR) / "dist" / "icons";
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string name = "zalmo-" + std::to_string(size) + ".png";
    SCOPED_TRACE(name);
    const QImage stored(QString::fromStdString((delivered / name).string()));
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(size, size));
    EXPECT_TRUE(stored.hasAlphaChannel());
    EXPECT_EQ(qAlpha(stored.pixel(0, size - 1)), 0);  // a corner stays clear
    EXPECT_EQ(qAlpha(stored.pixel(size / 2, size / 2)), 255);  // the piece fills the middle
    const QImage a = stored.convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(QString::fromStdString((fresh / name).string()))
                         .convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(SamePixels(a, b)) << "rerun the generator with --icons and commit its output";
  }
}

}  // namespace
}  // namespace zalmo::platform
