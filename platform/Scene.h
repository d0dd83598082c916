#pragma once
// The scene: every object of the screen, owned by one Scene. Code holds Obj handles
// (index + generation) that read as empty once the object is destroyed, never raw pointers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/Geometry.h"

namespace pb {

class Scene;
class Obj;
struct ScrollPart;
struct TextFieldPart;

// The constant argument a scene control passes to the operation it calls.
using CallArg = std::variant<std::monostate, std::int32_t, bool, float, std::string>;

struct Call {
    std::string op;  // name of a public controller operation
    CallArg arg;
};

// Maps handles of a copied subtree's originals to their copies.
class HandleRemap {
public:
    virtual ~HandleRemap() = default;
    // The copy of `original` when it lies inside the copied subtree, else `original` itself.
    virtual Obj map(const Obj& original) const = 0;
};

// A component the app attaches to an object. The platform copies it with the object and lets it
// remap the handles it holds, without knowing what it is.
class Component {
public:
    virtual ~Component() = default;
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void remap(const HandleRemap& remap) = 0;
};

// --- Parts an object may carry --------------------------------------------------------------

// A rectangle in the parent's rectangle: anchors and pivot are fractions of a rectangle,
// offsets are layout units from the anchored corners. The object's local position is the pivot's
// place relative to the parent's pivot.
struct RectPart {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 offsetMin{0.0f, 0.0f};  // lower-left corner's offset from anchorMin
    Vec2 offsetMax{0.0f, 0.0f};  // upper-right corner's offset from anchorMax
};

// Image and raw image: a picture (named in the scene file's picture table) tinted by a colour.
struct ImagePart {
    Color color{255, 255, 255, 255};
    std::string picture;  // empty: a plain rectangle in `color`
    bool raw = false;     // a raw image: same drawing, kept apart because the controller tells them apart
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

struct TextPart {
    std::string text;
    std::string font = "regular";  // a font of the scene file's font table ("regular", "bold", "icons", ...)
    float size = 40.0f;            // layout units
    Color color{255, 255, 255, 255};
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = false;  // wrap at the rectangle's width
};

// Multiplies the opacity of the object and everything below it.
struct GroupPart {
    float opacity = 1.0f;
};

struct ButtonPart {
    std::vector<Call> calls;                      // bound in the scene
    std::vector<std::function<void()>> runtime;   // added at run time, called after `calls`
    bool interactable = true;
};

struct PointerAreaPart {
    std::vector<Call> down;
    std::vector<Call> up;
};


struct AudioPart {
    std::string clip;    // a clip name of the engine's clip table ("G4", "C4", ...)
    float pitch = 1.0f;  // playback rate factor
};

// --- Handles ----------------------------------------------------------------------------------

class Obj {
public:
    Obj() = default;
    Obj(Scene* scene, std::uint32_t index, std::uint32_t generation)
        : scene_(scene), index_(index), generation_(generation) {}

    // True while the object exists.
    bool alive() const;
    explicit operator bool() const { return alive(); }
    bool operator==(const Obj& o) const {
        return scene_ == o.scene_ && index_ == o.index_ && generation_ == o.generation_;
    }
    Scene* scene() const { return scene_; }
    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }

    // Everything below reads a default and writes nothing on an empty handle.
    const std::string& name() const;
    void setName(std::string name);

    bool activeSelf() const;
    bool activeInHierarchy() const;
    void setActive(bool active);
    void show() { setActive(true); }
    void hide() { setActive(false); }

    Obj parent() const;
    // Keeps the local position, scale and rotation. `index` -1 appends as the last child.
    void setParent(const Obj& parent, int index = -1);
    std::vector<Obj> children() const;
    Obj child(std::string_view name) const;  // direct child by name
    int siblingIndex() const;
    Obj findDescendant(std::string_view name) const;

    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p);
    Vec3 localScale() const;
    void setLocalScale(Vec3 s);
    float rotation() const;  // degrees, counter-clockwise, about the axis out of the screen
    void setRotation(float degrees);

    // Parts: the accessor creates nothing; `add*` creates the part when missing.
    ScrollPart* scroll() const;
    TextFieldPart* textField() const;
    RectPart* rect() const;
    ImagePart* image() const;
    TextPart* text() const;
    GroupPart* group() const;
    ButtonPart* button() const;
    PointerAreaPart* pointerArea() const;
    AudioPart* audio() const;
    RectPart& addRect();
    ImagePart& addImage();
    TextPart& addText();
    GroupPart& addGroup();
    ButtonPart& addButton();
    PointerAreaPart& addPointerArea();
    AudioPart& addAudio();
    ScrollPart& addScroll();
    TextFieldPart& addTextField();

    // Convenience for the common cases.
    std::string labelText() const;  // the text part's text, or ""
    void setLabelText(std::string text);
    Color color() const;  // the image's colour, or white
    void setColor(Color c);
    float groupOpacity() const;  // 1 without a group part
    void setGroupOpacity(float o);
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    Vec2 offsetMin() const;
    void setOffsetMin(Vec2 v);
    Vec2 offsetMax() const;
    void setOffsetMax(Vec2 v);
    Vec2 size() const;  // of its rectangle in its parent, layout units

    // Scroll view's vertical-scrolling switch (no-op without a scroll part).
    void setScrollVertical(bool on);
    // Text field: the typed text (also shown in its label), and keyboard focus.
    std::string fieldText() const;
    void setFieldText(std::string text);
    void focus();

    // Audio source: play restarts it from the beginning at the current pitch factor.
    void play();
    void stop();
    bool isPlaying() const;
    float pitch() const;
    void setPitch(float p);

    // The app's own components, keyed by type.
    template <class T>
    T* component() const;
    template <class T>
    T& addComponent(std::unique_ptr<T> c);

private:
    Scene* scene_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// Scroll view: drags its content rectangle; the content's upper-right offset y grows as the
// content is scrolled up. Dragging keeps a velocity that decays after release (inertia).
struct ScrollPart {
    bool vertical = true;
    Obj content;
    float velocity = 0.0f;  // layout units per second, while coasting
    bool dragging = false;
};

// Text field: typed text is shown in `label`'s text part.
struct TextFieldPart {
    Obj label;
    std::string text;
    std::vector<Call> onChanged;  // after every typed character or backspace
    std::vector<Call> onEnd;      // return pressed
};

// Plays audio sources. The scene forwards play/stop to it; the engine supplies the real one.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void play(std::uint64_t sourceKey, const std::string& clip, float pitch) = 0;
    virtual void stop(std::uint64_t sourceKey) = 0;
    virtual bool isPlaying(std::uint64_t sourceKey) const = 0;
};

// One object's storage. Engine modules (layout, drawing, input, scene file) read it directly;
// the app goes through Obj.
struct SceneNode {
    std::uint32_t generation = 1;
    bool alive = false;
    std::string name;
    bool active = true;
    std::uint32_t parent = kNoNode;
    std::vector<std::uint32_t> children;  // drawing order: later children draw on top
    Vec3 position{};                      // x, y only without a rect (a rect's place is its offsets); z always
    Vec3 scale{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;
    std::optional<RectPart> rect;
    std::optional<ImagePart> image;
    std::optional<TextPart> text;
    std::optional<GroupPart> group;
    std::optional<ButtonPart> button;
    std::optional<PointerAreaPart> pointerArea;
    std::optional<ScrollPart> scroll;
    std::optional<TextFieldPart> textField;
    std::optional<AudioPart> audio;
    std::vector<std::pair<const void*, std::unique_ptr<Component>>> components;  // keyed by type tag

    static constexpr std::uint32_t kNoNode = 0xffffffffu;
};

// A tag per component type, for keying components without RTTI.
template <class T>
const void* componentTag() {
    static const char tag = 0;
    return &tag;
}

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The root every drawn object hangs under; it fills the screen.
    Obj root() const;

    // A new object under `parent` (the root when empty).
    Obj create(std::string name, const Obj& parent = {});
    // A detached object: not under the root, never drawn or hit, findable as a template.
    Obj createTemplate(std::string name);
    Obj templateNamed(std::string_view name) const;

    // Copies `original` and its whole subtree under `parent` (the original's parent when empty).
    // Handles inside the copy that pointed into the original subtree point to the copies.
    Obj instantiate(const Obj& original, const Obj& parent = {});
    // Destroys the object and its subtree; their handles read as empty from now on.
    void destroy(const Obj& obj);

    // The first object named `name` in drawing order under the root (templates excluded).
    Obj find(std::string_view name) const;
    // "a/b/c": names from the root's children down.
    Obj findPath(std::string_view path) const;
    // The path of names from the root ("a/b/c").
    std::string pathOf(const Obj& obj) const;

    // Every live object under the root, in drawing order (parents before children).
    std::vector<Obj> drawOrder() const;
    std::size_t objectCount() const;

    // The screen in layout units; the root's rectangle. Set by the engine when the screen changes.
    void setCanvasSize(Vec2 size) { canvas_ = size; }
    Vec2 canvasSize() const { return canvas_; }

    void setAudioPlayer(AudioPlayer* player) { audio_ = player; }
    AudioPlayer* audioPlayer() const { return audio_; }

    // The focused text field, if any.
    Obj focusedField() const { return focused_; }
    void setFocusedField(const Obj& o) { focused_ = o; }

    // Raw access for the engine's own modules (layout, drawing, input, scene file).
    SceneNode* node(const Obj& obj) const;
    SceneNode* nodeAt(std::uint32_t index) const;
    Obj handle(std::uint32_t index) const { return makeHandle(index); }

private:
    friend class Obj;
    std::vector<std::unique_ptr<SceneNode>> nodes_;
    std::vector<std::uint32_t> free_;
    std::uint32_t root_ = 0;
    std::vector<std::uint32_t> templates_;
    AudioPlayer* audio_ = nullptr;
    Obj focused_;
    Vec2 canvas_{900.0f, 1600.0f};
    Obj makeHandle(std::uint32_t index) const;
    std::uint32_t allocate(std::string name);
    void release(std::uint32_t index);
};

}  // namespace pb

namespace pb {

template <class T>
T* Obj::component() const {
    SceneNode* n = scene_ ? scene_->node(*this) : nullptr;
    if (!n) return nullptr;
    for (auto& [tag, c] : n->components)
        if (tag == componentTag<T>()) return static_cast<T*>(c.get());
    return nullptr;
}

template <class T>
T& Obj::addComponent(std::unique_ptr<T> c) {
    SceneNode* n = scene_ ? scene_->node(*this) : nullptr;
    if (!n) {  // an empty handle keeps nothing: the component is dropped at the next such call
        static thread_local std::unique_ptr<T> discarded;
        discarded = std::move(c);
        return *discarded;
    }
    T* raw = c.get();
    for (auto& [tag, existing] : n->components)
        if (tag == componentTag<T>()) {
            existing = std::move(c);
            return *raw;
        }
    n->components.emplace_back(componentTag<T>(), std::move(c));
    return *raw;
}

}  // namespace pb
