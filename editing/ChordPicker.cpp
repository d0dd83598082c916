// The chord picker menus. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::Menu1(bool) {}
void UkButtons1::OpenMenu(std::int32_t) {}
void UkButtons1::CloseMenu(std::int32_t) {}
void UkButtons1::InitialAnimatedMenu(const Obj&) {}
void UkButtons1::AnimatedMenu(const Obj&) {}
void UkButtons1::EndAnimatedMenu(const Obj&) {}

}  // namespace pb
