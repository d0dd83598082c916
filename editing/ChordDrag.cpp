// Pressing, dragging, moving and deleting chords. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::TabOptions(std::int32_t) {}
void UkButtons1::ResizeChord() {}
void UkButtons1::EndResizeChord() {}
void UkButtons1::ColorDrag(std::int32_t) {}
void UkButtons1::DragUpdate(std::int32_t) {}
void UkButtons1::EndDragUpdate(std::int32_t, std::int32_t) {}
void UkButtons1::AnimatedSlide(std::int32_t) {}
void UkButtons1::EndAnimatedSlide(std::int32_t) {}
void UkButtons1::DeleteChord(std::int32_t) {}
void UkButtons1::DeleteBarStep() {}
std::int32_t UkButtons1::NearestSlot(Vec3) { return 0; }

}  // namespace pb
