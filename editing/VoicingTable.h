#pragma once
// The ukulele voicing table: for each of the 120 chord numbers (10 x root + type), the fret held
// on each of the four strings G4 C4 E4 A4 (0 = open; no string is ever muted). The values are
// data (assets/voicings.json); this file loads them and checks that every entry is playable and
// sounds exactly its chord.

#include <array>
#include <bitset>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "song/ChordCode.h"

namespace pb {

inline constexpr int kStringCount = 4;

// Open strings in table order, as MIDI note numbers: G4 C4 E4 A4 (re-entrant tuning).
inline constexpr std::array<int, kStringCount> kOpenStringMidi{67, 60, 64, 69};
inline constexpr std::array<std::string_view, kStringCount> kOpenStringNames{"G4", "C4", "E4", "A4"};

// A soprano neck has twelve frets to the body; nothing in the table may go past that.
inline constexpr int kHighestFret = 12;
// Fretted notes of one chord must lie within four frets (highest - lowest <= 3).
inline constexpr int kMaxFrettedSpan = 3;

// One voicing as whole frets, string G first.
struct Voicing {
  std::array<int, kStringCount> frets{};
};

// The table as the scene holds it: entry n is chord number n, four floats (x, y, z, w).
using VoicingTable = std::array<std::array<float, kStringCount>, kChordCount>;

// A set of pitch classes, bit 0 = C, bit 1 = C#, ... bit 11 = B.
using PitchClassSet = std::bitset<12>;

struct VoicingFault {
  int entry;           // chord number
  std::string reason;  // e.g. "sounds C E G B, expected C E G"
};

class VoicingTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and checks a voicing file. Any fault throws VoicingTableError naming the file, the
// entry and what is wrong; a table is never returned half-filled.
VoicingTable loadVoicingTable(const std::filesystem::path& file);

// Same checks on text already in memory; `source` names it in messages.
VoicingTable parseVoicingTable(std::string_view text, std::string_view source);

// Entry n of the table as whole frets. Non-integral values are truncated; voicingFaults reports
// them.
Voicing voicingAt(const VoicingTable& table, int chordNumber);

// Pitch classes the four strings sound with these frets.
PitchClassSet pitchClasses(const Voicing& voicing);

// Pitch classes of chord number 10 x root + type (types: maj min dim7 aug 7 maj7 m7 sus2 sus4 6).
PitchClassSet chordPitchClasses(int chordNumber);

// Highest fretted minus lowest fretted; open strings do not count; 0 with fewer than two fretted.
int frettedSpan(const Voicing& voicing);

// "C E G", lowest pitch class first; sharps except Eb and Bb, as chord roots are named.
std::string pitchClassNames(const PitchClassSet& set);

// Every entry that is not a playable voicing of exactly its chord: fret not a whole number,
// negative or past kHighestFret, span over four frets, a chord tone missing or a foreign note.
std::vector<VoicingFault> voicingFaults(const VoicingTable& table);

}  // namespace pb
