// Creating, naming, opening, renaming, clearing and deleting songs. Not built yet.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::NameNewFile() {}
void UkButtons1::SetName() {}
void UkButtons1::UpdateCopiedText1() {}
void UkButtons1::RenameFile() {}
void UkButtons1::ClearPage1() {}
void UkButtons1::DeleteSong1() {}
void UkButtons1::PromptClick() {}
void UkButtons1::EraseAll() {}
void UkButtons1::OpenMyChordProject(std::int32_t, std::int32_t, const std::string&) {}
void UkButtons1::CopyWait1() {}

}  // namespace pb
