// The real program on an X server of the caller's own: processes that are always ended, an
// Xvfb on a display number it picks itself, bounded waits, and pictures read back from the
// screen. Used by the real-screen tests and the start-up bench.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zalmo::xscreen {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Environment = std::vector<std::pair<std::string, std::string>>;

bool OnPath(const std::string& name);

// For xdotool alone, which reads the text it types in the C library's character type: UTF-8,
// while the program under test runs in the player's locale.
inline const std::pair<std::string, std::string> Utf8ForTool{"LC_ALL", "C.UTF-8"};

struct StartOptions {
  std::filesystem::path folder = {};  // working folder; empty: the caller's
  Environment set = {};
  std::vector<std::string> unset = {};
  std::filesystem::path output = {};  // stdout and stderr; empty: discarded
  int keepFd = -1;                    // a descriptor the child keeps open
};

// A program as a player starts it: from `folder`, with nothing but a display (no D-Bus
// session, no desktop settings).
StartOptions AsAPlayer(const std::string& display, const std::filesystem::path& folder,
                       const std::filesystem::path& output = {});
// The same options with no locale at all, as on a fresh Debian.
StartOptions WithNoLocale(StartOptions options);

// A child process in a process group of its own. The group is ended on every path: by Stop,
// by the destructor, and by the kernel if the caller itself dies.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { Stop(); }

  void Start(const std::vector<std::string>& argv, const StartOptions& options = {});
  bool Running();
  pid_t Pid() const { return pid_; }
  // Once the process has ended: its exit status, and what the leader used.
  std::optional<int> ExitStatus() const { return status_; }
  std::optional<rusage> Usage() const { return usage_; }
  // Waits at most `limit` for the process to end by itself.
  bool WaitForExit(Clock::duration limit);
  // SIGTERM to the group, SIGKILL after a bounded wait.
  void Stop();

 private:
  void Ended(int status, const rusage& usage);
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::optional<rusage> usage_;
};

// Runs a command to its end, for at most `limit`; true when it exited with 0.
bool RunTool(const std::vector<std::string>& argv, const StartOptions& options = {},
             Clock::duration limit = 10s);

// Asks `done` every `pause` until it holds, and once more when the time is up.
bool WaitFor(const std::function<bool()>& done, Clock::duration limit, Clock::duration pause);

// A picture of part of the screen: 0xFFRRGGBB, rows top to bottom.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Saves a picture as PPM (any image viewer opens it).
void SavePpm(const Shot& shot, const std::filesystem::path& file);

// An Xvfb of `size` ("800x600") x 24 on a display number it picks itself, so it never meets
// another one, and a connection to it.
class XServer {
 public:
  explicit XServer(const std::string& size = "800x600",
                   const std::vector<std::string>& extraArgs = {});
  // A connection to an X server someone else runs (a compositor's XWayland), with the
  // authorization file named by XAUTHORITY.
  struct Existing {
    std::string display;
  };
  explicit XServer(const Existing& existing);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Started() const { return display_ != nullptr; }
  const std::string& Name() const { return name_; }
  Environment Env() const { return {{"DISPLAY", name_}}; }

  Shot Grab(int x, int y, int width, int height);
  // Part of one window's own picture: a rootless server (XWayland) has no picture of its root.
  Shot GrabWindow(unsigned long window, int x, int y, int width, int height);
  // Shows a window of the test's own over an area of the screen and takes it away again, so
  // that the windows below draw the area anew once they have handled every event sent to them
  // before. True when the cover was seen on the screen.
  bool Cover(int x, int y, int width, int height);
  // One pixel, 0xFFRRGGBB; 0 when it cannot be read.
  std::uint32_t Pixel(int x, int y);
  // The title of the window that has the keyboard focus ("" when none).
  std::string FocusTitle();
  // The titled window that has the keyboard focus (0 when none).
  unsigned long FocusWindow();
  // Visible top-level windows with this title: their position and size.
  struct Window {
    int x, y, width, height;
  };
  std::vector<Window> WindowsTitled(const std::string& title);
  // The same on X screen `screen` of the server (a server of several screens).
  std::vector<Window> WindowsTitled(const std::string& title, int screen);
  // Viewable top-level windows, bottom to top. Under a window manager each is a frame: its
  // place and size are the frame's, the id and title those of the program's window inside.
  struct Stacked {
    unsigned long id;
    std::string title;
    int x, y, width, height;  // the frame's, or the window's own without a window manager
    int clientX, clientY;     // the program's window on the screen
    int clientWidth, clientHeight;
  };
  std::vector<Stacked> Stacking();
  // The atom names in a window's list of atoms (such as _NET_WM_ALLOWED_ACTIONS); window 0
  // is the root window.
  std::vector<std::string> Atoms(unsigned long window, const std::string& property);
  // The numbers in a window's list of cardinals (such as _NET_FRAME_EXTENTS).
  std::vector<long> Cardinals(unsigned long window, const std::string& property);
  // Where the pointer is on the screen.
  std::pair<int, int> Pointer();
  // Whether the key of this X key code is down.
  bool KeyDown(unsigned keycode);
  // Moves the keyboard focus to the window, as xdotool's windowfocus does.
  void Focus(unsigned long window);
  // Asks the window manager to minimise the window, as the minimise button of its frame does,
  // and from now on watches the window's WM_STATE.
  void Minimise(unsigned long window);
  // Whether the window manager has changed the window's WM_STATE since the last call: it has
  // acted on Minimise, however quickly the window came back.
  bool WmStateChanged(unsigned long window);
  // Asks the window manager to activate the window, as a task bar or a window list does.
  void Activate(unsigned long window);
  // Gives each character of `utf8` beyond ASCII that the keymap lacks a spare keycode of its
  // own for as long as the server runs. xdotool types a character the keymap lacks by binding
  // a spare keycode for that one press and unbinding it straight after, and a program that
  // reads the new keymap only after the unbinding takes the press for no key at all (seen: a
  // Russian name typed on a busy machine came out short). False when no keycode is left.
  bool BindCharacters(const std::string& utf8);

 private:
  Process xvfb_;
  std::string name_;
  void* display_ = nullptr;  // Display*
};

// A window a player sees: titled, and larger than Qt's helper windows of a pixel that share the
// program's title.
bool Seen(const XServer::Stacked& window);
// The windows a player sees, bottom to top, and the focus: for a failure's message.
std::string DescribeStacking(XServer& server);

// A picture of the whole screen saved by a grab tool (`tool DISPLAY FILE`) run as a process of
// its own; true once the tool has ended and the file is there.
bool GrabToFile(const std::string& tool, const std::string& display,
                const std::filesystem::path& file, Clock::duration limit = 10s);

}  // namespace zalmo::xscreen
