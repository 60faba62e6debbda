// The id of a process that is surely gone, for files named after a writer that was killed.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zalmo::support {

// A child started and waited for.
inline pid_t GoneProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

}  // namespace zalmo::support
