/*
 * Builds a one-button alert and hands it back unpresented; the follow-up is moved into the
 * button's handler, so it lives as long as the action does.
 */
#include "prefs/root/NoticeAlert.h"

#include "platform/uikit/UIAlertController.h"
#include "prefs/framework/Localization.h"

namespace noticealert {

std::shared_ptr<UIAlertController> make(std::string title, std::string_view messageKey,
                                        UIAlertActionStyle okStyle, std::function<void()> afterOK) {
    auto alert = UIAlertController::alertControllerWithTitle(
        std::move(title), localization::string(messageKey), UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle(localization::string("OK"), okStyle,
                                                    [afterOK = std::move(afterOK)](UIAlertAction&) {
                                                        // Calling an empty std::function throws, and the
                                                        // default argument is an empty one, so alerts
                                                        // without a follow-up rely on this test.
                                                        if (afterOK)
                                                            afterOK();
                                                    }));
    return alert;
}

} // namespace noticealert
