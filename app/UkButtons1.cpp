// The controller's construction and its plain-field snapshot for scripts and tests.
#include "app/UkButtons1.h"


namespace pb {
namespace {

// Vectors become bare arrays, [x, y, z] here and [x, y] below, so a reader indexes components by
// position. As plain functions, these two win over the templates for an exact Vec3 or Vec2.
nlohmann::json toJson(Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }
nlohmann::json toJson(Vec2 v) { return nlohmann::json::array({v.x, v.y}); }
// Fallback for values that the JSON library converts by itself, such as numbers, bools and
// strings.
template <class T>
nlohmann::json toJson(const T& v) { return v; }
// Calls itself for nested vectors, so builtIn and languageData become arrays of arrays. The array
// overload further down is not visible from here: a std::array element, such as a row of
// chordTable, goes through the fallback and the library's own conversion.
template <class T>
nlohmann::json toJson(const std::vector<T>& v) {
    // Starting from an explicit array makes an empty vector come out as [], not null.
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : v) a.push_back(toJson(e));
    return a;
}
// Converts element by element, so that slotPosition's Vec3 entries reach the Vec3 overload.
template <class T, std::size_t N>
nlohmann::json toJson(const std::array<T, N>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : v) a.push_back(toJson(e));
    return a;
}

}  // namespace

// Keeps only a reference, so the Services object must outlive the controller.
UkButtons1::UkButtons1(Services& s) : services(s) {
    // Entry 0 is a filler, so that slots 1 to 9 index directly. They run row by row from the
    // highest y: x = -300 + 300 * column, y = 400 - 480 * row. Slot 6 is row 1, column 2, which
    // gives (300, -80).
    slotPosition = {Vec3{0, 0, 0},      Vec3{-300, 400, 0}, Vec3{0, 400, 0},   Vec3{300, 400, 0},
                    Vec3{-300, -80, 0}, Vec3{0, -80, 0},    Vec3{300, -80, 0}, Vec3{-300, -560, 0},
                    Vec3{0, -560, 0},   Vec3{300, -560, 0}};
}

UkButtons1::~UkButtons1() = default;

// Builds a detached copy, so later frames do not alter it. Scene references (Obj) are left out. A
// field added to the class appears here only once it gets its own PB_FIELD line.
nlohmann::json UkButtons1::state() const {
    nlohmann::json j;
// The key is the field's spelling in the source, so renaming a field also renames what scripts and
// tests look up. The first assignment turns the null j into an object.
#define PB_FIELD(name) j[#name] = toJson(name)
    PB_FIELD(universalFpsSpeed);
    PB_FIELD(frameTime);
    // Song and page being edited.
    PB_FIELD(fileIndex); PB_FIELD(fileIndexMax); PB_FIELD(fileIndexTotalSaved);
    PB_FIELD(MAINsongData); PB_FIELD(songPieces); PB_FIELD(totalPages); PB_FIELD(pageNum);
    PB_FIELD(loading1); PB_FIELD(builtInActive); PB_FIELD(viewOnly1); PB_FIELD(keyNum);
    PB_FIELD(chordType);
    // Chord slots, picker and sound.
    PB_FIELD(slotPosition); PB_FIELD(slotNumber); PB_FIELD(chordrtInitialScale);
    PB_FIELD(isMenuOpen); PB_FIELD(currentRotation); PB_FIELD(rtIntialScale);
    PB_FIELD(menuLooper); PB_FIELD(menuLooper2); PB_FIELD(menuLooper3);
    // Press, drag and delete.
    PB_FIELD(isClick); PB_FIELD(justClicked); PB_FIELD(movementInactive); PB_FIELD(clickTimer1);
    PB_FIELD(clickRadius1); PB_FIELD(clickRadius2); PB_FIELD(dragMapPosition);
    PB_FIELD(initialDragPostion); PB_FIELD(moveSlot); PB_FIELD(dragCheck); PB_FIELD(dragSlot);
    PB_FIELD(minDragSlot); PB_FIELD(notColored); PB_FIELD(resizeChordNum);
    PB_FIELD(resizeChordTimer); PB_FIELD(slide1); PB_FIELD(slide2); PB_FIELD(slideTimer);
    PB_FIELD(redBarActive); PB_FIELD(redBarOpacity);
    // Tap circle.
    PB_FIELD(whiteCircleAnimate); PB_FIELD(clickFadeIn); PB_FIELD(opacityClick);
    // Page navigation.
    PB_FIELD(pageMove1); PB_FIELD(pageSlideStage); PB_FIELD(speedPage); PB_FIELD(opacity2);
    // Advanced editing and marks.
    PB_FIELD(advancedBool); PB_FIELD(editorButParent1Timer1); PB_FIELD(editorButParent1Timer2);
    PB_FIELD(editorButParent1Timer2b); PB_FIELD(recentAdvancedEdit);
    // Transposition.
    PB_FIELD(transposeCount); PB_FIELD(recentTranspose1); PB_FIELD(transposeWarningTimer1);
    PB_FIELD(currentlyTransposing);
    // View-only mode.
    PB_FIELD(VOCCbool); PB_FIELD(VOCCtimer); PB_FIELD(uiIcons1a);
    // Drop-down menu, prompts and quitting.
    PB_FIELD(dropAnim1); PB_FIELD(dropTimer); PB_FIELD(dropStartPos); PB_FIELD(promptSelection);
    PB_FIELD(quitApp1); PB_FIELD(quitWait1);
    // Side panel and song lists.
    PB_FIELD(side1Open); PB_FIELD(side1Begin); PB_FIELD(initialPanels); PB_FIELD(extraContent);
    PB_FIELD(scrollSection); PB_FIELD(scrollSectionOLD); PB_FIELD(folPublic1);
    PB_FIELD(folderSecondPage); PB_FIELD(mouseOn1); PB_FIELD(pendMousePos1);
    PB_FIELD(currentMousePos1); PB_FIELD(mouseRange1);
    // Built-in catalogue.
    PB_FIELD(artistPack1); PB_FIELD(classics1); PB_FIELD(recentHits1); PB_FIELD(easy1);
    PB_FIELD(soundtracks1); PB_FIELD(builtIn); PB_FIELD(builtInFolderNum1);
    PB_FIELD(builtInFolderNum2);
    // Naming a song.
    PB_FIELD(renamingBool);
    // Tutorial.
    PB_FIELD(tutImages); PB_FIELD(tutProg1); PB_FIELD(tutScreen); PB_FIELD(tutTimer);
    PB_FIELD(tutTimer2); PB_FIELD(tutLock1); PB_FIELD(tutLock2); PB_FIELD(tutEnd);
    // Languages.
    PB_FIELD(languageValue); PB_FIELD(languageStrings); PB_FIELD(languageData0);
    PB_FIELD(languageData1); PB_FIELD(languageData2); PB_FIELD(languageData3);
    PB_FIELD(languageData4); PB_FIELD(languageData5); PB_FIELD(languageData6);
    PB_FIELD(languageData7); PB_FIELD(languageData8); PB_FIELD(languageData9);
    // languageData is a separate member from the numbered lists, and each is written as it stands,
    // with no check that they agree.
    PB_FIELD(languageData10); PB_FIELD(languageData11); PB_FIELD(languageData);
    PB_FIELD(updateLanguagePointer); PB_FIELD(languageValueChange);
    PB_FIELD(firstTimeLanguageBool);
    // Rating request.
    PB_FIELD(reviewCoefficient); PB_FIELD(reviewCoefficientMax); PB_FIELD(reviewCondition1);
    PB_FIELD(reviewActivateDone); PB_FIELD(reviewFading); PB_FIELD(FILEJUSTOPENEDreviewobj);
    PB_FIELD(FILEJUSTOPENEDreviewobjTOTALINT); PB_FIELD(reviewFilesToOpen);
    PB_FIELD(reviewButtonState1);
    PB_FIELD(chordTable);
    PB_FIELD(pageDamaged);
#undef PB_FIELD
    // The folder page's rows, without their scene objects.
    nlohmann::json folders = nlohmann::json::array();
    // Each inner pair starts with a string, so the braces build one object per row, not a nested
    // array.
    for (const auto& f : folderList) folders.push_back({{"folderNameA", f.folderNameA}, {"folderSizeA", f.folderSizeA}});
    j["folderList"] = folders;
    // Strings are stored unchecked; with the library's default settings, dump() throws if one is
    // not valid UTF-8.
    return j;
}

}  // namespace pb
