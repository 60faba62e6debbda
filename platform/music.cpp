#include "platform/music.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fileerror.h"
#include "platform/fileread.h"
#include "platform/fluidsynth_library.h"

namespace zalmo::platform {

namespace {

// A tune or a soundfont that FluidSynth opens by its name: only a regular file, so that a pipe
// or a device put there is refused and nothing waits on it.
void RequireMusicFile(const std::string& what, const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) throw MusicError(what + QuotedPath(file) + " не найден");
  if (std::filesystem::is_directory(status))
    throw MusicError(what + QuotedPath(file) + ": это папка, а не файл");
  if (!std::filesystem::is_regular_file(status))
    throw MusicError(what + QuotedPath(file) + ": это не обычный файл");
}

// Loaded at the first use (a cheap check afterwards): only a game that plays music needs the
// synthesizer.
const FluidSynthLibrary& Fluid() { return LoadFluidSynth(); }

// FluidSynth prints its complaints on the console; the game has no console, so a player keeps
// the last error of its own calls to name the cause in our own message, and the rest is
// dropped. Its audio thread may log too, hence the mutex.
class FluidErrors {
 public:
  void Keep(const char* message) {
    std::lock_guard lock(mutex_);
    last_ = message ? message : "";
  }
  std::string Take() {
    std::lock_guard lock(mutex_);
    std::string message;
    message.swap(last_);
    return message;
  }
  std::string WithCause(std::string text) {
    const std::string cause = Take();
    if (!cause.empty()) text += " (" + cause + ")";
    return text;
  }

 private:
  std::mutex mutex_;
  std::string last_;
};

void KeepFluidError(int, const char* message, void* errors) {
  // Null while FluidSynth switches between our two functions (see CapturedFluidErrors).
  if (errors) static_cast<FluidErrors*>(errors)->Keep(message);
}

void DropFluidMessage(int, const char*, void*) {}

void SetFluidLog(fluid_log_function_t errorFunction, void* errors) {
  Fluid().fluid_set_log_function(FLUID_PANIC, errorFunction, errors);
  Fluid().fluid_set_log_function(FLUID_ERR, errorFunction, errors);
  Fluid().fluid_set_log_function(FLUID_WARN, DropFluidMessage, nullptr);
  Fluid().fluid_set_log_function(FLUID_INFO, DropFluidMessage, nullptr);
  Fluid().fluid_set_log_function(FLUID_DBG, DropFluidMessage, nullptr);
}

// FluidSynth's log functions are the process's: they point at a player's errors only while
// that player calls into FluidSynth with no tune playing, and drop everything otherwise, so no
// pointer outlives its player. The game has one player.
class CapturedFluidErrors {
 public:
  explicit CapturedFluidErrors(FluidErrors& errors) { SetFluidLog(KeepFluidError, &errors); }
  ~CapturedFluidErrors() { SetFluidLog(DropFluidMessage, nullptr); }
  CapturedFluidErrors(const CapturedFluidErrors&) = delete;
  CapturedFluidErrors& operator=(const CapturedFluidErrors&) = delete;
};

std::uint32_t BigEndian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

class FluidSynthPlayer final : public MusicPlayer {
 public:
  explicit FluidSynthPlayer(FluidSynthOptions options) : options_(std::move(options)) {}

  ~FluidSynthPlayer() override { StopTune(); }

  FluidSynthPlayer(const FluidSynthPlayer&) = delete;
  FluidSynthPlayer& operator=(const FluidSynthPlayer&) = delete;

  void Play(const std::filesystem::path& midiFile) override {
    CheckMidiFile(midiFile);
    // Before the capture: no thread of ours is in FluidSynth while its log functions change.
    StopTune();
    {
      const CapturedFluidErrors captured(errors_);
      StartSynth();
      Fluid().fluid_synth_system_reset(synth_.get());

      player_.reset(Fluid().new_fluid_player(synth_.get()));
      if (!player_) throw MusicError(errors_.WithCause("Не удалось создать проигрыватель MIDI"));
      Fluid().fluid_player_set_loop(player_.get(), 1);  // once; nothing starts it again
      if (Fluid().fluid_player_add(player_.get(), midiFile.c_str()) != FLUID_OK ||
          Fluid().fluid_player_play(player_.get()) != FLUID_OK) {
        player_.reset();
        throw MusicError(
            errors_.WithCause("Не удалось открыть файл музыки " + QuotedPath(midiFile)));
      }
    }
    // Last, so that nothing renders before the tune is in place. Its complaints are dropped:
    // without a device the tune plays silently.
    OpenSoundDevice();
  }

 private:
  template <auto Delete>
  struct Deleter {
    template <typename T>
    void operator()(T* p) const { (Fluid().*Delete)(p); }
  };
  using Settings =
      std::unique_ptr<fluid_settings_t, Deleter<&FluidSynthLibrary::delete_fluid_settings>>;
  using Synth = std::unique_ptr<fluid_synth_t, Deleter<&FluidSynthLibrary::delete_fluid_synth>>;
  using Player =
      std::unique_ptr<fluid_player_t, Deleter<&FluidSynthLibrary::delete_fluid_player>>;
  using Driver = std::unique_ptr<fluid_audio_driver_t,
                                 Deleter<&FluidSynthLibrary::delete_fluid_audio_driver>>;

  // The synthesizer and its soundfont are made at the first tune and kept for the next ones.
  void StartSynth() {
    if (synth_) return;
    Settings settings(Fluid().new_fluid_settings());
    if (!settings) throw MusicError(errors_.WithCause("Не удалось запустить синтезатор FluidSynth"));
    Fluid().fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading",
                                  options_.DynamicSampleLoading ? 1 : 0);
    Fluid().fluid_settings_setint(settings.get(), "synth.polyphony", options_.Polyphony);
    // FluidSynth's own 0.2 leaves a tune of a few voices at -18 dB; this brings it to about -10.
    Fluid().fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    for (const auto& [name, value] : options_.Settings)
      Fluid().fluid_settings_setstr(settings.get(), name.c_str(), value.c_str());

    const std::filesystem::path soundfont = ChooseSoundfont(settings.get());
    Synth synth(Fluid().new_fluid_synth(settings.get()));
    if (!synth) throw MusicError(errors_.WithCause("Не удалось запустить синтезатор FluidSynth"));
    if (Fluid().fluid_synth_sfload(synth.get(), soundfont.c_str(), 1) == FLUID_FAILED)
      throw MusicError(errors_.WithCause("Не удалось загрузить звуковой шрифт " + QuotedPath(soundfont)));
    settings_ = std::move(settings);
    synth_ = std::move(synth);
  }

  // FluidSynth loads no soundfont by itself; its setting names the system's default one.
  std::filesystem::path ChooseSoundfont(fluid_settings_t* settings) const {
    std::filesystem::path soundfont = options_.Soundfont;
    if (soundfont.empty()) {
      char* name = nullptr;
      if (Fluid().fluid_settings_dupstr(settings, "synth.default-soundfont", &name) == FLUID_OK &&
          name) {
        soundfont = name;
        Fluid().fluid_free(name);
      }
      if (soundfont.empty()) throw MusicError("Не задан звуковой шрифт General MIDI");
    }
    RequireMusicFile("Звуковой шрифт ", soundfont);
    return soundfont;
  }

  // A machine without a sound device still plays the game: the tune then stays silent.
  void OpenSoundDevice() {
    for (const std::string& name : options_.AudioDrivers) {
      // Without a sound card ALSA prints its failure on the console; there is nothing to open.
      std::error_code error;
      if (name == "alsa" && !std::filesystem::exists("/dev/snd", error)) continue;
      Fluid().fluid_settings_setstr(settings_.get(), "audio.driver", name.c_str());
      driver_.reset(Fluid().new_fluid_audio_driver(settings_.get(), synth_.get()));
      if (driver_) return;
    }
  }

  // The driver goes first: it is the thread that drives the player and the synthesizer.
  void StopTune() {
    driver_.reset();
    if (player_) Fluid().fluid_player_stop(player_.get());
    player_.reset();
  }

  FluidSynthOptions options_;
  FluidErrors errors_;  // before the parts whose threads may log into it
  Settings settings_;
  Synth synth_;
  Player player_;
  Driver driver_;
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
    throw MusicError("Не удалось открыть файл музыки " + name);
  }
  const std::uintmax_t size = bytes.size();

  const unsigned char* header = bytes.data();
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
    if (position + 8 > size) throw cut();
    const unsigned char* chunk = bytes.data() + position;
    const std::uintmax_t end = position + 8 + BigEndian(&chunk[4], 4);
    if (end > size) throw cut();
    if (std::string(chunk, chunk + 4) == "MTrk") ++found;
    position = end;
  }
}

std::unique_ptr<MusicPlayer> MakeFluidSynthPlayer(const FluidSynthOptions& options) {
  return std::make_unique<FluidSynthPlayer>(options);
}

std::unique_ptr<MusicPlayer> MakeGamePlayer(const std::filesystem::path& soundsFolder) {
  FluidSynthOptions options;
  options.Soundfont = soundsFolder / TunesSoundfont;
  return MakeFluidSynthPlayer(options);
}

}  // namespace zalmo::platform
