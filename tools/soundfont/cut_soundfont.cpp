// Cuts a General MIDI soundfont down to the notes the given tunes play:
//   zalmo_cut_soundfont IN.sf2 OUT.sf2 TUNE.mid...
// The tunes are read the way FluidSynth's player sends them: every note-on goes to the preset
// its channel has selected (bank by CC0, channel 10 always the drum bank 128, a missing preset
// replaced as FluidSynth does). The output holds those presets and 0:0 and 128:0 (selected on
// a reset), in each only the global zone and the zones a played key and velocity fall into;
// the instruments those zones name, cut the same way; and the samples those name, with their
// stereo partners. Sample data is copied whole, each followed by the 46 zero points the format
// asks for. The same inputs always give the same bytes.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "cut.h"
#include "riff_reader.h"
#include "soundfont.h"
#include "tunes.h"

using namespace zalmo::cut;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s IN.sf2 OUT.sf2 TUNE.mid...\n", argv[0]);
    return 2;
  }
  const fs::path in = argv[1], out = argv[2];
  try {
    Played played;
    std::string tunes;
    for (int i = 3; i < argc; ++i) {
      ReadTune(argv[i], played);
      tunes += (i > 3 ? ", " : "") + fs::path(argv[i]).filename().string();
    }
    const SoundFont font = ReadSoundFont(in);
    const std::string note = "Cut from " + in.filename().string() + " to the notes Zalmo's tunes " +
                             tunes + " play, by zalmo_cut_soundfont.";
    const Bytes bytes = Write(Cut(in, font, played, note));
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) throw Failure(out, "cannot write the file");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zalmo_cut_soundfont: %s\n", e.what());
    return 1;
  }
  return 0;
}
