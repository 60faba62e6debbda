// Writes the well's frame grid as a C++ source of its pixel runs, so that the program draws it
// without tracing its 58 lines at every start (1.5 ms, and 0.3 MB of scratch memory at the
// height of the start).
//   zalmo_embed_setka OUT.cpp
#include <cstdio>
#include <fstream>
#include <string>

#include "render/well.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zalmo_embed_setka OUT.cpp\n");
    return 2;
  }
  const zalmo::render::Stencil setka = zalmo::render::TraceSetka();
  std::string text =
      "// Made by zalmo_embed_setka from render/well.cpp at build time; do not edit.\n"
      "#include \"ui/setka.h\"\n\n"
      "#include <iterator>\n\n"
      "namespace zalmo::ui {\nnamespace {\n\n"
      "// Row, first column, one past the last column.\n"
      "constexpr render::Run Runs[] = {";
  int column = 0;
  for (const zalmo::render::Run& run : setka.Runs) {
    text += (column++ % 6 == 0) ? "\n    " : " ";
    char entry[48];
    std::snprintf(entry, sizeof entry, "{%d, %d, %d},", run.y, run.x0, run.x1);
    text += entry;
  }
  char color[16];
  std::snprintf(color, sizeof color, "0x%06x", static_cast<unsigned>(setka.Color));
  text += "\n};\n\n}  // namespace\n\nrender::Stencil CompiledSetka() {\n  return {";
  text += color;
  text += "u, std::vector<render::Run>(std::begin(Runs), std::end(Runs))};\n}\n\n";
  text += "}  // namespace zalmo::ui\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "zalmo_embed_setka: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
