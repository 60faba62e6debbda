/*
 * Loads a whole file into memory, throwing Failure when it cannot.
 */
#include "riff_reader.h"

#include <fstream>
#include <iterator>

namespace zalmo::cut {

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Some platforms open a directory as a stream without error.
  if (!in || fs::is_directory(path)) throw Failure(path, "cannot read the file");
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure(path, "cannot read the file");
  return bytes;
}

}  // namespace zalmo::cut
