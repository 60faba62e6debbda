#include "platform/music.h"

#include "platform/fluidsynth_module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "russian_text.h"
#include "tests/support/process_maps.h"
#include "tests/support/scratch_folder.h"

namespace zalmo::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;
using zalmo::test::Mapped;
using zalmo::test::SynthesizerModuleMapped;

Bytes Be(std::uint32_t value, int count) {
  Bytes out;
  for (int i = count - 1; i >= 0; --i) out += char(value >> (8 * i) & 0xFF);
  return out;
}

Bytes Chunk(const Bytes& type, const Bytes& body) { return type + Be(body.size(), 4) + body; }

Bytes Header(int format, int tracks) {
  return Chunk("MThd", Be(format, 2) + Be(tracks, 2) + Be(480, 2));
}

// One track at 120 beats a minute: a note of the given length in beats (none for 0 velocity).
Bytes Track(int beats, int velocity) {
  Bytes events = Bytes("\x00\xFF\x51\x03", 4) + Be(500000, 3);  // tempo
  events += Bytes("\x00\xC0\x00", 3);                           // piano
  events += Bytes("\x00\x90\x45", 3) + char(velocity);
  const std::uint32_t ticks = 480u * beats;  // as a variable-length quantity below
  events += char(0x80 | (ticks >> 14 & 0x7F)) + Bytes(1, char(0x80 | (ticks >> 7 & 0x7F))) +
            char(ticks & 0x7F);
  events += Bytes("\x80\x45\x00", 3);
  events += Bytes("\x00\xFF\x2F\x00", 4);
  return Chunk("MTrk", events);
}

class MusicTest : public testing::Test {
 protected:
  fs::path Write(const std::string& name, const Bytes& content) {
    folder_.Write(name, content);
    return dir_ / name;
  }

  // No sound card is needed: a driver that does not exist leaves the player silent.
  static FluidSynthOptions Silent() {
    FluidSynthOptions options;
    options.AudioDrivers = {"no-such-driver"};
    return options;
  }

  support::ScratchFolder folder_{"zalmo-music"};
  const fs::path dir_ = folder_.Path();
};

void ExpectMusicError(MusicPlayer& player, const fs::path& file, const std::string& cause) {
  try {
    player.Play(file);
    ADD_FAILURE() << "no error for " << file;
  } catch (const MusicError& e) {
    const std::string text = e.what();
    EXPECT_TRUE(zalmo::test::IsRussianSentence(text));
    EXPECT_NE(text.find("«" + file.string() + "»"), std::string::npos) << text;
    EXPECT_NE(text.find(cause), std::string::npos) << text;
  }
}

TEST_F(MusicTest, MissingFileIsAnErrorNamingIt) {
  auto player = MakeFluidSynthPlayer(Silent());
  ExpectMusicError(*player, dir_ / "music07.mid", "не найден");
  ExpectMusicError(*player, dir_, "это папка, а не файл");
  // Nothing waits on a pipe: FluidSynth would block opening it for reading.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.mid").c_str(), 0600), 0);
  ExpectMusicError(*player, dir_ / "pipe.mid", "это не обычный файл");
}

// Whatever is wrong with the file is found at Play, not as silence later.
TEST_F(MusicTest, FileThatIsNotAWholeMidiFileIsAnError) {
  const Bytes good = Header(0, 1) + Track(1, 100);
  struct Case {
    const char* Name;
    Bytes Content;
    const char* Cause;
  } cases[] = {
      {"empty.mid", "", "не является файлом MIDI"},
      {"text.mid", "Это не музыка, а текстовый файл.\n", "не является файлом MIDI"},
      {"riff.mid", "RIFF\x10\0\0\0WAVEfmt ", "не является файлом MIDI"},
      {"header_only.mid", Header(0, 1), "обрезан"},
      {"cut_track.mid", good.substr(0, good.size() - 3), "обрезан"},
      {"missing_track.mid", Header(1, 2) + Track(1, 100), "обрезан"},
      {"no_tracks.mid", Header(1, 0), "нет ни одной дорожки"},
      {"format2.mid", Header(2, 1) + Track(1, 100), "формат MIDI 2"},
  };
  auto player = MakeFluidSynthPlayer(Silent());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path file = Write(c.Name, c.Content);
    EXPECT_THROW(CheckMidiFile(file), MusicError);
    ExpectMusicError(*player, file, c.Cause);
  }
  // Unknown chunks between the tracks are allowed and skipped.
  EXPECT_NO_THROW(CheckMidiFile(Write("extra.mid", Header(1, 1) + Chunk("XFIH", "abc") +
                                                      Track(1, 100) + "trailing")));
}

TEST_F(MusicTest, MissingOrBrokenSoundfontIsAnErrorNamingIt) {
  const fs::path tune = Write("tune.mid", Header(0, 1) + Track(1, 100));
  for (const fs::path& soundfont : {dir_ / "none.sf2", Write("broken.sf2", "RIFF nonsense")}) {
    SCOPED_TRACE(soundfont);
    FluidSynthOptions options = Silent();
    options.Soundfont = soundfont;
    auto player = MakeFluidSynthPlayer(options);
    try {
      player->Play(tune);
      ADD_FAILURE() << "no error";
    } catch (const MusicError& e) {
      EXPECT_TRUE(zalmo::test::IsRussianSentence(e.what()));
      EXPECT_NE(std::string(e.what()).find("«" + soundfont.string() + "»"), std::string::npos)
          << e.what();
    }
  }
}

// FluidSynth's own complaint reaches the player's message, in parentheses after ours: its log
// goes to the player that made the call.
TEST_F(MusicTest, FluidSynthsOwnCauseFollowsInParentheses) {
  FluidSynthOptions options = Silent();
  options.Soundfont = Write("broken.sf2", "RIFF nonsense");
  auto player = MakeFluidSynthPlayer(options);
  for (int attempt = 0; attempt < 2; ++attempt) {  // every failure is told its own cause
    try {
      player->Play(Write("tune.mid", Header(0, 1) + Track(1, 100)));
      ADD_FAILURE() << "no error";
    } catch (const MusicError& e) {
      const std::string text = e.what();
      const std::string ours = "Не удалось загрузить звуковой шрифт «" + options.Soundfont.string() + "» (";
      ASSERT_EQ(text.rfind(ours, 0), 0u) << text;
      EXPECT_GT(text.size(), ours.size() + 1) << text;
      EXPECT_EQ(text.back(), ')') << text;
    }
  }
}

// A machine without a sound device plays the game without music and without an error, and a
// second tune replaces the first.
TEST_F(MusicTest, PlaysWithoutASoundDevice) {
  const fs::path tune = Write("tune.mid", Header(0, 1) + Track(60, 100));
  const fs::path quiet = Write("quiet.mid", Header(0, 1) + Track(2, 0));
  auto player = MakeFluidSynthPlayer(Silent());
  EXPECT_NO_THROW(player->Play(tune));
  EXPECT_NO_THROW(player->Play(tune));
  // The game's own player, its drivers and the delivered soundfont: whether or not this machine
  // has a sound card, no error. The tune has no audible note, so speakers stay quiet too.
  auto gamePlayer = MakeGamePlayer(fs::path(ZALMO_SOURCE_DIR) / "Data" / "Sounds");
  EXPECT_NO_THROW(gamePlayer->Play(quiet));
}

// A game whose delivered soundfont is gone says so at its first tune, naming the file; a pipe
// in its place is refused before FluidSynth's open would wait on it.
TEST_F(MusicTest, TheGamePlayerNeedsTheDeliveredSoundfont) {
  const fs::path soundfont = dir_ / "tunes.sf2";
  const struct {
    bool pipe;
    std::string told;
  } cases[] = {{false, "» не найден"}, {true, "»: это не обычный файл"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(soundfont.c_str(), 0600), 0);
    }
    auto player = MakeGamePlayer(dir_);
    try {
      player->Play(Write("tune.mid", Header(0, 1) + Track(1, 100)));
      ADD_FAILURE() << "no error";
    } catch (const MusicError& e) {
      EXPECT_EQ(std::string(e.what()), "Звуковой шрифт «" + soundfont.string() + c.told);
    }
  }
}

// A game with music off, or whose tune is refused before it plays, never maps the synthesizer
// (ctest runs each test in a process of its own).
TEST_F(MusicTest, TheSynthesizerIsLoadedOnlyWhenATunePlays) {
  ASSERT_FALSE(SynthesizerModuleMapped());
  ASSERT_FALSE(Mapped("libfluidsynth"));
  auto player = MakeFluidSynthPlayer(Silent());
  ExpectMusicError(*player, Write("bad.mid", "not a tune"), "не является файлом MIDI");
  EXPECT_FALSE(SynthesizerModuleMapped());
  player.reset();
  EXPECT_FALSE(SynthesizerModuleMapped());
  EXPECT_FALSE(Mapped("libfluidsynth"));

  player = MakeFluidSynthPlayer(Silent());
  EXPECT_NO_THROW(player->Play(Write("tune.mid", Header(0, 1) + Track(1, 100))));
  EXPECT_TRUE(SynthesizerModuleMapped());
  EXPECT_TRUE(Mapped("libfluidsynth"));
}

TEST(FluidSynthModuleTest, AMissingOrWrongModuleIsAnErrorNamingIt) {
  const struct {
    const char* File;
    const char* Cause;
  } cases[] = {
      {"zalmo-no-such-module.so", "Не удалось загрузить библиотеку синтезатора"},
      {"libm.so.6", "нет функции «ZalmoMakeFluidSynthPlayer»"},  // a library, but not ours
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    try {
      OpenFluidSynthModule(c.File);
      ADD_FAILURE() << "no error";
    } catch (const MusicError& e) {
      const std::string text = e.what();
      EXPECT_TRUE(zalmo::test::IsRussianSentence(text));
      EXPECT_NE(text.find("«" + std::string(c.File) + "»"), std::string::npos) << text;
      EXPECT_NE(text.find(c.Cause), std::string::npos) << text;
    }
  }
}

// The tune really sounds: the "file" driver writes what the synthesizer renders, in real time.
TEST_F(MusicTest, PlayReturnsAtOnceAndTheTuneSounds) {
  const fs::path tune = Write("long.mid", Header(0, 1) + Track(120, 110));  // one minute
  const fs::path wav = dir_ / "out.wav";
  FluidSynthOptions options;
  options.AudioDrivers = {"file"};
  options.Settings = {{"audio.file.name", wav.string()}, {"audio.file.type", "wav"}};
  auto player = MakeFluidSynthPlayer(options);

  const auto start = std::chrono::steady_clock::now();
  player->Play(tune);
  const auto returned = std::chrono::steady_clock::now() - start;
  EXPECT_LT(returned, std::chrono::seconds(20)) << "Play waited for the tune";

  // Wait until the rendered sound holds a loud sample; silence is only dither, a unit or two.
  bool sounded = false;
  for (int i = 0; i < 100 && !sounded; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(wav, std::ios::binary);
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t samples = data.find("data");
    if (samples == Bytes::npos) continue;
    for (std::size_t j = samples + 8; j + 1 < data.size() && !sounded; j += 2) {
      const auto sample = std::int16_t(std::uint8_t(data[j]) | std::uint8_t(data[j + 1]) << 8);
      sounded = sample > 100 || sample < -100;
    }
  }
  player.reset();  // stops while the tune still plays
  EXPECT_TRUE(sounded);
}

}  // namespace
}  // namespace zalmo::platform
