// Background music: one MIDI file opened by name and played once, without waiting.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace zalmo::platform {

// The player could not open the file or has no synthesizer; the text names the cause.
class MusicError : public Error {
 public:
  using Error::Error;
};

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // Opens the file and starts it from the beginning; returns at once. Throws MusicError when
  // the file is missing or is not a MIDI file, or when no synthesizer or soundfont is there.
  // With no sound output device it plays silently.
  virtual void Play(const std::filesystem::path& midiFile) = 0;
};

// The soundfont delivered beside the tunes: the instruments of TimGM6mb they play, cut to
// their notes (tools/soundfont), so that the synthesizer loads little.
inline constexpr const char* TunesSoundfont = "tunes.sf2";

// The game's player: FluidSynth with the game's options and the soundfont TunesSoundfont in
// the tunes' folder.
std::unique_ptr<MusicPlayer> MakeGamePlayer(const std::filesystem::path& soundsFolder);

// What the FluidSynth player uses; the defaults but the soundfont are what the game takes.
struct FluidSynthOptions {
  // Empty: FluidSynth's default soundfont (on Debian the system's General MIDI one).
  std::filesystem::path Soundfont;
  // Tried in order; when none opens a sound device the tune plays silently.
  std::vector<std::string> AudioDrivers = {"pulseaudio", "alsa"};
  // Load a sample only when a note needs it, so a large soundfont costs little memory.
  bool DynamicSampleLoading = true;
  // Voices sounding at once. FluidSynth's 256 cost 2 MiB that the delivered tunes never use:
  // they reach 43 with their release tails, so 64 renders them sample for sample as 256 does.
  int Polyphony = 64;
  // Further FluidSynth string settings, set before anything starts (tests send the sound to a
  // file with the "file" driver).
  std::vector<std::pair<std::string, std::string>> Settings;
};
std::unique_ptr<MusicPlayer> MakeFluidSynthPlayer(const FluidSynthOptions& options);

// Throws MusicError unless the file exists and holds a whole standard MIDI file of format 0 or
// 1: the header and as many track chunks as it announces, none cut short.
void CheckMidiFile(const std::filesystem::path& midiFile);

}  // namespace zalmo::platform
