// The chord editor: the chord object's component as the scene file declares it, its looks and
// fret markers on real scene objects, and the editor's behaviour in the real app: placing,
// sounding, selecting, the picker, tapping, lifting, moving, swapping and deleting, with what is
// stored, and the tap circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editing/ChordLook.h"
#include "editing/FretPositions.h"
#include "editing/FretPositionsFile.h"
#include "editing/SlotRules.h"
#include "platform/SceneFile.h"
#include "song/PrefKeys.h"
#include "tests/AppHarness.h"
#include "tests/PitchDetect.h"

namespace pb {
namespace {

// A chord template as small as the component allows.
std::string chordScene(const std::string& component) {
    // The component's JSON is pasted in as it stands, so a test can supply a faulty one while the
    // objects around it stay correct. The four markers share one height, the place of fret 1.
    return R"({"fonts": {"regular": "Inter-Regular.otf"}, "objects": [{"name": "Grid"}],
               "templates": [{"name": "Chord", "scale": [0.74, 0.8],
                 "children": [
                   {"name": "Panel", "image": {"color": [72, 72, 98]}},
                   {"name": "Name", "text": {"text": "C"}},
                   {"name": "Tab", "image": {}, "children": [
                     {"name": "M1", "position": [-105, -38.5], "image": {}},
                     {"name": "M2", "position": [-35, -38.5], "image": {}},
                     {"name": "M3", "position": [35, -38.5], "image": {}},
                     {"name": "M4", "position": [105, -38.5], "image": {}}]}],
                 "components": {"FretPositions": )" +
           component + "}}]}";
}

// The paths start at the chord object itself, so each copy of the template can resolve them within
// its own children.
const std::string kGoodComponent =
    R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab",
        "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M4"]})";

// Registers the editing components first, so that the loader knows how to build the
// "FretPositions" entry of the template.
LoadedScene load(Scene& scene, const std::string& text) {
    ComponentFactories f;
    addEditingComponents(f);
    return loadSceneText(scene, text, "editing.json", f);
}

TEST(FretPositionsComponent, EachCopyPointsIntoItself) {
    Scene scene;
    load(scene, chordScene(kGoodComponent));
    const Obj grid = scene.find("Grid");
    const Obj tmpl = scene.templateNamed("Chord");
    Obj a = scene.instantiate(tmpl, grid);
    Obj b = scene.instantiate(tmpl, grid);
    for (const Obj& copy : {a, b}) {
        const FretPositions* fp = copy.component<FretPositions>();
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(fp->panel.parent(), copy);
        EXPECT_EQ(fp->textobj.parent(), copy);
        EXPECT_EQ(fp->tab.parent(), copy);
        // The markers hang below the tab, not directly below the chord, so their parent must be
        // this copy's tab.
        for (const Obj& m : fp->frets) EXPECT_EQ(m.parent(), fp->tab);
        EXPECT_EQ(fp->frets[2].name(), "M3");
    }
    // Changing one copy leaves the other and the template alone.
    a.component<FretPositions>()->textobj.setLabelText("Am");
    // If the copies shared their references, destroying this one would take the other's label and
    // markers with it.
    scene.destroy(a);
    EXPECT_EQ(b.component<FretPositions>()->textobj.labelText(), "C");
    EXPECT_TRUE(b.component<FretPositions>()->frets[0].alive());
    EXPECT_EQ(tmpl.component<FretPositions>()->textobj.labelText(), "C");
}

TEST(FretPositionsComponent, FaultsNameTheirPlace) {
    // message is a fragment that the error text must contain, not the whole text.
    struct Case {
        const char* what;
        std::string component;
        std::string message;
    };
    const Case cases[] = {
        {"three markers", R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab",
                               "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3"]})",
         "frets must list 4 references"},
        {"no panel", R"({"textobj": "./Name", "tab": "./Tab",
                          "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M4"]})",
         "needs \"panel\""},
        {"a marker that is not there", R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab",
                                            "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M5"]})",
         "./Tab/M5"},
        {"a misspelt key", R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab", "fret": [],
                                "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M4"]})",
         "unknown key \"fret\""},
        {"a fret that is not a number", R"({"textobj": "./Name", "panel": "./Panel", "tab": "./Tab",
                                             "frets": ["./Tab/M1", "./Tab/M2", "./Tab/M3", "./Tab/M4"],
                                             "fretHeights": [0, 1, "2", 3]})",
         "fretHeights must hold 4 numbers"},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so a load that failed half way leaves nothing behind for the
        // next one.
        Scene scene;
        try {
            load(scene, chordScene(c.component));
            // Reached when no exception came, which means that a faulty component was accepted.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const SceneFileError& e) {
            const std::string what = e.what();
            // The error has to name the place in the scene file as well as the fault, or a typing
            // mistake in a large scene would be hard to find.
            EXPECT_NE(what.find("templates/Chord/components/FretPositions"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.what << ": " << what;
        }
    }
}

TEST(ChordLook, MarkersFollowTheVoicingAndLooksRecolourEveryPart) {
    Scene scene;
    load(scene, chordScene(kGoodComponent));
    Obj chord = scene.instantiate(scene.templateNamed("Chord"), scene.find("Grid"));
    FretPositions& fp = *chord.component<FretPositions>();
    // One string for each situation: open, at the marker's starting fret, and two further down the
    // neck.
    fp.fretHeights = {0, 1, 3, 5};
    placeFretMarkers(fp);
    EXPECT_EQ(fp.frets[0].localScale(), (Vec3{0, 0, 0}));  // open string: no marker
    EXPECT_EQ(fp.frets[1].localPosition(), (Vec3{-35, -38.5f, 0}));
    // The marker starts at fret 1 and moves down 77 units a fret, so fret 3 is 2 * 77 = 154 lower,
    // and fret 5 below is 4 * 77 = 308 lower.
    EXPECT_FLOAT_EQ(fp.frets[2].localPosition().y, -38.5f - 154.0f);
    EXPECT_FLOAT_EQ(fp.frets[3].localPosition().y, -38.5f - 308.0f);
    EXPECT_EQ(fp.frets[3].localScale(), (Vec3{1, 1, 1}));

    applyLiftedLook(chord);
    // Lifting enlarges the template's scale by a tenth: 0.74 becomes 0.814 and 0.8 becomes 0.88.
    EXPECT_NEAR(chord.localScale().x, 0.814f, 1e-5);
    EXPECT_NEAR(chord.localScale().y, 0.88f, 1e-5);
    EXPECT_EQ(fp.panel.color(), kPanelLifted);
    // Alpha 153 is 60 percent of 255. Tab, markers and name turn translucent together.
    EXPECT_EQ(fp.tab.color(), (Color{255, 255, 255, 153}));
    EXPECT_EQ(fp.frets[1].color().a, 153);
    EXPECT_EQ(fp.textobj.text()->color, (Color{255, 255, 255, 153}));

    // Applied straight after the lifted look, so a part that the rest look forgot would still show
    // the lifted size or alpha here.
    applyRestLook(chord);
    EXPECT_EQ(chord.localScale(), kChordRestScale);
    EXPECT_EQ(fp.panel.color(), kPanelRest);
    EXPECT_EQ(fp.frets[3].color(), (Color{255, 255, 255, 255}));
    EXPECT_EQ(fp.textobj.text()->color, (Color{255, 255, 255, 255}));
}


// ---- The editor in the running app --------------------------------------------------------

using test::AppHarness;

constexpr std::int32_t kSong = kFirstSongNumber;
const std::string kEmptyPage(kFixedEmptyPage);

// An app past its first run, on one stored page.
AppHarness appWithPage(const std::string& page) {
    // The seeding function runs before the app opens the store, so the flags and the page are
    // already there when it starts.
    return AppHarness([&](PrefStore& store) {
        store.setInt(kFirstOpenPref.key, 1);
        store.setInt(kHarpwellShownPref.key, 1);
        store.setString(pageKey(kSong, 0), page);
    });
}

// The fallback text tells a page that was never stored from one that was stored empty.
std::string storedPage(AppHarness& app) { return app.prefs().getString(pageKey(kSong, 0), "(none)"); }

// The page text with slot k (1-9) holding `field`.
std::string withSlot(std::string page, int slot, const std::string& field) {
    // Works on the fixed form, nine fields of three characters without separators: slot 5 starts
    // at character 12. The page comes in by value, so the caller's text stays as it was, and calls
    // can be nested to fill several slots.
    page.replace(static_cast<std::size_t>(slot - 1) * 3, 3, field);
    return page;
}

// The table is indexed by the slot number itself, 1 to 9, unlike songPieces, which starts at 0.
Vec3 slotAtIndex(const UkButtons1& c, int k) { return c.slotPosition[static_cast<std::size_t>(k)]; }

// Reads the name from the chord object on screen, not from the stored page, so tests can check the
// two separately.
std::string labelIn(const UkButtons1& c, int slot) {
    const Obj chord = chordInSlot(c.tabObj, slot);
    const FretPositions* fp = chord ? chord.component<FretPositions>() : nullptr;
    return fp ? fp->textobj.labelText() : std::string("(empty)");
}

// The strongest partials between 200 and 510 Hz (the strings' fundamentals up to fret 5, below
// any string's second harmonic) of what the mixer plays next.
std::vector<pitch::Peak> nextSoundPeaks(AppHarness& app) {
    // Renders half a second straight from the output without advancing the app. Call it right
    // after the action that should make a sound.
    OfflineAudioOutput& out = app.audio();
    const std::vector<float> stereo = out.render(out.sampleRate() / 2);
    std::vector<float> mono;
    // Steps by the channel count and so keeps the first channel alone.
    for (std::size_t i = 0; i < stereo.size(); i += static_cast<std::size_t>(out.channels())) mono.push_back(stereo[i]);
    // Skips the start of the plucks, then analyses 16384 samples. A render too short for both
    // gives an empty list, which the caller reports as silence.
    const std::size_t skip = 1200, n = 16384;
    if (mono.size() < skip + n) return {};
    return pitch::spectralPeaks(mono.data() + skip, n, out.sampleRate(), 200.0, 510.0, 12);
}

// Compares in both directions: each string's note must be among the peaks, and each strong peak
// must be one of the notes. Either check alone would miss a silent string or a wrong extra one.
void expectSoundsVoicing(const std::vector<pitch::Peak>& peaks, const std::array<float, 4>& frets,
                         const std::string& what) {
    const double open[4] = {392.00, 261.63, 329.63, 440.00};  // G4 C4 E4 A4
    std::vector<double> expected;
    // The frets are in string order G, C, E, A. Fret 2 on the C string, for example, gives 261.63
    // * 2^(2/12), about 293.7 Hz.
    for (int i = 0; i < 4; ++i) expected.push_back(open[i] * std::pow(2.0, frets[static_cast<std::size_t>(i)] / 12.0));
    ASSERT_FALSE(peaks.empty()) << what << ": silence";
    // Neighbouring frets are 100 cents apart, so a tolerance of 15 allows for measuring error but
    // never for the wrong fret.
    const auto near = [](double a, double b) { return std::abs(pitch::cents(a, b)) < 15.0; };
    for (double e : expected) {
        const bool found = std::any_of(peaks.begin(), peaks.end(), [&](const pitch::Peak& p) { return near(p.hz, e); });
        EXPECT_TRUE(found) << what << ": no string sounds at " << e << " Hz";
    }
    // Nothing strong that is not one of the four strings.
    double strongest = 0;
    for (const auto& p : peaks) strongest = std::max(strongest, p.magnitude);
    for (const auto& p : peaks) {
        // Peaks below a fifth of the strongest are passed over, so weak partials and leakage do
        // not count as notes.
        if (p.magnitude < 0.2 * strongest) continue;
        const bool expectedOne = std::any_of(expected.begin(), expected.end(), [&](double e) { return near(p.hz, e); });
        EXPECT_TRUE(expectedOne) << what << ": unexpected pitch " << p.hz << " Hz";
    }
}

TEST(ChordEditing, PickingAThenMinStoresShowsAndSoundsTheSameChord) {
    AppHarness app = appWithPage(kEmptyPage);
    UkButtons1& c = app.controller();
    app.frames(2);
    c.Menu1(true);
    app.frames(20);
    EXPECT_TRUE(c.menuObject1.activeSelf());
    // The picker counts from 1 while Chord counts from 0: button 10 is root 9, and button 2 of the
    // type menu is type 1.
    c.NewChord1(10);  // A
    app.frames(20);
    EXPECT_FALSE(c.menuObject1.activeSelf());
    EXPECT_TRUE(c.menuObject2.activeSelf());
    c.NewChord2(2);  // min
    // Taken before any further frame runs, so the sound must have started within NewChord2 itself.
    const std::vector<pitch::Peak> peaks = nextSoundPeaks(app);
    app.frames(30);

    // Root 9 and type 1 give 91. The page stores this number plus 100, hence the "191" below.
    const std::int32_t n = 9 * 10 + 1;
    EXPECT_EQ(storedPage(app), withSlot(kEmptyPage, 1, "191"));
    const Obj chord = chordInSlot(c.tabObj, 1);
    ASSERT_TRUE(chord);
    const FretPositions& fp = *chord.component<FretPositions>();
    EXPECT_EQ(fp.textobj.labelText(), "Amin");
    EXPECT_EQ(fp.chordNum1, n);
    // The frets on the chord must be the same table row that the sound is checked against below,
    // so the picture and the sound cannot disagree.
    EXPECT_EQ(fp.fretHeights, c.chordTable[static_cast<std::size_t>(n)]);
    // Markers: moved from the template's fret-1 place to their fret, hidden on open strings.
    const FretPositions& tmpl = *c.chordTemplate.component<FretPositions>();
    for (std::size_t i = 0; i < 4; ++i) {
        const float fret = fp.fretHeights[i];
        if (fret > 0) {
            // The template's markers stand at fret 1, so that fret moves by nothing and fret 3 by
            // 2 * 77 = 154 units.
            EXPECT_FLOAT_EQ(fp.frets[i].localPosition().y, tmpl.frets[i].localPosition().y - (fret - 1) * 77.0f) << i;
            EXPECT_NE(fp.frets[i].localScale().x, 0.0f) << i;
        } else {
            EXPECT_EQ(fp.frets[i].localScale(), (Vec3{0, 0, 0})) << i;
        }
    }
    expectSoundsVoicing(peaks, fp.fretHeights, "Amin");
    // Placing in slot 1 moves the selection on to slot 2, and the highlight must have arrived
    // there after the 30 frames above.
    EXPECT_EQ(c.slotNumber, 2);
    EXPECT_FALSE(c.isMenuOpen);
    EXPECT_FALSE(c.menuObject2.activeSelf());
    EXPECT_EQ(c.chordSelect.localPosition(), slotAtIndex(c, 2));
}

TEST(ChordEditing, EveryStringSoundsItsOwnFret) {
    // G7: four different notes, so a string played at another's pitch shows.
    AppHarness app = appWithPage(kEmptyPage);
    UkButtons1& c = app.controller();
    app.frames(2);
    // Button 8 is root 7, G, and button 5 is type 4, "7", which gives row 74 of the chord table.
    c.NewChord1(8);
    c.NewChord2(5);
    expectSoundsVoicing(nextSoundPeaks(app), c.chordTable[74], "G7");
    // Loading a stored page plays nothing.
    AppHarness loaded = appWithPage(withSlot(kEmptyPage, 1, "174"));
    loaded.frames(2);
    EXPECT_EQ(loaded.audio().mixer().playingCount(), 0);
    EXPECT_EQ(labelIn(loaded.controller(), 1), "G7");
}

TEST(ChordEditing, PlacingMovesTheSelectionToTheNextEmptySlotAndWraps) {
    // Slots 2 and 9 empty: loading leaves the selection on 9.
    std::string page = "100000100100100100100100000";
    AppHarness app = appWithPage(page);
    UkButtons1& c = app.controller();
    app.frames(2);
    // The rest of the test relies on this start: from slot 9 the next empty slot can be found only
    // by wrapping round.
    ASSERT_EQ(c.slotNumber, 9);
    app.pickChord(1, 1);
    EXPECT_EQ(c.slotNumber, 2);  // wrapped
    EXPECT_EQ(storedPage(app), withSlot(page, 9, "100"));
    app.pickChord(3, 4);  // the last empty slot
    // Slot 0 stands for "nothing selected", which is also why the highlight is hidden.
    EXPECT_EQ(c.slotNumber, 0);
    EXPECT_FALSE(c.chordSelect.activeSelf());
    EXPECT_EQ(storedPage(app), withSlot(withSlot(page, 9, "100"), 2, "123"));
    // Root button 3 and type button 4 are root 2 and type 3, stored as 100 + 23 = 123.
    EXPECT_EQ(labelIn(c, 2), "Daug");
    EXPECT_GT(app.audio().mixer().playingCount(), 0);
    // A full page takes no more chords.
    c.NewChord2(1);
    // With no slot selected the extra choice must leave the stored page exactly as it was.
    EXPECT_EQ(storedPage(app), withSlot(withSlot(page, 9, "100"), 2, "123"));
}

TEST(ChordEditing, PressesSelectOnlyInsideTheHitAreas) {
    AppHarness app = appWithPage(kEmptyPage);
    UkButtons1& c = app.controller();
    app.frames(2);
    // x and y are layout positions. Slot 5 is centred on (0, -80), so y 150 is 230 units above its
    // centre.
    struct Case {
        const char* what;
        float x, y;
        int selected;
    };
    const Case cases[] = {
        {"140 right of slot 5 misses", 140, -80, 1},
        {"230 above slot 5 hits", 0, 150, 5},
        {"190 below slot 9 hits", 300, -750, 9},
        {"above the top row misses", -300, 680, 9},
    };
    // The cases run in order in one app, so a miss has to keep the selection of the case before:
    // the first stays at 1 and the last at 9.
    for (const Case& k : cases) {
        app.tap(k.x, k.y);
        // Gives the highlight time to glide to the new slot before its position is compared.
        app.frames(30);
        EXPECT_EQ(c.slotNumber, k.selected) << k.what;
        EXPECT_EQ(c.chordSelect.localPosition(), slotAtIndex(c, k.selected)) << k.what;
    }
    EXPECT_EQ(storedPage(app), kEmptyPage);  // selecting stores nothing
    EXPECT_EQ(app.audio().mixer().playingCount(), 0);
}

TEST(ChordEditing, PickerOpenedAndClosedAtOnceStopsAndTheHighlightReturns) {
    AppHarness app = appWithPage(kEmptyPage);
    UkButtons1& c = app.controller();
    app.frames(2);
    c.Menu1(false);  // the toggle's 0 does nothing
    EXPECT_FALSE(c.isMenuOpen);
    c.Menu1(true);
    // Three frames leave the opening animation unfinished, with the highlight somewhere between
    // the slot and its goal.
    app.frames(3);
    const Vec3 partWay = c.chordSelect.localPosition();
    EXPECT_NE(partWay, slotAtIndex(c, 1));
    // The same call that opens the picker closes it when it is already open, even while the
    // opening animation is running.
    c.Menu1(true);
    EXPECT_FALSE(c.isMenuOpen);
    // The timer reads -1 when no menu animation is running. A positive value left behind would let
    // the next frames go on opening a closed menu.
    EXPECT_EQ(c.menuLooper, -1.0f);
    EXPECT_FALSE(c.menuObject1.activeSelf());
    EXPECT_EQ(c.chordSelect2.rotation(), 0.0f);
    app.frames(30);
    // Closing sends the highlight back over several frames, so its place and size are checked
    // after the glide, not at once.
    EXPECT_EQ(c.chordSelect.localPosition(), slotAtIndex(c, 1));
    EXPECT_EQ(c.chordSelect.localScale(), c.chordrtInitialScale);

    // With the picker up, a tap on an empty slot selects it and closes the picker.
    c.Menu1(true);
    app.frames(20);
    // The opening has ended, so size and angle must be back at their exact resting values, with
    // nothing left over from the last step.
    EXPECT_EQ(c.menuObject1.localScale(), c.rtIntialScale);
    EXPECT_EQ(c.menuObject1.rotation(), 0.0f);
    app.tap(300, -80);
    app.frames(30);
    EXPECT_EQ(c.slotNumber, 6);
    EXPECT_FALSE(c.isMenuOpen);
    EXPECT_FALSE(c.menuObject1.activeSelf());
}

TEST(ChordEditing, ATapPlaysOnlyOnceThePressHasShrunkTheChord) {
    const std::string page = withSlot(kEmptyPage, 5, "100");
    {
        AppHarness app = appWithPage(page);
        UkButtons1& c = app.controller();
        app.frames(2);
        // Holds the press for two frames at 60 Hz, long enough for the chord to shrink past the
        // limit that lets a tap sound.
        app.tap(0, -80);
        // One voice for each of the four strings.
        EXPECT_EQ(app.audio().mixer().playingCount(), 4);
        app.frames(2);
        EXPECT_EQ(chordInSlot(c.tabObj, 5).localScale(), kChordRestScale);  // feedback ended
        EXPECT_EQ(c.resizeChordTimer, -1.0f);
    }
    {
        // At 240 frames a second the chord is still above 0.73 on the frame after the press.
        AppHarness app = appWithPage(page);
        UkButtons1& c = app.controller();
        // A frame here is a quarter as long as at 60 Hz, so one frame of holding shrinks the chord
        // far less.
        const double dt = 1.0 / 240.0;
        app.frames(2, dt);
        app.pointerAt(0, -80);
        app.down();
        app.frames(1, dt);
        app.up();
        app.frames(3, dt);
        // The release came too early, so nothing plays. The press feedback stays as it was, as the
        // checks below show.
        EXPECT_EQ(app.audio().mixer().playingCount(), 0);
        EXPECT_EQ(c.resizeChordTimer, 10.0f);  // still held small and dark
        const Obj chord = chordInSlot(c.tabObj, 5);
        EXPECT_LT(chord.localScale().x, kChordRestScale.x);
        EXPECT_EQ(chord.component<FretPositions>()->panel.color(), kPanelPressed);
        EXPECT_EQ(storedPage(app), page);
    }
}

TEST(ChordEditing, DropsMoveOrSwapAndAreStored) {
    const std::string page = withSlot(withSlot(kEmptyPage, 1, "100"), 2, "191");  // Cmaj, Amin
    // labels lists just the slots worth checking after the drop, with "(empty)" for a slot that
    // must have no chord. selected is the slot expected to be highlighted.
    struct Case {
        const char* what;
        Vec2 to;
        std::string stored;
        std::vector<std::pair<int, std::string>> labels;
        int selected;
    };
    const Case cases[] = {
        {"onto the chord in slot 2: swap", {0, 400}, withSlot(withSlot(kEmptyPage, 1, "191"), 2, "100"),
         {{1, "Amin"}, {2, "Cmaj"}}, 3},
        {"onto empty slot 6: move", {300, -80}, withSlot(withSlot(kEmptyPage, 6, "100"), 2, "191"),
         {{1, "(empty)"}, {2, "Amin"}, {6, "Cmaj"}}, 3},
        {"onto the selected slot 3: the selection moves on", {300, 400},
         withSlot(withSlot(kEmptyPage, 3, "100"), 2, "191"), {{1, "(empty)"}, {3, "Cmaj"}}, 4},
        {"half way between 4 and 5: the lower slot", {-150, -80}, withSlot(withSlot(kEmptyPage, 4, "100"), 2, "191"),
         {{4, "Cmaj"}, {5, "(empty)"}}, 3},
        {"at the delete line (y 700): dropped", {-300, 700}, page, {{1, "Cmaj"}, {2, "Amin"}}, 3},
        {"past the delete line (y 701): deleted", {-300, 701}, withSlot(kEmptyPage, 2, "191"),
         {{1, "(empty)"}, {2, "Amin"}}, 1},
        {"far below the grid: still lands", {0, -1500}, withSlot(withSlot(kEmptyPage, 8, "100"), 2, "191"),
         {{8, "Cmaj"}}, 3},
    };
    for (const Case& k : cases) {
        // Each case gets its own app and store, since a drop changes the stored page.
        AppHarness app = appWithPage(page);
        UkButtons1& c = app.controller();
        app.frames(2);
        // Chords stand in slots 1 and 2, so loading selects slot 3. The expected selections in the
        // table count from here.
        ASSERT_EQ(c.slotNumber, 3);
        // Picks up the chord in slot 1, moves it in ten steps and then waits 30 frames for the
        // slide and the delete bar to finish.
        app.drag({-300, 400}, k.to);
        EXPECT_EQ(storedPage(app), k.stored) << k.what;
        for (const auto& [slot, label] : k.labels) {
            EXPECT_EQ(labelIn(c, slot), label) << k.what << ": slot " << slot;
            // An emptied slot has no chord object, so there is no position to check.
            if (const Obj chord = chordInSlot(c.tabObj, slot)) {
                EXPECT_EQ(chord.localPosition(), slotAtIndex(c, slot)) << k.what << ": slot " << slot;
                // While dragged or sliding, a chord hangs in another layer. It must be back among
                // the others at the end, or it would be drawn in the wrong order.
                EXPECT_EQ(chord.parent(), app.scene().find("TabCollection")) << k.what;
                EXPECT_EQ(chord.localScale(), kChordRestScale) << k.what;
            }
        }
        EXPECT_EQ(c.slotNumber, k.selected) << k.what;
        // This flag blocks new presses while something moves. Left false after a drop, it would
        // lock the editor.
        EXPECT_TRUE(c.movementInactive) << k.what;
        EXPECT_FALSE(c.dragCheck) << k.what;
        EXPECT_FALSE(c.redBarActive) << k.what;  // the bar has faded out and hidden
        EXPECT_FALSE(c.redBar1.activeSelf()) << k.what;
        // Nothing but the store is the truth: a restart shows the same page.
        app.restart();
        app.frames(2);
        for (const auto& [slot, label] : k.labels)
            EXPECT_EQ(labelIn(app.controller(), slot), label) << k.what << " after a restart: slot " << slot;
    }
}

TEST(ChordEditing, ALiftedChordFollowsThePointerOverTheDeleteBar) {
    AppHarness app = appWithPage(withSlot(kEmptyPage, 5, "174"));
    UkButtons1& c = app.controller();
    app.frames(2);
    app.pointerAt(0, -80);
    app.down();
    // One frame at the starting point lets the press register there, so that the travel is counted
    // from (0, -80).
    app.frames(1);
    app.pointerAt(0, -49);  // 31 units: lifted at once
    app.frames(1);
    EXPECT_TRUE(c.dragCheck);
    EXPECT_FALSE(c.movementInactive);
    const Obj chord = chordInSlot(c.tabObj, 5);
    // Lifting moves the chord to a layer of its own, and the position below shows its centre
    // sitting exactly on the pointer.
    EXPECT_EQ(chord.parent(), app.scene().find("TabDrag"));
    EXPECT_EQ(chord.localPosition(), (Vec3{0, -49, 0}));
    EXPECT_NEAR(chord.localScale().x, 0.814f, 1e-5);
    EXPECT_EQ(chord.component<FretPositions>()->panel.color(), kPanelLifted);
    EXPECT_FALSE(c.redBarActive);  // the bar's step ran before this frame's lift
    // Time for the bar to fade in fully: opacity runs from 0 to 100 and reaches the colour as
    // alpha 255.
    app.frames(20);
    EXPECT_TRUE(c.redBar1.activeSelf());
    EXPECT_EQ(c.redBarOpacity, 100.0f);
    EXPECT_EQ(c.redBar1.color(), (Color{253, 37, 51, 255}));
    app.up();
    app.frames(40);
    // The pointer was still within slot 5 at the release, so the chord goes back to the normal
    // layer. The handle taken before the lift stays valid through the change of parent.
    EXPECT_EQ(chord.parent(), app.scene().find("TabCollection"));
}

TEST(ChordEditing, AChordLiftsPastThirtyUnitsOfTravelOrTwentyUnitsOfHold) {
    const std::string page = withSlot(kEmptyPage, 5, "174");
    {
        struct Case {
            float travel;
            bool lifted;
        };
        // Exactly 30 units must not lift and 30.01 must: the limit has to be exceeded, not just
        // reached.
        for (const Case k : {Case{30.0f, false}, Case{30.01f, true}}) {
            AppHarness app = appWithPage(page);
            UkButtons1& c = app.controller();
            app.frames(2);
            app.pointerAt(0, -80);
            app.down();
            app.frames(1);
            app.pointerAt(0, -80 + k.travel);
            app.frames(1);
            EXPECT_EQ(c.dragCheck, k.lifted) << k.travel;
            // A lift by travel stops the press feedback without its end step.
            EXPECT_EQ(c.resizeChordTimer, k.lifted ? -1.0f : 10.0f) << k.travel;
        }
    }
    // The hold is counted in frame time × speed (1 per frame at 60 Hz, 1.875 at 32 Hz), not in
    // frames or seconds: lifted on the first frame it exceeds 20.
    struct Hold {
        // liftFrame counts from the first frame run after the press.
        double dt;
        int liftFrame;
    };
    // At 60 Hz the count first exceeds 20 at 21, and at 32 Hz after 11 steps (11 * 1.875 =
    // 20.625). The lift is seen one frame later than that, in frames 22 and 12.
    for (const Hold h : {Hold{1.0 / 60.0, 22}, Hold{1.0 / 32.0, 12}}) {
        AppHarness app = appWithPage(page);
        UkButtons1& c = app.controller();
        app.frames(2, h.dt);
        app.pointerAt(0, -80);
        app.down();
        int frame = 0;
        // The cap of 100 frames ends the loop if the chord never lifts, and the comparison below
        // then fails instead of the test hanging.
        while (!c.dragCheck && frame < 100) {
            app.frames(1, h.dt);
            ++frame;
        }
        EXPECT_EQ(frame, h.liftFrame) << h.dt;
        EXPECT_EQ(chordInSlot(c.tabObj, 5).parent(), app.scene().find("TabDrag")) << h.dt;
    }
}

TEST(ChordEditing, PressesWaitForThePickerAnimationAndForTheSlideAfterADrop) {
    const std::string page = withSlot(withSlot(kEmptyPage, 5, "174"), 6, "100");
    {
        // Held through the opening animation, the press counts from the frame it ends.
        AppHarness app = appWithPage(page);
        UkButtons1& c = app.controller();
        app.frames(30);
        // Chords in slots 5 and 6 make loading select slot 7. Both halves of this test use it to
        // tell a blocked press from one that was taken.
        ASSERT_EQ(c.slotNumber, 7);
        c.Menu1(true);
        app.pointerAt(300, 400);
        app.down();
        app.frames(5);
        // Five frames in, the picker is still opening. The press is remembered in isClick but has
        // not selected anything yet.
        EXPECT_EQ(c.slotNumber, 7);
        EXPECT_TRUE(c.isClick);
        // Brings the total to 20 frames, by which the opening has ended and the waiting press has
        // been used up.
        app.frames(15);
        EXPECT_EQ(c.slotNumber, 3);
        EXPECT_FALSE(c.isClick);
        app.up();
        app.frames(30);
        EXPECT_FALSE(c.isMenuOpen);  // the glide back to the slot closed the picker
        EXPECT_EQ(c.chordSelect.localPosition(), slotAtIndex(c, 3));
    }
    {
        // A swap: the displaced chord slides in the slide layer, the dropped one in the drag
        // layer, and no press is taken until the slide has ended.
        AppHarness app = appWithPage(page);
        UkButtons1& c = app.controller();
        app.frames(30);
        // The last argument cuts the settling time to a single frame, so the checks below see the
        // slide at its very start.
        app.drag({0, -80}, {300, -80}, 10, 1);  // the release frame
        // The slots already hold their new chords on the release frame. What follows is just the
        // picture catching up.
        EXPECT_EQ(labelIn(c, 5), "Cmaj");
        EXPECT_EQ(labelIn(c, 6), "G7");
        EXPECT_EQ(c.slide1, 6);
        EXPECT_EQ(c.slide2, 5);
        app.frames(1);
        EXPECT_EQ(chordInSlot(c.tabObj, 5).parent(), app.scene().find("TabDrag2"));
        EXPECT_EQ(chordInSlot(c.tabObj, 6).parent(), app.scene().find("TabDrag"));
        // The slide lasts 0.2 seconds: presses stay blocked through its eleventh frame.
        for (int i = 2; i <= 11; ++i) {
            // i counts frames since the release, the release frame included. Eleven frames are
            // about 0.183 s, still short of 0.2.
            EXPECT_FALSE(c.movementInactive) << i;
            app.frames(1);
        }
        app.tap(-300, 400);  // an empty slot, during the slide
        // The press during the slide is dropped, not kept for later: the selection is still 7.
        EXPECT_EQ(c.slotNumber, 7);
        app.frames(2);
        EXPECT_TRUE(c.movementInactive);
        EXPECT_EQ(chordInSlot(c.tabObj, 5).parent(), app.scene().find("TabCollection"));
        EXPECT_EQ(chordInSlot(c.tabObj, 5).localPosition(), slotAtIndex(c, 5));
        // The same tap as before, now accepted, so it was the slide and not the position that
        // stopped the first one.
        app.tap(-300, 400);
        EXPECT_EQ(c.slotNumber, 1);
    }
}

TEST(ChordEditing, OnlyTheRootMenuSwingsAndTheOpeningEndsExactly) {
    AppHarness app = appWithPage(kEmptyPage);
    UkButtons1& c = app.controller();
    app.frames(30);
    c.Menu1(true);
    // Tilt and reduced size are set by the call itself, before any frame runs, so the menu never
    // shows upright at full size first.
    EXPECT_FLOAT_EQ(c.menuObject1.rotation(), 6.5f);
    EXPECT_EQ(c.menuObject1.localScale(), c.rtIntialScale * 0.8f);
    app.frames(1);
    EXPECT_LT(c.menuObject1.rotation(), 6.5f);
    EXPECT_EQ(c.chordSelect2.rotation(), 45.0f);  // from the first animation frame on
    app.frames(2);
    // A root chosen part way: the type menu starts its own animation and never swings.
    c.NewChord1(3);
    EXPECT_EQ(c.menuObject2.localScale(), c.rtIntialScale * 0.8f);
    // The second highlight, turned to 45 above, goes back to 0 when the type menu takes over part
    // way.
    EXPECT_EQ(c.chordSelect2.rotation(), 0.0f);
    // Checked on each frame, since a swing that starts and ends within the animation would be
    // missed by one look at the end.
    for (int i = 0; i < 20; ++i) {
        app.frames(1);
        EXPECT_EQ(c.menuObject2.rotation(), 0.0f) << i;
    }
    EXPECT_EQ(c.menuLooper, -1.0f);
    EXPECT_EQ(c.menuObject1.localScale(), c.rtIntialScale);  // hidden, but at rest too
    EXPECT_EQ(c.menuObject1.rotation(), 0.0f);
    EXPECT_EQ(c.menuObject2.localScale(), c.rtIntialScale);
    // With the picker open, the highlight rests at the centre of its parent, enlarged to 1.3 times
    // its normal size.
    EXPECT_EQ(c.chordSelect.localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(c.chordSelect.localScale(), c.chordrtInitialScale * 1.3f);
    EXPECT_TRUE(c.isMenuOpen);
    // Root button 3 is kept counted from 0, ready to be combined with the type.
    EXPECT_EQ(c.keyNum, 2);
}

TEST(ChordEditing, DeletingEmptiesTheFieldInTheSongsFormAndSelectsTheSlot) {
    // stored is the whole page after the deletion. The emptied slot is written "000" or "blank"
    // according to the form the song already had.
    struct Case {
        const char* what;
        std::string page;
        std::string stored;
        std::string field;  // the emptied slot's field on screen
    };
    const Case cases[] = {
        {"fixed form", withSlot(kEmptyPage, 5, "174"), kEmptyPage, "000"},
        {"comma form", "blank,blank,blank,blank,174,blank,blank,blank,blank",
         "blank,blank,blank,blank,blank,blank,blank,blank,blank", "blank"},
    };
    for (const Case& k : cases) {
        AppHarness app = appWithPage(k.page);
        UkButtons1& c = app.controller();
        app.frames(30);
        // Slot 6 follows the chord in slot 5. The selection has to move back to 5 by the deletion
        // alone.
        ASSERT_EQ(c.slotNumber, 6) << k.what;
        // With the picker standing open, the glide to the emptied slot also closes it.
        c.Menu1(true);
        app.frames(20);
        // Slot 5's chord is released at y 750, beyond the delete line at 700.
        app.drag({0, -80}, {0, 750});
        EXPECT_EQ(storedPage(app), k.stored) << k.what;
        // The pieces are counted from 0, so slot 5 is piece 4.
        EXPECT_EQ(c.songPieces[4], k.field) << k.what;
        EXPECT_EQ(labelIn(c, 5), "(empty)") << k.what;
        EXPECT_EQ(c.slotNumber, 5) << k.what;
        EXPECT_EQ(c.moveSlot, 0) << k.what;
        EXPECT_TRUE(c.chordSelect.activeSelf()) << k.what;
        EXPECT_EQ(c.chordSelect.localPosition(), slotAtIndex(c, 5)) << k.what;
        EXPECT_FALSE(c.isMenuOpen) << k.what;
        EXPECT_FALSE(c.menuObject1.activeSelf()) << k.what;
        EXPECT_TRUE(c.movementInactive) << k.what;
        // A drag is not a tap, so lifting and deleting must not sound the chord.
        EXPECT_EQ(app.audio().mixer().playingCount(), 0) << k.what;
    }
}

TEST(ChordEditing, TapCircleSwellsFadesOutAndRestartsOverANewButton) {
    AppHarness app = appWithPage(kEmptyPage);
    UkButtons1& c = app.controller();
    app.frames(2);
    c.WhiteClick(c.UIbut3);
    // The circle joins the button's own parent, so the same local position puts it exactly over
    // the button.
    EXPECT_EQ(c.whiteCircle.parent(), c.UIbut3.parent());
    EXPECT_EQ(c.whiteCircle.localPosition(), c.UIbut3.localPosition());
    app.frames(5);
    // The opacity rises 3.8 a frame at 60 Hz, so five frames give 19.
    EXPECT_NEAR(c.opacityClick, 5 * 3.8f, 1e-4);
    // A second button restarts it from nothing.
    c.WhiteClick(c.UIbut2);
    // Position, size and opacity all start again. Anything carried over from the first button
    // would make the second circle too strong or too large.
    EXPECT_EQ(c.opacityClick, 0.0f);
    EXPECT_EQ(c.whiteCircle.localPosition(), c.UIbut2.localPosition());
    EXPECT_EQ(c.whiteCircle.localScale(), (Vec3{1.1f, 1.1f, 1.1f}));
    float peak = 0;
    int frames = 0;
    // The cap of 100 frames keeps a circle that never ends from hanging the test.
    while (c.whiteCircleAnimate && frames < 100) {
        // Kept because the frame draws with the opacity it found and raises or lowers it
        // afterwards.
        const float before = c.opacityClick;
        app.frames(1);
        ++frames;
        peak = std::max(peak, c.opacityClick);
        // Each frame shows the opacity it started with, then moves it on.
        if (c.whiteCircleAnimate) {
            EXPECT_EQ(c.whiteCircle.color().a, opacityByte(before)) << frames;
        }
    }
    // Ten steps reach 38 and the eleventh 41.8, the first value above 40, after which the circle
    // fades.
    EXPECT_NEAR(peak, 11 * 3.8f, 1e-3);  // a little over 40
    EXPECT_FALSE(c.whiteCircle.activeSelf());
    EXPECT_EQ(c.whiteCircle.color().a, 0);
    // The circle grows by 0.01 a frame from 1.1, during the rise and the fade alike, so the final
    // size follows from the frame count.
    EXPECT_NEAR(c.whiteCircle.localScale().x, 1.1f + 0.01f * static_cast<float>(frames), 1e-4);
}

}  // namespace
}  // namespace pb
