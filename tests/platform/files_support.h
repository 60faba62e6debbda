// What the tests of files on disk share: a folder of their own, bytes written and read back,
// and a child process that reports in text (as another user where permissions must count).
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/read_all.h"
#include "tests/support/scratch_folder.h"

namespace zalmo::test {

using support::FastFolder;
using support::ScratchFolder;

// A scratch folder is its maker's alone: this lets a child that runs as another user reach the
// files below it, as a player reaches the game's folders.
inline void LetOthersEnter(const ScratchFolder& dir) {
  using std::filesystem::perms;
  std::filesystem::permissions(dir.Path(), perms::group_read | perms::group_exec |
                                               perms::others_read | perms::others_exec,
                               std::filesystem::perm_options::add);
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using support::ReadAll;

// What a child process said: its wait status and the text it gave back.
struct ChildReport {
  int Status = 0;
  std::string Text;
  bool ExitedWith(int code) const { return WIFEXITED(Status) && WEXITSTATUS(Status) == code; }
};

// The unprivileged user a root test runs as where permissions must count.
inline const passwd* Nobody() { return ::getpwnam("nobody"); }

// Runs `body` in a child process and gives back the text it returns (exit status 0); the
// child exits with 3 when it could not become the player. As root with `asPlayer` set the
// child first becomes nobody, since root writes through any permission.
inline ChildReport RunInChild(const std::function<std::string()>& body, bool asPlayer = false) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {-1, "pipe"};
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return {-1, "fork"};
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (asPlayer && ::geteuid() == 0) {
      const passwd* nobody = Nobody();
      if (nobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
          ::setuid(nobody->pw_uid) != 0) {
        ::_exit(3);
      }
    }
    const std::string text = body();
    const ssize_t ignored = ::write(pipeFds[1], text.data(), text.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  ChildReport report;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
    report.Text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  ::waitpid(pid, &report.Status, 0);
  return report;
}

}  // namespace zalmo::test
