// Reading the bytes of a RIFF or MIDI file, every step checked against the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zalmo::cut {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Every message names the file it is about.
struct Failure : std::runtime_error {
  Failure(const fs::path& file, const std::string& cause)
      : std::runtime_error(file.string() + ": " + cause) {}
};

Bytes ReadFile(const fs::path& path);

// Bounds-checked reading of a byte range; any step past its end is a truncated file.
class Reader {
 public:
  Reader(const fs::path& file, const Bytes& bytes, std::size_t begin, std::size_t end)
      : file_(file), bytes_(bytes), pos_(begin), end_(end) {}
  bool AtEnd() const { return pos_ >= end_; }
  std::size_t Pos() const { return pos_; }
  std::uint32_t Byte() { return Need(1), bytes_[pos_++]; }
  std::uint32_t Big(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | Byte();
    return v;
  }
  std::uint32_t Little(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= Byte() << (8 * i);
    return v;
  }
  std::uint32_t VarLength() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t b = Byte();
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    throw Failure(file_, "a variable-length number longer than 4 bytes");
  }
  std::string Tag() {
    Need(4);
    pos_ += 4;
    return std::string(reinterpret_cast<const char*>(bytes_.data()) + pos_ - 4, 4);
  }
  void Skip(std::size_t n) { Need(n), pos_ += n; }
  Reader Sub(std::size_t n) {
    Need(n);
    pos_ += n;
    return Reader(file_, bytes_, pos_ - n, pos_);
  }

 private:
  void Need(std::size_t n) const {
    if (n > end_ - pos_) throw Failure(file_, "truncated at byte " + std::to_string(end_));
  }
  const fs::path& file_;
  const Bytes& bytes_;
  std::size_t pos_, end_;
};

}  // namespace zalmo::cut
