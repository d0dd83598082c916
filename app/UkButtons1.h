#pragma once
// The screen controller: all of the app's own state and logic for its one screen. The engine
// starts it once and calls its frame operation once per frame; scene controls call its public
// operations by name. Member functions are defined in the folder of the area they belong to.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Controller.h"
#include "platform/Geometry.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace pb {

struct LoadedScene;

// One row of the side panel's folder page.
struct FolderInfo {
    std::string folderNameA;
    std::int32_t folderSizeA = 0;
    Obj folderRowA;
};

class UkButtons1 final : public Controller {
public:
    explicit UkButtons1(Services& services);
    ~UkButtons1() override;

    // Takes every scene reference and scene value from the scene file; throws SceneBindingError
    // naming the first missing object.
    void bindScene(const LoadedScene& loaded);

    // Controller
    void start() override;
    void frame(float dt) override;
    bool call(std::string_view op, const CallArg& arg) override;
    bool hasOperation(std::string_view op) const override;
    nlohmann::json state() const override;

    // ---- Public operations, for the scene's controls -------------------------------------------
    void ClickDown1();
    void ClickDown2();
    void PageAnimation(bool left);
    void ViewOnlyChange();
    void ViewOnlyChordClick(std::int32_t chordL);
    void NameNewFile();
    void SetName();
    void UpdateCopiedText1();
    void RenameFile();
    void ClearPage1();
    void DeleteSong1();
    void PromptClick();
    void EraseAll();
    void Transpose1(bool up);
    void NewChord1(std::int32_t key);
    void NewChord2(std::int32_t chord);
    void Menu1(bool menuChange);
    void TabOptions(std::int32_t tabNum);
    void AdvancedEditing1();
    void AdvancedOpen1(std::int32_t n);
    void PlayChord(std::int32_t chordNum);
    void SideMenuClick();
    void PanelBackButton();
    void CloseSidePanel();
    void OpenDrop1();
    void CloseDrop1();
    void QuitApplication();
    void ClosePrompt1();
    void ClosePrompt2();
    void ClosePrompt3();
    void ClosePromptPublicSongs1();
    void TutorialOpen();
    void OpenLanguageScreenFIRSTTIME();
    void OpenLanguageScreen();
    void ConfirmLanguage();
    void LanguageSelected(std::int32_t val1);
    void ReviewButtonYes1();
    void ReviewButtonNo1();
    void ReviewLink();
    void ShowDownloadHarpwellPrompt();
    void DownloadHarpwell();
    void FirstOpenInitiated();
    // The side panel's rows call these through run-time button actions.
    void FolderClick(bool secondScreen, std::int32_t folderNum);
    void OpenMyChordProject(std::int32_t projectIndex, std::int32_t songPlacementIndex,
                            const std::string& builtInNameTemp1);

    // ---- Called by the controller itself -------------------------------------------------------
    void StartEditor1();
    void ResetEditorVariable();
    void PageMoveReturn(std::int32_t page);
    std::string ChordString(std::int32_t key, std::int32_t type) const;
    void GetSongData();
    void LoadFromMAIN(std::int32_t page1);
    void UpdateTabData(std::int32_t slot);
    void UpdateMAINSongData();
    void CopyWait1();
    void DeleteChordTranspose(std::int32_t delNum1);
    void UpdateTabDataTranspose(std::int32_t slot);
    void BuiltInSongs1();
    void WhiteClick(const Obj& button1);
    void AnimateSlot1();
    void EndAnimatedSlot1();
    void OpenMenu(std::int32_t menuNumber);
    void CloseMenu(std::int32_t menuNumber);
    void InitialAnimatedMenu(const Obj& menu);
    void AnimatedMenu(const Obj& menu);
    void EndAnimatedMenu(const Obj& menu);
    void ResizeChord();
    void EndResizeChord();
    void ColorDrag(std::int32_t start);
    void DragUpdate(std::int32_t start);
    void EndDragUpdate(std::int32_t start, std::int32_t end);
    void AnimatedSlide(std::int32_t sl);
    void EndAnimatedSlide(std::int32_t sl);
    void DeleteChord(std::int32_t delNum1);
    void AdvancedTrue(bool withFade, float timerVal);
    void AdvancedFalse(bool withFade);
    void HalfTimeObjects(const std::string& pageHalf);
    float ChordTableArray(std::int32_t chordNum, std::int32_t element) const;
    void PopulateFolderList();
    void PopulateSidePanel();
    void OpenSide1();
    void ScrollSize(std::int32_t scrollSize1);
    void PopulateFolderList2(std::int32_t folderNum);
    void tutAnim1();
    void tutAnim2();
    void PopulateLanguageData();
    void SetlanguageObjects();
    void UpdateLanguagePointerFunction();
    void ReviewQuestionsActivate();
    void SendEmail();
    std::string MyEscapeURL(const std::string& url) const;

    // ---- Fields ---------------------------------------------------------------------------------
    // Engine services and frame inputs.
    Services& services;
    float frameTime = 0.0f;          // duration of the last frame, seconds
    float universalFpsSpeed = 60.0f;  // animation speed factor (scene)

    // Song and page being edited.
    std::int32_t fileIndex = 0;
    std::int32_t fileIndexMax = 0;
    std::int32_t fileIndexTotalSaved = 0;
    std::vector<std::string> MAINsongData;
    std::vector<std::string> songPieces = std::vector<std::string>(9);
    std::int32_t totalPages = 0;
    std::int32_t pageNum = 0;
    bool loading1 = false;
    bool builtInActive = false;
    bool viewOnly1 = false;
    Obj songName1;
    std::int32_t keyNum = 0, chordType = 0;

    // Chord slots, picker and sound.
    std::array<Vec3, 10> slotPosition{};
    std::array<Obj, 10> tabObj{};
    Obj chordTemplate;
    std::int32_t slotNumber = 1;
    Obj chordSelect;
    Vec3 chordrtInitialScale{};
    bool isMenuOpen = false;
    Obj menuObject1, menuObject2;
    Obj chordSelect2;
    Vec3 currentRotation{0, 0, 0};
    Vec3 rtIntialScale{};
    float menuLooper = -1, menuLooper2 = -1, menuLooper3 = -1;
    std::vector<std::array<float, 4>> chordTable;
    std::vector<Obj> ukeNotes;

    // Press, drag and delete.
    bool isClick = false;
    bool justClicked = false;
    bool movementInactive = true;
    float clickTimer1 = 0;
    float clickRadius1 = 150;
    float clickRadius2 = 30;
    Vec3 dragMapPosition{};
    Vec3 initialDragPostion{};
    std::int32_t moveSlot = 0;
    bool dragCheck = false;
    std::int32_t dragSlot = 0;
    float minDragSlot = 5000;
    bool notColored = true;
    std::int32_t resizeChordNum = 0;
    float resizeChordTimer = -1;
    std::int32_t slide1 = 0, slide2 = 0;
    float slideTimer = -1;
    Obj redBar1, redBar2, redBar3;
    bool redBarActive = false;
    float redBarOpacity = 0;
    Obj all;

    // Tap circle and top-bar buttons.
    Obj whiteCircle;
    bool whiteCircleAnimate = false, clickFadeIn = false;
    float opacityClick = 0;
    Obj UIbut1, UIbut2, UIbut3, UIbut4;

    // Page navigation.
    std::int32_t pageMove1 = 0;
    std::int32_t pageSlideStage = 1;
    float speedPage = 0;
    float opacity2 = 0;
    Obj pageMove;
    Obj fadePage;
    Obj topBar;
    Obj leftPageCover, rightPageCover;
    Obj plusPage;
    Obj pageNumText;

    // Advanced editing and marks.
    bool advancedBool = false;
    Obj editorContainer1;
    std::vector<Obj> editorButArray = std::vector<Obj>(10);
    Obj editorBut1;
    float editorButParent1Timer1 = -1;
    float editorButParent1Timer2 = -1;
    bool editorButParent1Timer2b = false;
    Obj advancedEditObj;
    std::int32_t recentAdvancedEdit = 0;
    Obj HALF1, HALF2;
    std::vector<Obj> halfArray;
    Obj chordMultObj1;
    Obj pageMultiplyObj;
    Obj mult1;

    // Transposition.
    std::int32_t transposeCount = 0;
    bool recentTranspose1 = true;
    float transposeWarningTimer1 = -1;
    bool currentlyTransposing = false;
    Obj unsavedChangesObj;

    // View-only mode.
    Obj viewOnlyObj1;
    Obj selTransparent1;
    bool VOCCbool = false;
    float VOCCtimer = -1;
    Obj viewOnlyText;
    Obj PencilIcon1;
    std::vector<std::string> uiIcons1a;
    Obj underlineObj1a;

    // Drop-down menu, prompts and quitting.
    bool dropAnim1 = false;
    float dropTimer = 0;
    Vec3 dropStartPos{};
    Obj dropObj2, dropContainer1, dropBG;
    Obj promptObj1, promptText1;
    std::int32_t promptSelection = 0;
    Obj promptObj2, publicSongCannotBeDeleted, promptObj3;
    Obj pleaseWaitObj1;
    bool quitApp1 = false;
    std::int32_t quitWait1 = -2;

    // Side panel and song lists.
    bool side1Open = true;
    bool side1Begin = false;
    Obj BothPanels;
    Vec3 initialPanels{};
    Obj PanelBGOpacity;
    std::vector<Obj> sidePanelContent;
    std::int32_t extraContent = 4;
    std::vector<Obj> PanelObjList;
    std::vector<FolderInfo> folderList;
    Obj leftScroller1;
    Obj LeftContentObj;
    std::int32_t scrollSection = 0, scrollSectionOLD = 0;
    std::int32_t folPublic1 = 0;
    bool folderSecondPage = false;
    bool mouseOn1 = false;
    Vec2 pendMousePos1{}, currentMousePos1{};
    std::int32_t mouseRange1 = 40;
    Obj SideButton1, SideButton3, SideButton4;
    Obj backButton1, createNew1;

    // Built-in catalogue.
    std::vector<std::string> artistPack1, classics1, recentHits1, easy1, soundtracks1;
    std::vector<std::vector<std::string>> builtIn;
    std::int32_t builtInFolderNum1 = 0, builtInFolderNum2 = 0;

    // Naming a song.
    Obj fileNamer, inputFieldName;
    Obj newNameText1, copiedText1;
    bool renamingBool = false;

    // Tutorial.
    Obj tutContainer, tutImage;
    std::vector<std::string> tutImages;
    std::vector<std::int32_t> tutProg1;
    std::int32_t tutScreen = 0;
    float tutTimer = -1, tutTimer2 = -1;
    bool tutLock1 = false, tutLock2 = false, tutEnd = false;

    // Languages.
    std::int32_t languageValue = 0;
    std::vector<std::string> languageStrings;
    std::vector<std::string> languageData0, languageData1, languageData2, languageData3,
        languageData4, languageData5, languageData6, languageData7, languageData8, languageData9,
        languageData10, languageData11;
    std::vector<std::vector<std::string>> languageData;
    std::vector<Obj> languageObjs1;
    Obj languageScreen1, languagePointer1;
    bool updateLanguagePointer = false;
    std::int32_t languageValueChange = 0;
    bool firstTimeLanguageBool = false;

    // Rating request.
    Obj reviewObj1;
    float reviewCoefficient = 0;
    float reviewCoefficientMax = 700;
    bool reviewCondition1 = false;
    bool reviewActivateDone = false;
    bool reviewFading = false;
    bool FILEJUSTOPENEDreviewobj = false;
    std::int32_t FILEJUSTOPENEDreviewobjTOTALINT = 0;
    std::int32_t reviewFilesToOpen = 2;
    std::int32_t reviewButtonState1 = 0;

    // Damaged pages are shown, but not rewritten until the player changes them.
    bool pageDamaged = false;

    // Frame-loop steps whose inner working belongs to an area (defined in that area's folder).
    void RatingRequestStep();   // shell/
    void ScrollGateStep();      // shell/
    void DropMenuStep();        // shell/
    void DeleteBarStep();       // editing/
    void TapCircleStep();       // editing/
    void PageSlideStep();       // app/
    void ShowCataloguePageMarks();  // song/: the repeat label and marks of a catalogue page
    void BuildChordObject(std::int32_t slot);  // editing/: the chord object of UpdateTabData
    void SlotHitTest(Vec3 point);              // editing/: first frame of a press
    std::int32_t NextEmptySlot(std::int32_t after) const;  // editing/
    std::int32_t NearestSlot(Vec3 point);      // editing/: sets dragSlot and minDragSlot

private:
    void gridDispatch();
    Vec3 pointerToLayout() const;
};

}  // namespace pb
