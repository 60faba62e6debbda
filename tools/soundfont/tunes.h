// The tunes: which notes each (bank, program) plays.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <utility>

namespace zalmo::cut {

using Program = std::pair<int, int>;  // bank, program
using Note = std::pair<int, int>;     // key, velocity
using Played = std::map<Program, std::set<Note>>;

constexpr int DrumBank = 128;

// Adds the notes of the MIDI file at `path` to `played`.
void ReadTune(const std::filesystem::path& path, Played& played);

}  // namespace zalmo::cut
