// The SoundFont 2 file: its INFO texts, its sample data and the nine record lists of its
// pdta part, read and written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "riff_reader.h"

namespace zalmo::cut {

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

SoundFont ReadSoundFont(const fs::path& path);

// The file's bytes: RIFF chunks, little-endian sizes, odd ones padded.
Bytes Write(const SoundFont& font);

}  // namespace zalmo::cut
