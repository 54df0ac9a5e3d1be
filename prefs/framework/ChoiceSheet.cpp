/*
 * Builds an action sheet that shows localized labels but reports the stored values behind them.
 */
#include "prefs/framework/ChoiceSheet.h"

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "prefs/framework/Localization.h"

std::shared_ptr<UIAlertController>
ChoiceSheet::make(std::string_view titleKey, const std::vector<std::string>& values, OnChoice onChoice) {
    auto sheet = UIAlertController::alertControllerWithTitle(localization::string(titleKey), std::nullopt,
                                                             UIAlertControllerStyle::ActionSheet);
    // An empty list leaves a sheet with Cancel alone.
    for (const std::string& value : values) {
        // The handler runs after make() has returned, so it holds its own copies of the value and
        // the callback. An empty callback is allowed.
        sheet->addAction(UIAlertAction::actionWithTitle(
            localization::string(value), UIAlertActionStyle::Default, [value, onChoice](UIAlertAction&) {
                if (onChoice)
                    onChoice(value);
            }));
    }
    sheet->addAction(
        UIAlertAction::actionWithTitle(localization::string("Cancel"), UIAlertActionStyle::Cancel));
    return sheet;
}
