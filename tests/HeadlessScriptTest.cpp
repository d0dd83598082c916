// The real binary, run headless on small scripts: every command on the placeholder scene, the
// faults a script can have, the state JSON's shape, screenshots and the boot faults.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/FrameDriver.h"
#include "platform/HeadlessScript.h"
#include "platform/OfflineAudioOutput.h"
#include "platform/Routines.h"
#include "platform/UrlOpeners.h"
#include "tests/TempDir.h"

namespace pb {
namespace {

namespace fs = std::filesystem;

// What one run of the binary left behind. A status of -1 stands for a process that did not exit by
// itself, for example one ended by a signal, and cannot be mistaken for a real exit status, which
// is 0 to 255.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Reads the bytes unchanged, which the PNG comparisons need. A file that cannot be opened gives an
// empty string and no error, so a test that compares two files must first check that one of them
// is not empty.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Replaces the whole file if it exists. It does not create folders, so the callers make the parent
// folder first.
void spit(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

// A scene of our own beside the placeholder: twin buttons, a hidden one, a pointer area.
// The in-process tests give it a controller of their own.
constexpr const char* kTestScene = R"({
  "fonts": { "regular": "Inter-Regular.otf" },
  "objects": [
    { "name": "Twin", "rect": { "size": [200, 100], "position": [-200, 0] },
      "button": { "calls": [ { "op": "Ping", "arg": 1 } ] } },
    { "name": "Twin", "rect": { "size": [200, 100], "position": [200, 0] },
      "button": { "calls": [ { "op": "Ping", "arg": 2 } ] } },
    { "name": "Ghost", "active": false, "rect": { "size": [200, 100], "position": [0, 300] },
      "button": { "calls": [ { "op": "Ping", "arg": 3 } ] } },
    { "name": "Pad", "rect": { "size": [300, 300], "position": [0, -400] },
      "pointerArea": { "down": [ { "op": "Toggle", "arg": true } ], "up": [ { "op": "Toggle", "arg": false } ] },
      "children": [ { "name": "Inner", "text": { "text": "pad" } } ] }
  ]
})";

// Each test gets its own temporary folder, which holds the assets, the data store, the script and
// the captured output. Nothing carries over between tests, but runs within one test share the data
// folder and overwrite out.txt and err.txt.
class HeadlessScript : public ::testing::Test {
protected:
    HeadlessScript() {
        // The placeholder alone in an assets folder, so the app's own scene file is not picked.
        fs::create_directories(placeholder());
        fs::copy_file(fs::path(PLINKBOOK_ASSET_DIR) / "placeholder_scene.json", placeholder() / "placeholder_scene.json");
        fs::create_directories(own());
        // Named as the placeholder, so the placeholder controller runs it whatever the app's is.
        spit(own() / "placeholder_scene.json", kTestScene);
    }
    fs::path placeholder() const { return dir.path() / "placeholder-assets"; }
    fs::path own() const { return dir.path() / "own-assets"; }
    fs::path data() const { return dir.path() / "data"; }

    // Writes the script to a file and runs it on the placeholder scene. Tests that need the twin
    // buttons or the hidden one call plinkbook themselves with the own() assets.
    Outcome run(const std::string& script, const std::string& args = "") {
        spit(dir.path() / "script.txt", script);
        return plinkbook("--headless --data '" + data().string() + "' --assets '" + placeholder().string() + "' " +
                         args + " --script '" + (dir.path() / "script.txt").string() + "'");
    }
    // Runs the binary through the shell with both output streams sent to files. The dummy SDL
    // drivers let it run on a machine without sound or display, and /dev/null as standard input
    // keeps it from waiting for typed input.
    Outcome plinkbook(const std::string& args) {
        const fs::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
        const std::string cmd = "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" + std::string(PLINKBOOK_BINARY) +
                                "' " + args + " > '" + out.string() + "' 2> '" + err.string() + "' < /dev/null";
        const int raw = std::system(cmd.c_str());
        Outcome r;
        // std::system returns a wait status, not the exit code, and WEXITSTATUS means something
        // only when WIFEXITED holds.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    // A missing or empty state file makes the parser throw, which fails the test at once, so
    // callers need no check that the file was written.
    nlohmann::json state(const std::string& name = "state.json") {
        return nlohmann::json::parse(slurp(dir.path() / name));
    }
    std::string file(const std::string& name) const { return (dir.path() / name).string(); }

    test::TempDir dir;
};

TEST_F(HeadlessScript, EveryCommandWorksOnThePlaceholderScene) {
    const Outcome r = run(
        "# comment, then a blank line\n"
        "\n"
        "frames 3\n"
        "frames 2 0.1\n"  // clamped to 0.05 for the controller
        "click StartButton\n"
        "call Ping 7\n"
        "call Toggle true\n"
        "call Later 100\n"
        "frames 10\n"
        "click NameField\n"
        "type h\xC3\xA9 llo\n"
        "key Backspace\n"
        "key Return\n"
        "pointer 0 0\n"
        "down\n"
        "frames 2\n"
        "up\n"
        "call OpenLink \"mailto:someone@example.org?subject=Hi\"\n"
        "screenshot " + file("shot.png") + "\n"
        "state " + file("state.json") + "\n");
    ASSERT_EQ(r.status, 0) << r.err;

    const nlohmann::json c = state()["controller"];
    EXPECT_EQ(c["started"], true);
    // 21 frames in all: 3, 2, 10 and 2 from the frames commands and two for each of the two
    // clicks. The calls, the typing, the keys and the pointer commands add none.
    EXPECT_EQ(c["frameCount"], 3 + 2 + 2 + 10 + 2 + 2);  // two per click
    // Two of the 21 frames asked for 0.1 s and count 0.05 s each; the other 19 take 1/60 s. That
    // makes about 0.3167 + 0.1 = 0.4167 s.
    EXPECT_NEAR(c["elapsed"].get<double>(), 19 / 60.0 + 2 * 0.05, 1e-4);
    EXPECT_EQ(c["clickCount"], 2) << "the click and the call";
    EXPECT_EQ(c["lastPing"], 7);
    EXPECT_EQ(c["toggled"], true);
    // Later was given 100 milliseconds, about six frames at 60 Hz. The ten frames and the two of
    // the next click come to 0.2 s, so one run fits with room to spare, and a second one would
    // mean the routine repeats.
    EXPECT_EQ(c["routineRuns"], 1) << "a 0.1 s routine is due within 12 frames";
    // The text argument keeps its inner space and its two-byte é. Backspace takes the last o, and
    // Return adds no character.
    EXPECT_EQ(c["enteredText"], "h\xC3\xA9 ll") << "typed, one character removed, then Return";
    // The script runs no frame between up and state, so what is reported here comes from the two
    // frames in which the pointer was down.
    EXPECT_EQ(c["held"], true) << "the controller saw the press during the two frames";
    // Layout (0, 0) is the middle of a 900 × 1600 screen.
    EXPECT_EQ(c["pointerPx"], nlohmann::json::array({450.0, 800.0, 0.0}));
    EXPECT_NE(r.out.find("url mailto:someone@example.org?subject=Hi\n"), std::string::npos) << r.out;

    const std::string png = slurp(file("shot.png"));
    ASSERT_GT(png.size(), 24u);
    // These eight bytes are the fixed signature at the start of every PNG file.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(HeadlessScript, ScreenshotShowsTheLastDrawnFrame) {
    // Ping relabels the start button at once, but the picture changes only with the next frame.
    const Outcome r = run("frames 1\nscreenshot " + file("before.png") + "\ncall Ping 1\nscreenshot " +
                          file("same.png") + "\nframes 1\nscreenshot " + file("after.png") + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string before = slurp(file("before.png")), same = slurp(file("same.png")), after = slurp(file("after.png"));
    // Two files that were never written would both read as empty and compare equal, so this must
    // hold before the comparison below means anything.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before, same) << "a call between frames does not change the last frame";
    EXPECT_NE(before, after) << "the next frame shows the new label";
}

TEST_F(HeadlessScript, StateListsEveryObjectWithItsPathAndParts) {
    const Outcome r = run("frames 1\nstate -\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // With - as its file, the state command writes to standard output. The whole of that output is
    // parsed, so a stray line printed there by the binary would fail the test.
    const nlohmann::json s = nlohmann::json::parse(r.out);
    ASSERT_TRUE(s.contains("controller"));
    ASSERT_TRUE(s["objects"].is_array());
    // The label check inside the loop is skipped if the child is not listed at all, so the flag
    // makes its presence a requirement.
    bool sawChild = false;
    for (const auto& o : s["objects"]) {
        ASSERT_TRUE(o["path"].is_string());
        EXPECT_TRUE(o["active"].is_boolean());
        ASSERT_EQ(o["position"].size(), 3u) << o;
        ASSERT_EQ(o["scale"].size(), 3u) << o;
        EXPECT_TRUE(o["opacity"].is_number());
        EXPECT_TRUE(o["text"].is_string());
        if (o["path"] == "StartButton/StartButtonLabel") {
            sawChild = true;
            EXPECT_EQ(o["text"], "Start");
        }
        if (o["path"] == "Panel") {
            EXPECT_EQ(o["position"], nlohmann::json::array({0.0, 60.0, 0.0}));
        }
    }
    EXPECT_TRUE(sawChild) << "children are listed under their parent's path";
}

TEST_F(HeadlessScript, ClickTakesTheTopmostActiveObjectOfTheName) {
    // The pointer goes to the middle of Pad. The state is written once while the pointer is down
    // and once after the release, with no frame in between, so both calls must act without waiting
    // for one.
    spit(dir.path() / "script.txt", "click Twin\npointer 0 -400\ndown\nstate " + file("during.json") +
                                        "\nup\nstate " + file("after.json") + "\n");
    const Outcome r = plinkbook("--headless --data '" + data().string() + "' --assets '" + own().string() +
                            "' --script '" + file("script.txt") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(state("during.json")["controller"]["lastPing"], 2) << "the later twin is on top";
    EXPECT_EQ(state("during.json")["controller"]["toggled"], true) << "pointer area down, at once";
    EXPECT_EQ(state("after.json")["controller"]["toggled"], false) << "and up";
    const nlohmann::json after = state("after.json");
    for (const auto& o : after["objects"])
        if (o["path"] == "Ghost") {
            EXPECT_EQ(o["active"], false);
        }
}

TEST_F(HeadlessScript, FaultsStopWithTheLineNumberAndStatus2) {
    struct Case {
        std::string script;
        std::string message;  // the whole first line of stderr
        // The default lets most cases leave out the third value. Only the Ghost case sets it,
        // because the hidden button exists only in the test's own scene.
        std::string assets = "";  // empty: the placeholder
    };
    const std::vector<Case> cases = {
        {"frames 1\nbogus 3\n", "script:2: unknown command 'bogus'"},
        {"# one\n\nfly\n", "script:3: unknown command 'fly'"},
        {"frames x\n", "script:1: frames: N must be a whole number from 0, got 'x'"},
        {"frames -1\n", "script:1: frames: N must be a whole number from 0, got '-1'"},
        {"frames 1 fast\n", "script:1: frames: DT must be a number, got 'fast'"},
        {"frames\n", "script:1: frames takes N [DT]"},
        {"pointer 1\n", "script:1: pointer takes X Y"},
        {"pointer 1 y\n", "script:1: pointer: Y must be a number, got 'y'"},
        {"down x\n", "script:1: down takes no argument, got 'x'"},
        {"up\n", "script:1: up: the pointer is not down"},
        {"down\ndown\n", "script:2: down: the pointer is already down"},
        {"click NoSuchThing\n", "script:1: no active object named 'NoSuchThing'"},
        {"click Ghost\n", "script:1: no active object named 'Ghost'", "own"},
        {"click\n", "script:1: click takes NAME"},
        {"call Nope\n", "script:1: call: no operation named 'Nope'"},
        {"call Ping true\n", "script:1: call: 'Ping' does not take the argument 'true'"},
        {"call Ping\n", "script:1: call: 'Ping' does not take the argument (none)"},
        {"call Ping 1.2.3\n",
         "script:1: call: bad argument '1.2.3' (an integer, true, false, a number or a \"text\")"},
        {"call Ping 99999999999\n",
         "script:1: call: bad argument '99999999999' (an integer, true, false, a number or a \"text\")"},
        {"type\n", "script:1: type takes TEXT"},
        {"key Escape\n", "script:1: key: unknown key 'Escape' (Return, Backspace or Back)"},
        {"screenshot\n", "script:1: screenshot takes FILE"},
        {"state\n", "script:1: state takes FILE"},
        {"quit now\n", "script:1: quit takes no argument, got 'now'"},
    };
    for (const Case& c : cases) {
        // The added state line is a tripwire: late.json appears only if the script goes on past
        // its fault. The file is removed before each run, so one left by an earlier case cannot be
        // taken for this one's.
        const std::string script = c.script + "state " + file("late.json") + "\n";
        fs::remove(file("late.json"));
        Outcome r;
        if (c.assets.empty()) {
            r = run(script);
        } else {
            spit(dir.path() / "script.txt", script);
            r = plinkbook("--headless --data '" + data().string() + "' --assets '" + own().string() +
                          "' --script '" + file("script.txt") + "'");
        }
        EXPECT_EQ(r.status, 2) << c.script;
        // If stderr has no line break, find returns npos and substr takes all of it, so the
        // comparison still works.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message) << c.script;
        EXPECT_FALSE(fs::exists(file("late.json"))) << "nothing after the fault runs: " << c.script;
    }
}

TEST_F(HeadlessScript, RunEndsAtQuitAtBackAndAtTheEnd) {
    struct Case {
        const char* script;
        bool laterLineRuns;
    };
    const Case cases[] = {
        {"frames 1\n", true},
        {"quit\n", false},
        {"key Back\n", false},  // the placeholder lets the back key leave the app
        {"call Quit\n", false},
    };
    for (const Case& c : cases) {
        fs::remove(file("late.json"));
        // The same tail tells both outcomes apart. A script that goes on writes late.json and then
        // fails on bogus with status 2; one that has ended reaches neither line and returns 0. The
        // first case shows that the tail really does run when nothing stops it.
        const Outcome r = run(std::string(c.script) + "state " + file("late.json") + "\nbogus\n");
        if (c.laterLineRuns) {
            EXPECT_EQ(r.status, 2) << c.script;
            EXPECT_TRUE(fs::exists(file("late.json"))) << c.script;
        } else {
            EXPECT_EQ(r.status, 0) << c.script << r.err;
            EXPECT_FALSE(fs::exists(file("late.json"))) << c.script;
        }
    }
}

TEST_F(HeadlessScript, ScriptFromStandardInputAndScreenSize) {
    spit(file("stdin.txt"), "frames 2\nscreenshot " + file("small.png") + "\nstate " + file("state.json") + "\n");
    // The plinkbook helper ties standard input to /dev/null, so this test builds its own command.
    // The shell reports the status of the last program in a pipe, which here is the binary and not
    // cat.
    const std::string cmd = "cat '" + file("stdin.txt") + "' | SDL_AUDIODRIVER=dummy '" +
                            std::string(PLINKBOOK_BINARY) + "' --headless --data '" + data().string() +
                            "' --assets '" + placeholder().string() + "' --screen 450x800 --script -";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    ASSERT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(state()["controller"]["frameCount"], 2);
    // The PNG's header holds its size: width and height, big-endian, at bytes 16 and 20.
    const std::string png = slurp(file("small.png"));
    ASSERT_GE(png.size(), 24u);
    // The casts matter because char may be signed. 450 is stored as the bytes 0, 0, 1, 194, and 1
    // × 256 + 194 gives 450; as a signed char the last byte would be -62 and its sign bits would
    // swamp the rest. For 800 the bytes are 0, 0, 3, 32.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 450);
    EXPECT_EQ(be32(20), 800);
}

TEST_F(HeadlessScript, CommandLineAndBootFaults) {
    struct Case {
        std::string args;
        int status;
        std::string inErr;  // a part of stderr ("" for none expected)
        std::string inOut;
    };
    const std::string d = " --data '" + data().string() + "'";
    const std::string s = " --script '" + file("ok.txt") + "'";
    spit(file("ok.txt"), "frames 1\n");
    // Three folders, each with one boot fault: a scene with a misspelled key, a store file that is
    // plain text, and no scene at all. The first message must name the bad key and the second the
    // store file, so a user can find the cause.
    fs::create_directories(dir.path() / "broken-assets");
    spit(dir.path() / "broken-assets" / "scene.json", R"({"objects": [ {"name": "A", "imgae": {}} ]})");
    fs::create_directories(dir.path() / "bad-store");
    spit(dir.path() / "bad-store" / "plinkbook.db", "this is not a store");
    fs::create_directories(dir.path() / "empty-assets");

    const std::vector<Case> cases = {
        {"--help", 0, "", "--script FILE"},
        {"--version", 0, "", "plinkbook "},
        {"--bogus", 2, "unknown argument '--bogus'", ""},
        {"--headless" + d, 2, "--headless needs --script FILE", ""},
        {"--headless --screen 12" + d + s, 2, "--screen needs WxH", ""},
        {"--headless --screen 0x10" + d + s, 2, "--screen needs WxH", ""},
        {"--script x" + d, 2, "--script needs --headless", ""},
        {"--headless --script '" + file("missing.txt") + "'" + d, 2, "cannot read the script", ""},
        {"--headless --assets '" + (dir.path() / "broken-assets").string() + "'" + d + s, 2, "imgae", ""},
        {"--headless --assets '" + (dir.path() / "empty-assets").string() + "'" + d + s, 2, "no scene file", ""},
        {"--headless --assets '" + placeholder().string() + "' --data '" + (dir.path() / "bad-store").string() + "'" + s,
         2, "plinkbook.db", ""},
    };
    for (const Case& c : cases) {
        const Outcome r = plinkbook(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        if (!c.inErr.empty()) {
            EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.args << "\n" << r.err;
        }
        if (!c.inOut.empty()) {
            EXPECT_NE(r.out.find(c.inOut), std::string::npos) << c.args << "\n" << r.out;
        }
    }
    // A store that cannot be read must stop the start with its bytes untouched, since replacing it
    // with a new one would destroy whatever the user had.
    EXPECT_EQ(slurp(dir.path() / "bad-store" / "plinkbook.db"), "this is not a store") << "never overwritten";

    // The help names every script command.
    const Outcome help = plinkbook("--help");
    for (const char* word : {"frames N [DT]", "pointer X Y", "down / up", "click NAME", "call OP [ARG]",
                             "type TEXT", "key NAME", "screenshot FILE", "state FILE", "quit", "--window WxH",
                             "--assets DIR", "prefs dump", "prefs import"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

TEST(ScriptCallArg, ConstantsAsAControlWouldPassThem) {
    struct Case {
        // The comparison covers the type held as well as the value, so 3 must come out as an
        // integer and not as 3.0f. 2147483647 is the largest 32-bit integer; one more is refused,
        // not turned into a float. True with a capital and nan are refused too.
        const char* text;
        std::optional<CallArg> expected;
    };
    const Case cases[] = {
        {"3", CallArg{std::int32_t{3}}},
        {"-12", CallArg{std::int32_t{-12}}},
        {"2147483647", CallArg{std::int32_t{2147483647}}},
        {"2147483648", std::nullopt},
        {"true", CallArg{true}},
        {"false", CallArg{false}},
        {"0.5", CallArg{0.5f}},
        {"1e2", CallArg{100.0f}},
        {"\"two words\"", CallArg{std::string("two words")}},
        {"True", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseCallArg(c.text), c.expected) << c.text;
}

// The engine in-process, with a controller of the test's own, so the engine's promises are
// checked without depending on the app.
class RecordingController final : public Controller {
public:
    // Keeps a reference to the services, so they must outlive the controller.
    explicit RecordingController(Services& s) : s(s) {}
    void start() override { started = true; }
    void frame(float dt) override {
        dts.push_back(dt);
        log.push_back("frame");
    }
    bool call(std::string_view op, const CallArg& arg) override {
        // The number after the @ is how many frames had run when the call arrived. Ping@3
        // therefore means after the third frame and before a fourth, which lets the tests check
        // order without a clock.
        log.push_back(std::string(op) + "@" + std::to_string(dts.size()));
        if (op == "Ping") return std::holds_alternative<std::int32_t>(arg);
        if (op == "Toggle") {
            // The zero delay does not run the routine inside this call. Its log entry shows when
            // the engine gets to it.
            s.routines->after(0.0f, [this] { log.push_back("routine"); });
            return true;
        }
        return false;
    }
    // Must name the same operations that call handles.
    bool hasOperation(std::string_view op) const override { return op == "Ping" || op == "Toggle"; }
    nlohmann::json state() const override { return {{"frames", dts.size()}}; }

    Services& s;
    bool started = false;
    std::vector<float> dts;
    std::vector<std::string> log;
};

class HeadlessEngine : public ::testing::Test {
protected:
    // The scene lies directly in the temporary folder, which also serves as the asset folder. The
    // factory takes the raw pointer before it gives the controller away: the engine owns it, and
    // the tests may use the pointer only while the engine lives.
    HeadlessEngine() {
        spit(dir.path() / "scene.json", kTestScene);
        EngineOptions o;
        o.dataDir = dir.path() / "data";
        o.assetDir = dir.path();
        engine = Engine::headless(o, [this](Services& s, const LoadedScene&) {
            auto c = std::make_unique<RecordingController>(s);
            controller = c.get();
            return c;
        });
    }
    test::TempDir dir;
    RecordingController* controller = nullptr;
    // Declared last and so destroyed first, while the temporary folder with its data still exists.
    std::unique_ptr<Engine> engine;
};

TEST_F(HeadlessEngine, FrameTimeIsClampedAndControlsActAtOnce) {
    ASSERT_TRUE(controller->started);
    engine->frames(2, 0.2);
    engine->frames(1, 0.01);
    // The two frames of 0.2 s arrive cut to the limit, and 0.01 s passes unchanged. These three
    // frames are also why the calls below are logged with @3.
    EXPECT_EQ(controller->dts, (std::vector<float>{FrameDriver::kMaxFrameTime, FrameDriver::kMaxFrameTime, 0.01f}));

    // Twin 2 sits at layout (200, 0): its call runs at the release, before any further frame.
    controller->log.clear();
    engine->pointerAt({200, 0});
    engine->down();
    engine->up();
    EXPECT_EQ(controller->log, std::vector<std::string>{"Ping@3"});

    // The pad's down call starts a routine; it runs in the next frame, after the controller's.
    controller->log.clear();
    engine->pointerAt({0, -400});
    engine->down();
    engine->frames(1);
    EXPECT_EQ(controller->log, (std::vector<std::string>{"Toggle@3", "frame", "routine"}));
    engine->up();
}

TEST_F(HeadlessEngine, ClickFindsOnlyShownObjects) {
    EXPECT_FALSE(engine->click("Ghost"));
    EXPECT_EQ(controller->dts.size(), 0u) << "a missed click runs no frame";
    engine->scene().find("Ghost").show();
    ASSERT_TRUE(engine->click("Ghost"));
    // A click that hits runs two frames, one between press and release and one after the release.
    // The call comes at the release, after one frame, hence Ping@1.
    EXPECT_EQ(controller->log, (std::vector<std::string>{"frame", "Ping@1", "frame"}));
    EXPECT_EQ(engine->centreOf(engine->findActive("Ghost")), (Vec2{0, 300}));
}

TEST_F(HeadlessEngine, OfflineSoundKeepsStepWithFrames) {
    OfflineAudioOutput* out = engine->offlineAudio();
    ASSERT_NE(out, nullptr);
    out->setRecording(true);
    Obj source = engine->scene().create("Source");
    source.addAudio().clip = "A4";
    source.play();
    engine->frames(30);      // half a second at 60 Hz
    engine->frames(1, 0.2);  // a stall: the controller sees 0.05 s, the sound keeps real time
    // 30 frames at 60 Hz and the stall make 0.5 + 0.2 = 0.7 s, which is 33600 samples per channel
    // at 48000 Hz. With the stall cut to 0.05 s it would be only 26400. The tolerance of two
    // samples per channel leaves room for rounding.
    const std::size_t expected = static_cast<std::size_t>(48000 * 0.7) * static_cast<std::size_t>(out->channels());
    EXPECT_NEAR(static_cast<double>(out->recorded().size()), static_cast<double>(expected), 2.0 * out->channels());
    // Silence of the right length would pass the size check, so the sum of the squared samples has
    // to show that something was heard.
    double energy = 0;
    for (float v : out->recorded()) energy += static_cast<double>(v) * v;
    EXPECT_GT(energy, 1.0) << "the plucked string sounds";
}

TEST_F(HeadlessEngine, LinksAreRecordedAndQuitStopsFrames) {
    engine->services().urls->open("spotify:track:0123456789abcdefghijkl");
    ASSERT_NE(engine->recordedUrls(), nullptr);
    EXPECT_EQ(engine->recordedUrls()->opened(), std::vector<std::string>{"spotify:track:0123456789abcdefghijkl"});

    EXPECT_TRUE(engine->key("Back"));
    EXPECT_FALSE(engine->quitRequested()) << "the back key leaves the app only when the controller says so";
    engine->services().setBackKeyLeavesApp(true);
    engine->key("Back");
    EXPECT_TRUE(engine->quitRequested());
    engine->frames(5);
    // The key presses run no frames either, so the list is still empty from the start.
    EXPECT_TRUE(controller->dts.empty()) << "no frame runs after a quit";
}

}  // namespace
}  // namespace pb
