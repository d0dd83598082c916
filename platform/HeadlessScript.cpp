/*
 * Reads a script line by line and turns each command into calls on the engine. runHeadlessScript()
 * skips blank lines and comments and hands the rest to runLine(), which splits off the command
 * word, checks the arguments and acts. A fault is thrown as ScriptError at any depth and caught in
 * one place, where the line number is added and the run ends with 2. The words are views into the
 * line being read, so they must not be kept past it.
 */
#include "platform/HeadlessScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace pb {

namespace {

// A fault of one script line; the runner adds the line number.
struct ScriptError {
    std::string why;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Returns a view into the same text, so nothing is copied and the caller's string must outlive the
// result.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    s = trim(s);
    while (!s.empty()) {
        std::size_t end = 0;
        while (end < s.size() && !isSpace(s[end])) ++end;
        out.push_back(s.substr(0, end));
        // Trimming the remainder drops a whole run of separators, so two spaces between words do
        // not give an empty word.
        s = trim(s.substr(end));
    }
    return out;
}

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

template <class T>
bool parseWhole(std::string_view s, T& value) {
    // std::from_chars does not accept a leading plus, so it is taken off here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The number must use up the whole text: "12ab" stops at the a and is refused, as are an empty
    // text and a value too large for T.
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool parseNumber(std::string_view s, double& value) {
    // std::from_chars also reads "inf" and "nan" as numbers; neither may reach a frame time or a
    // pointer position.
    return parseWhole(s, value) && std::isfinite(value);
}

double number(std::string_view command, std::string_view what, std::string_view s) {
    double v = 0;
    if (!parseNumber(s, v))
        throw ScriptError{std::string(command) + ": " + std::string(what) + " must be a number, got " + inQuotes(s)};
    return v;
}

void noArguments(std::string_view command, std::string_view rest) {
    if (!rest.empty()) throw ScriptError{std::string(command) + " takes no argument, got " + inQuotes(rest)};
}

void writeText(const std::string& file, const std::string& text, std::ostream& out) {
    if (file == "-") {
        out << text << std::flush;
        return;
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    // Tested after close(), because buffered text may reach the disk only then and a full disk
    // would otherwise go unnoticed.
    if (!f) throw ScriptError{"cannot write " + inQuotes(file)};
}

// Runs one command; false when the script is to stop (quit).
bool runLine(Engine& engine, std::string_view line, std::ostream& out) {
    std::size_t cut = 0;
    while (cut < line.size() && !isSpace(line[cut])) ++cut;
    const std::string_view command = line.substr(0, cut);
    // Text for `type` keeps its inner and trailing spaces: only the one separator is dropped.
    const std::string_view raw = cut < line.size() ? line.substr(cut + 1) : std::string_view{};
    const std::string_view rest = trim(raw);
    const std::vector<std::string_view> args = words(rest);

    if (command == "frames") {
        if (args.empty() || args.size() > 2) throw ScriptError{"frames takes N [DT]"};
        long long n = 0;
        // The upper bound keeps the later cast to int in range; parsing as long long lets a larger
        // count be refused rather than wrapped.
        if (!parseWhole(args[0], n) || n < 0 || n > 100'000'000)
            throw ScriptError{"frames: N must be a whole number from 0, got " + inQuotes(args[0])};
        double dt = 1.0 / 60.0;
        if (args.size() == 2) {
            dt = number("frames", "DT", args[1]);
            if (dt < 0) throw ScriptError{"frames: DT must not be negative, got " + inQuotes(args[1])};
        }
        engine.frames(static_cast<int>(n), dt);
    } else if (command == "pointer") {
        if (args.size() != 2) throw ScriptError{"pointer takes X Y"};
        const double x = number("pointer", "X", args[0]);
        const double y = number("pointer", "Y", args[1]);
        engine.pointerAt({static_cast<float>(x), static_cast<float>(y)});
    } else if (command == "down") {
        noArguments(command, rest);
        // Checked before acting, so that a script with unpaired down and up commands stops with a
        // message.
        if (engine.pointerDown()) throw ScriptError{"down: the pointer is already down"};
        engine.down();
    } else if (command == "up") {
        noArguments(command, rest);
        if (!engine.pointerDown()) throw ScriptError{"up: the pointer is not down"};
        engine.up();
    } else if (command == "click") {
        if (rest.empty()) throw ScriptError{"click takes NAME"};
        if (engine.pointerDown()) throw ScriptError{"click: the pointer is down; release it first"};
        // The whole rest of the line is the name, so names with spaces work without quotes.
        if (!engine.click(rest)) throw ScriptError{"no active object named " + inQuotes(rest)};
    } else if (command == "call") {
        if (args.empty()) throw ScriptError{"call takes OP [ARG]"};
        const std::string_view op = args[0];
        // Cut from the line rather than taken from the split words, so a quoted text keeps its
        // inner spaces: after the operation, "a  b" still has both.
        const std::string_view argText = trim(rest.substr(op.size()));
        // Tested apart from the call itself, so that an unknown operation and an unsuitable
        // argument give different messages.
        if (!engine.controller().hasOperation(op)) throw ScriptError{"call: no operation named " + inQuotes(op)};
        CallArg arg;
        if (!argText.empty()) {
            const auto parsed = parseCallArg(argText);
            if (!parsed)
                throw ScriptError{"call: bad argument " + inQuotes(argText) +
                                  " (an integer, true, false, a number or a \"text\")"};
            arg = *parsed;
        }
        if (!engine.call(op, arg))
            throw ScriptError{"call: " + inQuotes(op) + " does not take the argument " +
                              (argText.empty() ? std::string("(none)") : inQuotes(argText))};
    } else if (command == "type") {
        if (raw.empty() || trim(raw).empty()) throw ScriptError{"type takes TEXT"};
        std::string_view text = raw;
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
        engine.type(text);
    } else if (command == "key") {
        if (args.size() != 1) throw ScriptError{"key takes NAME (Return, Backspace or Back)"};
        if (!engine.key(args[0]))
            throw ScriptError{"key: unknown key " + inQuotes(args[0]) + " (Return, Backspace or Back)"};
    } else if (command == "screenshot") {
        if (rest.empty()) throw ScriptError{"screenshot takes FILE"};
        try {
            engine.screenshot(std::string(rest));
        } catch (const std::exception& e) {
            // The runner catches only ScriptError, so another exception has to be turned into one
            // here to get its line number and the exit code 2.
            throw ScriptError{"screenshot: " + std::string(e.what())};
        }
    } else if (command == "state") {
        if (rest.empty()) throw ScriptError{"state takes FILE"};
        writeText(std::string(rest), engine.stateJson().dump(1) + "\n", out);
    } else if (command == "quit") {
        noArguments(command, rest);
        return false;
    } else {
        throw ScriptError{"unknown command " + inQuotes(command)};
    }
    return true;
}

}  // namespace

std::optional<CallArg> parseCallArg(std::string_view text) {
    text = trim(text);
    if (text == "true") return CallArg{true};
    if (text == "false") return CallArg{false};
    // The size test keeps a lone quote from serving as both ends. Quotes inside are kept as they
    // are, with no escapes, and "1" in quotes stays a text.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return CallArg{std::string(text.substr(1, text.size() - 2))};
    std::int32_t i = 0;
    // Integers are tried before decimals: 3 becomes an integer, while 3.0 stops at the point,
    // fails here and becomes a float below.
    if (parseWhole(text, i)) return CallArg{i};
    double d = 0;
    // Only a written decimal is a float; a whole number out of the 32-bit range is an error.
    if (text.find_first_of(".eE") != std::string_view::npos && parseNumber(text, d))
        return CallArg{static_cast<float>(d)};
    return std::nullopt;
}

int runHeadlessScript(Engine& engine, std::istream& script, std::ostream& out, std::ostream& err) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Skipped lines count too, so the number in a message matches the line in the script.
        ++number;
        const std::string_view l = trim(line);
        if (l.empty() || l.front() == '#') continue;
        // Keep the text after the command untrimmed on the right (for `type`), minus line ends.
        std::string_view cmd = line;
        while (!cmd.empty() && isSpace(cmd.front())) cmd.remove_prefix(1);
        while (!cmd.empty() && (cmd.back() == '\r' || cmd.back() == '\n')) cmd.remove_suffix(1);
        try {
            if (!runLine(engine, cmd, out)) return 0;
        } catch (const ScriptError& e) {
            err << "script:" << number << ": " << e.why << "\n";
            // The first fault ends the run; what earlier lines did to the engine stays done.
            return 2;
        }
        // Any command may have made the app quit, so this is asked after each one and the lines
        // that follow are not run.
        if (engine.quitRequested()) return 0;
    }
    return 0;
}

}  // namespace pb
