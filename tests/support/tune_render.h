// A tune rendered offline through FluidSynth's own player, as fast as the synthesizer goes,
// with the game's gain: for weighing how a setting or a soundfont changes the sound.
#pragma once

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace zalmo::test {

struct RenderedTune {
  bool Loaded = false;         // the soundfont loaded
  std::vector<float> Samples;  // left and right interleaved
  int MaxVoices = 0;
};

// polyphony 0 keeps FluidSynth's own; dynamicLoading loads each sample when a preset needs it,
// as the game does. The render goes on for tailSeconds after the tune's end (the last notes'
// release and the reverb).
inline RenderedTune RenderTune(const std::filesystem::path& tune,
                               const std::filesystem::path& soundfont, int polyphony,
                               bool dynamicLoading, double tailSeconds) {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", dynamicLoading ? 1 : 0);
  fluid_settings_setnum(settings, "synth.gain", 0.5);  // the game's (platform/music.cpp)
  if (polyphony > 0) fluid_settings_setint(settings, "synth.polyphony", polyphony);
  fluid_synth_t* synth = new_fluid_synth(settings);
  RenderedTune out;
  if (fluid_synth_sfload(synth, soundfont.c_str(), 1) != FLUID_FAILED) {
    out.Loaded = true;
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add(player, tune.c_str());
    fluid_player_play(player);
    double rate = 44100;
    fluid_settings_getnum(settings, "synth.sample-rate", &rate);
    constexpr int Block = 64;
    long tail = std::lround(tailSeconds * rate);
    float left[Block], right[Block];
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING || tail > 0) {
      if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) tail -= Block;
      fluid_synth_write_float(synth, Block, left, 0, 1, right, 0, 1);
      out.MaxVoices = std::max(out.MaxVoices, fluid_synth_get_active_voice_count(synth));
      for (int i = 0; i < Block; ++i) out.Samples.insert(out.Samples.end(), {left[i], right[i]});
    }
    delete_fluid_player(player);
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return out;
}

}  // namespace zalmo::test
