// FluidSynth, loaded when the first tune plays: a game with music off never maps the
// synthesizer and the forty libraries it pulls in, which would cost a third of the start-up
// memory of the whole program.
#pragma once

#include <fluidsynth.h>

namespace zalmo::platform {

// The FluidSynth calls the player makes, each taken from the loaded library. The header gives
// every pointer its exact type.
struct FluidSynthLibrary {
#define ZALMO_FLUID_FUNCTIONS(X)                                                              \
  X(fluid_set_log_function)                                                                   \
  X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setint)                     \
  X(fluid_settings_setnum) X(fluid_settings_setstr) X(fluid_settings_dupstr) X(fluid_free)    \
  X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_system_reset)  \
  X(new_fluid_player) X(delete_fluid_player) X(fluid_player_set_loop) X(fluid_player_add)     \
  X(fluid_player_play) X(fluid_player_stop)                                                   \
  X(new_fluid_audio_driver) X(delete_fluid_audio_driver)
#define ZALMO_FLUID_POINTER(name) decltype(&::name) name = nullptr;
  ZALMO_FLUID_FUNCTIONS(ZALMO_FLUID_POINTER)
#undef ZALMO_FLUID_POINTER
};

// Loads the library once per process and keeps it; later calls give the same table. Throws
// MusicError naming the library and the cause when it or one of its calls is missing; a later
// call tries again.
const FluidSynthLibrary& LoadFluidSynth();

// True once LoadFluidSynth has succeeded in this process.
bool FluidSynthLoaded();

// Opens the library of that run-time name and fills `library` from it; throws MusicError like
// LoadFluidSynth, and then leaves nothing open.
void OpenFluidSynth(const char* soname, FluidSynthLibrary& library);

}  // namespace zalmo::platform
