// A gate that holds a background thread at a chosen point until the test lets it go.
#pragma once

#include <condition_variable>
#include <mutex>

namespace zalmo::test {

class Gate {
 public:
  // Called on the held thread: says it arrived, then waits for Open().
  void Pass() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  bool Entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  void WaitUntilEntered() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return entered_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

}  // namespace zalmo::test
