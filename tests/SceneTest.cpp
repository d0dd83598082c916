/*
 * Drives a Scene through its handles and checks what can be read back after building trees,
 * moving, destroying and copying objects, laying out rectangles, focusing fields and playing
 * sounds. A test creates objects or templates, changes them through Obj values, then compares
 * names, parents, positions or parts. Links and Other are components hung on copied objects to
 * exercise clone and remap, and FakePlayer keeps what the scene forwards to its audio player.
 * Tests share no state, so they can run in any order.
 */
#include "platform/Scene.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/Layout.h"

namespace pb {
namespace {

// An app component holding handles, one of them usually outside the copied subtree.
struct Links final : Component {
    // The copy test points this into the copied subtree, so after a copy it has to name the copied
    // object and not the original.
    Obj inside;
    Obj outside;
    int value = 0;
    // The member-wise copy still holds the original's handles. A clone is only right once remap
    // has run on it.
    std::unique_ptr<Component> clone() const override { return std::make_unique<Links>(*this); }
    // Both handles go through the same map, so this component need not know which lies inside the
    // subtree. The copy test expects the map to return a handle from outside unchanged.
    void remap(const HandleRemap& r) override {
        inside = r.map(inside);
        outside = r.map(outside);
    }
};

// A second component type without handles. Placed on the same object as Links, it checks that a
// lookup by type finds each of the two.
struct Other final : Component {
    std::unique_ptr<Component> clone() const override { return std::make_unique<Other>(*this); }
    void remap(const HandleRemap&) override {}
};

// Records what the scene forwards.
struct FakePlayer final : AudioPlayer {
    // Maps a source's key to its clip and pitch. Playing the same key again overwrites the entry,
    // so a source has at most one.
    std::map<std::uint64_t, std::pair<std::string, float>> playing;
    std::vector<std::uint64_t> stopped;
    void play(std::uint64_t key, const std::string& clip, float pitch) override { playing[key] = {clip, pitch}; }
    // Erasing an absent key does nothing, so a stop for a source that never played is harmless
    // here.
    void stop(std::uint64_t key) override {
        playing.erase(key);
        stopped.push_back(key);
    }
    bool isPlaying(std::uint64_t key) const override { return playing.count(key) != 0; }
};

// Keeps the order of the input, so comparing the result checks sibling or drawing order as well as
// membership.
std::vector<std::string> names(const std::vector<Obj>& objs) {
    std::vector<std::string> out;
    for (const Obj& o : objs) out.push_back(o.name());
    return out;
}

// A handle to nothing reads neutral values, and these are not all zero: scale is 1 on each axis
// and group opacity is 1, so multiplying by them changes nothing.
TEST(SceneHandles, DefaultHandleReadsEmptyAndIgnoresWrites) {
    Obj o;
    EXPECT_FALSE(o.alive());
    EXPECT_FALSE(o);
    EXPECT_EQ(o.name(), "");
    EXPECT_FALSE(o.activeSelf());
    EXPECT_FALSE(o.activeInHierarchy());
    EXPECT_EQ(o.localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(o.rect(), nullptr);
    EXPECT_EQ(o.component<Links>(), nullptr);
    EXPECT_EQ(o.groupOpacity(), 1.0f);
    o.setName("x");
    o.setActive(true);
    o.setLocalPosition({1, 2, 3});
    o.setFieldText("t");
    o.play();
    o.addText().text = "nowhere";  // adding a part to nothing must not crash or stick
    o.addRect().offsetMax = {5, 5};
    o.addComponent(std::make_unique<Other>());
    // The add calls above returned references that could be written to, yet nothing written there
    // may show up through the handle afterwards.
    EXPECT_EQ(o.text(), nullptr);
    EXPECT_EQ(o.labelText(), "");
    EXPECT_EQ(o.name(), "");
    EXPECT_EQ(o.localPosition(), (Vec3{}));
}

TEST(SceneHandles, DestroyedSubtreeAndReusedSlotReadEmpty) {
    Scene s;
    // Counted before anything is created, because a new scene may already hold objects such as its
    // root. Later checks compare against this number and not against zero.
    const std::size_t base = s.objectCount();
    Obj a = s.create("a");
    Obj b = s.create("b", a);
    Obj c = s.create("c", b);
    b.addText().text = "hello";
    EXPECT_EQ(s.objectCount(), base + 3);

    // Only a is named, but b and c hang below it and must go too, which brings the count from base
    // + 3 back to base.
    s.destroy(a);
    for (const Obj& o : {a, b, c}) {
        EXPECT_FALSE(o.alive());
        EXPECT_EQ(o.name(), "");
        EXPECT_EQ(o.text(), nullptr);
        EXPECT_EQ(s.node(o), nullptr);
    }
    EXPECT_EQ(s.objectCount(), base);
    EXPECT_TRUE(s.root().children().empty());

    // New objects reuse the freed slots; the old handles must not see them.
    std::set<std::uint32_t> oldSlots{a.index(), b.index(), c.index()};
    Obj d = s.create("d");
    Obj e = s.create("e");
    Obj f = s.create("f");
    // Checks membership only, so the order in which freed slots are handed out stays open. Since
    // the indices repeat, an index alone cannot tell an old handle from a new one.
    for (const Obj& o : {d, e, f}) EXPECT_TRUE(oldSlots.count(o.index())) << o.name();
    for (const Obj& o : {a, b, c}) {
        EXPECT_FALSE(o.alive());
        EXPECT_EQ(o.name(), "");
        // The result is ignored; the call only has to return on a dead handle without crashing.
        o.parent();
        EXPECT_TRUE(o.children().empty());
    }
    Obj stale = a;
    stale.setName("renamed");
    stale.setParent(d);
    s.destroy(stale);  // a stale handle destroys nothing
    EXPECT_TRUE(d.alive() && e.alive() && f.alive());
    // One of the new objects now sits in the slot that stale points at. Unchanged names and order
    // show that the rename, the move and the destroy did not reach it.
    EXPECT_EQ(names(s.root().children()), (std::vector<std::string>{"d", "e", "f"}));
}

TEST(SceneHandles, RootCannotBeDestroyedOrMoved) {
    Scene s;
    Obj a = s.create("a");
    s.destroy(s.root());
    EXPECT_TRUE(s.root().alive());
    // The object a is a child of the root, so this move would close a loop. It is ignored, and the
    // root still has no living parent.
    s.root().setParent(a);
    EXPECT_FALSE(s.root().parent().alive());
    EXPECT_EQ(a.parent(), s.root());
}

TEST(SceneTree, ActiveOwnVersusEffective) {
    Scene s;
    Obj a = s.create("a");
    Obj b = s.create("b", a);
    Obj c = s.create("c", b);
    // Clears only a's own flag. The flags of b and c stay on, but both read as inactive in the
    // hierarchy because an ancestor is off.
    a.hide();
    EXPECT_FALSE(a.activeSelf());
    EXPECT_TRUE(b.activeSelf());
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_FALSE(c.activeInHierarchy());
    a.show();
    c.hide();
    EXPECT_TRUE(b.activeInHierarchy());
    EXPECT_FALSE(c.activeInHierarchy());

    // Templates are never on screen, whatever their flags say.
    Obj t = s.createTemplate("t");
    Obj tc = s.create("tc", t);
    EXPECT_TRUE(t.activeSelf());
    EXPECT_FALSE(t.activeInHierarchy());
    EXPECT_FALSE(tc.activeInHierarchy());
}

TEST(SceneTree, ReparentKeepsLocalValuesAndRefusesCycles) {
    Scene s;
    Obj p1 = s.create("p1");
    Obj p2 = s.create("p2");
    // The two parents differ in position and scale, so a move that preserved the place on screen
    // would have to rewrite the child's local values. The checks below expect them untouched.
    p1.setLocalPosition({100, 50, 0});
    p2.setLocalPosition({-300, 20, 0});
    p2.setLocalScale({2, 2, 1});
    Obj o = s.create("o", p1);
    o.setLocalPosition({10, 20, 3});
    o.setLocalScale({0.5f, 0.25f, 1});
    o.setRotation(30);

    // A rect child whose anchors sit on the parents' pivots keeps its position too.
    Obj r = s.create("r", p1);
    r.addRect().offsetMin = {-5, -5};
    r.rect()->offsetMax = {5, 5};
    r.setLocalPosition({7, 8, 0});

    o.setParent(p2);
    // The second argument is the sibling index. With 0, r goes in front of o, which was moved
    // first, giving the order r, o.
    r.setParent(p2, 0);
    EXPECT_EQ(o.parent(), p2);
    EXPECT_EQ(o.localPosition(), (Vec3{10, 20, 3}));
    EXPECT_EQ(o.localScale(), (Vec3{0.5f, 0.25f, 1}));
    EXPECT_EQ(o.rotation(), 30.0f);
    EXPECT_EQ(r.localPosition(), (Vec3{7, 8, 0}));
    EXPECT_EQ(r.size(), (Vec2{10, 10}));
    EXPECT_EQ(names(p2.children()), (std::vector<std::string>{"r", "o"}));
    EXPECT_EQ(r.siblingIndex(), 0);
    EXPECT_TRUE(p1.children().empty());

    // Not under itself, not under its own descendant.
    Obj deep = s.create("deep", o);
    // Either move would cut o off from the root in a loop, and a walk up the parents would never
    // end. A refused move leaves the old parent in place.
    o.setParent(o);
    o.setParent(deep);
    EXPECT_EQ(o.parent(), p2);
    EXPECT_EQ(deep.parent(), o);

    // Moving a template into the tree makes it an ordinary object.
    Obj t = s.createTemplate("t");
    t.setParent(p1);
    EXPECT_FALSE(s.templateNamed("t").alive());
    // The handle taken while it was a template still equals the one found in the tree, so the move
    // keeps the object's identity.
    EXPECT_EQ(s.find("t"), t);
}

TEST(SceneTree, FindFollowsDrawingOrderAndSkipsTemplates) {
    Scene s;
    Obj a = s.create("a");
    Obj a1 = s.create("x", a);      // first "x" in drawing order (depth first)
    Obj a2 = s.create("dup", a1);
    Obj b = s.create("b");
    Obj b1 = s.create("x", b);
    Obj t = s.createTemplate("only");
    s.create("inTemplate", t);
    (void)a2;
    (void)b1;
    EXPECT_EQ(s.find("x"), a1);
    EXPECT_EQ(s.find("dup"), a2);
    EXPECT_FALSE(s.find("only").alive());
    EXPECT_FALSE(s.find("inTemplate").alive());
    EXPECT_EQ(s.templateNamed("only"), t);
    // A path can reach the second "x", which a search by name passes over because a/x is drawn
    // earlier.
    EXPECT_EQ(s.findPath("b/x"), b1);
    EXPECT_EQ(s.findPath("a/x/dup"), a2);
    // Each path step must be a direct child. Here dup is a grandchild of a, so the path has to
    // name x in between.
    EXPECT_FALSE(s.findPath("a/dup").alive());
    EXPECT_FALSE(s.findPath("b/x/").alive());
    EXPECT_FALSE(s.findPath("").alive());
    EXPECT_EQ(s.pathOf(a2), "a/x/dup");
    EXPECT_EQ(s.pathOf(s.root()), "");
    // Searches at any depth, while child looks one level down and so does not find dup from a.
    EXPECT_EQ(a.findDescendant("dup"), a2);
    EXPECT_EQ(a.child("x"), a1);
    EXPECT_FALSE(a.child("dup").alive());
    EXPECT_EQ(names(s.drawOrder()), (std::vector<std::string>{"a", "x", "dup", "b", "x"}));
}

TEST(SceneCopy, SubtreeCopiedWithInternalHandlesRemapped) {
    Scene s;
    Obj outsider = s.create("outsider");
    Obj orig = s.create("row");
    orig.addRect().offsetMax = {100, 40};
    orig.addImage().color = {1, 2, 3, 4};
    orig.addButton().calls.push_back({"Open", std::int32_t{3}});
    // Runtime callbacks are left out of a copy, whereas the entries in calls are carried over.
    // Whoever copies a button has to attach its callbacks again.
    orig.button()->runtime.push_back([] {});
    Obj content = s.create("content", orig);
    Obj label = s.create("label", content);
    label.addText().text = "old";
    // The built-in parts hold handles as well. These two point inside the subtree and must be
    // remapped just like those in Links.
    orig.addScroll().content = content;
    orig.addTextField().label = label;
    auto links = std::make_unique<Links>();
    links->inside = label;
    links->outside = outsider;
    links->value = 7;
    content.addComponent(std::move(links));
    content.addComponent(std::make_unique<Other>());
    content.hide();

    Obj parent = s.create("parent");
    Obj copy = s.instantiate(orig, parent);
    ASSERT_TRUE(copy.alive());
    EXPECT_EQ(copy.parent(), parent);
    EXPECT_EQ(copy.name(), "row");
    EXPECT_EQ(copy.color(), (Color{1, 2, 3, 4}));
    EXPECT_EQ(copy.rect()->offsetMax, (Vec2{100, 40}));
    ASSERT_EQ(copy.button()->calls.size(), 1u);
    EXPECT_EQ(copy.button()->calls[0].op, "Open");
    EXPECT_TRUE(copy.button()->runtime.empty());

    Obj copyContent = copy.child("content");
    Obj copyLabel = copyContent.child("label");
    ASSERT_TRUE(copyLabel.alive());
    EXPECT_NE(copyContent, content);
    EXPECT_FALSE(copyContent.activeSelf());
    EXPECT_EQ(copy.scroll()->content, copyContent);
    EXPECT_EQ(copy.textField()->label, copyLabel);
    Links* cl = copyContent.component<Links>();
    ASSERT_NE(cl, nullptr);
    EXPECT_NE(cl, content.component<Links>());
    EXPECT_EQ(cl->inside, copyLabel);
    EXPECT_EQ(cl->outside, outsider);
    EXPECT_EQ(cl->value, 7);
    EXPECT_NE(copyContent.component<Other>(), nullptr);

    // The copies are independent of the originals.
    copy.setFieldText("new");
    // The text is written through the field's label handle. Had that handle not been remapped, the
    // original label would have changed instead.
    EXPECT_EQ(copyLabel.labelText(), "new");
    EXPECT_EQ(label.labelText(), "old");
    s.destroy(orig);
    EXPECT_TRUE(copyLabel.alive());
    EXPECT_EQ(cl->outside, outsider);

    // Without a parent, a copy lands beside its original.
    Obj again = s.instantiate(copy);
    EXPECT_EQ(again.parent(), parent);
    EXPECT_EQ(again.siblingIndex(), 1);
}

TEST(SceneCopy, TemplateCopiesLandUnderTheRootOrTheGivenParent) {
    Scene s;
    Obj t = s.createTemplate("Chord");
    s.create("Name", t).addText().text = "C";
    Obj c1 = s.instantiate(t);
    Obj holder = s.create("holder");
    Obj c2 = s.instantiate(t, holder);
    EXPECT_EQ(c1.parent(), s.root());
    EXPECT_EQ(c2.parent(), holder);
    EXPECT_TRUE(c1.activeInHierarchy());
    // Three objects bear this name. The template is skipped, and c1 is drawn before the copy
    // inside holder.
    EXPECT_EQ(s.find("Chord"), c1);
    EXPECT_EQ(c2.child("Name").labelText(), "C");
    EXPECT_EQ(s.templateNamed("Chord"), t);  // the template stays a template
}

TEST(SceneCopy, CopyUnderItsOwnDescendantTerminates) {
    Scene s;
    Obj a = s.create("a");
    Obj b = s.create("b", a);
    const std::size_t before = s.objectCount();
    Obj copy = s.instantiate(a, b);
    EXPECT_EQ(copy.parent(), b);
    // Copying a and b adds exactly two objects. The new copy hangs under b, so a walk that also
    // visited it would go on copying itself forever.
    EXPECT_EQ(s.objectCount(), before + 2);
    EXPECT_EQ(names(copy.children()), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(copy.child("b").children().empty());
}

TEST(SceneParts, RectIsTheTruthForPosition) {
    Scene s;
    s.setCanvasSize({900, 1600});
    Obj panel = s.create("panel");
    RectPart& r = panel.addRect();
    r.anchorMin = {0, 1};  // top-left corner of the screen
    r.anchorMax = {0, 1};
    r.pivot = {0, 1};
    r.offsetMin = {10, -110};
    r.offsetMax = {210, -10};
    // The origin is the canvas centre, so the top-left corner is (-450, 800). The pivot is the
    // panel's own top-left corner, at offsets 10 and -10, which gives (-440, 790).
    EXPECT_EQ(panel.localPosition(), (Vec3{-440, 790, 0}));
    EXPECT_EQ(panel.size(), (Vec2{200, 100}));
    EXPECT_EQ(panel.anchoredPosition(), (Vec2{10, -10}));

    panel.setLocalPosition({0, 0, 5});
    EXPECT_EQ(panel.localPosition(), (Vec3{0, 0, 5}));
    EXPECT_EQ(panel.size(), (Vec2{200, 100}));
    // Moving the pivot to the centre puts it 450 right of and 800 below the anchor. The panel is
    // 100 tall, so its lower edge is at -800 - 100 = -900.
    EXPECT_EQ(panel.offsetMin(), (Vec2{450, -900}));

    // A taller screen moves a top-anchored rect with the top edge.
    s.setCanvasSize({900, 2000});
    // The top edge rises from 800 to 1000 and the offset of -800 stays, giving 200. The z value is
    // not part of the rectangle and remains 5.
    EXPECT_EQ(panel.localPosition(), (Vec3{0, 200, 5}));

    // An object without a rect is a point: its children lay out in a zero rectangle.
    Obj point = s.create("point");
    point.setLocalPosition({30, 40, 0});
    Obj kid = s.create("kid", point);
    RectPart& kr = kid.addRect();
    kr.anchorMin = {0, 0};
    kr.anchorMax = {1, 1};
    EXPECT_EQ(point.size(), (Vec2{}));
    EXPECT_EQ(kid.localPosition(), (Vec3{}));

    // Adding a rect keeps the object where it was.
    Obj moved = s.create("moved");
    moved.setLocalPosition({12, -34, 0});
    moved.addRect();
    EXPECT_EQ(moved.localPosition(), (Vec3{12, -34, 0}));
}

TEST(SceneParts, FieldFocusAndAudioForwarding) {
    Scene s;
    FakePlayer player;
    Obj src = s.create("G");
    src.addAudio().clip = "G4";
    src.play();  // no player yet: nothing happens
    s.setAudioPlayer(&player);
    src.setPitch(1.5f);
    src.play();
    // The index fills the upper 32 bits and the generation the lower 32: index 3 with generation 1
    // gives 12884901889. Sources that use one slot at different generations thus get different
    // keys.
    const std::uint64_t key = (std::uint64_t{src.index()} << 32) | src.generation();
    ASSERT_EQ(player.playing.count(key), 1u);
    EXPECT_EQ(player.playing[key], (std::pair<std::string, float>{"G4", 1.5f}));
    EXPECT_TRUE(src.isPlaying());
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    src.play();
    s.destroy(src);  // a destroyed source falls silent
    // Only a stop erases from this map, so finding it empty proves that destroying the source sent
    // one.
    EXPECT_TRUE(player.playing.empty());

    Obj field = s.create("field");
    Obj label = s.create("label", field);
    label.addText();
    field.addTextField().label = label;
    field.focus();
    EXPECT_EQ(s.focusedField(), field);
    field.setFieldText("abc");
    EXPECT_EQ(field.fieldText(), "abc");
    EXPECT_EQ(label.labelText(), "abc");
    s.destroy(field);
    EXPECT_FALSE(s.focusedField().alive());
    // The focus is reset to the default handle, not left as a stale handle to the destroyed field.
    EXPECT_EQ(s.focusedField(), Obj{});
}

}  // namespace
}  // namespace pb
