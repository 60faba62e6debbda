#include "fixture.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tests/support/read_all.h"

namespace zalmo::ui::test {

ScratchFolder::ScratchFolder() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zalmo-ui-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string and holds the
  // real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Step out before deleting, so the process is not left in a removed directory. The error_code
  // overloads keep the destructor from throwing.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::filesystem::path& relative, const Bytes& bytes) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadAll(const std::filesystem::path& file) {
  const std::string bytes = support::ReadAll(file);
  return Bytes(bytes.begin(), bytes.end());
}

Bytes Settings(std::uint8_t music, std::uint16_t interval) {
  // Low byte first: an interval of 300 (0x012C) is stored as 0x2C, 0x01.
  return {music, 0, static_cast<std::uint8_t>(interval & 0xFF),
          static_cast<std::uint8_t>(interval >> 8)};
}

Bytes Pieces(const TBlockLibrary& library) {
  Bytes bytes;
  for (const TBlock& shape : library) bytes.insert(bytes.end(), shape.begin(), shape.end());
  return bytes;
}

TBlockLibrary Library(const TBlock& shape) {
  TBlockLibrary library;
  library.fill(shape);
  return library;
}

TBlock Cubes(std::initializer_list<std::array<int, 3>> cells) {
  TBlock shape{};
  for (const auto& [i, j, k] : cells) shape[static_cast<std::size_t>(BoxIndex(i, j, k))] = 1;
  return shape;
}

// Five records of 28 bytes: a length byte, up to 25 name bytes, then the score at offsets 26 and
// 27. The second record starts at 28 and its score at 54. Names must fit in 25 bytes; places past
// the fifth are dropped.
Bytes BestResults(const std::vector<std::pair<std::string, std::uint16_t>>& places) {
  Bytes bytes(140, 0);
  for (std::size_t place = 0; place < 5; ++place) {
    const bool given = place < places.size();
    const std::string name = given ? places[place].first : std::string("None");
    const std::uint16_t score = given ? places[place].second : 0;
    const std::size_t at = place * 28;
    bytes[at] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
    bytes[at + 26] = static_cast<std::uint8_t>(score & 0xFF);
    bytes[at + 27] = static_cast<std::uint8_t>(score >> 8);
  }
  return bytes;
}

TBlock FullBox() {
  TBlock shape;
  shape.fill(1);
  return shape;
}

namespace {

class RecordingPlayer final : public platform::MusicPlayer {
 public:
  explicit RecordingPlayer(MusicLog& log) : log_(log) {}
  void Play(const std::filesystem::path& midiFile) override {
    // Logged before the check, so a failed attempt counts as played too.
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
  // The log is captured by reference and must outlive the factory and its players.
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
  // Destroy the old window first; assignment alone would build the new one while the old still
  // lives.
  window.reset();
  window = std::make_unique<TMain>(paths.value_or(platform::PortablePaths(folder.Path())), boxes,
                                   *fileDialogs, RecordingPlayers(music));
  boxes.Watch = window->Timer1;
  // As after the program's first moments: the music has started, or its failure is shown.
  window->WaitForMusic();
  // Delivers calls already queued for the window without running the event loop.
  QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
  return *window;
}

TMain& MainWindowTest::Start() {
  TMain& main = StartAlone();
  main.Sides().Make();
  return main;
}

}  // namespace zalmo::ui::test
