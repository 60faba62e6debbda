// What this process has mapped, as /proc/self/maps shows it.
#pragma once

#include <fstream>
#include <string>

namespace zalmo::test {

// Whether a file whose name holds `name` is mapped into this process.
inline bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

// The game's FluidSynth module (zalmo-fluidsynth.so): mapped once a tune has opened it.
inline bool SynthesizerModuleMapped() { return Mapped("zalmo-fluidsynth"); }

}  // namespace zalmo::test
