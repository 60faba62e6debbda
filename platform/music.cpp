/*
 * Checks a tune's MIDI header and chunks before FluidSynth is given its path, and builds the
 * players around that check. MakeGamePlayer only sets the soundfont path and goes through
 * MakeFluidSynthPlayer, whose result loads nothing until its first Play. Each Play validates the
 * file, creates the inner player if there is none yet, then hands it the path. An unreadable or
 * malformed file surfaces as MusicError.
 */
#include "platform/music.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/fileerror.h"
#include "platform/fileread.h"
#include "platform/fluidsynth_module.h"
#include "platform/musicfile.h"

namespace zalmo::platform {

namespace {

// Holds up to 4 bytes without loss; 01 E0 gives 1 * 256 + 224 = 480.
std::uint32_t BigEndian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// The player seen by the game: it checks the tune, and only then opens the module and asks it
// for the FluidSynth player, once, so a refused tune maps nothing.
class ModulePlayer final : public MusicPlayer {
 public:
  explicit ModulePlayer(FluidSynthOptions options) : options_(std::move(options)) {}

  void Play(const std::filesystem::path& midiFile) override {
    CheckMidiFile(midiFile);
    // If loading throws, player_ stays empty and the next Play tries again.
    if (!player_) player_.reset(LoadFluidSynthModule()(options_));
    player_->Play(midiFile);
  }

 private:
  FluidSynthOptions options_;
  std::unique_ptr<MusicPlayer> player_;
};

}  // namespace

void CheckMidiFile(const std::filesystem::path& midiFile) {
  const std::string name = QuotedPath(midiFile);
  RequireMusicFile("Файл музыки ", midiFile);
  // Whole: FluidSynth reads all of it too when the tune starts.
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadWholeFile(midiFile);
  } catch (const FileError&) {
    throw MusicError(CannotOpenTune(midiFile));
  }
  const std::uintmax_t size = bytes.size();

  const unsigned char* header = bytes.data();
  // The size test must come first: the fields read below reach into the 14 bytes made of tag,
  // length and 6 bytes of data.
  if (size < 14 || std::string(header, header + 4) != "MThd" || BigEndian(&header[4], 4) < 6)
    throw MusicError("Файл " + name + " не является файлом MIDI");
  const std::uint32_t format = BigEndian(&header[8], 2);
  const std::uint32_t tracks = BigEndian(&header[10], 2);
  if (format > 1)
    throw MusicError("Файл " + name + ": формат MIDI " + std::to_string(format) +
                     " не поддерживается");
  if (tracks == 0) throw MusicError("В файле MIDI " + name + " нет ни одной дорожки");

  // Walk the chunks: every announced track must be there, whole.
  std::uintmax_t position = 8 + std::uintmax_t(BigEndian(&header[4], 4));
  std::uint32_t found = 0;
  const auto cut = [&] {
    return MusicError("Файл MIDI " + name + " обрезан: дорожек в нём меньше, чем " +
                      std::to_string(tracks) + ", указанных в заголовке");
  };
  while (found < tracks) {
    // Tested before the pointer is formed, since the header's declared length alone can put
    // position past the end.
    if (position + 8 > size) throw cut();
    const unsigned char* chunk = bytes.data() + position;
    // A chunk at 14 with length 100 ends at 122, so a 121-byte file is cut.
    const std::uintmax_t end = position + 8 + BigEndian(&chunk[4], 4);
    if (end > size) throw cut();
    // Other chunk types are stepped over without counting.
    if (std::string(chunk, chunk + 4) == "MTrk") ++found;
    position = end;
  }
}

std::unique_ptr<MusicPlayer> MakeFluidSynthPlayer(const FluidSynthOptions& options) {
  return std::make_unique<ModulePlayer>(options);
}

std::unique_ptr<MusicPlayer> MakeGamePlayer(const std::filesystem::path& soundsFolder) {
  FluidSynthOptions options;
  options.Soundfont = soundsFolder / TunesSoundfont;
  return MakeFluidSynthPlayer(options);
}

}  // namespace zalmo::platform
