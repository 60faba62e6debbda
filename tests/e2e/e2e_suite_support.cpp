#include "e2e_suite_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "render/well.h"

namespace zalmo::e2e {

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// --- processes ---

void Process::Start(const std::vector<std::string>& argv, const Options& options) {
  Stop();
  status_.reset();
  pid_ = fork();
  if (pid_ != 0) return;
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
  for (const std::string& name : options.unset) unsetenv(name.c_str());
  for (const auto& [name, value] : options.set) setenv(name.c_str(), value.c_str(), 1);
  const int out = options.output.empty()
                      ? open("/dev/null", O_WRONLY)
                      : open(options.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != options.keepFd) close(fd);
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

bool Process::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // The leader is gone; whatever it left in its group goes too.
    kill(-pid_, SIGKILL);
    pid_ = -1;
    status_ = status;
    return false;
  }
  return true;
}

bool Process::WaitForExit(Clock::duration limit) {
  for (const auto until = Clock::now() + limit; Running();) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

void Process::Stop() {
  if (!Running()) return;
  kill(-pid_, SIGTERM);
  if (WaitForExit(3s)) return;
  kill(-pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  status_ = status;
  pid_ = -1;
}

bool Run(const std::vector<std::string>& argv, const Process::Options& options,
         Clock::duration limit) {
  Process process;
  process.Start(argv, options);
  if (!process.WaitForExit(limit)) return false;
  const std::optional<int> status = process.ExitStatus();
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// --- pictures ---

void SavePpm(const Shot& shot, const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << shot.width << ' ' << shot.height << "\n255\n";
  for (std::uint32_t p : shot.pixels) {
    out.put(static_cast<char>(p >> 16)).put(static_cast<char>(p >> 8)).put(static_cast<char>(p));
  }
}

Shot FromBitmap(const render::Bitmap& bitmap) {
  Shot shot{bitmap.Width(), bitmap.Height(), {}};
  shot.pixels.reserve(bitmap.Pixels().size());
  for (render::Pixel p : bitmap.Pixels()) shot.pixels.push_back(p | 0xFF000000u);
  return shot;
}

Shot WellPicture(const TPole& pole) {
  static const render::Bitmap setka = render::PaintSetka();
  render::Bitmap back(render::PoleBitmapWidth, render::PoleBitmapHeight);
  render::Canvas canvas(back);
  render::DrawWell(canvas, setka, pole);
  return FromBitmap(back);
}

Difference Compare(const Shot& a, const Shot& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height) {
    d.count = std::max(a.width * a.height, b.width * b.height);
    return d;
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      if (d.count++ == 0) {
        d.x = x;
        d.y = y;
      }
    }
  }
  return d;
}

std::filesystem::path ShotsFolder() {
  if (const char* folder = std::getenv("E2E_SHOTS"); folder && *folder) return folder;
  return std::filesystem::path(E2E_SHOTS_DEFAULT);
}

// --- the X server ---

namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// Windows come and go while the suite looks at them: a window gone between listing and asking
// is no error of the test's. Xlib's default handler would end the process.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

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

XServer::XServer() {
  if (!OnPath("Xvfb")) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  xvfb_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24",
               "-nolisten", "tcp"},
              {.keepFd = fds[1]});
  close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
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
  std::snprintf(display, sizeof display, ":%d", std::atoi(number.c_str()));
  name_ = display;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) {
    xvfb_.Stop();
    return;
  }
  XSetErrorHandler(IgnoreXErrors);
}

XServer::~XServer() {
  if (display_) XCloseDisplay(Dpy(display_));
  xvfb_.Stop();
}

Shot XServer::Grab(int x, int y, int width, int height) {
  Shot shot{width, height, {}};
  Display* display = Dpy(display_);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return Shot{};
  shot.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      shot.pixels[static_cast<std::size_t>(row * width + col)] =
          static_cast<std::uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF) | 0xFF000000u;
    }
  }
  XDestroyImage(image);
  return shot;
}

std::string XServer::FocusTitle() {
  Display* display = Dpy(display_);
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // The focus may rest on an inner window: the title is on its top-level ancestor.
  for (::Window w = focus; w != None && w != PointerRoot;) {
    const std::string title = TitleOf(display, w);
    if (!title.empty()) return title;
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root) break;
    w = parent;
  }
  return {};
}

std::vector<XServer::Window> XServer::WindowsTitled(const std::string& title) {
  std::vector<Window> found;
  Display* display = Dpy(display_);
  ::Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable) continue;
    if (TitleOf(display, children[i]) != title) continue;
    found.push_back({attributes.x, attributes.y, attributes.width, attributes.height});
  }
  if (children) XFree(children);
  return found;
}

// --- input ---

bool Input::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return Run(args, {.set = {{"DISPLAY", display_}}}, 30s);
}

bool Input::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"key", "--delay", "25"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Xdotool(args);
}

bool Input::Type(const std::string& utf8) { return Xdotool({"type", "--delay", "40", utf8}); }

bool Input::Click(int x, int y) {
  // Without --sync: it would wait for a motion that never comes when the pointer is there already.
  return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

// --- data ---

StartFolder::StartFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zalmo-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
  std::filesystem::create_directories(path_ / "Data" / "Sys");
  std::filesystem::create_directories(path_ / "Data" / "Save");
}

StartFolder::~StartFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void StartFolder::Write(const std::filesystem::path& relative, const Bytes& bytes) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes StartFolder::Read(const std::filesystem::path& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Settings(std::uint8_t music, std::uint16_t interval) {
  return {music, 0, static_cast<std::uint8_t>(interval & 0xFF),
          static_cast<std::uint8_t>(interval >> 8)};
}

Bytes Library(const TBlock& shape) {
  Bytes bytes;
  for (int i = 0; i < PieceCount; ++i) bytes.insert(bytes.end(), shape.begin(), shape.end());
  return bytes;
}

TBlock Shape(std::initializer_list<std::array<int, 3>> cells) {
  TBlock shape{};
  for (const auto& [i, j, k] : cells) shape[static_cast<std::size_t>(BoxIndex(i, j, k))] = 1;
  return shape;
}

Bytes ChamTable(const std::vector<Place>& places) {
  Bytes bytes(140, 0);
  for (std::size_t i = 0; i < places.size() && i < 5; ++i) {
    std::uint8_t* entry = bytes.data() + 28 * i;
    entry[0] = static_cast<std::uint8_t>(places[i].name.size());
    std::memcpy(entry + 1, places[i].name.data(), std::min<std::size_t>(places[i].name.size(), 25));
    entry[26] = static_cast<std::uint8_t>(places[i].score & 0xFF);
    entry[27] = static_cast<std::uint8_t>(places[i].score >> 8);
  }
  return bytes;
}

// --- the program ---

Program::Program(const XServer& server, const StartFolder& folder)
    : log_(folder.Path() / "program.log") {
  process_.Start({ZALMO_PROGRAM},
                 {.folder = folder.Path(),
                  .set = {{"DISPLAY", server.Name()}},
                  .unset = {"QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
                            "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                            "SESSION_MANAGER"},
                  .output = log_});
}

std::string Program::Log() const {
  std::ifstream in(log_);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- the rules beside the program ---

Model::Model(const TBlock& shape) {
  game_.Blocks.fill(shape);
  NewGame(game_, random_);
}

Model::Model(const TBlock& shape, const TGameState& loaded) {
  game_.Blocks.fill(shape);
  StartLoadedGame(game_, loaded);
  colourKnown_ = true;
}

void Model::Key(zalmo::Key key) {
  const TPole settled = game_.S.BasePole;
  KeyDown(game_, key, random_);
  // A landing makes the well settle: the next piece's colour is not seen yet.
  if (game_.S.BasePole != settled) colourKnown_ = false;
  KeyUp(game_, key);
}

bool Model::PieceShows() const {
  for (std::size_t i = 0; i < game_.S.Pole.Cells.size(); ++i) {
    if (game_.S.Pole.Cells[i].Count == 1 && game_.S.BasePole.Cells[i].Count == 0) return true;
  }
  return false;
}

TPole Model::Expected(int colour) const {
  TPole pole = game_.S.Pole;
  for (std::size_t i = 0; i < pole.Cells.size(); ++i) {
    if (pole.Cells[i].Count == 1 && game_.S.BasePole.Cells[i].Count == 0) {
      pole.Cells[i].Color = static_cast<std::uint8_t>(colour);
    }
  }
  return pole;
}

std::vector<int> Model::Colours() const {
  if (colourKnown_ || !PieceShows()) return {game_.S.BlockColor};
  return {1, 2, 3, 4, 5};
}

void Model::Learn(int colour) {
  if (!PieceShows()) return;
  game_.S.Pole = Expected(colour);
  game_.S.BlockColor = static_cast<std::uint8_t>(colour);
  colourKnown_ = true;
}

}  // namespace zalmo::e2e
