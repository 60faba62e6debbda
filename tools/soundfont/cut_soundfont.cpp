// Cuts a General MIDI soundfont down to the notes the given tunes play:
//   zalmo_cut_soundfont IN.sf2 OUT.sf2 TUNE.mid...
// The tunes are read the way FluidSynth's player sends them: every note-on goes to the preset
// its channel has selected (bank by CC0, channel 10 always the drum bank 128, a missing preset
// replaced as FluidSynth does). The output holds those presets and 0:0 and 128:0 (selected on
// a reset), in each only the global zone and the zones a played key and velocity fall into;
// the instruments those zones name, cut the same way; and the samples those name, with their
// stereo partners. Sample data is copied whole, each followed by the 46 zero points the format
// asks for. The same inputs always give the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Every message names the file it is about.
struct Failure : std::runtime_error {
  Failure(const fs::path& file, const std::string& cause)
      : std::runtime_error(file.string() + ": " + cause) {}
};

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in || fs::is_directory(path)) throw Failure(path, "cannot read the file");
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure(path, "cannot read the file");
  return bytes;
}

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

// --- The tunes: which notes each (bank, program) plays.

using Program = std::pair<int, int>;  // bank, program
using Note = std::pair<int, int>;     // key, velocity
using Played = std::map<Program, std::set<Note>>;

constexpr int DrumChannel = 9;
constexpr int DrumBank = 128;

struct Event {
  std::uint32_t Tick;
  std::size_t Track, Order;
  std::uint8_t Status, Data1, Data2;
};

void ReadTune(const fs::path& path, Played& played) {
  const Bytes bytes = ReadFile(path);
  Reader file(path, bytes, 0, bytes.size());
  if (bytes.size() < 4 || file.Tag() != "MThd") throw Failure(path, "not a MIDI file");
  Reader header = file.Sub(file.Big(4));
  const std::uint32_t format = header.Big(2), tracks = header.Big(2);
  if (format > 1) throw Failure(path, "MIDI format " + std::to_string(format) + " is not read");

  // Channel messages of every track, in the order the player sends them: by time, then track.
  std::vector<Event> events;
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
        status = 0;
        continue;
      }
      if (first == 0xF0 || first == 0xF7) {  // system exclusive
        chunk.Skip(chunk.VarLength());
        status = 0;
        continue;
      }
      if (first & 0x80) {
        status = std::uint8_t(first);
        first = chunk.Byte();
      } else if (status == 0) {
        throw Failure(path, "a data byte without a status at byte " + std::to_string(chunk.Pos()));
      }
      const int kind = status >> 4;
      const std::uint32_t second = (kind == 0xC || kind == 0xD) ? 0 : chunk.Byte();
      events.push_back({tick, track, events.size(), status, std::uint8_t(first & 0x7F),
                        std::uint8_t(second & 0x7F)});
    }
    ++track;
  }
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
    if (kind == 0x9 && e.Data2 > 0)
      played[{bank[std::size_t(channel)], program[std::size_t(channel)]}].insert(
          {e.Data1, e.Data2});
  }
}

// --- The soundfont.

struct Chunk {
  std::string Id;
  Bytes Data;
};

// One record list of the pdta part, as fixed-size records.
struct Records {
  std::size_t Size = 0;
  Bytes Data;
  std::size_t Count() const { return Size ? Data.size() / Size : 0; }
  const std::uint8_t* At(std::size_t i) const { return Data.data() + i * Size; }
  std::uint32_t Field(std::size_t i, std::size_t offset, int n) const {
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k) v |= std::uint32_t(At(i)[offset + std::size_t(k)]) << (8 * k);
    return v;
  }
  void Add(const std::uint8_t* record) { Data.insert(Data.end(), record, record + Size); }
  void Set(std::size_t i, std::size_t offset, int n, std::uint32_t v) {
    for (int k = 0; k < n; ++k)
      Data[i * Size + offset + std::size_t(k)] = std::uint8_t(v >> (8 * k));
  }
};

const std::array<std::pair<const char*, std::size_t>, 9> PdtaLists = {{
    {"phdr", 38}, {"pbag", 4}, {"pmod", 10}, {"pgen", 4}, {"inst", 22},
    {"ibag", 4}, {"imod", 10}, {"igen", 4}, {"shdr", 46}}};
enum List { Phdr, Pbag, Pmod, Pgen, Inst, Ibag, Imod, Igen, Shdr };

// Where the fields lie in the records of the pdta lists (all little-endian).
constexpr std::size_t PresetProgram = 20, PresetBank = 22, PresetBag = 24;  // phdr, 2 bytes
constexpr std::size_t InstrumentBag = 20;                                   // inst, 2 bytes
constexpr std::size_t BagGenerator = 0, BagModulator = 2;                   // pbag, ibag, 2 bytes
constexpr std::size_t GeneratorOperator = 0, GeneratorAmount = 2;           // pgen, igen, 2 bytes
constexpr std::size_t SampleStart = 20, SampleEnd = 24;                     // shdr, 4 bytes
constexpr std::size_t SampleLoopStart = 28, SampleLoopEnd = 32;             // shdr, 4 bytes
constexpr std::size_t SampleLink = 42, SampleType = 44;                     // shdr, 2 bytes

// Sample types: a sample in ROM, and the bits of a right, left or linked partner.
constexpr std::uint32_t RomSample = 0x8000, PartneredSample = 0xE;

constexpr std::uint32_t KeyRange = 43, VelRange = 44, Instrument = 41, SampleId = 53;
constexpr std::size_t GuardPoints = 46;

struct SoundFont {
  std::vector<Chunk> Info;
  Bytes Samples;  // 16-bit, little-endian
  std::array<Records, 9> Lists;
};

SoundFont ReadSoundFont(const fs::path& path) {
  const Bytes bytes = ReadFile(path);
  Reader file(path, bytes, 0, bytes.size());
  if (bytes.size() < 12 || file.Tag() != "RIFF") throw Failure(path, "not a RIFF file");
  Reader riff = file.Sub(file.Little(4));
  if (riff.Tag() != "sfbk") throw Failure(path, "not a SoundFont 2 file (no sfbk)");
  SoundFont font;
  std::set<std::string> seen;
  while (!riff.AtEnd()) {
    const std::string id = riff.Tag();
    const std::uint32_t size = riff.Little(4);
    Reader list = riff.Sub(size);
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
            if (length == 0 || length % PdtaLists[i].second != 0)
              throw Failure(path, "the " + chunk.Id + " list has a broken size");
            font.Lists[i] = {PdtaLists[i].second, std::move(chunk.Data)};
          }
      }
    }
  }
  for (const char* part : {"INFO", "sdta", "pdta"})
    if (!seen.count(part)) throw Failure(path, std::string("no ") + part + " part");
  for (std::size_t i = 0; i < PdtaLists.size(); ++i)
    if (font.Lists[i].Count() == 0)
      throw Failure(path, std::string("no ") + PdtaLists[i].first + " list");
  return font;
}

// The checked index ranges of one level (presets or instruments) of the hierarchy.
struct Level {
  const Records &Headers, &Bags, &Mods, &Gens;
  std::size_t BagOffset;  // of the bag index in a header
  std::uint32_t Target;   // the generator that names the level below
};

// A checked index into a list of `count` entries.
std::uint32_t Index(const fs::path& path, std::uint32_t value, std::size_t count,
                    const char* what) {
  if (value >= count) throw Failure(path, std::string(what) + " index out of range");
  return value;
}

// The zones of header h, as bag indices, after checking every index they lead to.
std::pair<std::uint32_t, std::uint32_t> Zones(const fs::path& path, const Level& level,
                                              std::size_t h) {
  const std::uint32_t first = level.Headers.Field(h, level.BagOffset, 2);
  const std::uint32_t last = level.Headers.Field(h + 1, level.BagOffset, 2);
  Index(path, first, std::size_t(last) + 1, "zone");
  Index(path, last, level.Bags.Count(), "zone");
  for (std::uint32_t b = first; b <= last; ++b) {
    Index(path, level.Bags.Field(b, BagGenerator, 2), level.Gens.Count(), "generator");
    Index(path, level.Bags.Field(b, BagModulator, 2), level.Mods.Count(), "modulator");
  }
  return {first, last};
}

struct ZoneInfo {
  int KeyLow = 0, KeyHigh = 127, VelLow = 0, VelHigh = 127;
  bool HasTarget = false;
  std::uint32_t Target = 0;
  std::uint32_t GenBegin = 0, GenEnd = 0;  // the generators that count
  bool Holds(const Note& n) const {
    return n.first >= KeyLow && n.first <= KeyHigh && n.second >= VelLow && n.second <= VelHigh;
  }
};

ZoneInfo Zone(const Level& level, std::uint32_t bag) {
  ZoneInfo zone;
  zone.GenBegin = level.Bags.Field(bag, BagGenerator, 2);
  zone.GenEnd = std::max(zone.GenBegin, level.Bags.Field(bag + 1, BagGenerator, 2));
  for (std::uint32_t g = zone.GenBegin; g < zone.GenEnd; ++g) {
    const std::uint32_t oper = level.Gens.Field(g, GeneratorOperator, 2);
    const std::uint32_t amount = level.Gens.Field(g, GeneratorAmount, 2);
    if (oper == KeyRange) zone.KeyLow = int(amount & 0xFF), zone.KeyHigh = int(amount >> 8);
    if (oper == VelRange) zone.VelLow = int(amount & 0xFF), zone.VelHigh = int(amount >> 8);
    if (oper == level.Target) {  // the zone's last generator: any after it are ignored
      zone.HasTarget = true, zone.Target = amount, zone.GenEnd = g + 1;
      break;
    }
  }
  return zone;
}

// A zone's record: where its generators and modulators begin in the lists as they stand.
void AddBag(Records& bags, const Records& gens, const Records& mods) {
  const std::uint8_t bag[4] = {std::uint8_t(gens.Count()), std::uint8_t(gens.Count() >> 8),
                               std::uint8_t(mods.Count()), std::uint8_t(mods.Count() >> 8)};
  bags.Add(bag);
}

// Copies the kept zones of one header into the output lists; `rename` maps the target
// generator's value (instrument or sample index) to its new one.
template <typename Rename>
void CopyZones(const Level& in, const std::vector<std::uint32_t>& bags, Records& bagsOut,
               Records& modsOut, Records& gensOut, Rename rename) {
  for (std::uint32_t b : bags) {
    AddBag(bagsOut, gensOut, modsOut);
    const ZoneInfo zone = Zone(in, b);
    for (std::uint32_t g = zone.GenBegin; g < zone.GenEnd; ++g) gensOut.Add(in.Gens.At(g));
    if (zone.HasTarget) gensOut.Set(gensOut.Count() - 1, GeneratorAmount, 2, rename(zone.Target));
    const std::uint32_t modsEnd = in.Bags.Field(b + 1, BagModulator, 2);
    for (std::uint32_t m = in.Bags.Field(b, BagModulator, 2); m < modsEnd; ++m)
      modsOut.Add(in.Mods.At(m));
  }
}

// The last record of each list: its name, and the index one past the end of the list below.
void Terminate(Records& list, const char* name, std::size_t bagOffset, std::size_t bags) {
  std::vector<std::uint8_t> record(list.Size, 0);
  std::copy(name, name + std::char_traits<char>::length(name), record.begin());
  list.Add(record.data());
  if (bagOffset) list.Set(list.Count() - 1, bagOffset, 2, std::uint32_t(bags));
}

Level PresetLevel(const SoundFont& font) {
  const auto& L = font.Lists;
  return {L[Phdr], L[Pbag], L[Pmod], L[Pgen], PresetBag, Instrument};
}

Level InstrumentLevel(const SoundFont& font) {
  const auto& L = font.Lists;
  return {L[Inst], L[Ibag], L[Imod], L[Igen], InstrumentBag, SampleId};
}

// Headers and their sample ranges end with a terminal record, not counted.
std::size_t Entries(const Records& list) { return list.Count() - 1; }

using NotesOf = std::map<std::size_t, std::set<Note>>;  // by preset or instrument index
using BagsOf = std::map<std::size_t, std::vector<std::uint32_t>>;

// The presets the tunes play, each with the notes it plays, as FluidSynth picks them; and
// the two a reset selects.
NotesOf PlayedPresets(const SoundFont& in, const Played& played) {
  const Records& headers = in.Lists[Phdr];
  std::map<Program, std::size_t> byProgram;
  for (std::size_t p = 0; p < Entries(headers); ++p) {
    byProgram.emplace(Program{int(headers.Field(p, PresetBank, 2)),
                              int(headers.Field(p, PresetProgram, 2))},
                      p);
  }
  // What FluidSynth plays for a program the font lacks.
  auto resolve = [&](Program program) -> const std::size_t* {
    const int fallbackBank = program.first == DrumBank ? DrumBank : 0;
    for (const Program& p :
         {program, Program{fallbackBank, program.second}, Program{fallbackBank, 0}})
      if (auto it = byProgram.find(p); it != byProgram.end()) return &it->second;
    return nullptr;
  };
  NotesOf presetNotes;
  for (const Program& reset : {Program{0, 0}, Program{DrumBank, 0}})
    if (auto it = byProgram.find(reset); it != byProgram.end()) presetNotes[it->second];
  for (const auto& [program, notes] : played)
    if (const std::size_t* p = resolve(program)) presetNotes[*p].insert(notes.begin(), notes.end());
  return presetNotes;
}

// The zones of each preset that a played note falls into, its global zone first; the
// instruments they name gather the notes that reach them.
BagsOf KeepPresetZones(const fs::path& path, const SoundFont& in, const NotesOf& presetNotes,
                       NotesOf& instrumentNotes) {
  const Level presets = PresetLevel(in);
  BagsOf presetBags;
  for (const auto& [p, notes] : presetNotes) {
    const auto [first, last] = Zones(path, presets, p);
    for (std::uint32_t b = first; b < last; ++b) {
      const ZoneInfo zone = Zone(presets, b);
      if (!zone.HasTarget) {
        if (b == first) presetBags[p].push_back(b);  // the global zone
        continue;
      }
      Index(path, zone.Target, Entries(in.Lists[Inst]), "instrument");
      std::set<Note> inside;
      for (const Note& n : notes)
        if (zone.Holds(n)) inside.insert(n);
      if (inside.empty()) continue;
      presetBags[p].push_back(b);
      instrumentNotes[zone.Target].insert(inside.begin(), inside.end());
    }
  }
  return presetBags;
}

// The same for the instruments' zones; the samples those name, with their stereo partners,
// go into `samples`.
BagsOf KeepInstrumentZones(const fs::path& path, const SoundFont& in,
                           const NotesOf& instrumentNotes, std::set<std::uint32_t>& samples) {
  const Level instruments = InstrumentLevel(in);
  const Records& sampleHeaders = in.Lists[Shdr];
  BagsOf instrumentBags;
  for (const auto& [i, notes] : instrumentNotes) {
    instrumentBags[i];  // kept even when none of its zones sounds: a preset zone names it
    const auto [first, last] = Zones(path, instruments, i);
    for (std::uint32_t b = first; b < last; ++b) {
      const ZoneInfo zone = Zone(instruments, b);
      if (!zone.HasTarget) {
        if (b == first) instrumentBags[i].push_back(b);
        continue;
      }
      Index(path, zone.Target, Entries(sampleHeaders), "sample");
      if (std::none_of(notes.begin(), notes.end(), [&](const Note& n) { return zone.Holds(n); }))
        continue;
      instrumentBags[i].push_back(b);
      // A stereo sample brings its partner, and that one its own.
      for (std::uint32_t s = zone.Target; samples.insert(s).second;) {
        const std::uint32_t type = sampleHeaders.Field(s, SampleType, 2);
        if (type & RomSample) throw Failure(path, "ROM samples are not supported");
        if (!(type & PartneredSample)) break;
        s = Index(path, sampleHeaders.Field(s, SampleLink, 2), Entries(sampleHeaders),
                  "sample link");
      }
    }
  }
  return instrumentBags;
}

// The INFO texts, the comment with `note` added; texts end in a zero and fill an even number
// of bytes.
std::vector<Chunk> InfoWithNote(std::vector<Chunk> info, const std::string& note) {
  auto comment =
      std::find_if(info.begin(), info.end(), [](const Chunk& c) { return c.Id == "ICMT"; });
  if (comment == info.end()) comment = info.insert(info.end(), Chunk{"ICMT", {}});
  while (!comment->Data.empty() && comment->Data.back() == 0) comment->Data.pop_back();
  if (!comment->Data.empty()) comment->Data.push_back('\n');
  comment->Data.insert(comment->Data.end(), note.begin(), note.end());
  for (Chunk& chunk : info)
    if (chunk.Id != "ifil" && chunk.Id != "iver") {
      while (!chunk.Data.empty() && chunk.Data.back() == 0) chunk.Data.pop_back();
      chunk.Data.resize(chunk.Data.size() + 2 - chunk.Data.size() % 2, 0);
    }
  return info;
}

// The kept samples' data and headers, each followed by the guard points; returns each old
// sample index's new one.
std::map<std::uint32_t, std::uint32_t> CopySamples(const fs::path& path, const SoundFont& in,
                                                   const std::set<std::uint32_t>& samples,
                                                   SoundFont& out) {
  const Records& from = in.Lists[Shdr];
  Records& to = out.Lists[Shdr];
  std::map<std::uint32_t, std::uint32_t> newSample;
  for (std::uint32_t s : samples) {
    const std::uint32_t start = from.Field(s, SampleStart, 4), end = from.Field(s, SampleEnd, 4);
    if (start > end || std::uint64_t(end) * 2 > in.Samples.size())
      throw Failure(path, "sample data index out of range");
    const std::uint32_t at = std::uint32_t(out.Samples.size() / 2);
    out.Samples.insert(out.Samples.end(), in.Samples.begin() + std::ptrdiff_t(start) * 2,
                       in.Samples.begin() + std::ptrdiff_t(end) * 2);
    out.Samples.resize(out.Samples.size() + GuardPoints * 2, 0);
    newSample[s] = std::uint32_t(to.Count());
    to.Add(from.At(s));
    // Start, end and the loop move together.
    for (std::size_t offset : {SampleStart, SampleEnd, SampleLoopStart, SampleLoopEnd})
      to.Set(to.Count() - 1, offset, 4, from.Field(s, offset, 4) - start + at);
  }
  for (std::size_t s = 0; s < to.Count(); ++s)
    if (to.Field(s, SampleType, 2) & PartneredSample)
      to.Set(s, SampleLink, 2, newSample.at(to.Field(s, SampleLink, 2)));
  Terminate(to, "EOS", 0, 0);
  return newSample;
}

// The kept headers of one level with their kept zones, then the level's terminal records;
// `rename` maps a zone's target (instrument or sample) to its new index. Returns each old
// header index's new one.
template <typename Rename>
std::map<std::uint32_t, std::uint32_t> CopyHeaders(const Level& in, const BagsOf& kept,
                                                   const NotesOf& order, const char* terminal,
                                                   std::array<Records, 9>& out, List headers,
                                                   List bags, List mods, List gens,
                                                   Rename rename) {
  std::map<std::uint32_t, std::uint32_t> renumbered;
  for (const auto& [h, notes] : order) {
    renumbered[std::uint32_t(h)] = std::uint32_t(out[headers].Count());
    out[headers].Add(in.Headers.At(h));
    out[headers].Set(out[headers].Count() - 1, in.BagOffset, 2, std::uint32_t(out[bags].Count()));
    const auto zones = kept.find(h);
    if (zones != kept.end()) CopyZones(in, zones->second, out[bags], out[mods], out[gens], rename);
  }
  Terminate(out[headers], terminal, in.BagOffset, out[bags].Count());
  AddBag(out[bags], out[gens], out[mods]);  // the list's end
  return renumbered;
}

SoundFont Cut(const fs::path& path, const SoundFont& in, const Played& played,
              const std::string& note) {
  // Preset zones, then the instruments they lead to, then the samples.
  const NotesOf presetNotes = PlayedPresets(in, played);
  NotesOf instrumentNotes;
  const BagsOf presetBags = KeepPresetZones(path, in, presetNotes, instrumentNotes);
  std::set<std::uint32_t> samples;
  const BagsOf instrumentBags = KeepInstrumentZones(path, in, instrumentNotes, samples);

  SoundFont out;
  out.Info = InfoWithNote(in.Info, note);
  for (std::size_t i = 0; i < out.Lists.size(); ++i) out.Lists[i].Size = PdtaLists[i].second;
  const auto newSample = CopySamples(path, in, samples, out);
  const auto newInstrument =
      CopyHeaders(InstrumentLevel(in), instrumentBags, instrumentNotes, "EOI", out.Lists, Inst,
                  Ibag, Imod, Igen, [&](std::uint32_t s) { return newSample.at(s); });
  CopyHeaders(PresetLevel(in), presetBags, presetNotes, "EOP", out.Lists, Phdr, Pbag, Pmod, Pgen,
              [&](std::uint32_t i) { return newInstrument.at(i); });
  for (List list : {Pmod, Pgen, Imod, Igen}) Terminate(out.Lists[list], "", 0, 0);
  return out;
}

// --- Writing: RIFF chunks, little-endian sizes, odd ones padded.

void PutLittle(Bytes& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
}

void PutChunk(Bytes& out, const std::string& id, const Bytes& data) {
  out.insert(out.end(), id.begin(), id.end());
  PutLittle(out, std::uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s IN.sf2 OUT.sf2 TUNE.mid...\n", argv[0]);
    return 2;
  }
  const fs::path in = argv[1], out = argv[2];
  try {
    Played played;
    std::string tunes;
    for (int i = 3; i < argc; ++i) {
      ReadTune(argv[i], played);
      tunes += (i > 3 ? ", " : "") + fs::path(argv[i]).filename().string();
    }
    const SoundFont font = ReadSoundFont(in);
    const std::string note = "Cut from " + in.filename().string() + " to the notes Zalmo's tunes " +
                             tunes + " play, by zalmo_cut_soundfont.";
    const Bytes bytes = Write(Cut(in, font, played, note));
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) throw Failure(out, "cannot write the file");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zalmo_cut_soundfont: %s\n", e.what());
    return 1;
  }
  return 0;
}
