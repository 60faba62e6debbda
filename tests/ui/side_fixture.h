// A stand-in for the main window and a scratch start-up folder for the side-window tests.
#pragma once

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <algorithm>
#include <vector>

#include "ui/chamform.h"
#include "ui/sidewindow.h"

namespace zalmo::ui::testing {

// Types any text, letters outside ASCII included, one key event per character.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                        Qt::NoModifier);
  }
}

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
  std::uint16_t score = 0;  // of the game that ended
  std::vector<std::string> errors;
  std::vector<QString> messages;
  QString playerName;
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
  void ShowMessage(const QString& text) override { messages.push_back(text); }
  void SetPlayerName(const QString& name) override { playerName = name; }
  void ChamAdd() override { AddBestResult(dir, playerName, score); }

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

  // A best-results file: five places of (name in code page 1251, score).
  void WriteTable(const std::vector<std::pair<std::string, std::uint16_t>>& places) {
    std::vector<std::uint8_t> bytes(140, 0);
    for (std::size_t i = 0; i < places.size(); ++i) {
      const auto& [name, points] = places[i];
      bytes[i * 28] = static_cast<std::uint8_t>(name.size());
      std::copy(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * 28 + 1));
      bytes[i * 28 + 26] = static_cast<std::uint8_t>(points & 0xFF);
      bytes[i * 28 + 27] = static_cast<std::uint8_t>(points >> 8);
    }
    WriteBytes(Sys("Cham.zdt"), bytes);
  }
  std::pair<std::string, std::uint16_t> Place(const std::vector<std::uint8_t>& table, int place) {
    const std::size_t at = static_cast<std::size_t>(place - 1) * 28;
    return {std::string(table.begin() + static_cast<std::ptrdiff_t>(at + 1),
                        table.begin() + static_cast<std::ptrdiff_t>(at + 1 + table[at])),
            static_cast<std::uint16_t>(table[at + 26] | table[at + 27] << 8)};
  }

  FakeHost host;
};

}  // namespace zalmo::ui::testing
