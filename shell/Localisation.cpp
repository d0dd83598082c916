// The interface languages: the language table, the labels that follow it, and the language screen.
#include <cmath>
#include <iostream>

#include "app/UkButtons1.h"
#include "platform/PrefStore.h"
#include "shell/LanguageTable.h"
#include "song/PrefKeys.h"

namespace pb {
namespace {

// The language screen's buttons: two columns, three rows, in language order.
constexpr std::array<Vec2, kLanguageCount> kMarkerPositions{
    Vec2{-170, 285}, Vec2{170, 285}, Vec2{-170, 35}, Vec2{170, 35}, Vec2{-170, -215}, Vec2{170, -215}};

}  // namespace

// Splits the source texts and hands each resulting list to one of twelve members, then rebuilds
// languageData as copies of them in the same order. buildLanguageData gives six lists, so numbers
// 6 to 11 stay empty, and languageEntry reads an empty list as English.
void UkButtons1::PopulateLanguageData() {
    LanguageStrings source;
    // Bounded by both sizes: if languageStrings is shorter, the remaining texts stay empty and
    // split into empty lists.
    for (std::size_t i = 0; i < source.size() && i < languageStrings.size(); ++i) source[i] = languageStrings[i];
    std::vector<std::string>* lists[] = {&languageData0, &languageData1, &languageData2, &languageData3,
                                         &languageData4, &languageData5, &languageData6, &languageData7,
                                         &languageData8, &languageData9, &languageData10, &languageData11};
    const LanguageData built = buildLanguageData(source);
    for (std::size_t i = 0; i < 12; ++i) *lists[i] = i < built.size() ? built[i] : std::vector<std::string>{};
    languageData.clear();
    for (auto* list : lists) languageData.push_back(*list);
}

// The index in languageObjs1 is also the entry number, so label k shows entry k; unset labels are
// skipped.
void UkButtons1::SetlanguageObjects() {
    for (std::size_t k = 0; k < languageObjs1.size(); ++k)
        if (languageObjs1[k]) languageObjs1[k].setLabelText(languageEntry(languageData, languageValue, static_cast<int>(k)));
}

// The pending choice starts at the language in use, so pressing that language's button straight
// away confirms it.
void UkButtons1::OpenLanguageScreenFIRSTTIME() {
    languageValueChange = languageValue;
    updateLanguagePointer = true;
    languageScreen1.show();
}

void UkButtons1::OpenLanguageScreen() {
    CloseDrop1();
    OpenLanguageScreenFIRSTTIME();
}

void UkButtons1::LanguageSelected(std::int32_t val1) {
    // A button set up with a number past the table would store a language no text exists for.
    if (val1 < 0 || val1 >= kLanguageCount) {
        std::cerr << "plinkbook: LanguageSelected: language " << val1 << " is outside 0.."
                  << kLanguageCount - 1 << "; ignored\n";
        return;
    }
    // The first press only moves the pointer, and a second on the same button confirms. With
    // language 0 in use, pressing 2 selects it and pressing 2 again applies it.
    if (val1 == languageValueChange) {
        ConfirmLanguage();
        return;
    }
    languageValueChange = val1;
    updateLanguagePointer = true;
}

void UkButtons1::ConfirmLanguage() {
    // Kept before the overwrite because folder names are recognised by their text in the old
    // language.
    const int oldLanguage = languageValue;
    languageValue = languageValueChange;
    services.prefs->setInt(kLanguagePref.key, languageValue);
    languageScreen1.hide();
    SetlanguageObjects();
    for (FolderInfo& folder : folderList)
        folder.folderNameA = renameFolderForLanguage(languageData, folder.folderNameA, oldLanguage, languageValue);
    // Pictures lie five to a language: language 2 at tutScreen 3 takes picture 13.
    const std::size_t picture = static_cast<std::size_t>(languageValue) * 5 + static_cast<std::size_t>(tutScreen);
    if (picture < tutImages.size()) {
        if (ImagePart* image = tutImage.image()) image->picture = tutImages[picture];
    }
    if (firstTimeLanguageBool) ShowDownloadHarpwellPrompt();
}

void UkButtons1::UpdateLanguagePointerFunction() {
    const std::size_t choice = static_cast<std::size_t>(languageValueChange) < kMarkerPositions.size()
                                   ? static_cast<std::size_t>(languageValueChange) : 0;
    const Vec2 target = kMarkerPositions[choice];
    const Vec2 now = languagePointer1.anchoredPosition();
    const Vec2 d = target - now;
    // Each call covers a third of the remaining distance, which alone would never quite arrive.
    // Within 3 units the pointer snaps to the target and the update flag is cleared.
    if (std::sqrt(d.x * d.x + d.y * d.y) < 3.0f) {
        languagePointer1.setAnchoredPosition(target);
        updateLanguagePointer = false;
    } else {
        languagePointer1.setAnchoredPosition(now + d * (1.0f / 3.0f));
    }
}

}  // namespace pb
