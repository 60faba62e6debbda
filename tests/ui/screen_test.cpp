// The real program on a real X screen: the layout at its pixels, scaled by a whole factor on
// larger screens, and the end of the program where no screen can show it. Every test starts
// its own Xvfb on a display number the server picks, and kills what it started.
#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string folders = path;
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A child process that is always ended: SIGTERM, then SIGKILL after a bounded wait.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  void Start(const std::vector<std::string>& argv, const std::filesystem::path& folder,
             const std::vector<std::pair<std::string, std::string>>& env,
             const std::vector<std::string>& unset) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    for (const auto& name : unset) unsetenv(name.c_str());
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }

  // True while the process runs; once it has ended, its exit status is kept.
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      status_ = status;
      return false;
    }
    return true;
  }
  std::optional<int> Status() const { return status_; }

  void Stop() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    for (auto until = Clock::now() + 3s; Clock::now() < until;) {
      if (!Running()) return;
      std::this_thread::sleep_for(20ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Xvfb picks a free display itself and writes its number to the pipe.
std::optional<std::string> StartXvfb(Child& xvfb, const std::string& size) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  xvfb.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x24",
              "-nolisten", "tcp"},
             {}, {}, {});
  close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  for (auto until = Clock::now() + 15s; Clock::now() < until && number.find('\n') == std::string::npos;) {
    if (poll(&wait, 1, 200) <= 0) continue;
    char chunk[16];
    const ssize_t got = read(fds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    number.append(chunk, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  const std::size_t end = number.find('\n');
  if (end == std::string::npos || end == 0) return std::nullopt;
  return ":" + number.substr(0, end);
}

class ScratchData {
 public:
  ScratchData() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zalmo-screen-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    std::filesystem::create_directories(path_ / "Data/Sys");
    // Music off, and an interval so long that the first piece does not appear during the test.
    Write("Data/Sys/Opt.zdt", std::string{'\0', '\0', '\xFF', '\xFF'});
    std::string pieces(320, '\0');
    for (int shape = 0; shape < 5; ++shape) pieces[static_cast<std::size_t>(64 * shape + 21)] = 1;
    Write("Data/Sys/blocks.dat", pieces);
  }
  ~ScratchData() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::filesystem::path path_;
};

QImage Grab(const std::string& display, const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "screen.png";
  std::filesystem::remove(file);
  Child grab;
  grab.Start({ZALMO_GRAB, display, file.string()}, {}, {}, {"QT_QPA_PLATFORM"});
  for (auto until = Clock::now() + 10s; Clock::now() < until && grab.Running();) {
    std::this_thread::sleep_for(20ms);
  }
  grab.Stop();
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

// The program, as a player starts it: from the folder that holds Data, with nothing but a
// display (no D-Bus session, no desktop settings).
void StartProgram(Child& program, const std::string& display, const ScratchData& data) {
  program.Start({ZALMO_PROGRAM}, data.Path(), {{"DISPLAY", display}},
                {"QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
                 "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"});
}

const QRgb Panel1 = qRgb(2, 0, 85);
const QRgb Shadow = qRgb(128, 128, 128);
const QRgb Highlight = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb GridLine = qRgb(101, 20, 99);

struct LayoutPixel {
  int x, y;  // in the 800 x 600 layout
  QRgb color;
};

// The panels' corners and bevels, and the back corner of the well's frame grid: the well
// view's (250, 73 + 100) is the layout's (273 + 250, 9 + 173).
const LayoutPixel Layout[] = {
    {0, 0, Panel1},     {7, 7, Panel1},       {799, 599, Panel1},  {265, 300, Panel1},
    {8, 8, Shadow},     {264, 592, Highlight}, {9, 9, Black},       {272, 8, Shadow},
    {792, 592, Highlight}, {273, 9, Black},   {523, 182, GridLine}, {522, 182, Black},
    {524, 182, Black},  {523, 360, Black},
};

struct ScreenCase {
  const char* name;
  const char* size;
  int scale;
  int left;
  int top;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.size; }

class ScreenTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  }
};

TEST_P(ScreenTest, LayoutCoversTheScreenAtAWholeScale) {
  const ScreenCase& c = GetParam();
  Child xvfb;
  const std::optional<std::string> display = StartXvfb(xvfb, c.size);
  ASSERT_TRUE(display) << "Xvfb did not start";
  ScratchData data;
  Child program;
  StartProgram(program, *display, data);

  // Wait for the first picture of the well.
  const auto at = [&](const QImage& shot, int x, int y, int dx, int dy) {
    return shot.pixel(c.left + x * c.scale + dx, c.top + y * c.scale + dy);
  };
  QImage shot;
  for (auto until = Clock::now() + 30s; Clock::now() < until; std::this_thread::sleep_for(200ms)) {
    shot = Grab(*display, data.Path());
    if (!shot.isNull() && at(shot, 523, 182, 0, 0) == GridLine && at(shot, 0, 0, 0, 0) == Panel1) break;
  }
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(program.Running()) << "the program ended";
  for (const LayoutPixel& p : Layout) {
    // Every screen pixel of a layout pixel has its colour: nothing smeared.
    for (int dy = 0; dy < c.scale; ++dy)
      for (int dx = 0; dx < c.scale; ++dx)
        EXPECT_EQ(at(shot, p.x, p.y, dx, dy), p.color) << p.x << "," << p.y << " +" << dx << "," << dy;
  }
  // Centred on black.
  if (c.left > 0) {
    EXPECT_EQ(shot.pixel(c.left - 1, c.top), Black);
  }
  if (c.top > 0) {
    EXPECT_EQ(shot.pixel(c.left, c.top - 1), Black);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest,
                         ::testing::Values(ScreenCase{"S800x600", "800x600", 1, 0, 0},
                                           ScreenCase{"S1600x1200", "1600x1200", 2, 0, 0},
                                           ScreenCase{"S1920x1080", "1920x1080", 1, 560, 240}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(SmallScreenTest, SaysSoAndEndsWhenConfirmed) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  Child xvfb;
  const std::optional<std::string> display = StartXvfb(xvfb, "640x480");
  ASSERT_TRUE(display) << "Xvfb did not start";
  ScratchData data;
  Child program;
  StartProgram(program, *display, data);

  // The message box, centred: mostly the box's own light colour around the middle.
  bool boxShown = false;
  for (auto until = Clock::now() + 30s; Clock::now() < until && !boxShown;
       std::this_thread::sleep_for(200ms)) {
    const QImage shot = Grab(*display, data.Path());
    if (shot.isNull()) continue;
    int light = 0;
    for (int y = 210; y < 270; ++y)
      for (int x = 200; x < 440; ++x) light += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
    boxShown = light > 60 * 240 / 2;
  }
  ASSERT_TRUE(boxShown);
  EXPECT_TRUE(program.Running());

  // Return confirms it; a fresh X server may drop the first synthetic key, so press again.
  for (auto until = Clock::now() + 20s; Clock::now() < until && program.Running();) {
    Child key;
    key.Start({"xdotool", "key", "Return"}, {}, {{"DISPLAY", *display}}, {});
    std::this_thread::sleep_for(500ms);
  }
  ASSERT_FALSE(program.Running()) << "the program did not end";
  ASSERT_TRUE(program.Status());
  EXPECT_TRUE(WIFEXITED(*program.Status()));
  EXPECT_EQ(WEXITSTATUS(*program.Status()), 0);
}

}  // namespace
