// Chord slots and placing a chord. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::NewChord1(std::int32_t) {}
void UkButtons1::NewChord2(std::int32_t) {}
void UkButtons1::WhiteClick(const Obj&) {}
void UkButtons1::AnimateSlot1() {}
void UkButtons1::EndAnimatedSlot1() {}
void UkButtons1::TapCircleStep() {}
void UkButtons1::BuildChordObject(std::int32_t) {}
void UkButtons1::SlotHitTest(Vec3) {}
std::int32_t UkButtons1::NextEmptySlot(std::int32_t) const { return 0; }

}  // namespace pb
