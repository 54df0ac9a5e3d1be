#include "prefs/framework/TextEntryAlert.h"

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UITextField.h"
#include "prefs/framework/Localization.h"

std::shared_ptr<UIAlertController> TextEntryAlert::make(std::string_view titleKey, std::string text,
                                                        std::string_view confirmKey, OnConfirm onConfirm) {
    auto alert = UIAlertController::alertControllerWithTitle(Localization::string(titleKey), std::string(),
                                                             UIAlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler(
        [&text](UITextField& field) { field.setText(std::move(text)); });
    // The alert owns its field and its actions, so the action holds the field weakly.
    std::weak_ptr<UITextField> field = alert->textFields().front();
    alert->addAction(UIAlertAction::actionWithTitle(Localization::string(confirmKey),
                                                    UIAlertActionStyle::Destructive,
                                                    [field, onConfirm](UIAlertAction&) {
                                                        auto shown = field.lock();
                                                        if (shown && onConfirm)
                                                            onConfirm(shown->text());
                                                    }));
    alert->addAction(
        UIAlertAction::actionWithTitle(Localization::string("Cancel"), UIAlertActionStyle::Cancel));
    return alert;
}
