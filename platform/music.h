// Background music: one MIDI file opened by name and played once, without waiting.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace zalmo::platform {

// The player could not open the file or has no synthesizer; the text names the cause.
class MusicError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // Opens the file and starts it from the beginning; returns at once. Throws MusicError when
  // the file is missing or is not a MIDI file, or when no synthesizer or soundfont is there.
  // With no sound output device it plays silently.
  virtual void Play(const std::filesystem::path& midiFile) = 0;
};

// The real player, on FluidSynth with the system's General MIDI soundfont.
std::unique_ptr<MusicPlayer> MakeFluidSynthPlayer();

}  // namespace zalmo::platform
