// Writes the three background tunes of the game as standard MIDI files (format 1, General MIDI):
//   zalmo_make_music OUTPUT_FOLDER
// Each tune is composed here from a seed: a chord progression in a minor key, a melody that
// walks the scale and lands on chord tones, and an accompaniment of arpeggios or held chords
// over a bass line. The same seed always gives the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int TicksPerBeat = 480;
constexpr int Eighth = TicksPerBeat / 2;
constexpr int Bar = 4 * TicksPerBeat;
constexpr int DrumChannel = 9;

// A small generator of our own, so the tunes do not change with the standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return std::uint32_t((z ^ (z >> 31)) >> 32);
  }
  int Below(int n) { return int(Next() % std::uint32_t(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

struct Event {
  int Tick;
  int Order;  // at one tick: controls first, then note-offs, then note-ons
  std::vector<std::uint8_t> Bytes;
};

class Track {
 public:
  void Add(int tick, int order, std::vector<std::uint8_t> bytes) {
    events_.push_back({tick, order, std::move(bytes)});
  }
  void Note(int channel, int tick, int length, int pitch, int velocity) {
    Add(tick, 2, {std::uint8_t(0x90 | channel), std::uint8_t(pitch), std::uint8_t(velocity)});
    Add(tick + length, 1, {std::uint8_t(0x80 | channel), std::uint8_t(pitch), 0});
  }
  void Control(int channel, int tick, int control, int value) {
    Add(tick, 0, {std::uint8_t(0xB0 | channel), std::uint8_t(control), std::uint8_t(value)});
  }
  void Meta(int tick, int type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes = {0xFF, std::uint8_t(type), std::uint8_t(data.size())};
    bytes.insert(bytes.end(), data.begin(), data.end());
    Add(tick, 0, std::move(bytes));
  }
  void Name(const std::string& name) { Meta(0, 0x03, {name.begin(), name.end()}); }

  std::vector<std::uint8_t> Chunk() const {
    std::vector<Event> sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
      return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });
    std::vector<std::uint8_t> body;
    int now = 0;
    for (const Event& e : sorted) {
      PutVarLength(body, e.Tick - now);
      now = e.Tick;
      body.insert(body.end(), e.Bytes.begin(), e.Bytes.end());
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> chunk = {'M', 'T', 'r', 'k'};
    PutBigEndian(chunk, std::uint32_t(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
  }

  static void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
  }

 private:
  static void PutVarLength(std::vector<std::uint8_t>& out, int value) {
    std::array<std::uint8_t, 5> groups{};
    int count = 0;
    do {
      groups[count++] = std::uint8_t(value & 0x7F);
      value >>= 7;
    } while (value > 0);
    while (count > 0) {
      --count;
      out.push_back(std::uint8_t(groups[count] | (count > 0 ? 0x80 : 0)));
    }
  }

  std::vector<Event> events_;
};

// The natural minor scale; on the dominant chord its seventh step is raised (harmonic minor).
constexpr std::array<int, 7> MinorSteps = {0, 2, 3, 5, 7, 8, 10};
constexpr int Dominant = 4;

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The pitch of scale step `step` (0 = the key note, 7 = an octave up) under a chord.
int Pitch(int keyNote, int step, int chord) {
  const int octave = FloorDiv(step, 7);
  const int degree = step - 7 * octave;
  int pitch = keyNote + 12 * octave + MinorSteps[degree];
  if (chord == Dominant && degree == 6) ++pitch;
  return pitch;
}

bool IsChordStep(int step, int chord) {
  const int degree = ((step - chord) % 7 + 7) % 7;
  return degree == 0 || degree == 2 || degree == 4;
}

enum class Accompaniment { Arpeggio, HeldChords, Pulse };

struct Tune {
  const char* FileName;
  const char* Title;
  std::uint64_t Seed;
  int KeyNote;  // the key note of the melody's octave
  int Sharps;   // the key signature: sharps, or flats as a negative number
  int BeatsPerMinute;
  int MelodyProgram, HarmonyProgram, BassProgram;
  Accompaniment Style;
  bool Drums;
  std::array<int, 8> SectionA, SectionB;  // a chord (its scale step) for each bar
};

// Rhythms of one bar, in eighths; the last two close a phrase with a longer note.
const std::vector<std::vector<int>> BarRhythms = {
    {2, 2, 2, 2}, {3, 1, 2, 2}, {2, 1, 1, 2, 2}, {1, 1, 2, 1, 1, 2},
    {4, 2, 2},    {2, 2, 4},    {3, 3, 2},       {2, 1, 1, 4},
};
const std::vector<std::vector<int>> CadenceRhythms = {{4, 4}, {2, 6}, {8}, {2, 2, 4}};

struct Note {
  int Start, Length, Step, Velocity;
};

// Two bars of melody over two chords, starting near `step`; the phrase ends on a chord tone.
std::vector<Note> Phrase(Random& random, int& step, int firstBarTick, int chord1, int chord2,
                         bool closing) {
  std::vector<Note> notes;
  int direction = random.Chance(50) ? 1 : -1;
  for (int half = 0; half < 2; ++half) {
    const int chord = half == 0 ? chord1 : chord2;
    const auto& rhythm = half == 1 && closing
                             ? CadenceRhythms[std::size_t(random.Below(int(CadenceRhythms.size())))]
                             : BarRhythms[std::size_t(random.Below(int(BarRhythms.size())))];
    int position = 0;
    for (std::size_t i = 0; i < rhythm.size(); ++i) {
      const bool strong = position % 4 == 0;
      const bool last = half == 1 && i + 1 == rhythm.size();
      if (random.Chance(12) && !strong && !last) {  // a rest now and then lets the tune breathe
        position += rhythm[i];
        continue;
      }
      if (random.Chance(25)) direction = -direction;
      int move = random.Chance(70) ? direction : direction * (2 + random.Below(2));
      int next = step + move;
      // Keep within two octaves around the key note; turn back at the edges.
      if (next > 11) next = step - 1 - random.Below(2), direction = -1;
      if (next < -2) next = step + 1 + random.Below(2), direction = 1;
      // On strong beats and at the end, settle on the nearest tone of the chord.
      if (strong || last) {
        for (int d = 0; d < 4; ++d) {
          if (IsChordStep(next + d, chord)) { next += d; break; }
          if (IsChordStep(next - d, chord)) { next -= d; break; }
        }
        if (last && closing && chord == 0) next = next > 5 ? 7 : 0;
      }
      step = next;
      const int velocity = (strong ? 96 : 82) + random.Below(10);
      notes.push_back({firstBarTick + half * Bar + position * Eighth, rhythm[i] * Eighth - 20,
                       step, velocity});
      position += rhythm[i];
    }
  }
  return notes;
}

constexpr int MelodyChannel = 0, HarmonyChannel = 1, BassChannel = 2;

// The tracks of one tune: tempo and metre, then a track per part.
struct Parts {
  Track conductor, lead, chords, low, drums;
};

Parts StartParts(const Tune& tune) {
  Parts parts;
  parts.conductor.Name(tune.Title);
  const std::uint32_t tempo = 60000000u / std::uint32_t(tune.BeatsPerMinute);
  parts.conductor.Meta(0, 0x51,
                       {std::uint8_t(tempo >> 16), std::uint8_t(tempo >> 8), std::uint8_t(tempo)});
  parts.conductor.Meta(0, 0x58, {4, 2, 24, 8});                   // 4/4
  parts.conductor.Meta(0, 0x59, {std::uint8_t(tune.Sharps), 1});  // minor

  parts.lead.Name("Melody");
  parts.chords.Name("Harmony");
  parts.low.Name("Bass");
  parts.drums.Name("Drums");
  const auto setUp = [](Track& track, int channel, int program, int volume, int pan, int reverb) {
    if (program >= 0) track.Add(0, 0, {std::uint8_t(0xC0 | channel), std::uint8_t(program)});
    track.Control(channel, 0, 7, volume);
    track.Control(channel, 0, 10, pan);
    track.Control(channel, 0, 91, reverb);
  };
  setUp(parts.lead, MelodyChannel, tune.MelodyProgram, 110, 64, 50);
  setUp(parts.chords, HarmonyChannel, tune.HarmonyProgram, 78, 44, 60);
  setUp(parts.low, BassChannel, tune.BassProgram, 100, 76, 20);
  if (tune.Drums) setUp(parts.drums, DrumChannel, -1, 70, 64, 30);
  return parts;
}

// Form A A' B A'': a theme, its answer with another ending, a middle part, the theme again.
// A chord for each bar.
std::vector<int> Progression(const Tune& tune) {
  std::vector<int> progression;
  for (int section = 0; section < 4; ++section) {
    const auto& bars = section == 2 ? tune.SectionB : tune.SectionA;
    progression.insert(progression.end(), bars.begin(), bars.end());
  }
  return progression;
}

// The melody, two bars a phrase. The theme's first six bars come back in A' and A'';
// everything else is composed afresh.
void WriteMelody(Random& random, const Tune& tune, const std::vector<int>& progression,
                 Track& lead) {
  std::vector<std::vector<Note>> phrases;
  int step = 2 + random.Below(3);
  for (int p = 0; p < 16; ++p) {
    const int bar = 2 * p;
    const int section = bar / 8;
    const int inSection = bar % 8;
    const bool closing = inSection == 6;
    const int tick = bar * Bar;
    if ((section == 1 || section == 3) && inSection < 6) {
      std::vector<Note> again = phrases[std::size_t(inSection / 2)];
      for (Note& n : again) n.Start += tick - (inSection * Bar);
      if (section == 3 && inSection == 0)  // the theme's return, a little stronger
        for (Note& n : again) n.Velocity = std::min(n.Velocity + 8, 120);
      phrases.push_back(again);
      step = again.back().Step;
      continue;
    }
    phrases.push_back(Phrase(random, step, tick, progression[std::size_t(bar)],
                             progression[std::size_t(bar + 1)], closing));
  }
  for (std::size_t p = 0; p < phrases.size(); ++p)
    for (const Note& n : phrases[p]) {
      const int chord = progression[std::size_t(n.Start / Bar)];
      lead.Note(MelodyChannel, n.Start, n.Length, Pitch(tune.KeyNote, n.Step, chord), n.Velocity);
    }
}

// The chord of one bar in the tune's style.
void Accompany(Accompaniment style, int tick, const std::array<int, 3>& triad, Track& chords) {
  switch (style) {
    case Accompaniment::Arpeggio: {
      const std::array<int, 8> order = {0, 1, 2, 1, 0, 2, 1, 2};
      for (int i = 0; i < 8; ++i) {
        const int pitch = triad[std::size_t(order[std::size_t(i)])] + (i == 5 ? 12 : 0);
        chords.Note(HarmonyChannel, tick + i * Eighth, Eighth - 10, pitch, i % 2 ? 56 : 66);
      }
      break;
    }
    case Accompaniment::HeldChords:
      for (int p : triad) chords.Note(HarmonyChannel, tick, Bar - 30, p, 62);
      break;
    case Accompaniment::Pulse:
      for (int i = 0; i < 8; ++i)
        for (int p : triad)
          if (i != 3 && i != 7)
            chords.Note(HarmonyChannel, tick + i * Eighth, Eighth - 60, p, i % 2 ? 48 : 60);
      break;
  }
}

// One bar of drums: hi-hat eighths, bass drum on one and three, snare on two and four.
void Drums(int tick, Track& drums) {
  for (int i = 0; i < 8; ++i)
    drums.Note(DrumChannel, tick + i * Eighth, Eighth / 2, 42, i % 2 ? 40 : 58);
  drums.Note(DrumChannel, tick, Eighth, 36, 84);
  drums.Note(DrumChannel, tick + 2 * TicksPerBeat, Eighth, 36, 76);
  drums.Note(DrumChannel, tick + TicksPerBeat, Eighth, 38, 60);
  drums.Note(DrumChannel, tick + 3 * TicksPerBeat, Eighth, 38, 64);
}

// Accompaniment, bass and drums, bar by bar, then a last bar on the key's chord.
void WriteAccompaniment(Random& random, const Tune& tune, const std::vector<int>& progression,
                        Parts& parts) {
  const int bars = int(progression.size());
  for (int bar = 0; bar <= bars; ++bar) {
    const bool end = bar == bars;
    const int chord = end ? 0 : progression[std::size_t(bar)];
    const int tick = bar * Bar;
    const int root = Pitch(tune.KeyNote - 12, chord, chord);
    const std::array<int, 3> triad = {Pitch(tune.KeyNote - 12, chord, chord),
                                      Pitch(tune.KeyNote - 12, chord + 2, chord),
                                      Pitch(tune.KeyNote - 12, chord + 4, chord)};
    if (end) {
      for (int p : triad) parts.chords.Note(HarmonyChannel, tick, 2 * Bar, p, 70);
      parts.low.Note(BassChannel, tick, 2 * Bar, root - 12, 90);
      parts.lead.Note(MelodyChannel, tick, 2 * Bar, Pitch(tune.KeyNote, 0, 0), 84);
      if (tune.Drums) parts.drums.Note(DrumChannel, tick, Eighth, 49, 70);  // crash cymbal
      break;
    }
    Accompany(tune.Style, tick, triad, parts.chords);
    // The bass: the root on one, the fifth on three, a passing note now and then.
    parts.low.Note(BassChannel, tick, 2 * TicksPerBeat - 40, root - 12, 92);
    parts.low.Note(BassChannel, tick + 2 * TicksPerBeat, TicksPerBeat - 40, triad[2] - 12, 80);
    const int passing = random.Chance(50) ? root - 12 : triad[1] - 12;
    parts.low.Note(BassChannel, tick + 3 * TicksPerBeat, TicksPerBeat - 40, passing, 76);
    if (tune.Drums) Drums(tick, parts.drums);
  }
}

// A format 1 file: one track per part.
std::vector<std::uint8_t> MidiFile(const std::vector<const Track*>& tracks) {
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  Track::PutBigEndian(file, 6, 4);
  Track::PutBigEndian(file, 1, 2);
  Track::PutBigEndian(file, std::uint32_t(tracks.size()), 2);
  Track::PutBigEndian(file, TicksPerBeat, 2);
  for (const Track* track : tracks) {
    const std::vector<std::uint8_t> chunk = track->Chunk();
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  return file;
}

std::vector<std::uint8_t> Compose(const Tune& tune) {
  Random random(tune.Seed);
  Parts parts = StartParts(tune);
  const std::vector<int> progression = Progression(tune);
  WriteMelody(random, tune, progression, parts.lead);
  WriteAccompaniment(random, tune, progression, parts);
  std::vector<const Track*> tracks = {&parts.conductor, &parts.lead, &parts.chords, &parts.low};
  if (tune.Drums) tracks.push_back(&parts.drums);
  return MidiFile(tracks);
}

// Chords are scale steps: 0 = i, 2 = III, 3 = iv, 4 = V, 5 = VI, 6 = VII.
const std::array<Tune, 3> Tunes = {{
    {"music00.mid", "Zalmo: Falling Cubes", 0x5A4C4D4F00ull, 69 /* A */, 0, 118, 73 /* flute */,
     0 /* piano */, 32 /* acoustic bass */, Accompaniment::Arpeggio, true,
     {0, 5, 2, 6, 0, 3, 4, 0}, {3, 0, 5, 4, 3, 0, 4, 4}},
    {"music01.mid", "Zalmo: Deep Well", 0x5A4C4D4F01ull, 64 /* E */, 1, 100, 11 /* vibraphone */,
     48 /* strings */, 33 /* finger bass */, Accompaniment::HeldChords, false,
     {0, 6, 5, 4, 0, 3, 5, 4}, {5, 6, 0, 0, 3, 6, 5, 4}},
    {"music02.mid", "Zalmo: Layer by Layer", 0x5A4C4D4F02ull, 62 /* D */, -1, 136, 80 /* square */,
     4 /* electric piano */, 38 /* synth bass */, Accompaniment::Pulse, true,
     {0, 0, 3, 3, 5, 6, 4, 4}, {2, 6, 0, 5, 3, 4, 0, 4}},
}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const Tune& tune : Tunes) {
    const std::vector<std::uint8_t> bytes = Compose(tune);
    std::ofstream out(folder / tune.FileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / tune.FileName).c_str());
      return 1;
    }
  }
  return 0;
}
