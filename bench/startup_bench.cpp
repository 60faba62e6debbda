// Start-up to the first picture of the well, and peak memory, of the real program against an
// empty Qt window started the same way. Both run on one Xvfb screen of 800 x 600, one after
// the other in a shuffled order, from the same kind of start-up folder with the same
// environment. The bench watches the screen itself (two pixels read back from the X server
// every half millisecond), so the program carries no measuring hook:
//   - the program's first picture is there when the back corner of the well's frame grid
//     (drawn only as part of the well picture) and the window's own colour are on the screen;
//   - the empty window's, when its colour is.
// The time runs from fork() to that moment. Each program then runs one more second (a fall
// step of the delivered pace) and is ended; wait4() gives its peak resident memory and the CPU
// time it used (start-up, then a second of near idleness: a steadier figure on a busy machine).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "side_by_side.h"
#include "xscreen.h"

namespace {

using namespace std::chrono_literals;
using zalmo::xscreen::Clock;
using zalmo::xscreen::Process;
using zalmo::xscreen::SavePpm;
using zalmo::xscreen::XServer;
namespace fs = std::filesystem;

constexpr auto Settle = 1s;  // run on after the first picture, for the memory peak
constexpr auto FirstPictureLimit = 30s;
constexpr auto PollPause = 500us;

struct Probe {
  int x, y;
  std::uint32_t color;  // 0xFFRRGGBB
};

struct Program {
  const char* name;
  std::string path;
  fs::path folder;
  std::vector<Probe> firstPicture;  // all of them on the screen: the first picture is there
  std::vector<std::pair<std::string, std::string>> env;
};

struct Outcome {
  double seconds = 0;
  double maxRssMiB = 0;
  double cpuMs = 0;  // the program's user and system time over its whole run
  std::string error;
};

XServer* TheScreen = nullptr;
std::vector<Program> Programs;
const char* ShotsFolder = nullptr;  // STARTUP_BENCH_SHOTS: save what was detected, once each
std::set<std::string> Shot;

bool Shows(const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    if (TheScreen->Pixel(p.x, p.y) != p.color) return false;
  }
  return true;
}

bool ShowsAny(const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    if (TheScreen->Pixel(p.x, p.y) == p.color) return true;
  }
  return false;
}

Outcome RunOnce(Program& program) {
  Outcome outcome;
  // The previous program's window must be gone first.
  for (auto until = Clock::now() + 5s; ShowsAny(program.firstPicture);) {
    if (Clock::now() > until) {
      outcome.error = "the screen still shows the last run";
      return outcome;
    }
    std::this_thread::sleep_for(5ms);
  }
  const auto start = Clock::now();
  auto options = zalmo::xscreen::AsAPlayer(TheScreen->Name(), program.folder);
  options.set.insert(options.set.end(), program.env.begin(), program.env.end());
  Process process;
  process.Start({program.path}, options);
  std::optional<Clock::time_point> shown;
  while (Clock::now() - start < FirstPictureLimit) {
    if (Shows(program.firstPicture)) {
      shown = Clock::now();
      break;
    }
    if (!process.Running()) {
      outcome.error = std::string(program.name) + " ended before its first picture";
      return outcome;
    }
    std::this_thread::sleep_for(PollPause);
  }
  if (shown) {
    if (ShotsFolder && Shot.insert(program.name).second) {
      SavePpm(TheScreen->Grab(0, 0, 800, 600),
              fs::path(ShotsFolder) / (std::string(program.name) + ".ppm"));
    }
    std::this_thread::sleep_until(*shown + Settle);
  }
  process.Stop();
  const std::optional<rusage> usage = process.Usage();
  if (!shown) {
    outcome.error = std::string(program.name) + " showed no first picture in time";
  } else if (!usage) {
    outcome.error = "no resource usage";
  } else {
    outcome.seconds = std::chrono::duration<double>(*shown - start).count();
    outcome.maxRssMiB = static_cast<double>(usage->ru_maxrss) / 1024.0;
    const auto ms = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3;
    };
    outcome.cpuMs = ms(usage->ru_utime) + ms(usage->ru_stime);
  }
  return outcome;
}

void BM_Start(benchmark::State& state, std::size_t which) {
  Program& program = Programs.at(which);
  double rss = 0, cpu = 0;
  for (auto _ : state) {
    const Outcome outcome = RunOnce(program);
    if (!outcome.error.empty()) {
      state.SkipWithError(outcome.error.c_str());
      break;
    }
    state.SetIterationTime(outcome.seconds);
    rss = outcome.maxRssMiB;
    cpu = outcome.cpuMs;
  }
  state.counters["maxrss_MiB"] = rss;
  state.counters["cpu_ms"] = cpu;
}

// One start a run, timed by the bench itself.
void OneStart(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_Start, EmptyWindow, 0)->Apply(OneStart);
BENCHMARK_CAPTURE(BM_Start, Zalmo, 1)->Apply(OneStart);
BENCHMARK_CAPTURE(BM_Start, ZalmoMusic, 2)->Apply(OneStart);
BENCHMARK_CAPTURE(BM_Start, EmptyWindowFluidSynth, 3)->Apply(OneStart);

// A start-up folder: the delivered data with the given settings.
fs::path StartFolder(const std::string& tag, bool music) {
  std::string pattern = (fs::temp_directory_path() / ("zalmo-start-" + tag + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  const fs::path folder = pattern;
  fs::copy(ZALMO_DATA, folder / "Data", fs::copy_options::recursive);
  // Music on or off; the delivered interval of 100 ms.
  const char settings[4] = {static_cast<char>(music ? 1 : 0), 0, 100, 0};
  std::ofstream(folder / "Data/Sys/Opt.zdt", std::ios::binary | std::ios::trunc).write(settings, 4);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  using zalmo::bench::SideBySideReporter;
  ShotsFolder = std::getenv("STARTUP_BENCH_SHOTS");
  const fs::path quiet = StartFolder("quiet", false);
  const fs::path music = StartFolder("music", true);
  const std::uint32_t panel1 = 0xFF020055, gridLine = 0xFF651463, empty = 0xFF148C3C;
  // The layout's (523, 182) is the back corner of the frame grid: the well view's (250, 173).
  Programs = {
      {"empty_window", ZALMO_EMPTY_WINDOW, quiet, {{523, 182, empty}, {0, 0, empty}}, {}},
      {"zalmo", ZALMO_PROGRAM, quiet, {{523, 182, gridLine}, {0, 0, panel1}}, {}},
      {"zalmo_music", ZALMO_PROGRAM, music, {{523, 182, gridLine}, {0, 0, panel1}}, {}},
      // How much of the difference the synthesizer's libraries alone make.
      {"empty_window_fluidsynth",
       ZALMO_EMPTY_WINDOW,
       quiet,
       {{523, 182, empty}, {0, 0, empty}},
       {{"LD_PRELOAD", "libfluidsynth.so.3"}}},
  };

  // Another build of the game, started side by side with this one: what a change gains.
  const char* other = std::getenv("STARTUP_BENCH_OTHER");
  if (other != nullptr) {
    // STARTUP_BENCH_OTHER_MUSIC=1: the other build starts with music on.
    const bool otherMusic = std::getenv("STARTUP_BENCH_OTHER_MUSIC") != nullptr;
    Programs.push_back(
        {"other", other, otherMusic ? music : quiet, {{523, 182, gridLine}, {0, 0, panel1}}, {}});
    benchmark::RegisterBenchmark("BM_Start/Other", BM_Start, Programs.size() - 1)
        ->Apply(OneStart);
  }

  int result = 1;
  try {
    XServer screen("800x600", {"-br"});
    if (!screen.Started()) throw std::runtime_error("Xvfb did not start or takes no connection");
    TheScreen = &screen;
    SideBySideReporter reporter;
    const auto under = [](double line) { return [line](double r) { return r <= line; }; };
    reporter.Add({"start-up: zalmo / empty window", "BM_Start/Zalmo", "BM_Start/EmptyWindow",
                  zalmo::bench::RealTime, "<= 1.35", under(1.35)});
    reporter.Add({"start-up CPU time: zalmo / empty", "BM_Start/Zalmo", "BM_Start/EmptyWindow",
                  "cpu_ms", "(steadier)", nullptr});
    reporter.Add({"start-up, music on / empty window", "BM_Start/ZalmoMusic",
                  "BM_Start/EmptyWindow", zalmo::bench::RealTime, "<= 1.35", under(1.35)});
    reporter.Add({"start-up, music on / music off", "BM_Start/ZalmoMusic", "BM_Start/Zalmo",
                  zalmo::bench::RealTime, "(the synthesizer's share)", nullptr});
    reporter.Add({"peak memory: zalmo / empty window", "BM_Start/Zalmo", "BM_Start/EmptyWindow",
                  "maxrss_MiB", "<= 1.3", under(1.3)});
    reporter.Add({"peak memory, music on / empty window", "BM_Start/ZalmoMusic",
                  "BM_Start/EmptyWindow", "maxrss_MiB", "<= 1.6", under(1.6)});
    reporter.Add({"peak memory, music on / music off", "BM_Start/ZalmoMusic", "BM_Start/Zalmo",
                  "maxrss_MiB", "(the synthesizer's share)", nullptr});
    reporter.Add({"start-up: empty + FluidSynth / empty", "BM_Start/EmptyWindowFluidSynth",
                  "BM_Start/EmptyWindow", zalmo::bench::RealTime, "(libraries alone)", nullptr});
    reporter.Add({"start-up CPU: empty + FluidSynth / empty", "BM_Start/EmptyWindowFluidSynth",
                  "BM_Start/EmptyWindow", "cpu_ms", "(libraries alone)", nullptr});
    reporter.Add({"peak memory: empty + FluidSynth / empty", "BM_Start/EmptyWindowFluidSynth",
                  "BM_Start/EmptyWindow", "maxrss_MiB", "(libraries alone)", nullptr});
    if (other != nullptr) {
      reporter.Add({"start-up: other build / zalmo", "BM_Start/Other", "BM_Start/Zalmo",
                    zalmo::bench::RealTime, "(comparison)", nullptr});
      reporter.Add({"start-up: other build / empty window", "BM_Start/Other",
                    "BM_Start/EmptyWindow", zalmo::bench::RealTime, "(comparison)", nullptr});
      reporter.Add({"peak memory: other build / zalmo", "BM_Start/Other", "BM_Start/Zalmo",
                    "maxrss_MiB", "(comparison)", nullptr});
      reporter.Add({"peak memory: other build / empty window", "BM_Start/Other",
                    "BM_Start/EmptyWindow", "maxrss_MiB", "(comparison)", nullptr});
    }
    result = zalmo::bench::RunSideBySide(argc, argv, reporter, 30);
    TheScreen = nullptr;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_bench: %s\n", error.what());
  }
  std::error_code ignored;
  fs::remove_all(quiet, ignored);
  fs::remove_all(music, ignored);
  return result;
}
