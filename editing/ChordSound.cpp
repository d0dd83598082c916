// Chord sound and fret display. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::PlayChord(std::int32_t) {}
float UkButtons1::ChordTableArray(std::int32_t, std::int32_t) const { return 0; }

}  // namespace pb
