// The FluidSynth player, built as a module of its own that links FluidSynth: the program opens
// it when the first tune plays (platform/fluidsynth_module.h).
#include <fluidsynth.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "platform/fileerror.h"
#include "platform/fluidsynth_module.h"
#include "platform/music.h"
#include "platform/musicfile.h"

namespace zalmo::platform {

namespace {

// Whichever of its settings or the synthesizer itself FluidSynth could not make.
constexpr const char* SynthFailed = "Не удалось запустить синтезатор FluidSynth";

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
  fluid_set_log_function(FLUID_PANIC, errorFunction, errors);
  fluid_set_log_function(FLUID_ERR, errorFunction, errors);
  fluid_set_log_function(FLUID_WARN, DropFluidMessage, nullptr);
  fluid_set_log_function(FLUID_INFO, DropFluidMessage, nullptr);
  fluid_set_log_function(FLUID_DBG, DropFluidMessage, nullptr);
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

class FluidSynthPlayer final : public MusicPlayer {
 public:
  explicit FluidSynthPlayer(FluidSynthOptions options) : options_(std::move(options)) {}

  ~FluidSynthPlayer() override { StopTune(); }

  FluidSynthPlayer(const FluidSynthPlayer&) = delete;
  FluidSynthPlayer& operator=(const FluidSynthPlayer&) = delete;

  void Play(const std::filesystem::path& midiFile) override {
    // The file was checked before the module was asked (CheckMidiFile).
    // Before the capture: no thread of ours is in FluidSynth while its log functions change.
    StopTune();
    {
      const CapturedFluidErrors captured(errors_);
      StartSynth();
      fluid_synth_system_reset(synth_.get());

      player_.reset(new_fluid_player(synth_.get()));
      if (!player_) throw MusicError(errors_.WithCause("Не удалось создать проигрыватель MIDI"));
      fluid_player_set_loop(player_.get(), 1);  // once; nothing starts it again
      if (fluid_player_add(player_.get(), midiFile.c_str()) != FLUID_OK ||
          fluid_player_play(player_.get()) != FLUID_OK) {
        player_.reset();
        throw MusicError(
            errors_.WithCause(CannotOpenTune(midiFile)));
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
    void operator()(T* p) const { Delete(p); }
  };
  using Settings = std::unique_ptr<fluid_settings_t, Deleter<&delete_fluid_settings>>;
  using Synth = std::unique_ptr<fluid_synth_t, Deleter<&delete_fluid_synth>>;
  using Player = std::unique_ptr<fluid_player_t, Deleter<&delete_fluid_player>>;
  using Driver = std::unique_ptr<fluid_audio_driver_t, Deleter<&delete_fluid_audio_driver>>;

  // The synthesizer and its soundfont are made at the first tune and kept for the next ones.
  void StartSynth() {
    if (synth_) return;
    Settings settings(new_fluid_settings());
    if (!settings) throw MusicError(errors_.WithCause(SynthFailed));
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading",
                                  options_.DynamicSampleLoading ? 1 : 0);
    fluid_settings_setint(settings.get(), "synth.polyphony", options_.Polyphony);
    // FluidSynth's own 0.2 leaves a tune of a few voices at -18 dB; this brings it to about -10.
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    for (const auto& [name, value] : options_.Settings)
      fluid_settings_setstr(settings.get(), name.c_str(), value.c_str());

    const std::filesystem::path soundfont = ChooseSoundfont(settings.get());
    Synth synth(new_fluid_synth(settings.get()));
    if (!synth) throw MusicError(errors_.WithCause(SynthFailed));
    if (fluid_synth_sfload(synth.get(), soundfont.c_str(), 1) == FLUID_FAILED)
      throw MusicError(errors_.WithCause("Не удалось загрузить звуковой шрифт " + QuotedPath(soundfont)));
    settings_ = std::move(settings);
    synth_ = std::move(synth);
  }

  // FluidSynth loads no soundfont by itself; its setting names the system's default one.
  std::filesystem::path ChooseSoundfont(fluid_settings_t* settings) const {
    std::filesystem::path soundfont = options_.Soundfont;
    if (soundfont.empty()) {
      char* name = nullptr;
      if (fluid_settings_dupstr(settings, "synth.default-soundfont", &name) == FLUID_OK &&
          name) {
        soundfont = name;
        fluid_free(name);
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
      fluid_settings_setstr(settings_.get(), "audio.driver", name.c_str());
      driver_.reset(new_fluid_audio_driver(settings_.get(), synth_.get()));
      if (driver_) return;
    }
  }

  // The driver goes first: it is the thread that drives the player and the synthesizer.
  void StopTune() {
    driver_.reset();
    if (player_) fluid_player_stop(player_.get());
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

}  // namespace zalmo::platform

// The module's one entry point; the rest of it stays hidden.
zalmo::platform::MusicPlayer* ZalmoMakeFluidSynthPlayer(
    const zalmo::platform::FluidSynthOptions& options) {
  return new zalmo::platform::FluidSynthPlayer(options);
}
