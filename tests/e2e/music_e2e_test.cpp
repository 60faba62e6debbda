// Music heard as a player hears it: the real program on a real X screen, its sound going to a
// PulseAudio server of the test's own whose only sink is a null sink. What reaches the sink is
// recorded from its monitor: with music on there must be sound, with music off silence.
// The server, its files and everything it starts are the test's and end with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/game_data.h"
#include "tests/support/read_all.h"
#include "tests/support/scratch_folder.h"
#include "xscreen.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zalmo::xscreen::Clock;
using zalmo::xscreen::Environment;
using zalmo::xscreen::OnPath;
using zalmo::xscreen::Process;
using zalmo::support::ScratchFolder;
using zalmo::support::Settings;
using zalmo::xscreen::StartOptions;
using zalmo::xscreen::XServer;

constexpr int Rate = 22050;  // the recording: mono, 16-bit, little-endian
constexpr const char* Sink = "zalmo_test";

using zalmo::support::ReadAll;

// The loudest second of a raw recording, as a root mean square of 16-bit samples.
double LoudestSecondRms(const std::string& raw) {
  const std::size_t samples = raw.size() / 2;
  double loudest = 0;
  for (std::size_t start = 0; start + Rate <= samples; start += Rate / 4) {
    double sum = 0;
    for (std::size_t n = start; n < start + Rate; ++n) {
      std::int16_t s = 0;
      std::memcpy(&s, raw.data() + 2 * n, 2);
      sum += static_cast<double>(s) * s;
    }
    loudest = std::max(loudest, std::sqrt(sum / Rate));
  }
  return loudest;
}

// A PulseAudio server as a desktop has one, but of the test's own: no system configuration,
// no default script, a null sink, a socket and its runtime and state files in a scratch
// folder. As root it only warns (it is meant for a user session); the test runs it the same.
class SoundServer {
 public:
  SoundServer() : folder_("zalmo-pulse", {"run", "home", "state"}) {
    folder_.Write("daemon.conf", "");
    // A client that cannot reach this server must fail, never start a server of its own.
    folder_.Write("client.conf", "autospawn = no\n");
    const fs::path dir = folder_.Path();
    socket_ = dir / "run" / "native";
    env_ = {{"HOME", (dir / "home").string()},
            {"XDG_RUNTIME_DIR", (dir / "run").string()},
            {"XDG_CONFIG_HOME", (dir / "home").string()},
            {"PULSE_RUNTIME_PATH", (dir / "run").string()},
            {"PULSE_STATE_PATH", (dir / "state").string()},
            {"PULSE_CONFIG", (dir / "daemon.conf").string()},
            {"PULSE_CLIENTCONFIG", (dir / "client.conf").string()},
            {"PULSE_SERVER", "unix:" + socket_.string()}};
    StartOptions options{.set = env_, .unset = {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY"},
                         .output = dir / "pulseaudio.log"};
    options.set.pop_back();  // the server itself listens there, it does not connect
    server_.Start({"pulseaudio", "--daemonize=no", "-n", "--use-pid-file=no",
                   "--exit-idle-time=-1", "--disable-shm=yes", "--log-target=stderr",
                   std::string("--load=module-null-sink rate=") + std::to_string(Rate) +
                       " channels=1 sink_name=" + Sink,
                   "--load=module-native-protocol-unix auth-anonymous=1 socket=" +
                       socket_.string()},
                  options);
    ready_ = zalmo::xscreen::WaitFor([&] { return Tool({"pactl", "info"}); }, 20s, 100ms);
  }
  ~SoundServer() { server_.Stop(); }

  bool Ready() const { return ready_; }
  std::string Log() const { return ReadAll(folder_.Path() / "pulseaudio.log"); }
  // What a client of this server needs in its environment.
  const Environment& ClientEnv() const { return env_; }
  const fs::path& Folder() const { return folder_.Path(); }

  bool Tool(const std::vector<std::string>& argv, const fs::path& output = {}) const {
    return zalmo::xscreen::RunTool(argv, {.set = env_, .output = output}, 10s);
  }

  // The programs playing into the server now, one line each.
  std::string Streams() const {
    const fs::path out = folder_.Path() / "streams.txt";
    fs::remove(out);
    if (!Tool({"pactl", "list", "short", "sink-inputs"}, out)) return "(pactl failed)";
    return ReadAll(out);
  }

 private:
  ScratchFolder folder_;
  fs::path socket_;
  Environment env_;
  Process server_;
  bool ready_ = false;
};

// The sink's monitor recorded to a file for as long as it runs.
class Recording {
 public:
  Recording(const SoundServer& server, fs::path file) : file_(std::move(file)) {
    process_.Start({"parec", "--raw", "--format=s16le", "--channels=1",
                    "--rate=" + std::to_string(Rate), std::string("--device=") + Sink + ".monitor",
                    file_.string()},
                   {.set = server.ClientEnv()});
  }
  ~Recording() { process_.Stop(); }
  std::string Bytes() const { return ReadAll(file_); }
  double Seconds() const { return static_cast<double>(Bytes().size()) / 2 / Rate; }

 private:
  fs::path file_;
  Process process_;
};

class MusicHeard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Tools()) return;
    screen_ = std::make_unique<XServer>();
    sound_ = std::make_unique<SoundServer>();
  }
  static void TearDownTestSuite() {
    sound_.reset();
    screen_.reset();
  }
  static bool Tools() {
    for (const char* tool : {"Xvfb", "pulseaudio", "pactl", "parec"}) {
      if (!OnPath(tool)) return false;
    }
    return true;
  }

  void SetUp() override {
    if (!Tools()) GTEST_SKIP() << "needs Xvfb, pulseaudio and pulseaudio-utils";
    ASSERT_TRUE(screen_->Started()) << "Xvfb did not start";
    ASSERT_TRUE(sound_->Ready()) << "the sound server did not start:\n" << sound_->Log();
    ASSERT_EQ(sound_->Streams(), "") << "something plays before the program starts";
  }

  void TearDown() override {
    if (program_ && HasFailure()) std::printf("program output:\n%s\n", ReadAll(log_).c_str());
    if (program_) program_->Stop();
    program_.reset();
    start_.reset();
  }

  // The program from a start-up folder with the delivered pieces and tunes and music on or
  // off, as a player starts it but for the way to the sound server; true once its window shows.
  bool StartProgram(std::uint8_t music) {
    start_.emplace("zalmo-music", std::vector<fs::path>{"Data/Sys", "Data/Save", "Data/Sounds"});
    const fs::path data = ZALMO_DATA;
    for (const char* file : {"Sys/blocks.dat", "Sys/Cham.zdt"})
      start_->Write(fs::path("Data") / file, ReadAll(data / file));
    for (const auto& tune : fs::directory_iterator(data / "Sounds"))
      start_->Write(fs::path("Data/Sounds") / tune.path().filename(), ReadAll(tune.path()));
    // Music, then an interval so long that nothing falls.
    start_->Write("Data/Sys/Opt.zdt", Settings(music, 65535));

    log_ = start_->Path() / "program.log";
    StartOptions options = zalmo::xscreen::AsAPlayer(screen_->Name(), start_->Path(), log_);
    for (const auto& setting : sound_->ClientEnv()) options.set.push_back(setting);
    program_.emplace();
    program_->Start({ZALMO_PROGRAM}, options);
    return zalmo::xscreen::WaitFor([&] { return screen_->FocusTitle() == "Zalmo"; }, 30s, 50ms);
  }

  static std::unique_ptr<XServer> screen_;
  static std::unique_ptr<SoundServer> sound_;
  std::optional<ScratchFolder> start_;
  std::optional<Process> program_;
  fs::path log_;
};

std::unique_ptr<XServer> MusicHeard::screen_;
std::unique_ptr<SoundServer> MusicHeard::sound_;

// Quieter than any tune, louder than the rounding of a silent stream: the null sink's monitor
// gives exact zeros when nothing plays.
constexpr double Audible = 100;

TEST_F(MusicHeard, MusicOnComesOutOfTheSoundServer) {
  Recording recording(*sound_, sound_->Folder() / "on.raw");
  ASSERT_TRUE(StartProgram(1)) << "the main window did not take the focus";
  // The tune may start a little after the window: wait for a second of it, bounded.
  double rms = 0;
  const bool heard = zalmo::xscreen::WaitFor(
      [&] { return (rms = LoudestSecondRms(recording.Bytes())) > Audible; }, 30s, 250ms);
  std::printf("loudest second of the tune: RMS %.0f of 32768\n", rms);
  EXPECT_TRUE(heard) << "loudest second RMS " << rms << " in " << recording.Seconds()
                     << " s recorded; streams: " << sound_->Streams();
  EXPECT_NE(sound_->Streams(), "") << "the program plays into no stream of the server";
}

TEST_F(MusicHeard, MusicOffIsSilent) {
  Recording recording(*sound_, sound_->Folder() / "off.raw");
  ASSERT_TRUE(StartProgram(0)) << "the main window did not take the focus";
  // Five seconds recorded after the window showed: longer than the tune takes to be heard
  // with music on.
  const double shown = recording.Seconds();
  ASSERT_TRUE(zalmo::xscreen::WaitFor([&] { return recording.Seconds() >= shown + 5; }, 30s, 250ms))
      << "the recording does not run: " << recording.Seconds() << " s";
  EXPECT_EQ(LoudestSecondRms(recording.Bytes()), 0) << "sound came out with music off";
  EXPECT_EQ(sound_->Streams(), "") << "the program opened a stream with music off";
}

}  // namespace
