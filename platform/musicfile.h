// A tune or a soundfont that FluidSynth opens by its name: checked by the game before the
// player is asked, and by the player for the soundfont it chooses.
#pragma once

#include <filesystem>
#include <string>

namespace zalmo::platform {

// Throws MusicError, `what` and the quoted name first, unless the file is a regular one: a pipe
// or a device put there is refused, so that nothing waits on it.
void RequireMusicFile(const std::string& what, const std::filesystem::path& file);

// «Не удалось открыть файл музыки «name»».
std::string CannotOpenTune(const std::filesystem::path& midiFile);

}  // namespace zalmo::platform
