// View-only mode. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::ViewOnlyChange() {}
void UkButtons1::ViewOnlyChordClick(std::int32_t) {}

}  // namespace pb
