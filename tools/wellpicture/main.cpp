// Writes pictures of sample wells so that a person can look at them:
//   wellpicture OUT_DIR
// full.png   every cell filled, the five colours in diagonal stripes
// sample.png a few landed layers, a falling piece and a gap down to the floor
// grid.png   an empty well: the frame grid alone
// unknown.png cubes with colour indices outside 1..5 among ordinary ones
// (.ppm instead of .png when built without Qt)
#include <cstdio>
#include <string>

#include "game/game.h"
#include "game/types.h"
#include "render/well.h"

#ifdef WELLPICTURE_PNG
#include <QImage>
#endif

namespace {

using namespace zalmo;
using namespace zalmo::render;

TPole FreshPole() {
  TPole pole;
  MakeFreshPole(pole);
  return pole;
}

void Fill(TPole& pole, int x, int y, int z, int color) {
  pole.at(x, y, z) = {1, static_cast<std::uint8_t>(color)};
}

TPole FullWell() {
  TPole pole = FreshPole();
  for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
    for (int y = InteriorFirst; y <= InteriorLastXY; ++y) {
      for (int z = InteriorFirst; z <= InteriorLastZ; ++z) {
        Fill(pole, x, y, z, 1 + (x + y + z) % ColorCount);
      }
    }
  }
  return pole;
}

TPole SampleWell() {
  TPole pole = FreshPole();
  // Three bottom layers with holes, coloured by layer.
  constexpr int firstLanded = InteriorLastZ - 2;
  for (int z = firstLanded; z <= InteriorLastZ; ++z) {
    for (int x = InteriorFirst; x <= InteriorLastXY; ++x) {
      for (int y = InteriorFirst; y <= InteriorLastXY; ++y) {
        if ((x * 7 + y * 3 + z) % 6 == 0) continue;
        Fill(pole, x, y, z, 1 + (z + x / 3) % ColorCount);
      }
    }
  }
  // A shaft down to the floor at (4, 8), a heap against the back corner.
  for (int z = firstLanded; z <= InteriorLastZ; ++z) pole.at(4, 8, z).Count = 0;
  for (int z = 7; z <= 9; ++z) Fill(pole, 8, 1, z, 5);
  Fill(pole, 7, 1, 9, 4);
  Fill(pole, 8, 2, 9, 4);
  // A falling T-shape in layer 3.
  Fill(pole, 3, 4, 3, 2);
  Fill(pole, 4, 4, 3, 2);
  Fill(pole, 5, 4, 3, 2);
  Fill(pole, 4, 5, 3, 2);
  Fill(pole, 4, 4, 4, 2);
  return pole;
}

TPole UnknownColours() {
  TPole pole = FreshPole();
  Fill(pole, 2, 7, 12, 0);  // first cube drawn: black with a grey outline
  Fill(pole, 6, 3, 11, 3);
  Fill(pole, 5, 3, 11, 9);  // takes green's right face
  Fill(pole, 4, 6, 6, 4);
  Fill(pole, 3, 6, 6, 255);  // takes red's right face
  return pole;
}

bool Write(const Bitmap& bitmap, const std::string& base) {
#ifdef WELLPICTURE_PNG
  QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels().data()), bitmap.Width(),
               bitmap.Height(), bitmap.Width() * 4, QImage::Format_RGB32);
  const std::string name = base + ".png";
  if (!image.save(QString::fromStdString(name))) {
    std::fprintf(stderr, "wellpicture: cannot write %s\n", name.c_str());
    return false;
  }
#else
  const std::string name = base + ".ppm";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "wellpicture: cannot write %s\n", name.c_str());
    return false;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", bitmap.Width(), bitmap.Height());
  for (Pixel p : bitmap.Pixels()) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  if (std::fclose(f) != 0) {
    std::fprintf(stderr, "wellpicture: cannot write %s\n", name.c_str());
    return false;
  }
#endif
  std::printf("%s\n", name.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const Stencil setka = TraceSetka();
  Bitmap back(PoleBitmapWidth, PoleBitmapHeight);
  Canvas canvas(back);  // one canvas for every picture, as in the game
  bool ok = true;
  const struct {
    const char* name;
    TPole pole;
  } wells[] = {
      {"full", FullWell()},
      {"sample", SampleWell()},
      {"grid", FreshPole()},
      {"unknown", UnknownColours()},
  };
  for (const auto& well : wells) {
    DrawWell(canvas, setka, well.pole);
    ok = Write(back, dir + "/" + well.name) && ok;
  }
  return ok ? 0 : 1;
}
