/*
 * Turns a SoundFont 2 file into a SoundFont in memory and back into bytes. Reading walks the
 * nested RIFF chunks, giving each a Reader limited to its declared size; writing builds the
 * nesting from the inside out, because a chunk's size precedes its data. PdtaLists ties both ways
 * together: its index picks the slot in Lists, and its order is the order written.
 */
#include "soundfont.h"

#include <set>

namespace zalmo::cut {

SoundFont ReadSoundFont(const fs::path& path) {
  const Bytes bytes = ReadFile(path);
  Reader file(path, bytes, 0, bytes.size());
  // The length is tested first, so a file too short for the tag, the size and the form type is
  // refused before a tag is read.
  if (bytes.size() < 12 || file.Tag() != "RIFF") throw Failure(path, "not a RIFF file");
  Reader riff = file.Sub(file.Little(4));
  if (riff.Tag() != "sfbk") throw Failure(path, "not a SoundFont 2 file (no sfbk)");
  SoundFont font;
  std::set<std::string> seen;
  while (!riff.AtEnd()) {
    const std::string id = riff.Tag();
    const std::uint32_t size = riff.Little(4);
    Reader list = riff.Sub(size);
    // The size of an odd chunk leaves out its padding byte, which may be absent at the very end.
    if (size & 1 && !riff.AtEnd()) riff.Skip(1);
    if (id != "LIST") continue;
    const std::string type = list.Tag();
    seen.insert(type);
    while (!list.AtEnd()) {
      Chunk chunk{list.Tag(), {}};
      const std::uint32_t length = list.Little(4);
      Reader data = list.Sub(length);
      if (length & 1 && !list.AtEnd()) list.Skip(1);
      chunk.Data.assign(bytes.begin() + std::ptrdiff_t(data.Pos()),
                        bytes.begin() + std::ptrdiff_t(data.Pos() + length));
      if (type == "INFO") {
        font.Info.push_back(std::move(chunk));
      } else if (type == "sdta" && chunk.Id == "smpl") {
        font.Samples = std::move(chunk.Data);
      } else if (type == "sdta" && chunk.Id == "sm24") {
        throw Failure(path, "24-bit samples (sm24) are not supported");
      } else if (type == "pdta") {
        for (std::size_t i = 0; i < PdtaLists.size(); ++i)
          if (chunk.Id == PdtaLists[i].first) {
            // A phdr list of 76 bytes passes as two records of 38; one of 80 is refused.
            if (length == 0 || length % PdtaLists[i].second != 0)
              throw Failure(path, "the " + chunk.Id + " list has a broken size");
            font.Lists[i] = {PdtaLists[i].second, std::move(chunk.Data)};
          }
      }
    }
  }
  // Only the presence of the list counts here: an sdta part without smpl passes and leaves Samples
  // empty.
  for (const char* part : {"INFO", "sdta", "pdta"})
    if (!seen.count(part)) throw Failure(path, std::string("no ") + part + " part");
  for (std::size_t i = 0; i < PdtaLists.size(); ++i)
    if (font.Lists[i].Count() == 0)
      throw Failure(path, std::string("no ") + PdtaLists[i].first + " list");
  return font;
}

namespace {

void PutLittle(Bytes& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
}

void PutChunk(Bytes& out, const std::string& id, const Bytes& data) {
  out.insert(out.end(), id.begin(), id.end());
  PutLittle(out, std::uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // The padding stays out of the size: three data bytes give a size of 3 but take 12 bytes in all.
  if (data.size() & 1) out.push_back(0);
}

}  // namespace

Bytes Write(const SoundFont& font) {
  Bytes info = {'I', 'N', 'F', 'O'}, sdta = {'s', 'd', 't', 'a'}, pdta = {'p', 'd', 't', 'a'};
  for (const Chunk& chunk : font.Info) PutChunk(info, chunk.Id, chunk.Data);
  PutChunk(sdta, "smpl", font.Samples);
  for (std::size_t i = 0; i < PdtaLists.size(); ++i)
    PutChunk(pdta, PdtaLists[i].first, font.Lists[i].Data);
  Bytes body = {'s', 'f', 'b', 'k'};
  for (const Bytes* list : {&info, &sdta, &pdta}) PutChunk(body, "LIST", *list);
  Bytes file;
  PutChunk(file, "RIFF", body);
  return file;
}

}  // namespace zalmo::cut
