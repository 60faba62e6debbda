// A folder of a test's own in the temporary folder or in memory, removed at the end: files
// written into it and read back as bytes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zalmo::support {

using Bytes = std::vector<std::uint8_t>;

// In memory where the system has it: what a test checks there does not depend on the disk,
// and a disk busy with other work makes each fsync take milliseconds.
inline std::filesystem::path FastFolder() {
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
             ? std::filesystem::path("/dev/shm")
             : std::filesystem::temp_directory_path();
}

class ScratchFolder {
 public:
  // `prefix`-XXXXXX below `base` (the system's temporary folder when empty), with `folders`
  // made inside.
  explicit ScratchFolder(const std::string& prefix = "zalmo-test",
                         const std::vector<std::filesystem::path>& folders = {},
                         const std::filesystem::path& base = {}) {
    const std::filesystem::path below =
        base.empty() ? std::filesystem::temp_directory_path() : base;
    std::string pattern = (below / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
    for (const auto& folder : folders) std::filesystem::create_directories(path_ / folder);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Writes a file below the folder, making its folders.
  void Write(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Write(const std::filesystem::path& relative, const Bytes& bytes) const {
    Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // A file's bytes; none when it cannot be read.
  Bytes Read(const std::filesystem::path& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
};

}  // namespace zalmo::support
