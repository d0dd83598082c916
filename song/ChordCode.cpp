#include "song/ChordCode.h"

#include <array>

namespace pb {
namespace {

// Sharps for C#, F#, G#; flats for Eb, Bb.
constexpr std::array<std::string_view, kRootCount> kRootNames = {
    "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};

// The major triad is "maj", never empty; the minor triad is "min" but the minor seventh "m7".
constexpr std::array<std::string_view, kTypeCount> kTypeNames = {
    "maj", "min", "dim7", "aug", "7", "maj7", "m7", "sus2", "sus4", "6"};

}  // namespace

std::optional<Chord> chordFromCode(int code) {
    if (!isValidChordCode(code)) return std::nullopt;
    return chordFromNumber(code - kFirstChordCode);
}

std::optional<Chord> chordFromNumber(int number) {
    if (!isValidChordNumber(number)) return std::nullopt;
    return Chord{number / 10, number % 10};
}

std::string_view rootName(int root) {
    return isValidRoot(root) ? kRootNames[static_cast<std::size_t>(root)] : std::string_view{};
}

std::string_view typeName(int type) {
    return isValidType(type) ? kTypeNames[static_cast<std::size_t>(type)] : std::string_view{};
}

std::string chordName(int root, int type) {
    if (!isValidRoot(root) || !isValidType(type)) return {};
    std::string name(rootName(root));
    name += typeName(type);
    return name;
}

std::optional<Chord> chordFromName(std::string_view name) {
    // No type name starts with '#' or 'b', so a one-letter root that prefixes a two-letter one
    // ("C" in "C#min") never leaves a valid type behind; trying every root is unambiguous.
    for (int root = 0; root < kRootCount; ++root) {
        const std::string_view r = rootName(root);
        if (!name.starts_with(r)) continue;
        const std::string_view rest = name.substr(r.size());
        for (int type = 0; type < kTypeCount; ++type) {
            if (rest == typeName(type)) return Chord{root, type};
        }
    }
    return std::nullopt;
}

std::string chordCodeText(Chord c) {
    if (!isValidChord(c)) return {};
    const int code = chordCode(c);
    return {static_cast<char>('0' + code / 100), static_cast<char>('0' + code / 10 % 10),
            static_cast<char>('0' + code % 10)};
}

std::optional<Chord> parseChordCode(std::string_view text) {
    if (text.size() != 3) return std::nullopt;
    int code = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        code = code * 10 + (ch - '0');
    }
    return chordFromCode(code);
}

}  // namespace pb
