// The first-run tutorial. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::TutorialOpen() {}
void UkButtons1::tutAnim1() {}
void UkButtons1::tutAnim2() {}

}  // namespace pb
