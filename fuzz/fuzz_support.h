// What the fuzz targets share: a scratch folder of their own, a file written from bytes, and a
// check that stops the run with a message when a property fails.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/gamefiles.h"

namespace zalmo::fuzz {

// A property that must hold for every input: a failure aborts, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                        \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

// One folder per process, removed when the process ends normally. Files go on tmpfs when the
// machine has one: the writers sync every file, which costs milliseconds on a disk.
class ScratchDir {
 public:
  ScratchDir() {
    std::string base;
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
      base = tmp;
    } else if (::access("/dev/shm", W_OK) == 0) {
      base = "/dev/shm";
    } else {
      base = "/tmp";
    }
    std::string pattern = base + "/zalmo-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline const std::filesystem::path& Scratch() {
  static const ScratchDir dir;
  return dir.Path();
}

// Replaces `name` in the scratch folder with exactly these bytes.
inline std::filesystem::path PutFile(const char* name, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path path = Scratch() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  FUZZ_CHECK(out.good());
  return path;
}

// Reads `path` with the game's reader `load`. The readers take a record from the first bytes
// and refuse only a file shorter than that (`recordSize`), with an error that names the file:
// both are checked here. Gives nothing for a refused file.
template <typename Load>
auto LoadChecked(const std::filesystem::path& path, std::size_t size, std::size_t recordSize,
                 Load load) -> std::optional<decltype(load(path))> {
  try {
    auto loaded = load(path);
    FUZZ_CHECK(size >= recordSize);
    return loaded;
  } catch (const platform::FileError& e) {
    FUZZ_CHECK(size < recordSize);
    FUZZ_CHECK(std::string(e.what()).find(path.string()) != std::string::npos);
    return std::nullopt;
  }
}

inline std::string GetFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zalmo::fuzz
