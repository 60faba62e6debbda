// The real program on an X server of its own: processes that are always ended, bounded waits,
// screenshots, and key presses and clicks through xdotool.
#pragma once

#include <QImage>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zalmo::e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  const std::string folders = path;
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// A child process that is always ended: SIGTERM, then SIGKILL after a bounded wait.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  void Start(const std::vector<std::string>& argv, const std::filesystem::path& folder = {},
             const Environment& env = {}, const std::vector<std::string>& unset = {}) {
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

  // Waits for the end; false if it had to be stopped.
  bool Wait(std::chrono::milliseconds limit) {
    for (auto until = Clock::now() + limit; Clock::now() < until;) {
      if (!Running()) return true;
      std::this_thread::sleep_for(10ms);
    }
    Stop();
    return false;
  }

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

// Runs a short tool to its end, within a bounded time; true when it exited with 0.
inline bool RunTool(const std::vector<std::string>& argv, const Environment& env = {},
                std::chrono::milliseconds limit = 10s) {
  Child tool;
  tool.Start(argv, {}, env);
  if (!tool.Wait(limit)) return false;
  return tool.Status() && WIFEXITED(*tool.Status()) && WEXITSTATUS(*tool.Status()) == 0;
}

// An X server that picks a free display number itself, so it never meets another one.
class XServer {
 public:
  explicit XServer(const std::string& size) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x24",
                   "-nolisten", "tcp"});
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
    if (end != std::string::npos && end > 0) display_ = ":" + number.substr(0, end);
  }

  bool Started() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }
  Environment Env() const { return {{"DISPLAY", display_}}; }

 private:
  Child server_;
  std::string display_;
};

// A picture of the whole screen, taken by the grab tool.
inline QImage Grab(const std::string& grabTool, const std::string& display,
                   const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  Child grab;
  grab.Start({grabTool, display, file.string()}, {}, {}, {"QT_QPA_PLATFORM"});
  grab.Wait(10s);
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

// Polls until `done` holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  for (auto until = Clock::now() + limit; Clock::now() < until;
       std::this_thread::sleep_for(50ms)) {
    if (done()) return true;
  }
  return done();
}

}  // namespace zalmo::e2e
