#pragma once
// A chord is a root (0-11) and a type (0-9). It travels as a three-digit code (100-219) inside
// page strings, as a number (0-119) into the voicing table and the sounds, and is shown by name.
#include <optional>
#include <string>
#include <string_view>

namespace pb {

inline constexpr int kRootCount = 12;
inline constexpr int kTypeCount = 10;
inline constexpr int kChordCount = kRootCount * kTypeCount;  // 120
inline constexpr int kFirstChordCode = 100;
inline constexpr int kLastChordCode = kFirstChordCode + kChordCount - 1;  // 219

struct Chord {
    int root = 0;  // 0-11, C to B
    int type = 0;  // 0-9, maj to 6
    friend constexpr bool operator==(const Chord&, const Chord&) = default;
};

constexpr bool isValidRoot(int root) { return root >= 0 && root < kRootCount; }
constexpr bool isValidType(int type) { return type >= 0 && type < kTypeCount; }
constexpr bool isValidChord(Chord c) { return isValidRoot(c.root) && isValidType(c.type); }
constexpr bool isValidChordCode(int code) { return code >= kFirstChordCode && code <= kLastChordCode; }
constexpr bool isValidChordNumber(int number) { return number >= 0 && number < kChordCount; }

// Both expect a valid chord; the result is then a valid code / number.
constexpr int chordCode(Chord c) { return kFirstChordCode + 10 * c.root + c.type; }
constexpr int chordNumber(Chord c) { return 10 * c.root + c.type; }

// Decoding; nullopt when the value is out of range.
std::optional<Chord> chordFromCode(int code);
std::optional<Chord> chordFromNumber(int number);

// "C", "C#", ... "B"; "maj", "min", ... "6". Empty for a value out of range.
std::string_view rootName(int root);
std::string_view typeName(int type);

// The label of a placed chord: root name directly followed by type name ("C#min", "A7").
// Empty when either argument is out of range.
std::string chordName(int root, int type);
inline std::string chordName(Chord c) { return chordName(c.root, c.type); }

// The inverse of chordName: "Bbm7" -> root 10, type 6. nullopt for anything else.
std::optional<Chord> chordFromName(std::string_view name);

// The code as it is written into a page: always three digits, "100" to "219".
// Empty when the chord is out of range.
std::string chordCodeText(Chord c);

// Reads a code as written into a page: exactly three ASCII digits forming 100-219.
// Anything else (signs, spaces, other lengths, out-of-range numbers) is nullopt.
std::optional<Chord> parseChordCode(std::string_view text);

}  // namespace pb
