// The side panel with its folder page and song lists. Not built yet: the editor opens without it.
#include "app/UkButtons1.h"

namespace pb {

void UkButtons1::ScrollGateStep() {}
void UkButtons1::PopulateFolderList() {}
void UkButtons1::PopulateSidePanel() {}
void UkButtons1::OpenSide1() {}
void UkButtons1::FolderClick(bool, std::int32_t) {}
void UkButtons1::ScrollSize(std::int32_t) {}
void UkButtons1::PopulateFolderList2(std::int32_t) {}
void UkButtons1::SideMenuClick() {}
void UkButtons1::PanelBackButton() {}
void UkButtons1::CloseSidePanel() {}

}  // namespace pb
