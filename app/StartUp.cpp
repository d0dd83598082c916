// Start-up, opening a song in the editor, and the editor reset.
#include "app/UkButtons1.h"
#include "platform/PrefStore.h"
#include "shell/LanguageTable.h"
#include "song/PrefKeys.h"

namespace pb {
namespace {

// Reads an integer setting and stores it straight back, so the key exists from the first run on.
std::int32_t readWriteBack(PrefStore& prefs, const IntPref& pref) {
    // The fallback is used only when the key is missing; a stored value is written back unchanged.
    const std::int32_t value = prefs.getInt(pref.key, pref.fallback);
    prefs.setInt(pref.key, value);
    return value;
}

// The text version takes the fallback separately because the default song name is known only at
// run time, once the language has been read.
std::string readWriteBack(PrefStore& prefs, std::string_view key, std::string_view fallback) {
    std::string value = prefs.getString(key, fallback);
    prefs.setString(key, value);
    return value;
}

constexpr Color kCoverColor{0, 153, 255, 150};
constexpr Color kCoverClear{0, 153, 255, 0};

}  // namespace

// Runs once the scene is bound. The order matters: settings, then language texts, then the song
// keys that need a default name in that language, and the editor last. The batch stays open to the
// end, so the keys StartEditor1() writes belong to it too.
void UkButtons1::start() {
    PrefStore& prefs = *services.prefs;
    // Start-up writes a dozen keys; one commit makes them durable together.
    PrefStore::Batch batch(prefs);
    if (services.setBackKeyLeavesApp) services.setBackKeyLeavesApp(true);

    reviewActivateDone = readWriteBack(prefs, kReviewDonePref) != 0;
    // Must be read before the language calls below and before languageEntry() picks the default
    // song name by it.
    languageValue = readWriteBack(prefs, kLanguagePref);

    PopulateLanguageData();
    SetlanguageObjects();
    BuiltInSongs1();
    advancedEditObj.hide();

    // Zero means the first run, which opens the language screen; a later run only hides the
    // tutorial.
    if (readWriteBack(prefs, kFirstOpenPref) != 0) {
        tutContainer.hide();
    } else {
        firstTimeLanguageBool = true;
        OpenLanguageScreenFIRSTTIME();
    }

    fileIndexMax = prefs.getInt(kFileIndexMaxPref.key, kFileIndexMaxPref.fallback);
    fileIndex = prefs.getInt(kFileIndexPref.key, kFileIndexPref.fallback);
    fileIndexTotalSaved = prefs.getInt(kTotalSavedPref.key, kTotalSavedPref.fallback);

    const std::string mapNumKey = fileMapNumKey(1);
    // Keeps a stored number and writes the start-up value only when the key is missing.
    prefs.setInt(mapNumKey, prefs.getInt(mapNumKey, kFileMapNumAtStartup));

    // Used only where no name is stored yet. A name saved under another language stays as it was
    // written.
    const std::string defaultName = languageEntry(languageData, languageValue, kDefaultSongNameEntry);
    readWriteBack(prefs, fileMapNameKey(1), defaultName);
    readWriteBack(prefs, kRecentSongNameKey, defaultName);
    songName1.setLabelText(prefs.getString(kRecentSongNameKey, defaultName));
    readWriteBack(prefs, kRecentOrderPref);

    // On a first run the flag is still 0 unless the language screen has changed it, so the prompt
    // waits for a later start. Its own key is not created until then.
    if (prefs.getInt(kFirstOpenPref.key, kFirstOpenPref.fallback) != 0) {
        if (readWriteBack(prefs, kHarpwellShownPref) == 0) ShowDownloadHarpwellPrompt();
    }

    dropContainer1.show();
    // Read between show and hide, so the start position is taken while the container is active.
    dropStartPos = dropObj2.localPosition();
    dropContainer1.hide();

    PopulateFolderList();
    initialPanels = BothPanels.localPosition();
    // Extends the panel downwards by 130 units per extra entry: an extraContent of 2 gives -260.
    if (!sidePanelContent.empty()) sidePanelContent[0].setOffsetMin({0.0f, -130.0f * static_cast<float>(extraContent)});
    all.setLocalScale({1, 1, 1});
    all.setLocalPosition({0, 0, 0});

    StartEditor1();
}

// Opens the current song at its first page. The reset has to come first, because it clears the
// slots and sets pageNum to 0, which LoadFromMAIN() is then given.
void UkButtons1::StartEditor1() {
    // A built-in song is not recorded as the recent one, so the next start returns to the user's
    // last own song.
    if (!builtInActive) {
        services.prefs->setString(kRecentSongNameKey, songName1.labelText());
        services.prefs->setInt(kFileIndexPref.key, fileIndex);
    }
    ResetEditorVariable();
    if (!builtInActive) GetSongData();
    // Placed after GetSongData() so that it tests this song's page count. A one-page song in
    // view-only mode has nowhere to turn right.
    rightPageCover.setColor(totalPages == 1 && viewOnly1 ? kCoverColor : kCoverClear);
    LoadFromMAIN(pageNum);
    if (advancedBool) {
        AdvancedFalse(false);
        AdvancedTrue(false, 0.0f);
    }
}

// Brings the editor to an empty first page from any state, including the middle of a drag, a menu
// animation or a page turn.
void UkButtons1::ResetEditorVariable() {
    recentTranspose1 = true;
    justClicked = isClick = dragCheck = loading1 = false;
    transposeCount = 0;
    pageNum = 0;
    // -1 is the idle value of countdown(), so running animations stop without their end step; the
    // menus are therefore hidden directly below.
    menuLooper = menuLooper2 = menuLooper3 = -1;
    notColored = true;
    speedPage = 0;
    opacity2 = 0;
    pageSlideStage = 1;
    // Cancels a page turn in progress. PageSlideStep() then no longer runs to put the top bar
    // back, so that is done further down.
    pageMove1 = 0;
    movementInactive = true;

    fadePage.hide();
    chordSelect.show();
    menuObject1.hide();
    menuObject2.hide();
    plusPage.hide();

    // The reference is emptied after destroying the object, because an empty entry is what marks a
    // slot as free.
    for (Obj& chord : tabObj) {
        if (chord) services.scene->destroy(chord);
        chord = Obj{};
    }
    slotNumber = 1;
    chordSelect.setLocalPosition(slotPosition[1]);

    if (Obj home = services.scene->find("TopBarDefaultLayer")) topBar.setParent(home);
    // Page 0 has nothing to its left, so the cover starts shut; PageSlideStep() opens it when
    // pageNum rises above 0.
    leftPageCover.setColor(kCoverColor);
    pageNumText.setLabelText(std::to_string(pageNum + 1));
    rtIntialScale = menuObject1.localScale();
    chordrtInitialScale = chordSelect.localScale();
}

// Repeats the first-run branch of start() on request, without changing the stored first-open flag
// itself.
void UkButtons1::FirstOpenInitiated() {
    firstTimeLanguageBool = true;
    OpenLanguageScreenFIRSTTIME();
}

}  // namespace pb
