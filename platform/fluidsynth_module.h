// The FluidSynth player lives in a module of its own (zalmo-fluidsynth.so), opened when the
// first tune plays: a game with music off never maps the synthesizer and the forty libraries
// it pulls in, about 12 % of the program's start-up memory (bench/README.md, startup_bench).
#pragma once

#include "platform/music.h"

// Made by the module, looked up by name by the program: a new player with these options.
extern "C" [[gnu::visibility("default")]] zalmo::platform::MusicPlayer* ZalmoMakeFluidSynthPlayer(
    const zalmo::platform::FluidSynthOptions& options);

namespace zalmo::platform {

using MakeFluidSynthPlayerFunction = decltype(&ZalmoMakeFluidSynthPlayer);

// Opens the game's module once per process, found through the program's run path (its own
// folder's lib/games/zalmo when installed, the build folder in the build tree), and keeps it;
// later calls give the same function. Throws MusicError like OpenFluidSynthModule; a later
// call tries again.
MakeFluidSynthPlayerFunction LoadFluidSynthModule();

// Opens the module of that file name and gives its entry point. Throws MusicError naming the
// file and the cause when it cannot be opened or has no entry point, and then leaves nothing
// open.
MakeFluidSynthPlayerFunction OpenFluidSynthModule(const char* file);

}  // namespace zalmo::platform
