/*
 * Runs child processes and drives an X display for tests. A Process forks a program into a process
 * group of its own; an XServer either launches Xvfb through such a Process or joins a display that
 * is already up. Its constructor leaves the connection in display_, and grabs, window walks,
 * property reads and requests all go through that, so they need a connection that opened. Windows
 * are found by walking the server's tree and asking for titles and states, and one that vanishes
 * meanwhile is passed over, as X errors are swallowed. Waits with a limit poll against a deadline.
 */
#include "xscreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zalmo::xscreen {

// Stops at the first PATH folder where the name may be executed. Asking before a start matters
// because a failed exec shows only as exit status 127 of the child.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The removed variables would steer Qt's platform, theme or scaling, or tie the program to the
// session of whoever runs the tests. Without them the result depends on the given display.
StartOptions AsAPlayer(const std::string& display, const std::filesystem::path& folder,
                       const std::filesystem::path& output) {
  return {.folder = folder,
          .set = {{"DISPLAY", display}},
          .unset = {"QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
                    "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                    "SESSION_MANAGER"},
          .output = output};
}

// Adds to the names already listed for removal. A locale variable in `set` still reaches the
// child, because Start unsets first and sets afterwards.
StartOptions WithNoLocale(StartOptions options) {
  for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_COLLATE", "LC_MESSAGES",
                           "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_PAPER", "LC_NAME",
                           "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
    options.unset.emplace_back(name);
  return options;
}

// --- processes ---

void Process::Start(const std::vector<std::string>& argv, const StartOptions& options) {
  // A Process holds one child at a time: the earlier one is ended first and its status and usage
  // cleared, so what is read later belongs to the new child.
  Stop();
  status_.reset();
  usage_.reset();
  pid_ = fork();
  if (pid_ > 0) {
    // Both sides set the group, so a Stop right after the fork already reaches it.
    setpgid(pid_, pid_);
    return;
  }
  // A failed fork leaves pid_ at -1, which Running() takes as nothing running, and no exit status
  // is ever recorded.
  if (pid_ < 0) return;
  setpgid(0, 0);
  // The kernel kills the child when the thread that forked it ends, so a crashed test run does not
  // leave it behind. It also means that Start must not be called from a thread that ends before
  // the child should.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // _exit rather than exit: the child is a copy of the test process and must not run its exit
  // handlers or flush its buffered output a second time.
  if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
  // Removal comes before setting, so a name in both lists ends up set.
  for (const std::string& name : options.unset) unsetenv(name.c_str());
  for (const auto& [name, value] : options.set) setenv(name.c_str(), value.c_str(), 1);
  // Output is appended, so several runs can share one file, and stdout and stderr go through the
  // same open file in the order written.
  const int out = options.output.empty()
                      ? open("/dev/null", O_WRONLY)
                      : open(options.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  // Inherited descriptors would keep the test's pipes and connections open for as long as the
  // child lives. keepFd is the exception, for a child that must write to it, as Xvfb does with its
  // display number.
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != options.keepFd) close(fd);
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // On success this does not return. The line after it runs only when the program could not be
  // started, and RunTool then sees a status other than 0.
  execvp(args[0], args.data());
  _exit(127);
}

// The pid is forgotten as soon as the child is reaped: the system may give the number to another
// process, which a later kill would then hit.
void Process::Ended(int status, const rusage& usage) {
  pid_ = -1;
  status_ = status;
  usage_ = usage;
}

// More than a question: this is where an ended child is reaped and its status and usage are
// stored. WNOHANG makes wait4 return 0 at once while the child is still alive.
bool Process::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
    // The leader is gone; whatever it left in its group goes too.
    kill(-pid_, SIGKILL);
    Ended(status, usage);
    return false;
  }
  return true;
}

// Returns true at once when nothing was started. On false the process is still running, and ending
// it is left to the caller.
bool Process::WaitForExit(Clock::duration limit) {
  for (const auto until = Clock::now() + limit; Running();) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Asks the whole group to end with SIGTERM, gives the leader three seconds, then uses SIGKILL,
// which cannot be caught, so the blocking wait that follows is short. The Running() check first
// reaps a child that ended by itself, so no signal goes to a stale pid.
void Process::Stop() {
  if (!Running()) return;
  kill(-pid_, SIGTERM);
  if (WaitForExit(3s)) return;
  kill(-pid_, SIGKILL);
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, 0, &usage) == pid_) {
    Ended(status, usage);
  } else {
    pid_ = -1;
  }
}

bool RunTool(const std::vector<std::string>& argv, const StartOptions& options,
             Clock::duration limit) {
  Process process;
  process.Start(argv, options);
  if (!process.WaitForExit(limit)) return false;
  // Empty when the fork failed: WaitForExit returns true then too, so the status has to be checked
  // before it is read. Death by a signal counts as failure.
  const std::optional<int> status = process.ExitStatus();
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The condition is tested before the deadline, so it is asked at least once, and once more after
// the last pause. With a limit of 100 ms and a pause of 40 ms it is asked at about 0, 40, 80 and
// 120 ms.
bool WaitFor(const std::function<bool()>& done, Clock::duration limit, Clock::duration pause) {
  for (const auto until = Clock::now() + limit;; std::this_thread::sleep_for(pause)) {
    if (done()) return true;
    if (Clock::now() > until) return false;
  }
}

// --- pictures ---

void SavePpm(const Shot& shot, const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << shot.width << ' ' << shot.height << "\n255\n";
  // Binary PPM takes red, green, blue, one byte each; the top byte is dropped. 0xFF102030 is
  // written as 10 20 30.
  for (std::uint32_t p : shot.pixels) {
    out.put(static_cast<char>(p >> 16)).put(static_cast<char>(p >> 8)).put(static_cast<char>(p));
  }
}

bool GrabToFile(const std::string& tool, const std::string& display,
                const std::filesystem::path& file, Clock::duration limit) {
  // An old picture is removed first, so that a file found at the end comes from this run. The
  // tool's exit status is not looked at.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  // The tool picks its platform itself.
  Process grab;
  grab.Start({tool, display, file.string()}, {.unset = {"QT_QPA_PLATFORM"}});
  grab.WaitForExit(limit);
  grab.Stop();
  return std::filesystem::exists(file, ignored);
}

// --- the X server ---

namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// Windows come and go while the caller looks at them: a window gone between listing and asking
// is no error of the caller's. Xlib's default handler would end the process.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Prefers the UTF-8 title and falls back to the older WM_NAME when that property gives no data.
// The length of 1024 counts 32-bit units, so up to 4096 bytes are read. Empty when the window has
// neither.
std::string TitleOf(Display* display, ::Window window) {
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

}  // namespace

// A missing Xvfb, a failed pipe, no display number or a refused connection each end the
// constructor early, without an exception and without a connection.
XServer::XServer(const std::string& size, const std::vector<std::string>& extraArgs) {
  if (!OnPath("Xvfb")) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  // With -displayfd the server picks a free display number itself and writes it to the pipe, so
  // test runs side by side do not collide. A size of 1280x720 becomes 1280x720x24, the depth that
  // the pixel masks below count on.
  std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   size + "x24", "-nolisten", "tcp"};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  xvfb_.Start(argv, {.keepFd = fds[1]});
  // While this process held the writing end, a read would not see end of file if Xvfb died before
  // writing its number.
  close(fds[1]);
  // Xvfb writes its display number once it takes connections.
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  // The number may arrive in pieces, so chunks are joined until the newline. Polling in steps of
  // 200 ms lets the loop notice its 15 second deadline.
  for (auto until = Clock::now() + 15s;
       Clock::now() < until && number.find('\n') == std::string::npos;) {
    if (poll(&wait, 1, 200) <= 0) continue;
    char chunk[16];
    const ssize_t got = read(fds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    number.append(chunk, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  const std::size_t end = number.find('\n');
  if (end == std::string::npos || end == 0) {
    xvfb_.Stop();
    return;
  }
  char display[24];
  // atoi stops at the newline: "99" and a newline become ":99".
  std::snprintf(display, sizeof display, ":%d", std::atoi(number.c_str()));
  name_ = display;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) {
    xvfb_.Stop();
    return;
  }
  // The handler belongs to the whole process, not to this connection, so it also covers any other
  // display the test opens.
  XSetErrorHandler(IgnoreXErrors);
}

// xvfb_ is not started here, so the destructor's Stop finds nothing running and the joined server
// lives on.
XServer::XServer(const Existing& existing) : name_(existing.display) {
  display_ = XOpenDisplay(name_.c_str());
  if (display_) XSetErrorHandler(IgnoreXErrors);
}

XServer::~XServer() {
  // Closed while the server is still up: Xlib treats a connection lost during use as fatal and
  // ends the process.
  if (display_) XCloseDisplay(Dpy(display_));
  xvfb_.Stop();
}

Shot XServer::Grab(int x, int y, int width, int height) {
  return GrabWindow(DefaultRootWindow(Dpy(display_)), x, y, width, height);
}

// The area is relative to the window and has to lie inside it. When the server refuses, the result
// is an empty Shot with no pixels, which callers must check for.
Shot XServer::GrabWindow(unsigned long window, int x, int y, int width, int height) {
  Shot shot{width, height, {}};
  Display* display = Dpy(display_);
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return Shot{};
  shot.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      // Keeps the 24 colour bits and makes the pixel opaque, the same form Drawn() gives its
      // picture, so the two compare directly.
      shot.pixels[static_cast<std::size_t>(row * width + col)] =
          static_cast<std::uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF) | 0xFF000000u;
    }
  }
  XDestroyImage(image);
  return shot;
}

// Tells whether a grab really shows what is on top: lays a window of one colour over the area,
// grabs it and expects that colour in every pixel. Anything lying above the cover makes the answer
// false.
bool XServer::Cover(int x, int y, int width, int height) {
  Display* display = Dpy(display_);
  constexpr unsigned long Magenta = 0xFF00FF;  // a colour the game never draws
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // no window manager takes it in or gives it the focus
  attributes.background_pixel = Magenta;
  const ::Window cover = XCreateWindow(
      display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  // Xlib buffers requests; the sync makes sure the server has mapped the window before the grab.
  // The later one makes sure it is gone when the method returns.
  XSync(display, False);
  const Shot shown = Grab(x, y, width, height);
  XDestroyWindow(display, cover);
  XSync(display, False);
  // all_of is true for an empty range, so without this check a failed grab would count as covered.
  return !shown.pixels.empty() &&
         std::all_of(shown.pixels.begin(), shown.pixels.end(),
                     [](std::uint32_t p) { return p == (0xFF000000u | Magenta); });
}

std::uint32_t XServer::Pixel(int x, int y) {
  Display* display = Dpy(display_);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  // 0 cannot be mistaken for a colour: a pixel that was read has its top byte set, so even black
  // is 0xFF000000.
  if (!image) return 0;
  const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF) | 0xFF000000u;
  XDestroyImage(image);
  return pixel;
}

std::string XServer::FocusTitle() {
  const unsigned long window = FocusWindow();
  return window != 0 ? TitleOf(Dpy(display_), window) : std::string();
}

// Returns the focused window or its nearest ancestor that has a title, or 0 when there is none.
// None and PointerRoot are special values, not windows to ask.
unsigned long XServer::FocusWindow() {
  Display* display = Dpy(display_);
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // The focus may rest on an inner window: the title is on its top-level ancestor.
  for (::Window w = focus; w != None && w != PointerRoot;) {
    if (!TitleOf(display, w).empty()) return w;
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    // The parent is the root, so this was the top-level window and there is nothing further to
    // climb.
    if (parent == root) break;
    w = parent;
  }
  return 0;
}

std::vector<XServer::Window> XServer::WindowsTitled(const std::string& title) {
  return WindowsTitled(title, DefaultScreen(Dpy(display_)));
}

// Looks only at direct children of the root and wants the exact title. Under a window manager that
// frames windows it is the frame's title that counts; Stacking() looks inside frames.
std::vector<XServer::Window> XServer::WindowsTitled(const std::string& title, int screen) {
  std::vector<Window> found;
  Display* display = Dpy(display_);
  // The RootWindow macro does not check its index, so a screen number out of range has to be
  // stopped here.
  if (screen < 0 || screen >= ScreenCount(display)) return found;
  ::Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, RootWindow(display, screen), &root, &parent, &children, &count))
    return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable) continue;
    if (TitleOf(display, children[i]) != title) continue;
    // The position is relative to the parent, which is the root here, so these are screen
    // coordinates.
    found.push_back({attributes.x, attributes.y, attributes.width, attributes.height});
  }
  if (children) XFree(children);
  return found;
}

namespace {

bool HasWmState(Display* display, ::Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom state = XInternAtom(display, "WM_STATE", False);
  // The call also succeeds for a property that does not exist; only the type, None in that case,
  // tells the difference.
  const bool has = XGetWindowProperty(display, window, state, 0, 2, False, AnyPropertyType, &type,
                                      &format, &count, &after, &data) == Success &&
                   type != None;
  if (data) XFree(data);
  return has;
}

// The program's window in `window` or below it, breadth first, with its title: the first that
// a window manager marks as managed (WM_STATE, ICCCM's client window), else the first with a
// title. A frame can bear the title too (mutter 44 on draws its frames in a client of its own).
std::pair<::Window, std::string> TitledWithin(Display* display, ::Window window) {
  std::pair<::Window, std::string> titled{window, {}};
  std::vector<::Window> level{window};
  // Four levels: the window itself and three below it. When nothing matches, the window comes back
  // with an empty title.
  for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
    std::vector<::Window> next;
    for (::Window w : level) {
      std::string title = TitleOf(display, w);
      // A managed window wins at once, even over a titled one met earlier and even if its own
      // title is empty.
      if (HasWmState(display, w)) return {w, title};
      if (!title.empty() && titled.second.empty()) titled = {w, title};
      ::Window root = None, parent = None, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, w, &root, &parent, &children, &count)) continue;
      next.insert(next.end(), children, children + count);
      if (children) XFree(children);
    }
    level = std::move(next);
  }
  return titled;
}

}  // namespace

// The result runs from the bottom window to the topmost. Each entry pairs the outer window's place
// and size with those of the program's window inside it; without a frame the two are the same.
std::vector<XServer::Stacked> XServer::Stacking() {
  std::vector<Stacked> found;
  Display* display = Dpy(display_);
  ::Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  // XQueryTree lists a window's children bottom to top.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable) continue;
    const auto [client, title] = TitledWithin(display, children[i]);
    int clientX = attributes.x, clientY = attributes.y;
    ::Window child = None;
    // Turns the client's own corner into root coordinates. A frame at 100,50 with a 5 pixel border
    // and a 30 pixel title bar gives 105,80, which DescribeStacking prints as "+5+30".
    XTranslateCoordinates(display, client, root, 0, 0, &clientX, &clientY, &child);
    XWindowAttributes own = attributes;
    if (client != children[i]) XGetWindowAttributes(display, client, &own);
    found.push_back({client, title, attributes.x, attributes.y, attributes.width,
                     attributes.height, clientX, clientY, own.width, own.height});
  }
  if (children) XFree(children);
  return found;
}

// Reads at most 64 numbers. A property that is missing or of another type gives an empty list.
std::vector<long> XServer::Cardinals(unsigned long window, const std::string& property) {
  std::vector<long> numbers;
  Display* display = Dpy(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, property.c_str(), False), 0, 64,
                         False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
      !data)
    return numbers;
  const auto* items = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as longs
  numbers.assign(items, items + count);
  XFree(data);
  return numbers;
}

std::vector<std::string> XServer::Atoms(unsigned long window, const std::string& property) {
  std::vector<std::string> names;
  Display* display = Dpy(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Window 0 stands for the root, where a window manager publishes properties about itself.
  if (window == 0) window = DefaultRootWindow(display);
  if (XGetWindowProperty(display, window, XInternAtom(display, property.c_str(), False), 0, 1024,
                         False, XA_ATOM, &type, &format, &count, &after, &data) != Success ||
      !data)
    return names;
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    if (char* name = XGetAtomName(display, atoms[i])) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  XFree(data);
  return names;
}

std::pair<int, int> XServer::Pointer() {
  Display* display = Dpy(display_);
  ::Window root = None, child = None;
  int x = -1, y = -1, childX = 0, childY = 0;
  unsigned int mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &childX, &childY,
                &mask);
  return {x, y};
}

bool XServer::KeyDown(unsigned keycode) {
  char keys[32] = {};
  XQueryKeymap(Dpy(display_), keys);
  // The server reports one bit per keycode, eight to a byte: keycode 38 is bit 6 of byte 4. The
  // range check comes first because the map ends at 255.
  return keycode < 256 && (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

// Sets the focus directly, without asking the window manager; Activate() is the way that goes
// through it.
void XServer::Focus(unsigned long window) {
  Display* display = Dpy(display_);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
}

void XServer::Minimise(unsigned long window) {
  Display* display = Dpy(display_);
  // Property events are selected before the request, so the WM_STATE change that follows cannot be
  // missed. WmStateChanged() depends on this selection.
  XSelectInput(display, window, PropertyChangeMask);
  XIconifyWindow(display, window, DefaultScreen(display));
  XSync(display, False);
}

bool XServer::WmStateChanged(unsigned long window) {
  Display* display = Dpy(display_);
  const Atom state = XInternAtom(display, "WM_STATE", False);
  bool changed = false;
  XEvent event;
  // Takes all waiting property events of the window off the queue, not just up to the first match,
  // so the next call answers only for later changes.
  while (XCheckTypedWindowEvent(display, window, PropertyNotify, &event))
    changed = changed || event.xproperty.atom == state;
  return changed;
}

void XServer::Activate(unsigned long window) {
  Display* display = Dpy(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the user's own choice
  event.xclient.data.l[1] = CurrentTime;
  // The message goes to the root with the masks a window manager listens on; whether the window is
  // raised and focused is the manager's decision.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
}

namespace {

std::vector<char32_t> CodePoints(const std::string& utf8) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length, and the mask on the next line keeps its payload bits. For D0
    // 96 the length is 2, the lead gives 0x10, and 0x10 << 6 | 0x16 is 0x416, the letter Ж.
    const int length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    points.push_back(point);
    i += static_cast<std::size_t>(length);
  }
  return points;
}

}  // namespace

// Gives each non-ASCII character of the text a keycode, so that it can be typed as a key press.
// False when the spare keycodes run out; characters bound before that stay bound.
bool XServer::BindCharacters(const std::string& utf8) {
  Display* display = Dpy(display_);
  int low = 0;
  int high = 0;
  XDisplayKeycodes(display, &low, &high);
  int perCode = 0;
  // A local copy of the table, perCode keysyms for each keycode in a row. The lambdas search this
  // copy, not the server.
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
  if (!map) return false;
  const auto at = [&](int code, int level) -> KeySym& { return map[(code - low) * perCode + level]; };
  const auto bound = [&](KeySym symbol) {
    for (int code = low; code <= high; ++code)
      for (int level = 0; level < perCode; ++level)
        if (at(code, level) == symbol) return true;
    return false;
  };
  const auto spare = [&](int code) {
    for (int level = 0; level < perCode; ++level)
      if (at(code, level) != NoSymbol) return false;
    return true;
  };
  bool all = true;
  int code = high;  // spare keycodes from the top: xdotool takes its own from the bottom
  for (const char32_t point : CodePoints(utf8)) {
    if (point < 0x80) continue;
    // Ж, U+0416, becomes 0x01000416.
    const KeySym symbol = 0x01000000 | point;  // the keysym of a Unicode character
    if (bound(symbol)) continue;
    while (code >= low && !spare(code)) --code;
    if (code < low) {
      all = false;
      break;
    }
    KeySym symbols[] = {symbol};
    XChangeKeyboardMapping(display, code, 1, symbols, 1);
    // The copy is kept in step with the server: the next search then passes over this keycode, and
    // a repeated character is found already bound.
    at(code, 0) = symbol;
  }
  XFree(map);
  XSync(display, False);
  return all;
}

// Leaves untitled windows and those no more than 8 pixels wide or high out of the description.
bool Seen(const XServer::Stacked& window) {
  return !window.title.empty() && window.width > 8 && window.height > 8;
}

// One line of text for a failure message, bottom window first, with entries such as [0x400007
// Title 640x480+100+50 client at +5+30].
std::string DescribeStacking(XServer& server) {
  std::string text = "stacking:";
  for (const XServer::Stacked& w : server.Stacking()) {
    if (!Seen(w)) continue;
    char id[24];
    std::snprintf(id, sizeof id, "0x%lx ", w.id);
    text += std::string(" [") + id + w.title + " " + std::to_string(w.width) + "x" + std::to_string(w.height) +
            "+" + std::to_string(w.x) + "+" + std::to_string(w.y);
    // Where the program's window sits in its frame, and the frame the window manager names.
    if (w.clientX != w.x || w.clientY != w.y) {
      text += " client at +" + std::to_string(w.clientX - w.x) + "+" +
              std::to_string(w.clientY - w.y);
    }
    // The order is left, right, top, bottom. A window without exactly these four numbers is
    // described without them.
    if (const std::vector<long> extents = server.Cardinals(w.id, "_NET_FRAME_EXTENTS");
        extents.size() == 4) {
      text += " extents " + std::to_string(extents[0]) + "," + std::to_string(extents[1]) + "," +
              std::to_string(extents[2]) + "," + std::to_string(extents[3]);
    }
    text += "]";
  }
  char focus[24];
  // 0x0 with an empty title means that no titled window has the focus. Window and title are asked
  // for separately, so they can differ if the focus moves in between.
  std::snprintf(focus, sizeof focus, "0x%lx", server.FocusWindow());
  return text + "; focus on " + focus + " \"" + server.FocusTitle() + "\"";
}

}  // namespace zalmo::xscreen
