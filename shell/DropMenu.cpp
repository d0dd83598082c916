// The drop-down menu, its prompts and quitting. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::DropMenuStep() {}
void UkButtons1::OpenDrop1() {}
void UkButtons1::CloseDrop1() {}
void UkButtons1::QuitApplication() {}
void UkButtons1::ClosePrompt1() {}
void UkButtons1::ClosePrompt2() {}
void UkButtons1::ClosePrompt3() {}
void UkButtons1::ClosePromptPublicSongs1() {}

}  // namespace pb
