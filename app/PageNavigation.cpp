// Turning pages. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::PageAnimation(bool) {}
void UkButtons1::PageMoveReturn(std::int32_t) {}
void UkButtons1::PageSlideStep() {}

}  // namespace pb
