/*
 * Implements a small controller whose operations exercise the scene, routines, links, audio and
 * quitting, and whose counters show what happened. start() first adds the objects the scene lacks;
 * after that, named operations arrive through call() and clicks through a run-time action on the
 * start button. Both update plain fields, which state() reports as JSON. frame() adds the frame
 * count, the elapsed time and a copy of the pointer.
 */
#include "platform/PlaceholderController.h"

#include <string>

#include "platform/Routines.h"
#include "platform/Scene.h"

namespace pb {

namespace {

class PlaceholderController final : public Controller {
public:
    explicit PlaceholderController(Services& services) : s_(services) {}

    void start() override {
        if (s_.setBackKeyLeavesApp) s_.setBackKeyLeavesApp(true);
        started_ = true;
        if (s_.scene) addScriptables(*s_.scene);
        // Does nothing while the count is zero, so the label keeps the scene's own text until the
        // first click.
        showCount();
    }

    void frame(float dt) override {
        ++frameCount_;
        elapsed_ += dt;
        // Copied each frame, so state() reports the pointer as of the last frame, not as of the
        // query.
        if (s_.pointer) {
            held_ = s_.pointer->held;
            pointerPx_ = s_.pointer->positionPx;
        }
    }

    // Returns true only if the operation is known, its argument has the expected type and the
    // service it needs is present. A refused call changes none of the fields.
    bool call(std::string_view op, const CallArg& arg) override {
        if (op == "Ping") {
            const auto* v = std::get_if<std::int32_t>(&arg);
            if (!v) return false;
            ++clickCount_;
            lastPing_ = *v;
            showCount();
            return true;
        }
        if (op == "Toggle") {
            const auto* v = std::get_if<bool>(&arg);
            if (!v) return false;
            toggled_ = *v;
            return true;
        }
        if (op == "Later") {  // milliseconds, then a routine counts one run
            const auto* v = std::get_if<std::int32_t>(&arg);
            if (!v || *v < 0 || !s_.routines) return false;
            // The delay is in seconds, so 1500 becomes 1.5. The routine captures this, so the
            // controller must still exist when it runs.
            s_.routines->after(static_cast<float>(*v) / 1000.0f, [this] { ++routineRuns_; });
            return true;
        }
        if (op == "OpenLink") {
            const auto* v = std::get_if<std::string>(&arg);
            if (!v || !s_.urls) return false;
            s_.urls->open(*v);
            return true;
        }
        if (op == "Pluck") {  // plays the n-th audio source in drawing order
            const auto* v = std::get_if<std::int32_t>(&arg);
            if (!v || !s_.scene) return false;
            int n = *v;
            // The count drops only at objects with audio, because && skips the decrement for the
            // others. Pluck(2) passes two sources and plays the third; a number past the last
            // source reaches the return false below.
            for (Obj o : s_.scene->drawOrder())
                if (o.audio() && n-- == 0) {
                    o.play();
                    ++plucks_;
                    return true;
                }
            return false;
        }
        if (op == "Named") {  // the name field's Return
            if (!std::holds_alternative<std::monostate>(arg) || !s_.scene) return false;
            enteredText_ = s_.scene->find("NameField").fieldText();
            return true;
        }
        if (op == "Quit") {
            if (!std::holds_alternative<std::monostate>(arg)) return false;
            // Accepted even when no quit handler is set, so the operation can be called without a
            // host that closes.
            if (s_.quit) s_.quit();
            return true;
        }
        return false;
    }

    bool hasOperation(std::string_view op) const override { return isPlaceholderOperation(op); }

    nlohmann::json state() const override {
        // The keys form the interface to whoever reads the state. The pointer position is given
        // three components, the last fixed at 0.
        return {{"started", started_},
                {"frameCount", frameCount_},
                {"elapsed", elapsed_},
                {"clickCount", clickCount_},
                {"lastPing", lastPing_},
                {"toggled", toggled_},
                {"routineRuns", routineRuns_},
                {"plucks", plucks_},
                {"enteredText", enteredText_},
                {"held", held_},
                {"pointerPx", {pointerPx_.x, pointerPx_.y, 0.0f}}};
    }

private:
    // The placeholder scene has one button and no field or sound: give the button a run-time
    // action and add a name field and four string sources, so every script command has
    // something to act on.
    void addScriptables(Scene& scene) {
        // A click counts as Ping does but leaves lastPing_ alone, so the two can be told apart in
        // the state.
        if (Obj start = scene.find("StartButton"); start && start.button())
            start.button()->runtime.push_back([this] {
                ++clickCount_;
                showCount();
            });
        // Each object is looked up by name before it is created, so one the scene already has
        // keeps its own settings.
        if (!scene.find("NameField")) {
            Obj field = scene.create("NameField");
            RectPart& r = field.addRect();
            r.offsetMin = {-300, -700};
            r.offsetMax = {300, -600};
            field.addImage().color = {47, 47, 55, 255};
            Obj label = scene.create("NameFieldLabel", field);
            RectPart& lr = label.addRect();
            // Anchors at opposite corners tie the label to the field's edges, so it follows the
            // field's size.
            lr.anchorMin = {0, 0};
            lr.anchorMax = {1, 1};
            label.addText().size = 44;
            TextFieldPart& tf = field.addTextField();
            tf.label = label;
            // Return in the focused field dispatches this call, which copies the field's text into
            // enteredText_.
            tf.onEnd.push_back({"Named", {}});
        }
        // These must be names the audio player knows; they match the four strings MixerAudioPlayer
        // starts with.
        static constexpr const char* kClips[4] = {"G4", "C4", "E4", "A4"};
        for (int i = 0; i < 4; ++i) {
            const std::string name = "String" + std::to_string(i);
            if (!scene.find(name)) scene.create(name).addAudio().clip = kClips[i];
        }
    }

    // Shows the click count on the start button's label.
    void showCount() {
        if (!s_.scene || clickCount_ == 0) return;
        if (Obj label = s_.scene->find("StartButtonLabel"); label && label.text())
            label.setLabelText("Clicks: " + std::to_string(clickCount_));
    }

    // Held by reference, so the services must outlive the controller. The optional ones are tested
    // at each use.
    Services& s_;
    bool started_ = false;
    std::int32_t frameCount_ = 0;
    float elapsed_ = 0.0f;
    std::int32_t clickCount_ = 0;
    std::int32_t lastPing_ = 0;
    bool toggled_ = false;
    std::int32_t routineRuns_ = 0;
    std::int32_t plucks_ = 0;
    std::string enteredText_;
    bool held_ = false;
    Vec2 pointerPx_{};
};

}  // namespace

// Must list the same names as the branches of call(), since hasOperation() answers from here.
bool isPlaceholderOperation(std::string_view op) {
    return op == "Ping" || op == "Toggle" || op == "Later" || op == "OpenLink" || op == "Pluck" || op == "Named" ||
           op == "Quit";
}

std::unique_ptr<Controller> makePlaceholderController(Services& services) {
    return std::make_unique<PlaceholderController>(services);
}

}  // namespace pb
