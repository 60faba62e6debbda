/*
 * Collects the distinct notes a MIDI file plays under each bank and program. The tracks are first
 * flattened into one list of channel messages with absolute ticks, then sorted and replayed
 * against the bank and program of each channel, since a program change in one track can govern
 * notes in another. Notes go into the caller's map only in the replay, so a file refused during
 * parsing adds nothing, and several files can share one map.
 */
#include "tunes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "riff_reader.h"

namespace zalmo::cut {

namespace {

constexpr int DrumChannel = 9;

struct Event {
  std::uint32_t Tick;
  std::size_t Track, Order;
  std::uint8_t Status, Data1, Data2;
};

}  // namespace

void ReadTune(const fs::path& path, Played& played) {
  const Bytes bytes = ReadFile(path);
  Reader file(path, bytes, 0, bytes.size());
  if (bytes.size() < 4 || file.Tag() != "MThd") throw Failure(path, "not a MIDI file");
  Reader header = file.Sub(file.Big(4));
  const std::uint32_t format = header.Big(2), tracks = header.Big(2);
  if (format > 1) throw Failure(path, "MIDI format " + std::to_string(format) + " is not read");

  // Channel messages of every track, in the order the player sends them: by time, then track.
  std::vector<Event> events;
  // Only MTrk chunks advance the count; a chunk with another tag is stepped over whole.
  for (std::size_t track = 0; track < tracks;) {
    const std::string tag = file.Tag();
    Reader chunk = file.Sub(file.Big(4));
    if (tag != "MTrk") continue;
    std::uint32_t tick = 0;
    std::uint8_t status = 0;
    while (!chunk.AtEnd()) {
      tick += chunk.VarLength();
      std::uint32_t first = chunk.Byte();
      if (first == 0xFF) {  // meta: type, length, data
        chunk.Byte();
        chunk.Skip(chunk.VarLength());
        // Ends running status: the next channel message must bring its own status byte.
        status = 0;
        continue;
      }
      if (first == 0xF0 || first == 0xF7) {  // system exclusive
        chunk.Skip(chunk.VarLength());
        status = 0;
        continue;
      }
      // Running status: after 90 3C 40, a delta time and 3E 40 make another note-on, with 3E
      // already read as its first data byte.
      if (first & 0x80) {
        status = std::uint8_t(first);
        first = chunk.Byte();
      } else if (status == 0) {
        throw Failure(path, "a data byte without a status at byte " + std::to_string(chunk.Pos()));
      }
      const int kind = status >> 4;
      // Program change and channel pressure carry one data byte; reading a second would swallow
      // the next delta time.
      const std::uint32_t second = (kind == 0xC || kind == 0xD) ? 0 : chunk.Byte();
      events.push_back({tick, track, events.size(), status, std::uint8_t(first & 0x7F),
                        std::uint8_t(second & 0x7F)});
    }
    ++track;
  }
  // Stability keeps messages of one track at the same tick in file order, so a program change
  // written before a note still applies to it.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.Tick != b.Tick ? a.Tick < b.Tick : a.Track < b.Track;
  });

  // As after FluidSynth's reset: program 0 everywhere, bank 0 but on the drum channel.
  std::array<int, 16> bank{}, program{};
  bank[DrumChannel] = DrumBank;
  for (const Event& e : events) {
    const int channel = e.Status & 0x0F, kind = e.Status >> 4;
    // FluidSynth's default bank style ("gs") takes CC0 alone and keeps the drum bank.
    if (kind == 0xB && e.Data1 == 0 && channel != DrumChannel) bank[std::size_t(channel)] = e.Data2;
    if (kind == 0xC) program[std::size_t(channel)] = e.Data1;
    // A note-on with velocity 0 is a note-off. Key 36 at velocity 100 on the drum channel, with no
    // program change before it, lands under {128, 0}.
    if (kind == 0x9 && e.Data2 > 0)
      played[{bank[std::size_t(channel)], program[std::size_t(channel)]}].insert(
          {e.Data1, e.Data2});
  }
}

}  // namespace zalmo::cut
