// The shipped voicing table, checked from first principles: pitches come from the open strings
// G4 C4 E4 A4 plus the frets, and each chord's notes are derived here from its type name, not
// taken from the code under test.

#include "editing/VoicingTable.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Tests the 120 shipped chord shapes, the functions that find faults in a shape, and the loader
// that turns bad files away. An entry's number is ten times its root index plus its type index,
// and the helpers convert between that number, names, frets and pitch classes. Content checks
// parse the JSON directly or use one shared loaded table. Fault checks damage a copy, either in
// memory or as a file in a temporary folder, and look for the entry and the cause in the report.
const std::filesystem::path kShippedFile = std::filesystem::path(PLINKBOOK_ASSET_DIR) / "voicings.json";

// The order carries meaning: an index is both the tens part of the chord number and the pitch
// class in semitones above C. The spellings matter too, since expected messages contain names such
// as Ebsus2.
const std::vector<std::string> kRootNames{"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
// The index is the last digit of the chord number, so this order must match the order of entries
// in the file.
const std::vector<std::string> kTypeNames{"maj", "min", "dim7", "aug", "7", "maj7", "m7", "sus2", "sus4", "6"};

// MIDI numbers of the open strings, G4 C4 E4 A4, in table order.
constexpr int kOpenMidi[4] = {67, 60, 64, 69};

// Both names must be in the lists above. G is 7 and the type "7" is 4, so G7 gives 74; an unknown
// root would count as 12 and give a number past the end of the table.
int chordNumber(const std::string& root, const std::string& type) {
  const auto r = std::find(kRootNames.begin(), kRootNames.end(), root) - kRootNames.begin();
  const auto t = std::find(kTypeNames.begin(), kTypeNames.end(), type) - kTypeNames.begin();
  return static_cast<int>(10 * r + t);
}

// Intervals above the root, read off the type name: which third, which fifth, which added note.
std::set<int> intervalsOf(const std::string& type) {
  std::set<int> out{0};
  // The sus types put their note in place of the third, so exactly one branch of this chain
  // applies to each type.
  if (type == "sus2") out.insert(2);
  else if (type == "sus4") out.insert(5);
  else if (type == "min" || type == "m7" || type == "dim7") out.insert(3);  // minor third
  else out.insert(4);                                                      // major third
  if (type == "dim7") out.insert(6);
  else if (type == "aug") out.insert(8);
  else out.insert(7);
  // The types maj, min, aug, sus2 and sus4 match no branch here and stay at three notes, while m7
  // ends as {0, 3, 7, 10}.
  if (type == "7" || type == "m7") out.insert(10);
  else if (type == "maj7") out.insert(11);
  else if (type == "dim7" || type == "6") out.insert(9);  // diminished seventh = major sixth
  return out;
}

// Reduces each sounding note to 0..11 with C as 0, and the set merges doubled notes. Frets {0, 0,
// 0, 3} sound 67, 60, 64 and 72, which gives {0, 4, 7}. The cast drops fractions, so callers must
// first make sure the frets are whole.
std::set<int> soundedPitchClasses(const std::array<float, 4>& frets) {
  std::set<int> out;
  for (int s = 0; s < 4; ++s) out.insert((kOpenMidi[s] + static_cast<int>(frets[static_cast<std::size_t>(s)])) % 12);
  return out;
}

// Runs the frets together as in "0003"; a fret of 10 or more gets a space after it so that its two
// digits are not taken for two strings.
std::string fretText(const std::array<float, 4>& frets) {
  std::string text;
  for (float f : frets) text += std::to_string(static_cast<int>(f)) + (f >= 10 ? " " : "");
  return text;
}

// Parses the file anew on each call, so a caller can damage the result without affecting another
// test.
json shippedJson() {
  std::ifstream in(kShippedFile);
  return json::parse(in);
}

// Loaded on the first call and shared after that. If loading throws, the static stays
// uninitialised and the next call tries again.
const pb::VoicingTable& shippedTable() {
  static const pb::VoicingTable table = pb::loadVoicingTable(kShippedFile);
  return table;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "voicings-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer, which
    // afterwards holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // A copy would own the same folder, and whichever object was destroyed first would delete it
  // under the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(VoicingTable, ShippedFileLoadsWithEntriesInChordNumberOrder) {
  ASSERT_NO_THROW(shippedTable());
  const json file = shippedJson();
  // A fatal check, because the loop indexes a const json array, where an index past the end is
  // undefined behaviour.
  ASSERT_EQ(file.at("voicings").size(), 120u);
  for (int n = 0; n < 120; ++n) {
    // Entry 37, for example, is root 3 and type 7, so it must be called Ebsus2.
    const std::string expected = kRootNames[static_cast<std::size_t>(n / 10)] + kTypeNames[static_cast<std::size_t>(n % 10)];
    EXPECT_EQ(file["voicings"][static_cast<std::size_t>(n)].at("chord").get<std::string>(), expected)
        << "entry " << n;
  }
}

// Reads the file itself rather than the loaded table, so a fault in the loader's own checks
// cannot hide a wrong voicing.
TEST(VoicingTable, EveryEntrySoundsExactlyItsChordWithinFourFrets) {
  const json file = shippedJson();
  ASSERT_EQ(file.at("voicings").size(), 120u);
  for (int n = 0; n < 120; ++n) {
    const std::string& root = kRootNames[static_cast<std::size_t>(n / 10)];
    const std::string& type = kTypeNames[static_cast<std::size_t>(n % 10)];
    const json& raw = file["voicings"][static_cast<std::size_t>(n)].at("frets");
    ASSERT_EQ(raw.size(), 4u) << "entry " << n;
    std::array<float, 4> frets{};
    for (std::size_t s = 0; s < 4; ++s) frets[s] = raw[s].get<float>();
    SCOPED_TRACE("entry " + std::to_string(n) + " " + root + type + " frets " + fretText(frets));

    // Start values outside the range of real frets. Open strings are left out, so high stays -1
    // for an all-open shape and the span check is skipped.
    int low = 99, high = -1;
    for (float f : frets) {
      ASSERT_EQ(f, static_cast<float>(static_cast<int>(f))) << "fret must be whole";
      ASSERT_GE(f, 0.0f) << "strings are never muted";
      if (f > 0) {
        low = std::min(low, static_cast<int>(f));
        high = std::max(high, static_cast<int>(f));
      }
    }
    if (high > 0) {
      // A difference of 3 is four frets counted inclusively, such as 2 to 5.
      EXPECT_LE(high - low, 3) << "fretted notes must lie within four frets";
    }

    std::set<int> expected;
    // Wraps past B: for Bmaj the root is 11, and the intervals 0, 4 and 7 give 11, 3 and 6.
    for (int interval : intervalsOf(type)) expected.insert((n / 10 + interval) % 12);
    const std::set<int> sounded = soundedPitchClasses(frets);
    // Checked in both directions, so a failure tells a chord tone left out from a note that does
    // not belong.
    for (int pc : expected) EXPECT_TRUE(sounded.count(pc)) << "missing chord tone " << kRootNames[static_cast<std::size_t>(pc)];
    for (int pc : sounded) EXPECT_TRUE(expected.count(pc)) << "foreign note " << kRootNames[static_cast<std::size_t>(pc)];
  }
}

TEST(VoicingTable, BeginnerShapesAreTheOnesPlayersLearnFirst) {
  struct Case {
    std::string root, type;
    std::array<float, 4> frets;
  };
  const std::vector<Case> cases{
      {"C", "maj", {0, 0, 0, 3}},  {"A", "min", {2, 0, 0, 0}}, {"F", "maj", {2, 0, 1, 0}},
      {"G", "maj", {0, 2, 3, 2}},  {"G", "7", {0, 2, 1, 2}},   {"D", "maj", {2, 2, 2, 0}},
      {"E", "min", {0, 4, 3, 2}},  {"A", "maj", {2, 1, 0, 0}}, {"D", "min", {2, 2, 1, 0}},
      {"E", "7", {1, 2, 0, 2}},    {"C", "7", {0, 0, 0, 1}},   {"A", "7", {0, 1, 0, 0}},
      {"A", "m7", {0, 0, 0, 0}},   {"Bb", "maj", {3, 2, 1, 1}}, {"C", "maj7", {0, 0, 0, 2}},
  };
  // Several shapes can sound the same chord, so these are compared fret by fret to pin the chosen
  // one.
  for (const auto& c : cases) {
    const auto& got = shippedTable()[static_cast<std::size_t>(chordNumber(c.root, c.type))];
    EXPECT_EQ(got, c.frets) << c.root << c.type << ": got " << fretText(got) << ", want " << fretText(c.frets);
  }
}

TEST(VoicingTable, PitchClassesComeFromOpenStringsPlusFrets) {
  // Open strings G C E A; twelve frets up is the same pitch class again.
  EXPECT_EQ(pb::pitchClassNames(pb::pitchClasses({{0, 0, 0, 0}})), "C E G A");
  EXPECT_EQ(pb::pitchClassNames(pb::pitchClasses({{12, 12, 12, 12}})), "C E G A");
  // The notes are G#, C#, F and Bb in string order, but the names are listed upwards from C.
  EXPECT_EQ(pb::pitchClassNames(pb::pitchClasses({{1, 1, 1, 1}})), "C# F G# Bb");
  // Open strings do not count, so the span is 4 - 1. A single fretted note, as in the next line,
  // spans 0.
  EXPECT_EQ(pb::frettedSpan({{0, 4, 0, 1}}), 3);
  EXPECT_EQ(pb::frettedSpan({{0, 0, 0, 7}}), 0);
  EXPECT_EQ(pb::frettedSpan({{0, 0, 0, 0}}), 0);
  EXPECT_THROW(pb::chordPitchClasses(120), std::out_of_range);
  EXPECT_THROW(pb::chordPitchClasses(-1), std::out_of_range);
}

TEST(VoicingTable, FaultsNameTheEntryAndWhatIsWrong) {
  struct Case {
    const char* what;
    int entry;
    std::array<float, 4> frets;
    const char* reason;
  };
  // The reported span counts both end frets, unlike frettedSpan: {2, 1, 0, 5} reaches from fret 1
  // to fret 5 and is called 5 frets, where the difference is 4.
  const std::vector<Case> cases{
      {"foreign note", 0, {0, 0, 0, 0}, "sounds C E G A, expected C E G"},          // C6 as Cmaj
      {"missing tone", 4, {0, 0, 0, 3}, "sounds C E G, expected C E G Bb"},         // Cmaj as C7
      {"wide span", 90, {2, 1, 0, 5}, "fretted notes span 5 frets"},                // A with a high D
      {"negative", 91, {-1, 0, 0, 0}, "fret for string G4 is -1"},
      {"half fret", 91, {2, 0, 0, 0.5f}, "fret for string A4 is 0.5"},
      {"past the neck", 91, {14, 0, 0, 0}, "fret for string G4 is 14"},
  };
  for (const auto& c : cases) {
    // A copy, so each case has one bad entry and the shared table stays intact for the other
    // tests.
    pb::VoicingTable table = shippedTable();
    table[static_cast<std::size_t>(c.entry)] = c.frets;
    const auto faults = pb::voicingFaults(table);
    // Must be fatal, as faults.front() is used further down.
    ASSERT_FALSE(faults.empty()) << c.what;
    bool found = false;
    for (const auto& f : faults) {
      EXPECT_EQ(f.entry, c.entry) << c.what << ": " << f.reason;
      // One bad shape may produce several faults, so the expected reason may be in any of them,
      // though all must name the damaged entry.
      found = found || f.reason.find(c.reason) != std::string::npos;
    }
    EXPECT_TRUE(found) << c.what << ": first fault was " << faults.front().reason;
  }
  EXPECT_TRUE(pb::voicingFaults(shippedTable()).empty());
}

TEST(VoicingTable, LoaderRejectsMalformedFilesNamingEntryAndCause) {
  struct Case {
    const char* what;
    std::function<void(json&)> damage;
    std::vector<std::string> messageHas;
  };
  // Each damage function changes one thing in a freshly parsed file. The wrong chord case gives
  // Amin the A major shape {2, 1, 0, 0}, whose second string sounds C# where C is expected.
  const std::vector<Case> cases{
      {"one entry short", [](json& j) { j["voicings"].erase(119); }, {"voicings", "expected 120 entries, found 119"}},
      {"one entry too many", [](json& j) { j["voicings"].push_back(j["voicings"][0]); }, {"found 121"}},
      {"three frets", [](json& j) { j["voicings"][37]["frets"].erase(3); }, {"entry 37 (Ebsus2)", "expected 4 frets"}},
      {"fret is text", [](json& j) { j["voicings"][12]["frets"][1] = "1"; }, {"entry 12 (C#dim7)", "string C4", "not a whole number"}},
      {"fret is fractional", [](json& j) { j["voicings"][12]["frets"][1] = 1.5; }, {"entry 12", "not a whole number"}},
      {"negative fret", [](json& j) { j["voicings"][50]["frets"][0] = -1; }, {"entry 50 (Fmaj)", "string G4 is -1"}},
      {"fret past the neck", [](json& j) { j["voicings"][50]["frets"][0] = 13; }, {"entry 50", "is 13, outside 0..12"}},
      {"frets missing", [](json& j) { j["voicings"][7].erase("frets"); }, {"entry 7 (Csus2)", "missing \"frets\""}},
      {"entry not an object", [](json& j) { j["voicings"][8] = json::array({0, 0, 1, 3}); }, {"entry 8", "expected an object"}},
      {"wrong chord", [](json& j) { j["voicings"][91]["frets"] = json::array({2, 1, 0, 0}); }, {"entry 91 (Amin)", "sounds C# E A, expected C E A"}},
      {"other tuning", [](json& j) { j["strings"][0] = "G3"; }, {"strings", "G4"}},
      {"no voicings", [](json& j) { j.erase("voicings"); }, {"voicings", "missing"}},
  };
  TempDir dir;
  const auto file = dir.path() / "voicings.json";
  for (const auto& c : cases) {
    json damaged = shippedJson();
    c.damage(damaged);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it. Opening it again for the next case truncates the old
    // content.
    std::ofstream(file) << damaged.dump(2);
    try {
      pb::loadVoicingTable(file);
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": loaded without complaint";
    } catch (const pb::VoicingTableError& e) {
      const std::string message = e.what();
      // The message must give the file's path as well as the entry and the cause.
      EXPECT_NE(message.find(file.string()), std::string::npos) << c.what << ": " << message;
      for (const auto& part : c.messageHas) {
        EXPECT_NE(message.find(part), std::string::npos) << c.what << ": \"" << part << "\" not in: " << message;
      }
    }
  }
}

TEST(VoicingTable, LoaderRejectsUnreadableOrNonJsonFiles) {
  TempDir dir;
  EXPECT_THROW(pb::loadVoicingTable(dir.path() / "absent.json"), pb::VoicingTableError);
  const auto broken = dir.path() / "broken.json";
  // The array and the outer object are never closed, so parsing fails before any voicing can be
  // checked.
  std::ofstream(broken) << R"({"voicings": [ {"chord": "Cmaj", "frets": [0, 0, 0, 3]} )";
  try {
    pb::loadVoicingTable(broken);
    ADD_FAILURE() << "truncated file loaded";
  } catch (const pb::VoicingTableError& e) {
    // A parse failure must arrive as the loader's own error type, with wording that sets it apart
    // from a wrong voicing.
    EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
  }
}

}  // namespace
