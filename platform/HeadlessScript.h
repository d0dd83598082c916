#pragma once
// The headless script language: one command a line, blank lines and # comments skipped.
//   frames N [DT]    pointer X Y    down    up    click NAME    call OP [ARG]
//   type TEXT        key Return|Backspace|Back    screenshot FILE    state FILE    quit
#include <iosfwd>
#include <optional>
#include <string_view>

#include "platform/Scene.h"

namespace pb {

class Engine;

// Runs the script against a booted engine. Returns 0 at its end, at `quit` or when the app
// quits; 2 after printing "script:LINE: why" on `err` for an unknown command, a bad argument
// or a missing object. `state -` writes the JSON to `out`.
int runHeadlessScript(Engine& engine, std::istream& script, std::ostream& out, std::ostream& err);

// A scene control's constant argument as written in a script: an integer, true / false, a
// decimal number, or a "quoted text". Nothing else.
std::optional<CallArg> parseCallArg(std::string_view text);

}  // namespace pb
