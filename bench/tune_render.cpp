// Renders each delivered tune as fast as the synthesizer can and says how the sound differs
// between two renders: the loudness (RMS), the largest difference of one sample, and the
// loudness of the difference. Two changes of the game are weighed, each of which must leave
// the tunes sounding the same: the game's 64 voices against FluidSynth's own 256 (with the
// whole TimGM6mb), and the delivered soundfont cut to the tunes (Data/Sounds/tunes.sf2)
// against the whole TimGM6mb, both with the game's settings. The whole one is rendered both
// loaded as the game loads a soundfont (sample by sample) and loaded at once.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/music.h"
#include "tests/support/tune_render.h"

namespace {

constexpr const char* FullSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr double TailSeconds = 3;  // the last notes' release and the reverb

using zalmo::test::RenderedTune;

RenderedTune RenderTune(const std::filesystem::path& tune, const std::filesystem::path& soundfont,
                        int polyphony, bool dynamicLoading = true) {
  RenderedTune out =
      zalmo::test::RenderTune(tune, soundfont, polyphony, dynamicLoading, TailSeconds);
  if (!out.Loaded) std::fprintf(stderr, "tune_render: cannot load %s\n", soundfont.c_str());
  return out;
}

double Rms(const std::vector<float>& v) {
  double sum = 0;
  for (float x : v) sum += double(x) * x;
  return v.empty() ? 0 : std::sqrt(sum / double(v.size()));
}

// Prints how `after` differs from `before`; returns the largest difference of one sample.
double Compare(const char* what, const RenderedTune& before, const RenderedTune& after) {
  std::vector<float> difference(std::max(before.Samples.size(), after.Samples.size()), 0.f);
  double largest = 0;
  for (std::size_t i = 0; i < difference.size(); ++i) {
    const float a = i < before.Samples.size() ? before.Samples[i] : 0.f;
    const float b = i < after.Samples.size() ? after.Samples[i] : 0.f;
    difference[i] = b - a;
    largest = std::max(largest, double(std::fabs(difference[i])));
  }
  const double rmsBefore = Rms(before.Samples), rmsDifference = Rms(difference);
  std::printf("  %-44s RMS %.5f -> %.5f  largest sample difference %.3g  difference %s\n", what,
              rmsBefore, Rms(after.Samples), largest,
              rmsDifference == 0
                  ? "none: the same samples"
                  : (std::to_string(20 * std::log10(rmsDifference / rmsBefore)) + " dB").c_str());
  return largest;
}

}  // namespace

int main() {
  const int game = zalmo::platform::FluidSynthOptions{}.Polyphony;
  const std::filesystem::path sounds = std::filesystem::path(ZALMO_DATA) / "Sounds";
  const std::filesystem::path cut = sounds / zalmo::platform::TunesSoundfont;
  int differing = 0;
  for (const char* name : {"music00.mid", "music01.mid", "music02.mid"}) {
    const std::filesystem::path tune = sounds / name;
    const RenderedTune own = RenderTune(tune, FullSoundfont, 0);
    const RenderedTune full = RenderTune(tune, FullSoundfont, game);
    const RenderedTune fullAtOnce = RenderTune(tune, FullSoundfont, game, false);
    const RenderedTune delivered = RenderTune(tune, cut, game);
    std::printf("%s  %.1f s  voices at most %d (FluidSynth's own polyphony), %d (cut, %d)\n", name,
                double(own.Samples.size()) / 2 / 44100, own.MaxVoices, delivered.MaxVoices, game);
    differing += Compare("whole font: polyphony FluidSynth's -> game's", own, full) > 0;
    // Loaded sample by sample, FluidSynth plays the 46 points after each sample: TimGM6mb has
    // 32 zero ones, so its drums end on a click; the cut one has 46, so only float rounding
    // may part it from the whole one loaded at once.
    Compare("game's settings: whole font -> cut font", full, delivered);
    differing += Compare("whole font loaded at once -> cut font", fullAtOnce, delivered) > 1e-6;
  }
  return differing == 0 ? 0 : 1;
}
