// Half-time and repeat marks, and the advanced-editing buttons. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::AdvancedEditing1() {}
void UkButtons1::AdvancedOpen1(std::int32_t) {}
void UkButtons1::AdvancedTrue(bool, float) {}
void UkButtons1::AdvancedFalse(bool) {}
void UkButtons1::HalfTimeObjects(const std::string&) {}

}  // namespace pb
