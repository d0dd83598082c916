// The table of public operations that scene controls (and headless scripts) call by name.
#include <functional>
#include <unordered_map>

#include "app/ControllerFactory.h"
#include "app/UkButtons1.h"

namespace pb {
namespace {

// One entry for each kind of value a CallArg is tested for: no argument, a 32-bit integer or a
// bool.
enum class ArgKind { None, Int, Bool };

// `kind` has to be tested before `run` is called, because the wrappers read the argument with
// std::get, which throws when the variant holds another type.
struct Operation {
    ArgKind kind;
    std::function<void(UkButtons1&, const CallArg&)> run;
};

// The method is a template argument, so the lambda has nothing to capture and the table needs no
// written wrapper for each operation. A method whose signature differs from the chosen helper does
// not compile.
template <void (UkButtons1::*Fn)()>
Operation noArg() {
    return {ArgKind::None, [](UkButtons1& c, const CallArg&) { (c.*Fn)(); }};
}
// The helper picks both the kind and the std::get type, which keeps the two in step.
template <void (UkButtons1::*Fn)(std::int32_t)>
Operation intArg() {
    return {ArgKind::Int, [](UkButtons1& c, const CallArg& a) { (c.*Fn)(std::get<std::int32_t>(a)); }};
}
template <void (UkButtons1::*Fn)(bool)>
Operation boolArg() {
    return {ArgKind::Bool, [](UkButtons1& c, const CallArg& a) { (c.*Fn)(std::get<bool>(a)); }};
}

// Scene bindings and headless scripts reach a method only through its row here; a new public
// operation needs one, and changing a key breaks the scenes and scripts that use it.
const std::unordered_map<std::string_view, Operation>& operations() {
    using C = UkButtons1;
    // Built on the first call and kept until the program ends. The string_view keys point to
    // literals, which live as long. If a key were listed twice, the map would keep just one of the
    // rows without an error.
    static const std::unordered_map<std::string_view, Operation> table = {
        {"ClickDown1", noArg<&C::ClickDown1>()},
        {"ClickDown2", noArg<&C::ClickDown2>()},
        {"PageAnimation", boolArg<&C::PageAnimation>()},
        {"ViewOnlyChange", noArg<&C::ViewOnlyChange>()},
        {"ViewOnlyChordClick", intArg<&C::ViewOnlyChordClick>()},
        {"NameNewFile", noArg<&C::NameNewFile>()},
        {"SetName", noArg<&C::SetName>()},
        {"UpdateCopiedText1", noArg<&C::UpdateCopiedText1>()},
        {"RenameFile", noArg<&C::RenameFile>()},
        {"ClearPage1", noArg<&C::ClearPage1>()},
        {"DeleteSong1", noArg<&C::DeleteSong1>()},
        {"PromptClick", noArg<&C::PromptClick>()},
        {"EraseAll", noArg<&C::EraseAll>()},
        {"Transpose1", boolArg<&C::Transpose1>()},
        {"NewChord1", intArg<&C::NewChord1>()},
        {"NewChord2", intArg<&C::NewChord2>()},
        {"Menu1", boolArg<&C::Menu1>()},
        {"TabOptions", intArg<&C::TabOptions>()},
        {"AdvancedEditing1", noArg<&C::AdvancedEditing1>()},
        {"AdvancedOpen1", intArg<&C::AdvancedOpen1>()},
        {"PlayChord", intArg<&C::PlayChord>()},
        {"SideMenuClick", noArg<&C::SideMenuClick>()},
        {"PanelBackButton", noArg<&C::PanelBackButton>()},
        {"CloseSidePanel", noArg<&C::CloseSidePanel>()},
        {"OpenDrop1", noArg<&C::OpenDrop1>()},
        {"CloseDrop1", noArg<&C::CloseDrop1>()},
        {"QuitApplication", noArg<&C::QuitApplication>()},
        {"ClosePrompt1", noArg<&C::ClosePrompt1>()},
        {"ClosePrompt2", noArg<&C::ClosePrompt2>()},
        {"ClosePrompt3", noArg<&C::ClosePrompt3>()},
        {"ClosePromptPublicSongs1", noArg<&C::ClosePromptPublicSongs1>()},
        {"TutorialOpen", noArg<&C::TutorialOpen>()},
        {"OpenLanguageScreenFIRSTTIME", noArg<&C::OpenLanguageScreenFIRSTTIME>()},
        {"OpenLanguageScreen", noArg<&C::OpenLanguageScreen>()},
        {"ConfirmLanguage", noArg<&C::ConfirmLanguage>()},
        {"LanguageSelected", intArg<&C::LanguageSelected>()},
        {"ReviewButtonYes1", noArg<&C::ReviewButtonYes1>()},
        {"ReviewButtonNo1", noArg<&C::ReviewButtonNo1>()},
        {"ReviewLink", noArg<&C::ReviewLink>()},
        {"ShowDownloadHarpwellPrompt", noArg<&C::ShowDownloadHarpwellPrompt>()},
        {"DownloadHarpwell", noArg<&C::DownloadHarpwell>()},
        {"FirstOpenInitiated", noArg<&C::FirstOpenInitiated>()},
    };
    return table;
}

// Matches exactly, with no conversion: the integer 1 does not fit a Bool operation, and an
// operation without an argument refuses any value.
bool argFits(ArgKind kind, const CallArg& arg) {
    switch (kind) {
        case ArgKind::None: return std::holds_alternative<std::monostate>(arg);
        case ArgKind::Int: return std::holds_alternative<std::int32_t>(arg);
        case ArgKind::Bool: return std::holds_alternative<bool>(arg);
    }
    // Reached only by a value outside the enum; it also gives each path a return.
    return false;
}

}  // namespace

// Checks the name alone. A binding with a known name and the wrong kind of argument passes here
// and is refused by call().
bool isControllerOperation(std::string_view op) { return operations().count(op) != 0; }

// Uses the same table as call(), so the two cannot disagree about a name.
bool UkButtons1::hasOperation(std::string_view op) const { return isControllerOperation(op); }

// False means nothing ran, because the name is unknown or the argument does not fit: "Menu1" with
// 1 is refused, with true it runs. True means only that the method was called; PageAnimation(),
// for one, may still return early.
bool UkButtons1::call(std::string_view op, const CallArg& arg) {
    const auto it = operations().find(op);
    if (it == operations().end() || !argFits(it->second.kind, arg)) return false;
    it->second.run(*this, arg);
    return true;
}

}  // namespace pb
