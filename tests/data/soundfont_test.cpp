// The delivered soundfont is what its generator cuts from TimGM6mb, it sounds the tunes as the
// whole TimGM6mb does, and the generator refuses a broken input with a message, never a crash.
#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/read_all.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tune_render.h"

namespace {

namespace fs = std::filesystem;

const fs::path FullSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const fs::path Sounds = fs::path(ZALMO_SOURCE_DIR) / "Data" / "Sounds";
const char* const Tunes[] = {"music00.mid", "music01.mid", "music02.mid"};

using zalmo::support::ReadAll;

struct Outcome {
  int Status;
  std::string Errors;
};

// The generator on the given soundfont and tunes; what it printed on stderr.
Outcome Cut(const fs::path& in, const fs::path& out, const std::vector<fs::path>& tunes) {
  const zalmo::support::ScratchFolder scratch("zalmo-cut");
  const fs::path errors = scratch / "errors.txt";
  std::string command =
      "\"" ZALMO_CUT_SOUNDFONT "\" \"" + in.string() + "\" \"" + out.string() + "\"";
  for (const fs::path& tune : tunes) command += " \"" + tune.string() + "\"";
  command += " 2>\"" + errors.string() + "\"";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(errors)};
}

std::vector<fs::path> DeliveredTunes() {
  std::vector<fs::path> tunes;
  for (const char* tune : Tunes) tunes.push_back(Sounds / tune);
  return tunes;
}

class Soundfont : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(FullSoundfont)) GTEST_SKIP() << FullSoundfont << " is not installed";
  }
};

TEST_F(Soundfont, DeliveredOneIsTheGeneratorsOutput) {
  const zalmo::support::ScratchFolder scratch("zalmo-tunes");
  const fs::path fresh = scratch / "tunes.sf2";
  const Outcome run = Cut(FullSoundfont, fresh, DeliveredTunes());
  ASSERT_EQ(run.Status, 0) << run.Errors;
  const std::string delivered = ReadAll(Sounds / "tunes.sf2");
  ASSERT_FALSE(delivered.empty());
  EXPECT_TRUE(delivered == ReadAll(fresh)) << "rerun the generator and commit its output";
}

// --- Rendering: the tune through FluidSynth's own player, with the game's settings.

class SoundfontRender : public Soundfont, public testing::WithParamInterface<const char*> {
 protected:
  static void SetUpTestSuite() {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  }
};

// The cut soundfont loaded as the game loads it, sample by sample when a preset is chosen,
// against the whole TimGM6mb loaded at once. Not against TimGM6mb loaded sample by sample:
// FluidSynth then plays the 46 points after each sample as part of it, and TimGM6mb leaves
// only 32 zero points between samples, so each of its drums (unlooped) ends on 14 points of
// the next sample, a click up to 0.031 loud. The cut soundfont has all 46 zero points: what
// is left (1.5e-8) is those zeros played, far below the step of 16-bit output (3e-5). Loaded
// at once, the two render exactly the same samples.
TEST_P(SoundfontRender, CutOneSoundsAsTheWholeOne) {
  const fs::path tune = Sounds / GetParam();
  constexpr int GamePolyphony = 64;  // platform/music.h
  constexpr double Tail = 2;
  const std::vector<float> cut =
      zalmo::test::RenderTune(tune, Sounds / "tunes.sf2", GamePolyphony, true, Tail).Samples;
  const std::vector<float> whole =
      zalmo::test::RenderTune(tune, FullSoundfont, GamePolyphony, false, Tail).Samples;
  ASSERT_EQ(cut.size(), whole.size());
  ASSERT_GT(cut.size(), 2u * 44100 * 30) << "a tune of half a minute at least";
  double largest = 0, loudest = 0;
  for (std::size_t i = 0; i < cut.size(); ++i) {
    largest = std::max(largest, double(std::fabs(cut[i] - whole[i])));
    loudest = std::max(loudest, double(std::fabs(whole[i])));
  }
  std::printf("%s: largest sample difference %.3g\n", GetParam(), largest);
  EXPECT_GT(loudest, 0.1) << "the tune sounds";
  EXPECT_LE(largest, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(DeliveredTunes, SoundfontRender, testing::ValuesIn(Tunes),
                         [](const auto& tune) { return std::string(tune.param).substr(0, 7); });

// --- The generator's errors.

std::string Le32(std::uint32_t v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

std::string RiffChunk(const std::string& id, const std::string& body) {
  const std::string pad = body.size() % 2 ? std::string(1, '\0') : "";
  return id + Le32(std::uint32_t(body.size())) + body + pad;
}

TEST_F(Soundfont, BrokenInputsAreRefusedNamingTheFile) {
  const zalmo::support::ScratchFolder scratch("zalmo-cut-broken");
  const fs::path dir = scratch.Path();
  const std::string full = ReadAll(FullSoundfont);
  const std::string tune = ReadAll(Sounds / Tunes[0]);
  // Every record of one list of the whole file with a field set to `value`.
  const auto withField = [&full](const char* list, std::size_t size, std::size_t offset,
                                 std::uint32_t value, std::size_t bytes) {
    std::string changed = full;
    const std::size_t at = changed.rfind(list);  // the lists come last
    EXPECT_NE(at, std::string::npos) << list;
    const std::size_t records = std::size_t(std::uint8_t(changed[at + 4]) |
                                            std::uint8_t(changed[at + 5]) << 8) / size;
    for (std::size_t r = 0; at != std::string::npos && r < records; ++r)
      changed.replace(at + 8 + r * size + offset, bytes, Le32(value).substr(0, bytes));
    return changed;
  };
  const std::string badBag = withField("phdr", 38, 24, 0xFFFF, 2);  // zones past the list
  const std::string badSample = withField("shdr", 46, 24, 0x7FFFFFFF, 4);  // ends past the data
  const std::string noPdta =
      RiffChunk("RIFF", "sfbk" + RiffChunk("LIST", "INFO" + RiffChunk("ifil", Le32(0x10002))));

  struct Case {
    const char* Name;
    std::string Soundfont, Tune;
    const char* Cause;
    bool TuneBroken;
  } cases[] = {
      {"not RIFF", "This is text.", tune, "not a RIFF file", false},
      {"not a soundfont", RiffChunk("RIFF", "WAVEfmt "), tune, "not a SoundFont 2 file", false},
      {"truncated", full.substr(0, full.size() / 2), tune, "truncated", false},
      {"a part missing", noPdta, tune, "no sdta part", false},
      {"zone index", badBag, tune, "zone index out of range", false},
      {"sample data index", badSample, tune, "sample data index out of range", false},
      {"tune not MIDI", full, "RIFF", "not a MIDI file", true},
      {"tune truncated", full, tune.substr(0, tune.size() - 10), "truncated", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path soundfont = dir / "in.sf2", midi = dir / "tune.mid";
    std::ofstream(soundfont, std::ios::binary) << c.Soundfont;
    std::ofstream(midi, std::ios::binary) << c.Tune;
    const Outcome run = Cut(soundfont, dir / "out.sf2", {midi});
    EXPECT_EQ(run.Status, 1) << run.Errors;
    // One line of its own: a sanitizer's report would come on top.
    EXPECT_EQ(run.Errors.rfind("zalmo_cut_soundfont: ", 0), 0u) << run.Errors;
    EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    const fs::path named = c.TuneBroken ? midi : soundfont;
    EXPECT_NE(run.Errors.find(named.string() + ": "), std::string::npos) << run.Errors;
    EXPECT_NE(run.Errors.find(c.Cause), std::string::npos) << run.Errors;
  }
  // Files that cannot be opened: a missing input, an output in a folder that is not there.
  Outcome run = Cut(dir / "none.sf2", dir / "out.sf2", DeliveredTunes());
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Errors.find((dir / "none.sf2").string() + ": cannot read"), std::string::npos)
      << run.Errors;
  run = Cut(FullSoundfont, dir / "no" / "out.sf2", DeliveredTunes());
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Errors.find((dir / "no" / "out.sf2").string() + ": cannot write"),
            std::string::npos)
      << run.Errors;
}

}  // namespace
