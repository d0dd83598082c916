// The built-in catalogue of sample songs. Not built yet: the lists stay empty.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::BuiltInSongs1() {}
void UkButtons1::ShowCataloguePageMarks() {}

}  // namespace pb
