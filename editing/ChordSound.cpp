// Chord sound: the four strings pitched from the chord's voicing and started together.
#include <iostream>

#include "app/UkButtons1.h"
#include "editing/SlotRules.h"
#include "song/ChordCode.h"

namespace pb {

void UkButtons1::PlayChord(std::int32_t chordNum) {
    if (!isValidChordNumber(chordNum)) {
        std::cerr << "plinkbook: PlayChord: chord number " << chordNum << " is outside 0..119; nothing played\n";
        return;
    }
    // The scene binds exactly the four strings, string 1 first.
    for (std::int32_t i = 1; i <= 4; ++i) {
        if (static_cast<std::size_t>(i) > ukeNotes.size()) break;
        Obj string = ukeNotes[static_cast<std::size_t>(i - 1)];
        string.setPitch(pitchFactor(ChordTableArray(chordNum, i)));
        string.play();
    }
}

float UkButtons1::ChordTableArray(std::int32_t chordNum, std::int32_t element) const {
    return voicingValue(chordTable, chordNum, element);
}

}  // namespace pb
