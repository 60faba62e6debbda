#include "cut.h"

#include <algorithm>
#include <map>
#include <set>

namespace zalmo::cut {

namespace {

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

}  // namespace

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

}  // namespace zalmo::cut
