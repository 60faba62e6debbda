// Any bytes as a saved game, then any sequence of keys, ticks and turned views on it, each
// state drawn. Whatever the record holds, nothing outside the well or the picture is touched.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/game.h"
#include "game/record.h"
#include "render/well.h"

namespace {

// Plays the rest of the input back as the generator's answers.
class ScriptedRandom final : public zalmo::RandomSource {
 public:
  ScriptedRandom(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int Next(int n) override {
    const int value = size_ ? data_[pos_++ % size_] % n : 0;
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

constexpr zalmo::Key Keys[] = {zalmo::Key::Space, zalmo::Key::Left, zalmo::Key::Up,
                               zalmo::Key::Right, zalmo::Key::Down, zalmo::Key::Q,
                               zalmo::Key::W,     zalmo::Key::E,    zalmo::Key::A,
                               zalmo::Key::S,     zalmo::Key::Other};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zalmo::render::Bitmap setka = zalmo::render::PaintSetka();
  static zalmo::render::Bitmap back(zalmo::render::PoleBitmapWidth,
                                    zalmo::render::PoleBitmapHeight);
  static zalmo::render::Canvas canvas(back);

  zalmo::RecordBytes record{};
  std::memcpy(record.data(), data, size < record.size() ? size : record.size());
  const std::uint8_t* script = size > record.size() ? data + record.size() : nullptr;
  const std::size_t scriptSize = size > record.size() ? size - record.size() : 0;

  zalmo::Game game;
  game.S = zalmo::ReadRecord(record);
  // A library that the script cannot break: shapes from the record's own Block bytes, so odd
  // shapes (bytes above 1, cubes everywhere) are tried too.
  for (auto& shape : game.Blocks) shape = game.S.Block;
  game.Playing = true;
  ScriptedRandom random(script, scriptSize);

  zalmo::render::DrawWell(canvas, setka, game.S.Pole);
  for (std::size_t i = 0; i < scriptSize && i < 4096; ++i) {
    const std::uint8_t op = script[i];
    switch (op % 4) {
      case 0:
        zalmo::Tick(game, random);
        break;
      case 1:
        zalmo::KeyDown(game, Keys[(op / 4) % std::size(Keys)], random);
        break;
      case 2:
        zalmo::KeyUp(game, Keys[(op / 4) % std::size(Keys)]);
        break;
      case 3:
        if (!game.Playing && !game.ViewShowing) zalmo::NewGame(game, random);
        break;
    }
    zalmo::render::DrawWell(canvas, setka, game.S.Pole);
  }
  // The record still writes as exactly one record.
  const zalmo::RecordBytes out = zalmo::WriteRecord(game.S);
  return out.size() == zalmo::RecordSize ? 0 : 1;
}
