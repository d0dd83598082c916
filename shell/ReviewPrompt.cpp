// The rating request, the feedback e-mail and the store links. Only the request's clock is built
// so far; the box itself comes with its own screen.
#include "app/UkButtons1.h"
#include "platform/PrefStore.h"
#include "song/PrefKeys.h"

namespace pb {

void UkButtons1::RatingRequestStep() {
    if (reviewActivateDone) return;  // the box's fade-in arrives with the box
    if (reviewCoefficient < reviewCoefficientMax) reviewCoefficient += frameTime;
    else reviewCondition1 = true;
    if (!FILEJUSTOPENEDreviewobj) return;
    if (!reviewCondition1) {
        FILEJUSTOPENEDreviewobj = false;
    } else if (reviewFilesToOpen < FILEJUSTOPENEDreviewobjTOTALINT) {
        ReviewQuestionsActivate();
        reviewActivateDone = true;
        services.prefs->setInt(kReviewDonePref.key, 1);
    }
}

void UkButtons1::ReviewQuestionsActivate() {}
void UkButtons1::ReviewButtonYes1() {}
void UkButtons1::ReviewButtonNo1() {}
void UkButtons1::ReviewLink() {}
void UkButtons1::SendEmail() {}
std::string UkButtons1::MyEscapeURL(const std::string& url) const { return url; }
void UkButtons1::ShowDownloadHarpwellPrompt() {}
void UkButtons1::DownloadHarpwell() {}

}  // namespace pb
