// The command line: the window, the headless script runner, the store's text commands, help
// and version.
#include "app/Launcher.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ControllerFactory.h"
#include "platform/Engine.h"
#include "platform/HeadlessScript.h"
#include "platform/PrefStore.h"
#include "platform/PrefsCli.h"
#include "platform/Version.h"

namespace pb {

namespace {

// Printed as it stands by --help. The option names and defaults are plain text here, so a change
// to the parsing in launch() must be repeated by hand.
constexpr const char* kUsage =
    R"(Usage:
  plinkbook [--data DIR] [--assets DIR] [--window WxH]
  plinkbook --headless [--data DIR] [--assets DIR] [--screen WxH] --script FILE
  plinkbook prefs dump [--data DIR]
  plinkbook prefs import FILE [--data DIR]
  plinkbook --help | --version

A ukulele chord-progression notebook.

Options:
  --data DIR      folder of the store (default $XDG_DATA_HOME/plinkbook,
                  else ~/.local/share/plinkbook)
  --assets DIR    folder of the scene file, texts and fonts (default: the built-in assets)
  --window WxH    window size in points (default 450x800); resizable, HiDPI aware
  --headless      no window and no sound card: audio is rendered offline
  --screen WxH    headless screen size in pixels (default 900x1600)
  --script FILE   headless commands, one a line (- reads standard input)
  --help          this text
  --version       the version

Script commands (blank lines and lines starting with # are skipped):
  frames N [DT]     run N frames of DT seconds each (default 1/60)
  pointer X Y       put the pointer at layout position X Y (900 x 1600, centre origin, y up)
  down / up         press / release the primary button at the pointer, as a touch would
  click NAME        pointer to the centre of the active object NAME, down, one frame, up,
                    one frame
  call OP [ARG]     call the controller's operation OP with ARG (an integer, true or false)
  type TEXT         type TEXT into the focused text field
  key NAME          press Return, Backspace or Back
  screenshot FILE   write the last drawn frame as PNG
  state FILE        write the controller's fields and every scene object as JSON (- : stdout)
  quit              end the run

Exit status: 0 done; 1 another Plinkbook uses the data folder; 2 bad command line, script,
store file or scene file; 3 the system refused a window or a display.
)";

// Optionals keep "not given" apart from any value: launch() uses that to refuse clashing options,
// and boot() to leave the engine's own defaults in place.
struct CommandLine {
    bool headless = false;
    std::optional<std::string> data, assets, script;
    std::optional<std::pair<int, int>> window, screen;
};

// "WxH" with both sides whole numbers from 1 to 16384.
std::optional<std::pair<int, int>> parseSize(std::string_view s) {
    // Splits at the first x only. "450x800" gives 450 and 800, while "450x800x2" leaves "800x2" as
    // the second side, which fails the digit test.
    const auto x = s.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    auto side = [](std::string_view t) -> int {
        // The five-character limit keeps v at 99999 or less, so the sum cannot overflow before the
        // range test. Zero can mark failure because it is not an accepted size.
        if (t.empty() || t.size() > 5) return 0;
        int v = 0;
        for (char c : t) {
            if (c < '0' || c > '9') return 0;
            v = v * 10 + (c - '0');
        }
        return v <= 16384 ? v : 0;
    };
    const int w = side(s.substr(0, x)), h = side(s.substr(x + 1));
    if (w <= 0 || h <= 0) return std::nullopt;
    return std::pair{w, h};
}

// Returns the exit status so that a caller can report and leave in one statement.
int usageError(const std::string& why) {
    std::cerr << "plinkbook: " << why << "\nTry 'plinkbook --help'.\n";
    return 2;
}

// Runs after launch() has checked the options against each other, so a headless run has a script
// value here.
int boot(const CommandLine& cl) {
    EngineOptions options;
    if (cl.data) options.dataDir = *cl.data;
    if (cl.assets) options.assetDir = *cl.assets;
    // Both must be set before the engine is created, since the scene is loaded and its bindings
    // are checked during start-up.
    options.components = sceneComponents();
    options.knownOp = isControllerOperation;

    // Declared at function level because `script` may point to it until the run at the bottom
    // ends.
    std::ifstream scriptFile;
    std::istream* script = &std::cin;
    if (cl.headless) {
        if (*cl.script != "-") {
            scriptFile.open(*cl.script);
            // Opened before the engine is created, so a wrong path ends the run with status 2 and
            // no engine was started.
            if (!scriptFile) {
                std::cerr << "plinkbook: cannot read the script " << *cl.script << "\n";
                return 2;
            }
            script = &scriptFile;
        }
        // tie writes the pair into both fields at once. Without the option, neither field is
        // touched.
        if (cl.screen) std::tie(options.width, options.height) = *cl.screen;
        options.urlEcho = &std::cout;
    } else if (cl.window) {
        std::tie(options.width, options.height) = *cl.window;
    }

    std::unique_ptr<Engine> engine;
    try {
        // Both modes receive the same makeController, so the window and the script runner drive
        // the same controller type.
        engine = cl.headless ? Engine::headless(options, makeController) : Engine::window(options, makeController);
    } catch (const StoreError& e) {
        std::cerr << "plinkbook: " << e.what() << "\n";
        return e.exitCode();
    } catch (const EngineError& e) {
        std::cerr << "plinkbook: " << e.what() << "\n";
        return e.exitCode();
    } catch (const std::exception& e) {
        // A start-up fault of the scene or the controller (a missing object, say).
        std::cerr << "plinkbook: " << e.what() << "\n";
        // A SceneBindingError thrown by bindScene() ends here, as it is a runtime_error, and its
        // text names the field at fault.
        return 2;
    }
    // Outside the try block: the handlers above cover creating the engine, not running it.
    if (!cl.headless) return engine->runWindow();
    return runHeadlessScript(*engine, *script, std::cout, std::cerr);
}

}  // namespace

int launch(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised only as the first word. The rest is passed on unparsed, and no engine is created
    // for these commands.
    if (!args.empty() && args[0] == "prefs")
        return runPrefsCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cin, std::cout,
                               std::cerr);

    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A copy, because an inline value is cut off it below; the unknown-argument message uses
        // args[i] to show what was typed.
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.starts_with("--")) {
            // Splits at the first equals sign, so "--data=a=b" gives the option "--data" and the
            // value "a=b".
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        // An inline value wins. Otherwise the next argument is consumed by moving i, so the loop
        // does not read it again as an option. Call it once per option, as a second call would
        // consume another argument.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            return std::nullopt;
        };
        // Acts as soon as it is reached, so arguments after it are not checked, while a mistake
        // before it has already been reported.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "plinkbook " << version() << "\n";
            return 0;
        }
        if (arg == "--headless") {
            if (inlineValue) return usageError("--headless takes no value");
            cl.headless = true;
        } else if (arg == "--data" || arg == "--assets" || arg == "--script") {
            auto v = value();
            // Catches both a missing last argument and an empty inline value such as "--data=".
            // When an option is repeated, the last value stays.
            if (!v || v->empty()) return usageError(arg + " needs a value");
            (arg == "--data" ? cl.data : arg == "--assets" ? cl.assets : cl.script) = *v;
        } else if (arg == "--window" || arg == "--screen") {
            auto v = value();
            if (!v) return usageError(arg + " needs WxH");
            const auto size = parseSize(*v);
            if (!size) return usageError(arg + " needs WxH, like 450x800, not '" + *v + "'");
            (arg == "--window" ? cl.window : cl.screen) = size;
        } else {
            return usageError("unknown argument '" + args[i] + "'");
        }
    }
    // Checked after the loop so that the order of the options does not matter: --script may come
    // before --headless. boot() dereferences the script on the strength of this first test.
    if (cl.headless && !cl.script) return usageError("--headless needs --script FILE");
    if (!cl.headless && cl.script) return usageError("--script needs --headless");
    if (!cl.headless && cl.screen) return usageError("--screen needs --headless (the window takes --window)");
    if (cl.headless && cl.window) return usageError("--window is for the window; headless takes --screen");
    return boot(cl);
}

}  // namespace pb
