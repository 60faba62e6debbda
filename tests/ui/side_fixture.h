// A stand-in for the main window and a scratch start-up folder for the side-window tests.
#pragma once

#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui/sidewindow.h"

namespace zalmo::ui::testing {

// Counts the keys it is given, so a test can tell whether a disabled window took one.
class KeyCountingWidget : public QWidget {
 public:
  int keys = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class FakeHost : public SideWindowHost {
 public:
  bool playing = false;
  bool timerRunning = false;
  std::vector<std::string> errors;
  std::filesystem::path dir;
  KeyCountingWidget main;

  void StopFallTimer() override { timerRunning = false; }
  void StartFallTimerIfPlaying() override {
    if (playing) timerRunning = true;
  }
  void SetMainEnabled(bool enabled) override { main.setEnabled(enabled); }
  void ReportError(const std::exception& error) override { errors.emplace_back(error.what()); }
  std::filesystem::path StartDir() const override { return dir; }
  QWidget* MainWidget() const override { return nullptr; }

  bool MainEnabled() const { return main.isEnabled(); }
};

// Each test gets its own start-up folder with an empty Data/Sys.
class SideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    host.dir = std::filesystem::temp_directory_path() / ("zalmo_side_" + name);
    std::filesystem::remove_all(host.dir);
    std::filesystem::create_directories(host.dir / "Data" / "Sys");
  }
  void TearDown() override { std::filesystem::remove_all(host.dir); }

  std::filesystem::path Sys(const char* name) const { return host.dir / "Data" / "Sys" / name; }

  void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  FakeHost host;
};

}  // namespace zalmo::ui::testing
