/*
 * Boots one running app and moves it forward, either from a window's event loop or by scripted
 * calls. Both ways in end at Impl::boot, which loads the scene and then makes drawing, audio,
 * input, frame driver and controller, each from parts that already exist. Frames go through the
 * driver's step, with drawing and offline sound hooked in as callbacks, while scene controls reach
 * the controller through dispatch. Headless frames are only marked as due for drawing, so the
 * scripted calls that may change the scene run settle() first.
 */
#include "platform/Engine.h"

#include <SDL.h>

#include <cmath>
#include <iostream>
#include <set>

#include "platform/AudioBackend.h"
#include "platform/Fonts.h"
#include "platform/FrameDriver.h"
#include "platform/MixerAudioPlayer.h"
#include "platform/OfflineAudioOutput.h"
#include "platform/PlaceholderController.h"
#include "platform/PointerInput.h"
#include "platform/PrefStore.h"
#include "platform/Renderer.h"
#include "platform/Routines.h"
#include "platform/SceneFile.h"
#include "platform/UrlOpeners.h"
#include "platform/Version.h"

namespace pb {

namespace {

constexpr Color kPageBackground{38, 38, 46, 255};

// An explicitly given path is returned without checking that it exists; loading it will tell.
// Otherwise scene.json wins over the placeholder when both are in the folder.
std::filesystem::path chooseSceneFile(const EngineOptions& o, const std::filesystem::path& assets) {
    if (!o.sceneFile.empty()) return o.sceneFile;
    const auto real = assets / "scene.json";
    if (std::filesystem::exists(real)) return real;
    const auto placeholder = assets / "placeholder_scene.json";
    if (std::filesystem::exists(placeholder)) return placeholder;
    throw EngineError(2, "no scene file in " + assets.string() + " (scene.json or placeholder_scene.json)");
}

// "A4" → 440 Hz, "C#5", "Eb3": equal temperament. 0 when the name is not a note.
double noteFrequency(std::string_view name) {
    // Indexed by letter from A, but counted from C because octave numbers change at C: A is 9
    // semitones above the C of its octave.
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0.0;
    int semitone = kSemitone[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') ++semitone, ++i;
    else if (name[i] == 'b') --semitone, ++i;
    // Exactly one octave digit from 0 to 8 must remain. The length is tested first, so "A#" gives
    // 0 before name[i] could read past its end.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0.0;
    // A4 gives (4 + 1) * 12 + 9 = 69, the reference note at 440 Hz. Eb3 gives 4 * 12 + 4 - 1 = 51,
    // which is 18 semitones lower, about 155.6 Hz. Cb4 gives 59, the same as B3, so accidentals
    // may cross an octave.
    const int midi = (name[i] - '0' + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Every call the scene binds must name an operation of the controller: a typo fails at start,
// naming the object, instead of a control that silently does nothing.
void checkBindings(const Scene& scene, const Controller& controller, const std::string& file) {
    for (std::uint32_t i = 0;; ++i) {
        // A null marks the end of the node slots, whereas a slot whose node is not alive is merely
        // skipped, as live nodes can follow it.
        const SceneNode* n = scene.nodeAt(i);
        if (!n) break;
        if (!n->alive) continue;
        auto check = [&](const std::vector<Call>& calls, const char* part) {
            for (const Call& c : calls)
                if (!controller.hasOperation(c.op))
                    throw EngineError(2, file + ": " + scene.pathOf(scene.handle(i)) + "/" + part +
                                             ": the controller has no operation '" + c.op + "'");
        };
        if (n->button) check(n->button->calls, "button");
        if (n->pointerArea) {
            check(n->pointerArea->down, "pointerArea");
            check(n->pointerArea->up, "pointerArea");
        }
        if (n->textField) {
            check(n->textField->onChanged, "textField");
            check(n->textField->onEnd, "textField");
        }
    }
}

nlohmann::json vec3(Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

}  // namespace

// Owns every part of the app. The callbacks capture this, and services points at members, so an
// Impl must stay at one address; it is held by unique_ptr and never moved.
struct Engine::Impl {
    EngineOptions options;
    bool headless = true;
    // Set only once SDL's video has started, so the destructor shuts SDL down only for an engine
    // that started it.
    bool sdlVideo = false;
    std::filesystem::path assetDir;
    std::filesystem::path sceneFile;
    bool placeholder = false;  // the placeholder scene, run by the placeholder controller

    std::unique_ptr<PrefStore> prefs;
    Scene scene;
    LoadedScene loaded;
    ScreenFit fit;
    // Scale from window points, in which SDL reports the mouse, to renderer pixels. It stays 1
    // when there is no window.
    Vec2 pointToPixel{1.0f, 1.0f};

    SDL_Window* window = nullptr;
    SDL_Renderer* windowRenderer = nullptr;
    std::unique_ptr<Renderer> renderer;
    // True once draw() has run at all; screenshot() uses it to tell whether there is a picture
    // yet.
    bool drawn = false;
    bool framePending = false;  // headless: the last frame's picture is not drawn yet

    std::unique_ptr<AudioOutput> audioOut;
    std::unique_ptr<MixerAudioPlayer> audio;
    double audioOwed = 0.0;  // offline: samples due but not yet rendered

    std::unique_ptr<UrlOpener> urls;
    // A second, non-owning pointer to the opener in urls, set when headless and null otherwise.
    RecordingUrlOpener* recorder = nullptr;
    Routines routines;
    std::unique_ptr<PointerInput> input;
    std::unique_ptr<FrameDriver> driver;
    Services services;
    std::unique_ptr<Controller> controller;
    // Draw errors share this set under a "draw:" prefix, which keeps them apart from operation
    // names.
    std::set<std::string> refused;  // operations already reported as refusing a call

    ~Impl() {
        // The controller and routines may hold handles and sources; they go before the scene's
        // audio, drawing and SDL itself.
        controller.reset();
        driver.reset();
        input.reset();
        // The scene holds a plain pointer to the player, so it is cleared before the player goes.
        // The player in turn uses the output's mixer and must go before the output.
        scene.setAudioPlayer(nullptr);
        audio.reset();
        audioOut.reset();
        // The Renderer draws through windowRenderer without owning it, so it is destroyed first,
        // then the SDL renderer, then the window.
        renderer.reset();
        if (windowRenderer) SDL_DestroyRenderer(windowRenderer);
        if (window) SDL_DestroyWindow(window);
        if (sdlVideo) SDL_Quit();  // all of SDL, so its D-Bus and X11 connections close too
    }

    // Fits the layout to a screen size and passes the result to scene and input together, so that
    // drawing and pointer hits agree. Boot calls this before input exists, hence the test.
    void setScreen(int widthPx, int heightPx) {
        fit = ScreenFit::forScreen(widthPx, heightPx);
        scene.setCanvasSize(fit.canvas);
        if (input) input->setScreen(fit);
    }

    void dispatch(const Call& c) {
        // Input is wired up before the controller is made, and in the destructor the controller
        // goes first; calls in between are dropped.
        if (!controller) return;
        // The insert is reached only after a refusal and succeeds once per name, so a control that
        // is refused again and again prints a single line.
        if (!controller->call(c.op, c.arg) && refused.insert(c.op).second)
            std::cerr << "plinkbook: operation '" << c.op << "' refused the call's argument\n";
    }

    void draw() {
        renderer->draw(scene, fit, kPageBackground);
        drawn = true;
        if (!renderer->lastError().empty() && refused.insert("draw:" + renderer->lastError()).second)
            std::cerr << "plinkbook: " << renderer->lastError() << "\n";
    }

    // Draws the last frame if it has not been, before anything can change the scene it showed.
    void settle() {
        if (!framePending) return;
        framePending = false;
        draw();
    }

    void afterFrame(double dt) {
        // Null when a real device pulls its own sound. A window that fell back to silence has an
        // offline output too, so it is rendered here as well.
        auto* offline = dynamic_cast<OfflineAudioOutput*>(audioOut.get());
        if (!offline) return;
        // Sound keeps real time, so it is rendered for the unclamped frame time.
        audioOwed += dt * offline->sampleRate();
        // Only whole samples can be rendered, and the fraction is carried over. At 48000 Hz a
        // frame of 0.01001 s owes 480.48 samples: 480 are rendered now and 0.48 is added to the
        // next frame, so the sound does not drift behind the frame times.
        const auto n = static_cast<int>(std::floor(audioOwed));
        audioOwed -= n;
        if (n > 0) offline->render(n);
    }

    // The shared second half of starting up. The order matters: the scene file supplies the
    // pictures, fonts and clips used below, and the controller comes last because services must be
    // filled in before the factory sees it.
    void boot(const ControllerFactory& make, int widthPx, int heightPx) {
        // A window has already taken the store by now; only a headless engine opens it here.
        if (!prefs) prefs = std::make_unique<PrefStore>(options.dataDir.empty() ? PrefStore::defaultDataDir() : options.dataDir);

        assetDir = options.assetDir.empty() ? std::filesystem::path(defaultAssetDir()) : options.assetDir;
        sceneFile = chooseSceneFile(options, assetDir);
        // The placeholder scene has its own small controller, so it runs whatever state the
        // app's controller is in.
        placeholder = sceneFile.filename() == kPlaceholderSceneFile;
        // Names are judged by whichever controller will run, so the app's own knownOp does not
        // reject the placeholder scene's operations.
        const KnownOp known = placeholder ? KnownOp(isPlaceholderOperation) : options.knownOp;
        try {
            loaded = loadSceneFile(scene, sceneFile, options.components, known);
        } catch (const SceneFileError& e) {
            // Rethrown as EngineError so that a bad scene file carries exit code 2.
            throw EngineError(2, e.what());
        }
        setScreen(widthPx, heightPx);

        try {
            const auto fontDirs = defaultFontDirs(assetDir.string());
            if (headless)
                renderer = std::make_unique<Renderer>(fit.widthPx, fit.heightPx, loaded.pictures, loaded.fonts, fontDirs);
            else
                renderer = std::make_unique<Renderer>(windowRenderer, loaded.pictures, loaded.fonts, fontDirs);
        } catch (const std::exception& e) {
            throw EngineError(2, sceneFile.string() + ": " + e.what());
        }

        audioOut = openAudioOutput(headless);
        audio = std::make_unique<MixerAudioPlayer>(audioOut->mixer());
        for (const std::string& clip : loaded.clips) {
            // A name the player already has is skipped, so a clip listed twice is added once.
            if (audio->hasClip(clip)) continue;
            const double f = noteFrequency(clip);
            if (f <= 0.0)
                throw EngineError(2, sceneFile.string() + ": clips: '" + clip + "' is not a note name such as A4");
            audio->addPluck(clip, f);
        }
        scene.setAudioPlayer(audio.get());

        if (headless) {
            auto rec = std::make_unique<RecordingUrlOpener>(options.urlEcho);
            recorder = rec.get();
            urls = std::move(rec);
        } else {
            urls = std::make_unique<SystemUrlOpener>();
        }

        input = std::make_unique<PointerInput>(scene, [this](const Call& c) { dispatch(c); });
        // The earlier setScreen() ran before input existed, so the fit is handed over here.
        input->setScreen(fit);
        driver = std::make_unique<FrameDriver>(*input, routines);
        if (!headless) {
            driver->setDraw([this] {
                draw();
                SDL_RenderPresent(windowRenderer);
            });
        } else if (options.drawEveryFrame) {
            // Headless frames are only marked. Running 100 frames and then taking a screenshot
            // draws one picture, not 100.
            driver->setDraw([this] { framePending = true; });
        }
        driver->setAfterFrame([this](double dt) { afterFrame(dt); });

        services.assetDir = assetDir;
        services.scene = &scene;
        services.prefs = prefs.get();
        services.urls = urls.get();
        services.routines = &routines;
        // Points at the state inside input, which is why the destructor drops the controller
        // before input.
        services.pointer = &input->state();
        services.quit = [this] { driver->requestQuit(); };
        services.setBackKeyLeavesApp = [this](bool on) { driver->setBackKeyLeavesApp(on); };

        controller = placeholder ? makePlaceholderController(services) : make(services, loaded);
        if (!controller) throw EngineError(2, "no screen controller for " + sceneFile.string());
        // Done before start(), so a wrong binding stops the boot before the controller has acted
        // on anything.
        checkBindings(scene, *controller, sceneFile.string());
        driver->setController(controller.get());
        controller->start();
    }

    void refitWindow() {
        int pw = 0, ph = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(windowRenderer, &pw, &ph);
        SDL_GetWindowSize(window, &ww, &wh);
        // A size of zero, or a failed query that leaves the zeros in place, keeps the previous fit
        // instead of fitting to an empty screen.
        if (pw <= 0 || ph <= 0) return;
        // A window 450 points wide with a 900 pixel output gives 2.0, so a click at x = 100 lands
        // on pixel 200.
        pointToPixel = {ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f,
                        wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0f};
        setScreen(pw, ph);
    }
};

Engine::Engine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Engine::~Engine() = default;

// Width and height fall back separately: a width of 600 with no height gives 600 × 1600. SDL's
// video is not started here, so sdlVideo stays false.
std::unique_ptr<Engine> Engine::headless(const EngineOptions& options, const ControllerFactory& make) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->headless = true;
    impl->boot(make, options.width > 0 ? options.width : 900, options.height > 0 ? options.height : 1600);
    return std::unique_ptr<Engine>(new Engine(std::move(impl)));
}

std::unique_ptr<Engine> Engine::window(const EngineOptions& options, const ControllerFactory& make) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->headless = false;
    // The store is taken first, so a second copy of the app is refused before a window flashes.
    impl->prefs = std::make_unique<PrefStore>(options.dataDir.empty() ? PrefStore::defaultDataDir() : options.dataDir);

    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw EngineError(3, std::string("cannot start the display: ") + SDL_GetError());
    // Set straight after SDL starts. If a later step throws, Impl's destructor then closes
    // whatever was opened and quits SDL.
    impl->sdlVideo = true;
    const int w = options.width > 0 ? options.width : 450, h = options.height > 0 ? options.height : 800;
    impl->window = SDL_CreateWindow("Plinkbook", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) throw EngineError(3, std::string("cannot open a window: ") + SDL_GetError());
    try {
        impl->windowRenderer = Renderer::createWindowRenderer(impl->window);
    } catch (const std::exception& e) {
        throw EngineError(3, e.what());
    }
    // The output can have more pixels than the window has points on a HiDPI screen, so boot gets
    // the pixel size. The window's size stands in if the query fails.
    int pw = w, ph = h;
    SDL_GetRendererOutputSize(impl->windowRenderer, &pw, &ph);
    impl->pointToPixel = {static_cast<float>(pw) / static_cast<float>(w), static_cast<float>(ph) / static_cast<float>(h)};
    impl->boot(make, pw, ph);
    SDL_StartTextInput();
    return std::unique_ptr<Engine>(new Engine(std::move(impl)));
}

int Engine::runWindow() {
    Impl& m = *impl_;
    if (!m.window) return 0;
    FramePacer pacer;
    while (!m.driver->quitRequested()) {
        const double dt = pacer.next();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // SDL can send both events for one resize. The refit reads the current sizes afresh,
            // so the second simply repeats the first.
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              e.window.event == SDL_WINDOWEVENT_RESIZED))
                m.refitWindow();
            else
                m.driver->handleEvent(e, m.pointToPixel);
        }
        // The events just handled may have asked to quit; without this test one more frame would
        // run.
        if (m.driver->quitRequested()) break;
        m.driver->step(dt);
    }
    return 0;
}

// Does not settle between frames: a pending picture is overtaken by the next frame, and only the
// last one gets drawn.
void Engine::frames(int n, double dt) {
    for (int i = 0; i < n && !impl_->driver->quitRequested(); ++i) impl_->driver->step(dt);
}

void Engine::pointerAt(Vec2 layout) {
    impl_->settle();
    // The pointer is kept in pixels, as from a real mouse, so the layout position is converted
    // with the current fit.
    impl_->input->moveTo(impl_->fit.layoutToPixel(layout));
}
Vec2 Engine::pointerLayout() const { return impl_->fit.pixelToLayout(impl_->input->state().positionPx); }
void Engine::down() {
    impl_->settle();
    impl_->input->press(impl_->input->state().positionPx);
}
void Engine::up() {
    impl_->settle();
    impl_->input->release(impl_->input->state().positionPx);
}
bool Engine::pointerDown() const { return impl_->input->state().held; }

Obj Engine::findActive(std::string_view name) const {
    // Later objects are drawn over earlier ones, so searching from the back finds the topmost
    // match first.
    const std::vector<Obj> order = impl_->scene.drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (it->name() == name && it->activeInHierarchy()) return *it;
    return {};
}

Vec2 Engine::centreOf(const Obj& obj) const {
    const SceneLayout l(impl_->scene, impl_->fit);
    const Rect r = l.localRect(obj);
    // The middle is taken in the object's own space and then transformed, so its position and
    // scale are accounted for.
    return l.worldTransform(obj).apply({r.x + r.w / 2, r.y + r.h / 2});
}

bool Engine::click(std::string_view name) {
    const Obj o = findActive(name);
    if (!o) return false;
    pointerAt(centreOf(o));
    down();
    // The frame lets the controller see the pointer held before it is released. The result tells
    // only that an object was found, not that anything reacted.
    frames(1);
    up();
    frames(1);
    return true;
}

// Goes straight to the controller rather than through dispatch(), so a refusal is returned to the
// caller and not printed.
bool Engine::call(std::string_view op, const CallArg& arg) {
    impl_->settle();
    return impl_->controller->call(op, arg);
}

void Engine::type(std::string_view text) {
    impl_->settle();
    impl_->input->typeText(text);
}

bool Engine::key(std::string_view name) {
    impl_->settle();
    if (name == "Return")
        impl_->input->submit();
    else if (name == "Backspace")
        impl_->input->backspace();
    else if (name == "Back")
        impl_->driver->backKey();
    else
        return false;
    return true;
}

void Engine::screenshot(const std::filesystem::path& file) {
    if (impl_->options.drawEveryFrame) {
        impl_->settle();
        // After settle() the renderer already holds the last frame, and drawing again would show
        // changes made since. Only an engine that has run no frame needs a picture made.
        if (!impl_->drawn) impl_->draw();  // no frame yet: the scene as it starts
    } else {
        impl_->draw();
    }
    if (!impl_->renderer->writePng(file.string())) throw std::runtime_error(impl_->renderer->lastError());
}

// Lists the objects in draw order, bottom first, with values as they are at the call.
nlohmann::json Engine::stateJson() const {
    nlohmann::json objects = nlohmann::json::array();
    const Scene& s = impl_->scene;
    for (const Obj& o : s.drawOrder()) {
        objects.push_back({{"path", s.pathOf(o)},
                           {"active", o.activeSelf()},
                           {"shown", o.activeInHierarchy()},
                           {"position", vec3(o.localPosition())},
                           {"scale", vec3(o.localScale())},
                           {"opacity", o.groupOpacity()},
                           {"text", o.labelText()}});
    }
    return {{"controller", impl_->controller->state()}, {"objects", std::move(objects)}};
}

bool Engine::quitRequested() const { return impl_->driver->quitRequested(); }

// Edits made through this reference bypass settle(), so a frame still waiting to be drawn will
// show them.
Scene& Engine::scene() { return impl_->scene; }
const LoadedScene& Engine::loaded() const { return impl_->loaded; }
Controller& Engine::controller() { return *impl_->controller; }
PrefStore& Engine::prefs() { return *impl_->prefs; }
PointerInput& Engine::input() { return *impl_->input; }
Routines& Engine::routines() { return impl_->routines; }
FrameDriver& Engine::driver() { return *impl_->driver; }
MixerAudioPlayer& Engine::audio() { return *impl_->audio; }
OfflineAudioOutput* Engine::offlineAudio() { return dynamic_cast<OfflineAudioOutput*>(impl_->audioOut.get()); }
RecordingUrlOpener* Engine::recordedUrls() { return impl_->recorder; }
const ScreenFit& Engine::fit() const { return impl_->fit; }
Services& Engine::services() { return impl_->services; }

}  // namespace pb
