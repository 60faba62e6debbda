// The system's font configuration read on a thread of its own while the display opens.
#pragma once

#include <thread>

namespace zalmo::platform {

// Reading the font configuration (dozens of XML files) is the longest single step of the
// window's start, and nothing needs it before the first text is laid out: this reads it beside
// the connection to the display and the making of the application. Wait() before the first
// window is made; Qt then finds the configuration loaded instead of loading its own.
class FontConfigurationLoader {
 public:
  FontConfigurationLoader();
  ~FontConfigurationLoader() { Wait(); }
  FontConfigurationLoader(const FontConfigurationLoader&) = delete;
  FontConfigurationLoader& operator=(const FontConfigurationLoader&) = delete;

  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace zalmo::platform
