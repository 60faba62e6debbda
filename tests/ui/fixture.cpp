#include "fixture.h"

#include <QCoreApplication>

#include "tests/support/read_all.h"

namespace zalmo::ui::test {

Bytes ReadAll(const std::filesystem::path& file) {
  const std::string bytes = support::ReadAll(file);
  return Bytes(bytes.begin(), bytes.end());
}

namespace {

class RecordingPlayer final : public platform::MusicPlayer {
 public:
  explicit RecordingPlayer(MusicLog& log) : log_(log) {}
  void Play(const std::filesystem::path& midiFile) override {
    log_.Played.push_back(midiFile);
    if (!std::filesystem::exists(midiFile)) {
      throw platform::MusicError("Файл музыки \"" + midiFile.string() + "\" не найден");
    }
  }

 private:
  MusicLog& log_;
};

}  // namespace

TMain::PlayerFactory RecordingPlayers(MusicLog& log) {
  return [&log]() -> std::unique_ptr<platform::MusicPlayer> {
    ++log.Created;
    if (log.NoSynthesizer) throw platform::MusicError("Синтезатор не найден");
    return std::make_unique<RecordingPlayer>(log);
  };
}

void MainWindowTest::WriteGoodData(std::uint8_t musicOn, std::uint16_t interval) {
  folder.Write("Data/Sys/Opt.zdt", Settings(musicOn, interval));
  folder.Write("Data/Sys/blocks.dat", Pieces(Library(Cubes({{2, 2, 2}, {3, 2, 2}}))));
  folder.Write("Data/Sys/Cham.zdt", BestResults({}));
}

TMain& MainWindowTest::StartAlone() {
  window.reset();
  window = std::make_unique<TMain>(paths.value_or(platform::PortablePaths(folder.Path())), boxes,
                                   *fileDialogs, RecordingPlayers(music));
  boxes.Watch = window->Timer1;
  // As after the program's first moments: the music has started, or its failure is shown.
  window->WaitForMusic();
  QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
  return *window;
}

TMain& MainWindowTest::Start() {
  TMain& main = StartAlone();
  main.Sides().Make();
  return main;
}

}  // namespace zalmo::ui::test
