/*
 * Builds the text-entry alert and decides, when it is confirmed, between the callback and another
 * round of the dialog. make starts with an empty message; makeWithMessage does the work and calls
 * itself from the confirm action on a refusal, handing on the same keys, callback and presenter,
 * so refusals can repeat.
 */
#include "prefs/framework/TextEntryAlert.h"

#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UITextField.h"
#include "prefs/framework/Localization.h"

#include <optional>

namespace textentryalert {

namespace {

std::shared_ptr<UIAlertController> makeWithMessage(std::weak_ptr<UIViewController> presenter,
                                                   std::string_view titleKey, std::string text,
                                                   std::string_view confirmKey, OnConfirm onConfirm,
                                                   std::optional<std::string> message) {
    auto alert = UIAlertController::alertControllerWithTitle(
        localization::string(titleKey), std::move(message), UIAlertControllerStyle::Alert);
    // The handler borrows text by reference, so it has to run before this function returns.
    alert->addTextFieldWithConfigurationHandler(
        [&text](UITextField& field) { field.setText(std::move(text)); });
    // The alert owns its field and its actions, so the action holds the field weakly.
    std::weak_ptr<UITextField> field = alert->textFields().front();
    // The action outlives this call, so it copies both keys into strings; the views could point at
    // text that is gone by the time of the tap.
    alert->addAction(UIAlertAction::actionWithTitle(
        localization::string(confirmKey), UIAlertActionStyle::Destructive,
        [field, presenter, title = std::string(titleKey), confirm = std::string(confirmKey),
         onConfirm](UIAlertAction&) {
            auto shown = field.lock();
            if (!shown || !onConfirm)
                return;
            if (foundation::PropertyList::canStoreAsXML(shown->text())) {
                onConfirm(shown->text());
                return;
            }
            // The presenter is held weakly too: if it has gone, a refused text brings no new
            // dialog and the callback stays uncalled.
            if (auto host = presenter.lock())
                host->presentViewController(makeWithMessage(presenter, title, shown->text(), confirm,
                                                            onConfirm, localization::string(refusalKey)),
                                            true);
        }));
    alert->addAction(
        UIAlertAction::actionWithTitle(localization::string("Cancel"), UIAlertActionStyle::Cancel));
    return alert;
}

} // namespace

std::shared_ptr<UIAlertController> make(std::weak_ptr<UIViewController> presenter, std::string_view titleKey,
                                        std::string text, std::string_view confirmKey, OnConfirm onConfirm) {
    return makeWithMessage(std::move(presenter), titleKey, std::move(text), confirmKey, std::move(onConfirm),
                           std::string());
}

} // namespace textentryalert
