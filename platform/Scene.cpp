/*
 * Stores the objects of a scene in numbered slots and carries out what handles to them ask for.
 * Each Obj call resolves its index and generation through Scene::node(), so a handle to a
 * destroyed object reads defaults and writes nothing. Parent and child links are slot indices kept
 * on both sides, and creating, moving, copying and destroying must update the two together.
 * Destroyed slots are emptied, given a new generation and queued for reuse. Copying works in two
 * passes, nodes first and handles second, while lookups by name walk the tree in drawing order.
 */
#include "platform/Scene.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Layout.h"

namespace pb {

namespace {

// name() returns a reference, so an empty handle needs a string that outlives the call.
const std::string kNoName;

// What add* hands out on an empty handle: a fresh part that belongs to nothing, so writes to
// it vanish as every other write through an empty handle does.
template <class Part>
Part& discarded() {
    // One instance exists per part type and thread. A reference to it stays usable, but the next
    // discarded call for the same type on that thread resets what it refers to.
    static thread_local Part part;
    part = Part{};
    return part;
}

// Packs the slot index into the high 32 bits and the generation into the low 32. Index 3 with
// generation 2 gives 3 * 2^32 + 2 = 12884901890. Because the generation takes part, an object that
// later reuses the slot has a different key and cannot stop or query its predecessor's sound.
std::uint64_t sourceKey(const Obj& o) {
    return (static_cast<std::uint64_t>(o.index()) << 32) | o.generation();
}

// Original index → copy index for one instantiate() call.
class IndexRemap final : public HandleRemap {
public:
    IndexRemap(const Scene& scene, std::unordered_map<std::uint32_t, std::uint32_t> map)
        : scene_(scene), map_(std::move(map)) {}
    Obj map(const Obj& original) const override {
        // Handles that are empty, stale or from another scene pass through untouched. Without the
        // scene check, an equal index in another scene would be mistaken for a copied object.
        if (!original.alive() || original.scene() != &scene_) return original;
        const auto it = map_.find(original.index());
        return it == map_.end() ? original : scene_.handle(it->second);
    }

private:
    const Scene& scene_;
    std::unordered_map<std::uint32_t, std::uint32_t> map_;
};

}  // namespace

// --- Obj --------------------------------------------------------------------------------------

bool Obj::alive() const { return scene_ && scene_->node(*this) != nullptr; }

// Declares `n` in the calling method and returns `fallback` when the handle is empty or stale;
// void methods pass nothing. A fallback containing commas inside braces needs its own parentheses,
// as in localScale(), or the preprocessor splits it into several arguments.
#define PB_NODE_OR(fallback)                                 \
    SceneNode* n = scene_ ? scene_->node(*this) : nullptr; \
    if (!n) return fallback

const std::string& Obj::name() const {
    PB_NODE_OR(kNoName);
    return n->name;
}

void Obj::setName(std::string name) {
    PB_NODE_OR();
    n->name = std::move(name);
}

bool Obj::activeSelf() const {
    PB_NODE_OR(false);
    return n->active;
}

bool Obj::activeInHierarchy() const {
    PB_NODE_OR(false);
    const std::uint32_t root = scene_->root().index();
    // Tests the object itself, then each ancestor up to and including the root, so one inactive
    // ancestor is enough to answer false. The object's own flag stays as it was, which is why
    // showing a parent again restores its children's earlier states.
    for (std::uint32_t i = index_;; i = n->parent) {
        n = scene_->nodeAt(i);
        if (!n->active) return false;
        if (i == root) return true;
        if (n->parent == SceneNode::kNoNode) return false;  // a template: never drawn
    }
}

void Obj::setActive(bool active) {
    PB_NODE_OR();
    n->active = active;
}

Obj Obj::parent() const {
    PB_NODE_OR({});
    return n->parent == SceneNode::kNoNode ? Obj{} : scene_->handle(n->parent);
}

void Obj::setParent(const Obj& parent, int index) {
    PB_NODE_OR();
    // A handle without a scene means the root. A stale handle or one from another scene does have
    // a scene, fails the lookup below, and leaves the object where it is.
    const Obj target = parent.scene() ? parent : scene_->root();
    SceneNode* p = scene_->node(target);
    if (!p || index_ == scene_->root().index()) return;
    // No object may become its own ancestor.
    for (std::uint32_t i = target.index(); i != SceneNode::kNoNode; i = scene_->nodeAt(i)->parent)
        if (i == index_) return;

    // An object without a parent is listed in templates_, so giving it one must take it off that
    // list; otherwise templateNamed() would still find it.
    if (n->parent == SceneNode::kNoNode) {
        auto& t = scene_->templates_;
        t.erase(std::remove(t.begin(), t.end(), index_), t.end());
    } else {
        auto& siblings = scene_->nodeAt(n->parent)->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), index_), siblings.end());
    }
    // The insert position is worked out after the removal, since both lists may be the same vector
    // and the erase would invalidate an earlier iterator. `index` therefore counts without the
    // moved object: moving A to 2 in [A, B, C] leaves [B, C], then gives [B, C, A]. A negative or
    // too large index appends.
    auto& kids = p->children;
    const auto at = (index < 0 || static_cast<std::size_t>(index) > kids.size())
                        ? kids.end()
                        : kids.begin() + index;
    kids.insert(at, index_);
    n->parent = target.index();
}

std::vector<Obj> Obj::children() const {
    PB_NODE_OR({});
    std::vector<Obj> out;
    out.reserve(n->children.size());
    for (std::uint32_t c : n->children) out.push_back(scene_->handle(c));
    return out;
}

Obj Obj::child(std::string_view name) const {
    PB_NODE_OR({});
    for (std::uint32_t c : n->children)
        if (scene_->nodeAt(c)->name == name) return scene_->handle(c);
    return {};
}

int Obj::siblingIndex() const {
    PB_NODE_OR(-1);
    if (n->parent == SceneNode::kNoNode) return -1;
    const auto& kids = scene_->nodeAt(n->parent)->children;
    return static_cast<int>(std::find(kids.begin(), kids.end(), index_) - kids.begin());
}

Obj Obj::findDescendant(std::string_view name) const {
    PB_NODE_OR({});
    // Depth first: a child is tested, then its whole subtree, before the next sibling. A deep
    // match under the first child therefore wins over a direct second child of the same name;
    // child() looks at direct children alone.
    for (std::uint32_t c : n->children) {
        if (scene_->nodeAt(c)->name == name) return scene_->handle(c);
        if (Obj found = scene_->handle(c).findDescendant(name)) return found;
    }
    return {};
}

Vec3 Obj::localPosition() const {
    PB_NODE_OR({});
    if (!n->rect) return n->position;
    // With a rect, x and y are computed from its anchors and offsets in the parent's frame, so
    // they can change when the parent or the canvas is resized. Only z comes from the stored
    // position.
    const ObjectFrame pf = parentFrame(*scene_, index_, scene_->canvasSize());
    const Vec2 p = layoutRect(*n->rect, pf.size, pf.pivot).pivotPos;
    return {p.x, p.y, n->position.z};
}

void Obj::setLocalPosition(Vec3 p) {
    PB_NODE_OR();
    n->position.z = p.z;
    if (!n->rect) {
        n->position = p;
        return;
    }
    // The rect's offsets hold the place, so the stored x and y are left alone; localPosition()
    // does not read them while a rect exists.
    const ObjectFrame pf = parentFrame(*scene_, index_, scene_->canvasSize());
    placeRect(*n->rect, pf.size, pf.pivot, {p.x, p.y});
}

Vec3 Obj::localScale() const {
    PB_NODE_OR((Vec3{1.0f, 1.0f, 1.0f}));
    return n->scale;
}

void Obj::setLocalScale(Vec3 s) {
    PB_NODE_OR();
    n->scale = s;
}

float Obj::rotation() const {
    PB_NODE_OR(0.0f);
    return n->rotation;
}

void Obj::setRotation(float degrees) {
    PB_NODE_OR();
    n->rotation = degrees;
}

// Generates an accessor and an adder for one optional part. The accessor's pointer aims into the
// node itself, so it must not be kept past the object's destruction. The adder returns an existing
// part with its values intact and default-constructs one only when it is missing. addRect() is
// written out by hand because a new rect also has to be placed.
#define PB_PART(Type, accessor, adder, field)    \
    Type* Obj::accessor() const {                \
        PB_NODE_OR(nullptr);                     \
        return n->field ? &*n->field : nullptr;  \
    }                                            \
    Type& Obj::adder() {                         \
        SceneNode* n = scene_ ? scene_->node(*this) : nullptr; \
        if (!n) return discarded<Type>();        \
        if (!n->field) n->field.emplace();       \
        return *n->field;                        \
    }

PB_PART(ScrollPart, scroll, addScroll, scroll)
PB_PART(TextFieldPart, textField, addTextField, textField)
PB_PART(ImagePart, image, addImage, image)
PB_PART(TextPart, text, addText, text)
PB_PART(GroupPart, group, addGroup, group)
PB_PART(ButtonPart, button, addButton, button)
PB_PART(PointerAreaPart, pointerArea, addPointerArea, pointerArea)
PB_PART(AudioPart, audio, addAudio, audio)
#undef PB_PART

RectPart* Obj::rect() const {
    PB_NODE_OR(nullptr);
    return n->rect ? &*n->rect : nullptr;
}

// A new rect keeps the object where it was: its zero-size rectangle is placed at the old position.
RectPart& Obj::addRect() {
    SceneNode* n = scene_ ? scene_->node(*this) : nullptr;
    if (!n) return discarded<RectPart>();
    if (!n->rect) {
        n->rect.emplace();
        // The offsets are derived from the position held before the rect existed; without this
        // step the object would jump to its anchors.
        const ObjectFrame pf = parentFrame(*scene_, index_, scene_->canvasSize());
        placeRect(*n->rect, pf.size, pf.pivot, {n->position.x, n->position.y});
    }
    return *n->rect;
}

std::string Obj::labelText() const {
    PB_NODE_OR({});
    return n->text ? n->text->text : std::string();
}

void Obj::setLabelText(std::string text) {
    PB_NODE_OR();
    if (n->text) n->text->text = std::move(text);
}

Color Obj::color() const {
    PB_NODE_OR({});
    return n->image ? n->image->color : Color{};
}

void Obj::setColor(Color c) {
    PB_NODE_OR();
    if (n->image) n->image->color = c;
}

float Obj::groupOpacity() const {
    PB_NODE_OR(1.0f);
    return n->group ? n->group->opacity : 1.0f;
}

void Obj::setGroupOpacity(float o) {
    PB_NODE_OR();
    if (n->group) n->group->opacity = o;
}

// Without a rect the anchored position is the plain local position.
Vec2 Obj::anchoredPosition() const {
    PB_NODE_OR({});
    // The pb:: qualifier is needed because the member function of the same name hides the free
    // one.
    return n->rect ? pb::anchoredPosition(*n->rect) : Vec2{n->position.x, n->position.y};
}

void Obj::setAnchoredPosition(Vec2 p) {
    PB_NODE_OR();
    if (n->rect) {
        pb::setAnchoredPosition(*n->rect, p);
    } else {
        n->position.x = p.x;
        n->position.y = p.y;
    }
}

Vec2 Obj::offsetMin() const {
    PB_NODE_OR({});
    return n->rect ? n->rect->offsetMin : Vec2{};
}

void Obj::setOffsetMin(Vec2 v) {
    PB_NODE_OR();
    if (n->rect) n->rect->offsetMin = v;
}

Vec2 Obj::offsetMax() const {
    PB_NODE_OR({});
    return n->rect ? n->rect->offsetMax : Vec2{};
}

void Obj::setOffsetMax(Vec2 v) {
    PB_NODE_OR();
    if (n->rect) n->rect->offsetMax = v;
}

Vec2 Obj::size() const {
    PB_NODE_OR({});
    return objectFrame(*scene_, index_, scene_->canvasSize()).size;
}

void Obj::setScrollVertical(bool on) {
    PB_NODE_OR();
    if (n->scroll) n->scroll->vertical = on;
}

std::string Obj::fieldText() const {
    PB_NODE_OR({});
    return n->textField ? n->textField->text : std::string();
}

void Obj::setFieldText(std::string text) {
    PB_NODE_OR();
    if (!n->textField) return;
    // The label gets its copy first, because the move on the next line leaves `text` unspecified.
    // The field's onChanged calls are not run from here.
    n->textField->label.setLabelText(text);
    n->textField->text = std::move(text);
}

void Obj::focus() {
    PB_NODE_OR();
    if (n->textField) scene_->setFocusedField(*this);
}

void Obj::play() {
    PB_NODE_OR();
    if (n->audio && scene_->audioPlayer()) scene_->audioPlayer()->play(sourceKey(*this), n->audio->clip, n->audio->pitch);
}

void Obj::stop() {
    PB_NODE_OR();
    if (n->audio && scene_->audioPlayer()) scene_->audioPlayer()->stop(sourceKey(*this));
}

bool Obj::isPlaying() const {
    PB_NODE_OR(false);
    return n->audio && scene_->audioPlayer() && scene_->audioPlayer()->isPlaying(sourceKey(*this));
}

float Obj::pitch() const {
    PB_NODE_OR(1.0f);
    return n->audio ? n->audio->pitch : 1.0f;
}

// Takes effect at the next play(), which restarts the source anyway.
void Obj::setPitch(float p) {
    PB_NODE_OR();
    if (n->audio) n->audio->pitch = p;
}

#undef PB_NODE_OR

// --- Scene ------------------------------------------------------------------------------------

Scene::Scene() { root_ = allocate("root"); }

Scene::~Scene() = default;

Obj Scene::root() const { return makeHandle(root_); }

// Stamps the slot's current generation into the handle, so an index kept across a destroy() would
// yield whichever object occupies the slot now. Code that outlives a single operation should hold
// an Obj, not an index.
Obj Scene::makeHandle(std::uint32_t index) const {
    if (index >= nodes_.size() || !nodes_[index]->alive) return {};
    return Obj(const_cast<Scene*>(this), index, nodes_[index]->generation);
}

// A handle resolves only if it belongs to this scene, its index is in range, and the slot is alive
// with the same generation.
SceneNode* Scene::node(const Obj& obj) const {
    if (obj.scene() != this || obj.index() >= nodes_.size()) return nullptr;
    SceneNode* n = nodes_[obj.index()].get();
    return (n->alive && n->generation == obj.generation()) ? n : nullptr;
}

// Checks the range but not whether the slot is alive, so a freed slot yields its empty node.
// kNoNode falls out of range and gives nullptr.
SceneNode* Scene::nodeAt(std::uint32_t index) const {
    return index < nodes_.size() ? nodes_[index].get() : nullptr;
}

// Takes the most recently freed slot, or adds one. Nodes are held by pointer, so growing nodes_
// does not move them and part pointers already handed out stay valid. The new node is linked to
// nothing: the caller must record it under a parent or in templates_.
std::uint32_t Scene::allocate(std::string name) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(std::make_unique<SceneNode>());
    }
    SceneNode& n = *nodes_[index];
    n.alive = true;
    n.name = std::move(name);
    return index;
}

// Empties the slot for reuse; the new generation makes every old handle read as empty.
void Scene::release(std::uint32_t index) {
    std::uint32_t generation = nodes_[index]->generation + 1;
    // Generations start at 1, and the counter skips 0 when it wraps, so no node ever carries the 0
    // of a default-constructed handle.
    if (generation == 0) generation = 1;
    auto fresh = std::make_unique<SceneNode>();
    fresh->generation = generation;
    // Swap first: a component's destructor then sees the object already gone.
    std::swap(nodes_[index], fresh);
    free_.push_back(index);
}

Obj Scene::create(std::string name, const Obj& parent) {
    // A stale parent makes the call fail with an empty handle instead of silently placing the
    // object under the root.
    if (parent.scene() && !node(parent)) return {};
    const std::uint32_t p = parent.scene() ? parent.index() : root_;
    const std::uint32_t index = allocate(std::move(name));
    nodes_[index]->parent = p;
    nodes_[p]->children.push_back(index);
    return makeHandle(index);
}

Obj Scene::createTemplate(std::string name) {
    const std::uint32_t index = allocate(std::move(name));
    templates_.push_back(index);
    return makeHandle(index);
}

// Searches only the detached objects themselves, not their descendants, and returns the first
// match in list order.
Obj Scene::templateNamed(std::string_view name) const {
    for (std::uint32_t t : templates_)
        if (nodes_[t]->name == name) return makeHandle(t);
    return {};
}

Obj Scene::instantiate(const Obj& original, const Obj& parent) {
    const SceneNode* src = node(original);
    if (!src || original.index() == root_) return {};
    if (parent.scene() && !node(parent)) return {};
    // With no parent given, the copy becomes a sibling of the original. A template has no parent,
    // so its copy goes under the root and can be drawn.
    std::uint32_t parentIndex = parent.scene() ? parent.index() : src->parent;
    if (parentIndex == SceneNode::kNoNode) parentIndex = root_;

    // Copy the nodes first (pre-order), then remap handles once every copy exists.
    std::unordered_map<std::uint32_t, std::uint32_t> map;
    // Copies in the order they were made, so the front one is the copy of `original`.
    std::vector<std::uint32_t> copies;
    struct Todo {
        std::uint32_t from, toParent;
    };
    std::vector<Todo> todo{{original.index(), parentIndex}};
    while (!todo.empty()) {
        const Todo t = todo.back();
        todo.pop_back();
        const std::uint32_t c = allocate({});
        const SceneNode& s = *nodes_[t.from];
        SceneNode& d = *nodes_[c];
        d.name = s.name;
        d.active = s.active;
        d.parent = t.toParent;
        d.position = s.position;
        d.scale = s.scale;
        d.rotation = s.rotation;
        d.rect = s.rect;
        d.image = s.image;
        d.text = s.text;
        d.group = s.group;
        if (s.button) {
            // Actions added at run time belong to the original's owner, not to the copy.
            d.button.emplace();
            d.button->calls = s.button->calls;
            d.button->interactable = s.button->interactable;
        }
        d.pointerArea = s.pointerArea;
        d.scroll = s.scroll;
        // The copy starts at rest, even if the original is being dragged or is coasting at this
        // moment.
        if (d.scroll) {
            d.scroll->velocity = 0.0f;
            d.scroll->dragging = false;
        }
        d.textField = s.textField;
        d.audio = s.audio;
        // Cloned components may still hold handles to the originals; the second pass below
        // redirects them.
        for (const auto& [tag, comp] : s.components) d.components.emplace_back(tag, comp->clone());
        // The top copy joins its parent only at the end: the parent may lie inside the subtree.
        if (!copies.empty()) nodes_[t.toParent]->children.push_back(c);
        map[t.from] = c;
        copies.push_back(c);
        // Children are pushed in reverse so they are copied, and appended, in order.
        for (auto it = s.children.rbegin(); it != s.children.rend(); ++it) todo.push_back({*it, c});
    }
    nodes_[parentIndex]->children.push_back(copies.front());
    const IndexRemap remap(*this, std::move(map));
    // If object 5 with child 7 was copied to 9 and 10, a scroll part on 9 still names 7 as its
    // content and is switched to 10 here. Handles to objects outside the subtree stay shared with
    // the original. Doing this during the first pass would miss targets not yet copied.
    for (std::uint32_t c : copies) {
        SceneNode& d = *nodes_[c];
        if (d.scroll) d.scroll->content = remap.map(d.scroll->content);
        if (d.textField) d.textField->label = remap.map(d.textField->label);
        for (auto& [tag, comp] : d.components) comp->remap(remap);
    }
    return makeHandle(copies.front());
}

void Scene::destroy(const Obj& obj) {
    SceneNode* n = node(obj);
    if (!n || obj.index() == root_) return;
    // The object is unlinked first, so no child list or template list is left holding an index
    // that is about to be reused.
    if (n->parent == SceneNode::kNoNode) {
        templates_.erase(std::remove(templates_.begin(), templates_.end(), obj.index()), templates_.end());
    } else {
        auto& siblings = nodes_[n->parent]->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), obj.index()), siblings.end());
    }
    // The list grows while it is walked, which collects the whole subtree level by level. It is
    // indexed because push_back may reallocate and invalidate iterators.
    std::vector<std::uint32_t> doomed{obj.index()};
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (std::uint32_t c : nodes_[doomed[i]]->children) doomed.push_back(c);
    // Focus and sound are cleared while the nodes are still alive, since makeHandle() returns an
    // empty handle for a freed slot and the audio key needs the old generation. Releasing waits
    // for a loop of its own.
    for (std::uint32_t i : doomed) {
        const Obj h = makeHandle(i);
        if (focused_ == h) focused_ = {};
        if (nodes_[i]->audio && audio_) audio_->stop(sourceKey(h));
    }
    for (std::uint32_t i : doomed) release(i);
}

// Inactive objects are found too. Each call builds the full drawing order before scanning it, so
// repeated lookups are better served by keeping the handle.
Obj Scene::find(std::string_view name) const {
    for (const Obj& o : drawOrder())
        if (nodes_[o.index()]->name == name) return o;
    return {};
}

// For "a/b" the first turn looks up "a" under the root and cuts the path to "b"; the second finds
// no slash, looks up "b" and stops. Each step takes the first child of that name and never tries a
// later sibling with the same name. An empty path leaves `at` on the root, which is returned as an
// empty handle.
Obj Scene::findPath(std::string_view path) const {
    Obj at = root();
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        at = at.child(part);
        if (!at) return {};
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        if (path.empty()) return {};  // a trailing '/' names nothing
    }
    return at == root() ? Obj{} : at;
}

// Collects names upwards and writes them in reverse. The root yields an empty string, and a path
// inside a template starts with the template's name. Siblings may share a name, so findPath() on
// the result can lead to a different object.
std::string Scene::pathOf(const Obj& obj) const {
    const SceneNode* n = node(obj);
    if (!n) return {};
    std::vector<const std::string*> names;
    for (std::uint32_t i = obj.index(); i != root_ && i != SceneNode::kNoNode; i = nodes_[i]->parent)
        names.push_back(&nodes_[i]->name);
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += **it;
    }
    return out;
}

std::vector<Obj> Scene::drawOrder() const {
    std::vector<Obj> out;
    // Children go onto the stack in reverse so the first is popped first. With children [A, B] and
    // C under A, the stack runs [B, A], then [B, C], giving A, C, B. The root is left out, while
    // inactive objects are included.
    std::vector<std::uint32_t> stack(nodes_[root_]->children.rbegin(), nodes_[root_]->children.rend());
    while (!stack.empty()) {
        const std::uint32_t i = stack.back();
        stack.pop_back();
        out.push_back(makeHandle(i));
        const auto& kids = nodes_[i]->children;
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return out;
}

// Counts every slot in use, including the root and the templates, so a new scene reports 1.
std::size_t Scene::objectCount() const { return nodes_.size() - free_.size(); }

}  // namespace pb
