// The pointer state machine on a hand-built scene: which target a press reaches, when a
// button fires, pointer areas, cancelled presses, scroll views and text fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Layout.h"
#include "platform/PointerInput.h"
#include "platform/Scene.h"

namespace pb {
namespace {

// A 900 × 1600 screen: one pixel is one layout unit, pixel (450, 800) is layout (0, 0).
class PointerInputTest : public ::testing::Test {
protected:
    // The screen and the canvas get the same size that px() assumes; if one changed alone, presses
    // would land beside the boxes.
    PointerInputTest() : input(scene, [this](const Call& c) { onCall(c); }) {
        input.setScreen(ScreenFit::forScreen(900, 1600));
        scene.setCanvasSize({900, 1600});
    }

    // A rectangle centred at `c` (in the parent's frame, from its centre) of size `s`.
    Obj box(const std::string& name, Vec2 c, Vec2 s, const Obj& parent = {}) {
        Obj o = scene.create(name, parent);
        RectPart& r = o.addRect();
        // Half the size is taken on both sides of the centre: c = {50, 0} with s = {300, 300}
        // gives -100 to 200 across and -150 to 150 in height.
        r.offsetMin = {c.x - s.x / 2, c.y - s.y / 2};
        r.offsetMax = {c.x + s.x / 2, c.y + s.y / 2};
        return o;
    }
    Obj button(const std::string& name, Vec2 c, Vec2 s, const Obj& parent = {}) {
        Obj o = box(name, c, s, parent);
        // The call carries the button's own name, so the calls list reads as the list of buttons
        // clicked.
        o.addButton().calls.push_back({name, {}});
        return o;
    }
    // Static, so that lambdas without captures can use it too.
    static Vec2 px(Vec2 layout) { return ScreenFit::forScreen(900, 1600).layoutToPixel(layout); }
    void tap(Vec2 at) {
        input.press(px(at));
        input.release(px(at));
    }

    virtual void onCall(const Call& c) {
        // The op is recorded before it is acted on, so a call that destroys its own object still
        // appears in the list. The object is looked up by the name "self", which a test must give
        // to whatever is to be destroyed.
        calls.push_back(c.op);
        if (c.op == "destroySelf") scene.destroy(scene.find("self"));
    }

    // The scene must be declared before the input, which is constructed with it; members are
    // destroyed in reverse order, so the input also goes first.
    Scene scene;
    PointerInput input;
    std::vector<std::string> calls;
};

TEST_F(PointerInputTest, PressGoesToTopmostActiveTarget) {
    Obj under = button("under", {0, 0}, {300, 300});
    Obj over = button("over", {50, 0}, {300, 300});
    Obj plain = box("plainImage", {0, 0}, {600, 600});  // no target part: never takes a press
    plain.addImage();
    Obj hiddenParent = box("hiddenParent", {0, 0}, {600, 600});
    Obj inHidden = button("inHidden", {0, 0}, {600, 600}, hiddenParent);
    hiddenParent.hide();
    Obj disabled = button("disabled", {0, 0}, {600, 600});
    // This button is created last and covers the others, so a hit on them shows that a button that
    // is not interactable lets the press through.
    disabled.button()->interactable = false;

    struct Case {
        const char* what;
        Vec2 at;
        const char* expected;  // "" for no target
    };
    // Across, "under" spans -150 to 150 and "over" -100 to 200, so x = -120 is only in the first
    // and x = 180 only in the second. Both end at y = 150, below the last point.
    const Case cases[] = {
        {"overlap: later in drawing order wins", {0, 0}, "over"},
        {"only the lower one", {-120, 0}, "under"},
        {"only the upper one", {180, 0}, "over"},
        {"outside both", {0, 250}, ""},
    };
    for (const Case& c : cases) {
        const Obj hit = input.hitTest(c.at);
        // An empty handle means no hit, so name() is asked only of a real object.
        EXPECT_EQ(hit ? hit.name() : std::string(), c.expected) << c.what;
    }

    over.hide();
    EXPECT_EQ(input.hitTest({0, 0}), under) << "a hidden target is never hit";
    hiddenParent.show();
    EXPECT_EQ(input.hitTest({0, 0}), inHidden) << "shown again, the child of the parent is on top";
    (void)inHidden;
}

TEST_F(PointerInputTest, ButtonFiresOnceOnReleaseInsideOnly) {
    Obj b = button("b", {0, 0}, {200, 100});
    int runtime = 0;
    // Runs inside release(), after the scene's call "b" has been recorded, which is why one entry
    // is expected there.
    b.button()->runtime.push_back([&] {
        ++runtime;
        // Runtime callbacks run after the scene's calls.
        EXPECT_EQ(calls.size(), 1u);
    });

    input.press(px({0, 0}));
    EXPECT_TRUE(calls.empty()) << "nothing fires on press";
    EXPECT_EQ(input.target(), b);
    // The button spans -50 to 50 in height: (10, 10) is still inside, while (0, 300) further down
    // is outside.
    input.release(px({10, 10}));
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
    EXPECT_EQ(runtime, 1);

    calls.clear();
    input.press(px({0, 0}));
    input.moveTo(px({0, 300}));
    input.release(px({0, 300}));
    EXPECT_TRUE(calls.empty()) << "released outside: no click";

    // The target is chosen at the press alone, so sliding onto the button later does not adopt it.
    input.press(px({0, 300}));  // pressed outside, slid in
    input.moveTo(px({0, 0}));
    input.release(px({0, 0}));
    EXPECT_TRUE(calls.empty()) << "the press belonged to nothing";

    input.press(px({0, 0}));  // out and back in before release still clicks
    input.moveTo(px({0, 300}));
    input.moveTo(px({0, 0}));
    input.release(px({0, 0}));
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
}

TEST_F(PointerInputTest, PointerAreaGetsDownAtPressAndUpAtRelease) {
    Obj area = box("area", {0, 0}, {200, 200});
    area.addPointerArea().down.push_back({"down", {}});
    area.pointerArea()->up.push_back({"up", {}});

    input.press(px({0, 0}));
    // Unlike a button, the area acts on the press itself.
    EXPECT_EQ(calls, std::vector<std::string>{"down"});
    EXPECT_TRUE(input.state().held);
    input.moveTo(px({0, 500}));  // a pointer area keeps the pointer wherever it goes
    input.release(px({0, 500}));
    // The up call arrives although the release at y = 500 is far outside the area, which ends at
    // 100.
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_FALSE(input.state().held);
}

TEST_F(PointerInputTest, GoneTargetCancelsThePress) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture; the scene, the button and the
        // input are passed in instead.
        void (*during)(Scene&, Obj&, PointerInput&);
    };
    // In the hiding cases an update or a move runs before the release, giving the input a chance
    // to notice. Once it has dropped the press, showing the button again does not bring the press
    // back.
    const Case cases[] = {
        {"destroyed", [](Scene& s, Obj& o, PointerInput&) { s.destroy(o); }},
        {"hidden, then a frame", [](Scene&, Obj& o, PointerInput& in) { o.hide(); in.update(1.0f / 60); }},
        {"hidden, shown again after a frame",
         [](Scene&, Obj& o, PointerInput& in) {
             o.hide();
             in.update(1.0f / 60);
             o.show();
         }},
        {"parent hidden, then a move",
         [](Scene&, Obj& o, PointerInput& in) {
             o.parent().hide();
             in.moveTo(px({1, 1}));
         }},
    };
    for (const Case& c : cases) {
        Obj parent = box("parent", {0, 0}, {400, 400});
        Obj b = button("b", {0, 0}, {200, 200}, parent);
        // The button is also a pointer area, so an empty list rules out both a click and an up
        // call.
        b.addPointerArea().up.push_back({"up", {}});
        calls.clear();
        input.press(px({0, 0}));
        c.during(scene, b, input);
        // The release is at the point of the press, inside the button's rectangle, so only the
        // cancelled press explains the silence.
        input.release(px({0, 0}));
        EXPECT_TRUE(calls.empty()) << c.what;
        EXPECT_FALSE(input.target()) << c.what;
        // Removes what is left of this round, so the next press cannot meet an old button at the
        // same place.
        scene.destroy(parent);
    }
}

TEST_F(PointerInputTest, CallThatDestroysItsButtonIsSafe) {
    Obj self = button("self", {0, 0}, {200, 200});
    // Replaces the call that button() added. The first op destroys the button while its click is
    // still being carried out.
    self.button()->calls = {{"destroySelf", {}}, {"after", {}}};
    bool ranRuntime = false;
    self.button()->runtime.push_back([&] { ranRuntime = true; });
    tap({0, 0});
    EXPECT_FALSE(self.alive());
    // The whole click runs from a copy, as one event, even though the button is gone.
    EXPECT_EQ(calls, (std::vector<std::string>{"destroySelf", "after"}));
    EXPECT_TRUE(ranRuntime);

    // A pointer area destroyed by its own down call gets no up call.
    Obj area = box("self", {0, 0}, {200, 200});
    // The new box reuses the name "self", so destroySelf finds it now that the button is gone.
    area.addPointerArea().down.push_back({"destroySelf", {}});
    area.pointerArea()->up.push_back({"up", {}});
    calls.clear();
    tap({0, 0});
    EXPECT_EQ(calls, std::vector<std::string>{"destroySelf"});
}

class ScrollTest : public PointerInputTest {
protected:
    // A 400 × 400 view at the centre with 1000 units of content hanging from its top edge.
    ScrollTest() {
        view = box("view", {0, 0}, {400, 400});
        content = scene.create("content", view);
        RectPart& r = content.addRect();
        // The anchors stretch the content across the view's width and pin it to the top edge, so
        // its height is offsetMax.y - offsetMin.y = 1000.
        r.anchorMin = {0, 1};
        r.anchorMax = {1, 1};
        r.pivot = {0.5f, 1};
        r.offsetMin = {0, -1000};
        r.offsetMax = {0, 0};
        view.addScroll().content = content;
    }
    // The content's top starts at offset 0 from the view's top, so this offset is the distance
    // scrolled: 0 at the top, 1000 - 400 = 600 at the bottom.
    float scrolled() const { return content.offsetMax().y; }
    // Leaves the pointer down; the caller moves on or releases it. A frame runs after each move,
    // so time passes during the drag.
    void drag(float fromY, float toY, int steps) {
        input.press(px({0, fromY}));
        for (int i = 1; i <= steps; ++i) {
            // The casts avoid integer division, which would give 0 until the last step and turn
            // the drag into one jump.
            input.moveTo(px({0, fromY + (toY - fromY) * static_cast<float>(i) / static_cast<float>(steps)}));
            input.update(1.0f / 60);
        }
    }
    Obj view, content;
};

TEST_F(ScrollTest, DragMovesContentWithinItsBounds) {
    drag(-100, 50, 5);
    EXPECT_FLOAT_EQ(scrolled(), 150) << "the content follows the finger up";
    // The finger is now 100 above the press at y = -100, so the content comes back from 150 to
    // 100.
    input.moveTo(px({0, 0}));
    EXPECT_FLOAT_EQ(scrolled(), 100);
    input.moveTo(px({0, -300}));
    EXPECT_FLOAT_EQ(scrolled(), 0) << "never above the top";
    // 700 is 800 above the press, more than the 600 there is to scroll.
    input.moveTo(px({0, 700}));  // captured: the drag goes on outside the view
    EXPECT_FLOAT_EQ(scrolled(), 600) << "never past the bottom: 1000 of content in a 400 view";
    input.release(px({0, 700}));
    for (int i = 0; i < 60; ++i) input.update(1.0f / 60);
    EXPECT_FLOAT_EQ(scrolled(), 600) << "nor by coasting";
    // -1000 + 600 = -400, so the content keeps its height instead of being stretched.
    EXPECT_FLOAT_EQ(content.offsetMin().y, -400) << "both offsets move together";
}

TEST_F(ScrollTest, ReleasedWhileMovingCoastsThenStops) {
    // Three steps of 20 units, one per frame, so the content is still moving when the finger
    // lifts.
    drag(-150, -90, 3);
    const float atRelease = scrolled();
    EXPECT_FLOAT_EQ(atRelease, 60);
    input.release(px({0, -90}));
    input.update(1.0f / 60);
    const float afterOne = scrolled();
    EXPECT_GT(afterOne, atRelease) << "inertia carries it on";
    // 600 frames of 1/60 second are ten seconds of coasting.
    for (int i = 0; i < 600; ++i) input.update(1.0f / 60);
    const float settled = scrolled();
    input.update(1.0f / 60);
    EXPECT_FLOAT_EQ(scrolled(), settled) << "the velocity has decayed to rest";
    // Stopping short of the bottom shows that the motion died down and was not merely cut off by
    // the limit.
    EXPECT_LT(settled, 600);
    // Exactly zero, not just small.
    EXPECT_EQ(view.scroll()->velocity, 0.0f);
}

TEST_F(ScrollTest, VerticalSwitchOffHoldsContentStill) {
    view.setScrollVertical(false);
    // With the switch on, this drag would scroll by 200.
    drag(-100, 100, 4);
    input.release(px({0, 100}));
    EXPECT_FLOAT_EQ(scrolled(), 0);
}

TEST_F(ScrollTest, DragStartingOnAButtonInsideScrollsAndDoesNotClick) {
    // The content's centre is 500 below the view's top edge (layout y -300).
    button("row", {0, 150}, {400, 100}, content);  // layout y -200 to -100
    EXPECT_EQ(input.hitTest({0, -150}).name(), "row");
    drag(-150, -50, 4);
    // The row moved up 100 with the content and now spans -100 to 0, so the release is still
    // inside it; the click is missing because of the drag, not the position.
    input.release(px({0, -50}));
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(scrolled(), 100);

    // No frame runs between the release and this tap, so coasting has not carried the row away.
    tap({0, -50});  // a still tap on the moved row clicks it
    EXPECT_EQ(calls, std::vector<std::string>{"row"});
}

TEST_F(PointerInputTest, TextFieldTakesFocusTypingAndReturn) {
    Obj field = box("field", {0, 0}, {400, 100});
    Obj label = scene.create("label", field);
    label.addText();
    TextFieldPart& tf = field.addTextField();
    tf.label = label;
    tf.onChanged.push_back({"changed", {}});
    tf.onEnd.push_back({"end", {}});

    // Text typed without focus is dropped and adds no "changed" call, as the list checked below
    // confirms.
    input.typeText("lost");
    EXPECT_EQ(field.fieldText(), "") << "no field has focus yet";
    tap({0, 0});
    EXPECT_EQ(scene.focusedField(), field);
    input.typeText("ab");
    input.typeText("\xC3\xA9");  // é, two bytes
    EXPECT_EQ(field.fieldText(), "ab\xC3\xA9");
    input.backspace();
    EXPECT_EQ(field.fieldText(), "ab") << "backspace removes the whole character";
    input.submit();
    // Three changes: "ab" in one call, the two-byte character, and the backspace. The "end" comes
    // from submit.
    EXPECT_EQ(calls, (std::vector<std::string>{"changed", "changed", "changed", "end"}));

    tap({0, 600});  // a press elsewhere takes the focus away
    EXPECT_FALSE(scene.focusedField());
}

TEST(Utf8Backspace, RemovesWholeCharacters) {
    struct Case {
        std::string in, out;
    };
    // The later bytes of a UTF-8 character lie in 80 to BF, so dropping one byte of C3 A9 would
    // leave a stray C3. The last case checks that only one of two multi-byte characters goes, and
    // the first that empty text stays empty.
    const Case cases[] = {
        {"", ""},
        {"a", ""},
        {"ab", "a"},
        {"a\xC3\xA9", "a"},               // 2-byte
        {"a\xE2\x82\xAC", "a"},           // 3-byte €
        {"a\xF0\x9F\x8E\xB8", "a"},       // 4-byte 🎸
        {"\xF0\x9F\x8E\xB8\xC3\xA9", "\xF0\x9F\x8E\xB8"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        popUtf8Char(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST_F(PointerInputTest, StateFollowsThePointer) {
    input.setScreen(ScreenFit::forScreen(1080, 2400));
    EXPECT_EQ(input.state().screenWidthPx, 1080);
    EXPECT_EQ(input.state().screenHeightPx, 2400);
    input.press({10, 20});
    // The scene is empty here, so held follows the pointer itself and needs no target.
    EXPECT_TRUE(input.state().held);
    input.moveTo({30, 40});
    EXPECT_EQ(input.state().positionPx, (Vec2{30, 40}));
    input.release({30, 40});
    EXPECT_FALSE(input.state().held);
}

TEST_F(PointerInputTest, SdlMouseAndTouchDriveOnePointer) {
    Obj b = button("b", {0, 0}, {200, 200});
    (void)b;
    SDL_Event e{};
    // Window points at half the pixel density: point (225, 400) is pixel (450, 800), the centre.
    const Vec2 scale{2, 2};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // Not SDL_TOUCH_MOUSEID, so the event counts as a real mouse.
    e.button.which = 0;
    e.button.x = 225;
    e.button.y = 400;
    EXPECT_TRUE(input.handleSdlEvent(e, scale));
    EXPECT_EQ(input.state().positionPx, (Vec2{450, 800}));
    e.type = SDL_MOUSEBUTTONUP;
    // The event keeps the coordinates of the press, so the release falls on the button.
    input.handleSdlEvent(e, scale);
    EXPECT_EQ(calls, std::vector<std::string>{"b"});

    // A touch, and SDL's synthetic mouse copy of it, click once.
    calls.clear();
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 1;
    f.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, so 0.5 of 900 × 1600 is again pixel
    // (450, 800) and the scale plays no part.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.5f;
    input.handleSdlEvent(f, scale);
    // The copy starts from the earlier mouse-up event, so its type and source must be set anew.
    SDL_Event copy = e;
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    input.handleSdlEvent(copy, scale);
    SDL_Event second = f;  // a second finger is not the pointer
    second.tfinger.fingerId = 8;
    second.tfinger.y = 0.9f;
    input.handleSdlEvent(second, scale);
    // Had the second finger been followed, y would be 0.9 * 1600 = 1440.
    EXPECT_EQ(input.state().positionPx, (Vec2{450, 800}));
    copy.type = SDL_MOUSEBUTTONUP;
    input.handleSdlEvent(copy, scale);
    EXPECT_TRUE(input.state().held) << "the mouse copy of the touch does not release it";
    f.type = SDL_FINGERUP;
    input.handleSdlEvent(f, scale);
    EXPECT_FALSE(input.state().held);
    // One entry for the touch and its mouse copy together.
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace pb
