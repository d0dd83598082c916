/*
 * Loads the ukulele chord table from JSON and checks it against the chords' own notes before
 * handing it out. loadVoicingTable reads the bytes and passes them to parseVoicingTable, which
 * checks shape and fret range entry by entry, stopping at the first fault, then runs voicingFaults
 * over the filled table and reports what that finds in one message. voicingFaults works out the
 * pitch classes the four strings sound and, separately, those the chord number calls for, and
 * compares the two sets. It takes any table, not just a parsed one, so it tests the fret range
 * again.
 */
#include "editing/VoicingTable.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace pb {
namespace {

using nlohmann::json;

// Semitones above the root, by chord type (maj min dim7 aug 7 maj7 m7 sus2 sus4 6). Triads
// repeat the root as their fourth value so every row has four.
constexpr std::array<std::array<int, 4>, 10> kTypeIntervals{{
    {0, 4, 7, 0},
    {0, 3, 7, 0},
    {0, 3, 6, 9},
    {0, 4, 8, 0},
    {0, 4, 7, 10},
    {0, 4, 7, 11},
    {0, 3, 7, 10},
    {0, 2, 7, 0},
    {0, 5, 7, 0},
    {0, 4, 7, 9},
}};

// Indexed by pitch class, so the order must match the bits of PitchClassSet.
const std::array<std::string_view, 12> kPitchNames{"C",  "C#", "D",  "Eb", "E",  "F",
                                                   "F#", "G",  "G#", "A",  "Bb", "B"};

// Callers use iterators and values right after their checks without an else branch, so this must
// never return.
[[noreturn]] void fail(std::string_view source, const std::string& where, const std::string& why) {
  std::string message{source};
  message += ": ";
  if (!where.empty()) message += where + ": ";
  message += why;
  throw VoicingTableError(message);
}

std::string entryLabel(int index, const json& entry) {
  std::string label = "entry " + std::to_string(index);
  // The label is built before the entry itself has been checked, so neither an object nor a string
  // name can be assumed here.
  if (entry.is_object()) {
    auto name = entry.find("chord");
    if (name != entry.end() && name->is_string()) label += " (" + name->get<std::string>() + ")";
  }
  return label;
}

void checkStrings(const json& root, std::string_view source) {
  auto strings = root.find("strings");
  if (strings == root.end()) return;  // tuning is documentation; when given it must match
  bool matches = strings->is_array() && strings->size() == kStringCount;
  // `matches` is tested before each access, so a value that is not an array of four is never
  // indexed.
  for (std::size_t i = 0; matches && i < kStringCount; ++i) {
    matches = (*strings)[i].is_string() && (*strings)[i].get<std::string>() == kOpenStringNames[i];
  }
  if (!matches) {
    fail(source, "strings", "expected [\"G4\", \"C4\", \"E4\", \"A4\"], found " + strings->dump());
  }
}

std::array<float, kStringCount> readEntry(const json& entry, int index, std::string_view source) {
  const std::string where = entryLabel(index, entry);
  if (!entry.is_object()) fail(source, where, "expected an object, found " + entry.dump());
  auto name = entry.find("chord");
  if (name != entry.end() && !name->is_string()) fail(source, where, "\"chord\" must be a string");
  auto frets = entry.find("frets");
  if (frets == entry.end()) fail(source, where, "missing \"frets\"");
  if (!frets->is_array() || frets->size() != kStringCount) {
    fail(source, where, "expected 4 frets, found " + frets->dump());
  }
  std::array<float, kStringCount> values{};
  for (std::size_t s = 0; s < kStringCount; ++s) {
    const json& fret = (*frets)[s];
    const std::string stringName{kOpenStringNames[s]};
    if (!fret.is_number_integer()) {
      fail(source, where, "fret for string " + stringName + " is " + fret.dump() + ", not a whole number");
    }
    // Read as a wide integer so that 4294967297 fails the range test below instead of possibly
    // wrapping to fret 1 in a narrower type.
    const auto value = fret.get<long long>();
    if (value < 0 || value > kHighestFret) {
      fail(source, where,
           "fret for string " + stringName + " is " + std::to_string(value) + ", outside 0.." +
               std::to_string(kHighestFret));
    }
    values[s] = static_cast<float>(value);
  }
  return values;
}

}  // namespace

VoicingTable parseVoicingTable(std::string_view text, std::string_view source) {
  json root;
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    fail(source, "", std::string("not valid JSON: ") + e.what());
  }
  if (!root.is_object()) fail(source, "", "expected an object with \"voicings\"");
  checkStrings(root, source);
  auto voicings = root.find("voicings");
  if (voicings == root.end() || !voicings->is_array()) {
    fail(source, "voicings", "missing or not an array");
  }
  // The count must be exact: the loop below indexes the JSON by chord number, and an entry's place
  // in the array is the only thing that ties it to its chord. The "chord" name serves messages
  // only.
  if (voicings->size() != kChordCount) {
    fail(source, "voicings",
         "expected " + std::to_string(kChordCount) + " entries, found " + std::to_string(voicings->size()));
  }

  VoicingTable table{};
  for (int n = 0; n < kChordCount; ++n) table[static_cast<std::size_t>(n)] = readEntry((*voicings)[static_cast<std::size_t>(n)], n, source);

  // By now the frets are whole and in range, so what can still turn up is too wide a span or wrong
  // notes. These are gathered over the whole table, so one run shows them all.
  const auto faults = voicingFaults(table);
  if (!faults.empty()) {
    std::string why;
    for (const auto& fault : faults) {
      if (!why.empty()) why += "; ";
      why += entryLabel(fault.entry, (*voicings)[static_cast<std::size_t>(fault.entry)]) + ": " + fault.reason;
    }
    fail(source, "", why);
  }
  return table;
}

VoicingTable loadVoicingTable(const std::filesystem::path& file) {
  // Binary mode hands the bytes to the parser unchanged on every platform.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw VoicingTableError(file.string() + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw VoicingTableError(file.string() + ": read failed");
  return parseVoicingTable(text.str(), file.string());
}

Voicing voicingAt(const VoicingTable& table, int chordNumber) {
  Voicing voicing;
  // at() throws std::out_of_range for a number past the table, and for a negative one too, since
  // the cast makes it huge.
  const auto& entry = table.at(static_cast<std::size_t>(chordNumber));
  for (std::size_t s = 0; s < kStringCount; ++s) voicing.frets[s] = static_cast<int>(entry[s]);
  return voicing;
}

PitchClassSet pitchClasses(const Voicing& voicing) {
  PitchClassSet set;
  for (std::size_t s = 0; s < kStringCount; ++s) {
    const int pitch = kOpenStringMidi[s] + voicing.frets[s];
    // The G string at fret 2 is 67 + 2 = 69, and 69 % 12 = 9, which is A. Adding 12 before the
    // second remainder keeps the bit index in 0..11 even if a negative fret made the pitch
    // negative.
    set.set(static_cast<std::size_t>(((pitch % 12) + 12) % 12));
  }
  return set;
}

PitchClassSet chordPitchClasses(int chordNumber) {
  if (chordNumber < 0 || chordNumber >= kChordCount) {
    throw std::out_of_range("chord number " + std::to_string(chordNumber) + " outside 0..119");
  }
  // Chord 47 has root 4 (E) and type 7 (sus2), so intervals 0, 2, 7 give classes 4, 6, 11: E F# B.
  // The repeated 0 in a triad's row sets the same bit twice, which changes nothing.
  const int root = chordNumber / 10;
  const int type = chordNumber % 10;
  PitchClassSet set;
  for (int interval : kTypeIntervals.at(static_cast<std::size_t>(type))) {
    set.set(static_cast<std::size_t>((root + interval) % 12));
  }
  return set;
}

int frettedSpan(const Voicing& voicing) {
  // Starts above any allowed fret so the first fretted string replaces it. With all strings open
  // `high` stays 0, and the return must catch that or the result would be -13.
  int low = kHighestFret + 1;
  int high = 0;
  for (int fret : voicing.frets) {
    if (fret <= 0) continue;
    low = std::min(low, fret);
    high = std::max(high, fret);
  }
  return high == 0 ? 0 : high - low;
}

std::string pitchClassNames(const PitchClassSet& set) {
  std::string names;
  for (std::size_t pc = 0; pc < 12; ++pc) {
    if (!set.test(pc)) continue;
    if (!names.empty()) names += ' ';
    names += kPitchNames[pc];
  }
  return names;
}

std::vector<VoicingFault> voicingFaults(const VoicingTable& table) {
  std::vector<VoicingFault> faults;
  for (int n = 0; n < kChordCount; ++n) {
    const auto& entry = table[static_cast<std::size_t>(n)];
    bool wholeFrets = true;
    for (std::size_t s = 0; s < kStringCount; ++s) {
      const float v = entry[s];
      // Each bad string gets its own fault, so one entry can appear several times in the list.
      if (!std::isfinite(v) || v != std::floor(v) || v < 0 || v > kHighestFret) {
        std::ostringstream why;
        why << "fret for string " << kOpenStringNames[s] << " is " << v << ", not a fret 0.." << kHighestFret;
        faults.push_back({n, why.str()});
        wholeFrets = false;
      }
    }
    if (!wholeFrets) continue;  // pitches of a non-fret are meaningless

    const Voicing voicing = voicingAt(table, n);
    // The span is a distance while the message counts frets: frets 1 and 5 give span 4, reported
    // as 5 frets, more than 4.
    if (const int span = frettedSpan(voicing); span > kMaxFrettedSpan) {
      faults.push_back({n, "fretted notes span " + std::to_string(span + 1) + " frets, more than " +
                               std::to_string(kMaxFrettedSpan + 1)});
    }
    const PitchClassSet sounds = pitchClasses(voicing);
    // Comparing whole sets catches a missing tone and a foreign one alike. For chord 0, frets 0 0
    // 0 3 sound G C E C and match C E G; with the last string open, its A would be a fault.
    const PitchClassSet expected = chordPitchClasses(n);
    if (sounds != expected) {
      faults.push_back({n, "sounds " + pitchClassNames(sounds) + ", expected " + pitchClassNames(expected)});
    }
  }
  return faults;
}

}  // namespace pb
