// Renders each delivered tune as fast as the synthesizer can, once with FluidSynth's own
// settings and once with the game's lighter ones, and says how the sound differs: the loudness
// (RMS) of each, the largest difference of one sample, and the loudness of the difference.
// The game's settings must leave the tunes sounding the same.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/music.h"

namespace {

constexpr const char* Soundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int Block = 64;
constexpr double TailSeconds = 3;  // the last notes' release and the reverb

struct Render {
  std::vector<float> samples;  // left and right interleaved
  int maxVoices = 0;
};

Render RenderTune(const std::filesystem::path& tune, int polyphony) {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  fluid_settings_setnum(settings, "synth.gain", 0.5);
  if (polyphony > 0) fluid_settings_setint(settings, "synth.polyphony", polyphony);
  fluid_synth_t* synth = new_fluid_synth(settings);
  Render out;
  if (fluid_synth_sfload(synth, Soundfont, 1) == FLUID_FAILED) {
    std::fprintf(stderr, "tune_render: cannot load %s\n", Soundfont);
  } else {
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add(player, tune.c_str());
    fluid_player_play(player);
    double rate = 44100;
    fluid_settings_getnum(settings, "synth.sample-rate", &rate);
    long tail = std::lround(TailSeconds * rate);
    float left[Block], right[Block];
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING || tail > 0) {
      if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) tail -= Block;
      fluid_synth_write_float(synth, Block, left, 0, 1, right, 0, 1);
      out.maxVoices = std::max(out.maxVoices, fluid_synth_get_active_voice_count(synth));
      for (int i = 0; i < Block; ++i) {
        out.samples.push_back(left[i]);
        out.samples.push_back(right[i]);
      }
    }
    delete_fluid_player(player);
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return out;
}

double Rms(const std::vector<float>& v) {
  double sum = 0;
  for (float x : v) sum += double(x) * x;
  return v.empty() ? 0 : std::sqrt(sum / double(v.size()));
}

}  // namespace

int main() {
  const int game = zalmo::platform::FluidSynthOptions{}.Polyphony;
  int differing = 0;
  for (const char* name : {"music00.mid", "music01.mid", "music02.mid"}) {
    const std::filesystem::path tune = std::filesystem::path(ZALMO_DATA) / "Sounds" / name;
    const Render before = RenderTune(tune, 0);
    const Render after = RenderTune(tune, game);
    std::vector<float> difference(std::max(before.samples.size(), after.samples.size()), 0.f);
    double largest = 0;
    for (std::size_t i = 0; i < difference.size(); ++i) {
      const float a = i < before.samples.size() ? before.samples[i] : 0.f;
      const float b = i < after.samples.size() ? after.samples[i] : 0.f;
      difference[i] = b - a;
      largest = std::max(largest, double(std::fabs(difference[i])));
    }
    const double rmsBefore = Rms(before.samples), rmsDifference = Rms(difference);
    std::printf(
        "%s  %.1f s  voices at most %d (polyphony: FluidSynth's own, then %d)  RMS %.5f -> %.5f"
        "  largest sample difference %.3g  difference %s\n",
        name, double(before.samples.size()) / 2 / 44100, before.maxVoices, game, rmsBefore,
        Rms(after.samples), largest,
        rmsDifference == 0
            ? "none: the same samples"
            : (std::to_string(20 * std::log10(rmsDifference / rmsBefore)) + " dB").c_str());
    differing += largest > 0;
  }
  return differing == 0 ? 0 : 1;
}
