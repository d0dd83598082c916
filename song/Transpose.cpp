// Moving the whole song up or down by semitones. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::Transpose1(bool) {}
void UkButtons1::DeleteChordTranspose(std::int32_t) {}
void UkButtons1::UpdateTabDataTranspose(std::int32_t) {}

}  // namespace pb
