// How long after the first picture of the well the tune sounds. The real main window on Qt's
// offscreen platform, from a start-up folder with the delivered data and music on, with the
// real FluidSynth player whose sound goes to a file (FluidSynth's "file" driver renders in
// real time, as a sound card would take it). Each start runs in a fresh process, so each pays
// for opening the synthesizer's libraries as the game does. Per start:
//   - picture_ms: from the window's creation until its first paint (the music starts then);
//   - sound_ms: from that paint until the file holds the first loud sample of the tune.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "in_process.h"
#include "platform/music.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Times {
  double pictureMs = -1, soundMs = -1;
};

// Notes when the window first paints.
struct PaintWatch : QObject {
  Clock::time_point Painted{};
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && Painted == Clock::time_point{}) Painted = Clock::now();
    return false;
  }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A 16-bit sample beyond dither in the file's data.
bool Sounds(const fs::path& wav) {
  std::ifstream in(wav, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = data.find("data");
  if (at == std::string::npos) return false;
  for (std::size_t j = at + 8; j + 1 < data.size(); j += 2) {
    const auto sample = std::int16_t(std::uint8_t(data[j]) | std::uint8_t(data[j + 1]) << 8);
    if (sample > 100 || sample < -100) return true;
  }
  return false;
}

Times MeasureOnce(int argc, char** argv) {
  zalmo::bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  zalmo::ui::SetUpApplication(app);
  zalmo::bench::QuietBoxes boxes;
  std::string pattern = (fs::temp_directory_path() / "zalmo-music-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const fs::path folder = pattern;
  fs::copy(ZALMO_DATA, folder / "Data", fs::copy_options::recursive);
  const char settings[4] = {1, 0, 100, 0};
  std::ofstream(folder / "Data/Sys/Opt.zdt", std::ios::binary | std::ios::trunc).write(settings, 4);
  fs::current_path(folder);
  const fs::path wav = folder / "out.wav";
  zalmo::platform::FluidSynthOptions options;
  options.Soundfont = folder / "Data/Sounds" / zalmo::platform::TunesSoundfont;  // the game's
  options.AudioDrivers = {"file"};
  options.Settings = {{"audio.file.name", wav.string()}, {"audio.file.type", "wav"}};

  Times times;
  zalmo::ui::QtFileDialogs dialogs;  // never opened here
  const auto start = Clock::now();
  {
    zalmo::ui::TMain window(zalmo::platform::PortablePaths(folder), boxes, dialogs,
                            [&options] { return zalmo::platform::MakeFluidSynthPlayer(options); });
    PaintWatch watch;
    window.installEventFilter(&watch);
    if (!zalmo::bench::StartMainWindow(window, boxes, "music_start_bench")) return {};
    while (Clock::now() - start < std::chrono::seconds(10)) {
      QCoreApplication::processEvents();
      if (watch.Painted != Clock::time_point{} && Sounds(wav)) {
        times.pictureMs = Ms(watch.Painted - start);
        times.soundMs = Ms(Clock::now() - watch.Painted);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    window.removeEventFilter(&watch);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return times;
}

void Print(const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return;
  std::printf("%-10s median %7.1f ms  min %7.1f  max %7.1f  n=%zu\n", name, v[v.size() / 2],
              v.front(), v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  std::vector<double> picture, sound;
  for (int run = 0; run < runs; ++run) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const Times t = MeasureOnce(1, argv);
      const bool written = write(fds[1], &t, sizeof t) == sizeof t;
      _exit(written ? 0 : 1);
    }
    close(fds[1]);
    Times t;
    const bool got = read(fds[0], &t, sizeof t) == sizeof t;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    if (!got || t.soundMs < 0) {
      std::fprintf(stderr, "music_start_bench: start %d gave no sound\n", run);
      continue;
    }
    picture.push_back(t.pictureMs);
    sound.push_back(t.soundMs);
  }
  Print("picture", picture);
  Print("sound", sound);
  std::sort(sound.begin(), sound.end());
  const bool met = !sound.empty() && sound[sound.size() / 2] < 300;
  std::printf("tune sounding after the first picture: goal < 300 ms: %s\n",
              met ? "met" : "NOT MET");
  return sound.size() == std::size_t(runs) ? 0 : 1;
}
