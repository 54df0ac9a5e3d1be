/*
 * Lets the user pick which imported applications' rules are merged into the main preference file.
 * make() builds the screen and asks for the app list; recieveAppList() then fills both the rows
 * and the selection from the plist, so the caller has to set the plist before the answer arrives,
 * or the list comes out empty. Row switches and the bar button edit preferencesAppList_, the title
 * button asks for the merge type, and mergeSettings() hands plist and selection to ImportMerge.
 * The closures hold the screen weakly, so one that fires after the screen is gone does nothing.
 */
#include "prefs/root/VLMXImportAppListViewController.h"

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "prefs/framework/Localization.h"
#include "prefs/root/NoticeAlert.h"

#include <algorithm>
#include <charconv>

bool checkAllFlag = true;

namespace {

// The dialogs of this screen carry the name itself, not its label.
constexpr const char* dialogTitle = "Velmo";
constexpr CGRect titleButtonFrame{0, 0, 120, 32};
constexpr double titleButtonCornerRadius = 8;

// The coloured primary look: white text on the system's accent colour.
void applyPrimaryStyle(UIButton& button) {
    button.setBackgroundColor(UIColor::systemBlueColor());
    button.setTitleColor(UIColor::whiteColor());
    button.setCornerRadius(titleButtonCornerRadius);
    button.setClipsToBounds(true);
}

// Accepts the text only if all of it is one number that fits an int: "05" gives 5, while an empty
// text, "1x" or an overflowing number gives none.
std::optional<int> decimal(std::string_view digits) {
    int number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() ? std::optional(number)
                                                                        : std::nullopt;
}

} // namespace

// The button is installed here and not in a constructor because weakScreen() needs a shared_ptr
// that already owns the screen; before that its closure would hold an empty pointer and taps would
// do nothing.
std::shared_ptr<VLMXImportAppListViewController> VLMXImportAppListViewController::make() {
    auto screen = std::make_shared<VLMXImportAppListViewController>();
    screen->installTitleButton();
    becomeAppListReceiver(screen);
    return screen;
}

std::weak_ptr<VLMXImportAppListViewController> VLMXImportAppListViewController::weakScreen() {
    return std::static_pointer_cast<VLMXImportAppListViewController>(weak_from_this().lock());
}

void VLMXImportAppListViewController::installTitleButton() {
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    button->setFrame(titleButtonFrame);
    button->setTitle(localization::string("  Confirm  "));
    applyPrimaryStyle(*button);
    button->addAction(UIControlEventTouchUpInside, [screen = weakScreen()](UIControl& sender) {
        if (auto shown = screen.lock())
            shown->clickTitleButton(static_cast<UIButton&>(sender));
    });
    navigationItem().setTitleView(button);
}

void VLMXImportAppListViewController::viewWillAppear(bool animated) {
    PSViewController::viewWillAppear(animated);
    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        localization::string("Check/Uncheck All"), UIBarButtonItemStyle::Plain,
        [screen = weakScreen()](UIBarButtonItem&) {
            if (auto shown = screen.lock())
                shown->checkAll();
        }));
}

// Walks the imported identifiers, not the answer, so the selection keeps the import's order and
// its repeats. If the rules name A, B, A and the answer knows A and C, the selection becomes A, A
// and the list holds A alone; B is dropped for want of a name.
void VLMXImportAppListViewController::recieveAppList(const foundation::Dictionary& appList) {
    if (appList.size() <= 1)
        return;
    std::vector<std::string> imported =
        plist_ ? ImportMerge::sectionIDs(*plist_) : std::vector<std::string>();
    preferencesAppList_.clear();
    foundation::Dictionary namedApps;
    for (const std::string& identifier : imported) {
        if (const foundation::Value* name = appList.find(identifier)) {
            preferencesAppList_.push_back(identifier);
            namedApps.set(identifier, *name);
        }
    }
    // The full list has to be set first, since the shown list is copied from it. The selection is
    // already filled by now, so rows built from here on read the new state.
    setFullAppList(namedApps);
    updateAppList(fullAppList().topLevelCopy());
}

// With the flag at its initial true, the first tap empties the selection and leaves the flag
// false; the second selects the rows of identifiers() and sets it to true again. The flag alone
// decides, whatever the switches show.
void VLMXImportAppListViewController::checkAll() {
    bool wasSet = checkAllFlag;
    checkAllFlag = !checkAllFlag;
    if (wasSet)
        preferencesAppList_.clear();
    else
        preferencesAppList_ = identifiers();
    // A switch takes its state from the selection only when its cell is built, so the rows must be
    // built again.
    tableView()->reloadData();
}

// Section 0, row 12 gives "1" and "12", so tag 112. A number too large for an int becomes tag 0,
// whose single digit indexPathForSwitchTag() refuses, so that switch changes nothing.
int VLMXImportAppListViewController::switchTag(const NSIndexPath& indexPath) {
    return decimal(std::to_string(indexPath.section + 1) + std::to_string(indexPath.row)).value_or(0);
}

// Reads the first digit as section + 1 and the rest as the row: 112 gives section 0, row 12. The
// way back from switchTag() therefore holds only for sections 0 to 8, where section + 1 is a
// single digit.
std::optional<NSIndexPath> VLMXImportAppListViewController::indexPathForSwitchTag(int tag) {
    std::string digits = std::to_string(tag);
    if (tag < 0 || digits.size() < 2)
        return std::nullopt;
    std::optional<int> row = decimal(std::string_view(digits).substr(1));
    if (!row)
        return std::nullopt;
    return NSIndexPath::indexPathForRow(*row, digits[0] - '0' - 1);
}

void VLMXImportAppListViewController::updateSwitch(const UISwitch& sender) {
    std::optional<NSIndexPath> indexPath = indexPathForSwitchTag(sender.tag());
    // The list may have become shorter since the tag was set, so the row is checked before it is
    // used as an index.
    if (!indexPath || indexPath->row >= static_cast<int>(identifiers().size()))
        return;
    auto cell = tableView()->cellForRowAtIndexPath(*indexPath);
    auto cellSwitch = cell ? std::dynamic_pointer_cast<UISwitch>(cell->accessoryView()) : nullptr;
    if (!cellSwitch)
        return;
    const std::string& identifier = identifiers()[static_cast<std::size_t>(indexPath->row)];
    // Switching on appends one entry, while switching off erases every copy of the identifier, so
    // a repeated one does not stay selected.
    std::vector<std::string> selection = preferencesAppList_;
    if (cellSwitch->isOn())
        selection.push_back(identifier);
    else
        std::erase(selection, identifier);
    preferencesAppList_ = std::move(selection);
}

void VLMXImportAppListViewController::clickTitleButton(const UIButton&) {
    auto alert = UIAlertController::alertControllerWithTitle(
        dialogTitle, localization::string("Please choose a merge type"), UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle(localization::string("Overwrite"),
                                                    UIAlertActionStyle::Destructive,
                                                    [screen = weakScreen()](UIAlertAction&) {
                                                        if (auto shown = screen.lock())
                                                            shown->overwriteSettings();
                                                    }));
    alert->addAction(UIAlertAction::actionWithTitle(localization::string("Append"),
                                                    UIAlertActionStyle::Destructive,
                                                    [screen = weakScreen()](UIAlertAction&) {
                                                        if (auto shown = screen.lock())
                                                            shown->appendSettings();
                                                    }));
    // Cancel has no handler: plist and selection stay as they are, and the title button can be
    // tapped again.
    alert->addAction(
        UIAlertAction::actionWithTitle(localization::string("Cancel"), UIAlertActionStyle::Cancel));
    presentViewController(alert, true);
}

void VLMXImportAppListViewController::overwriteSettings() {
    mergeSettings(ImportMerge::Type::Overwrite);
}

void VLMXImportAppListViewController::appendSettings() {
    mergeSettings(ImportMerge::Type::Append);
}

// Hands over a copy of the plist, so after a failure the original and the selection are still
// there for another try. Without a plist an empty dictionary is merged.
void VLMXImportAppListViewController::mergeSettings(ImportMerge::Type type) {
    auto merged =
        ImportMerge::mergeIntoMainFile(plist_.value_or(foundation::Dictionary()), preferencesAppList_, type);
    if (!merged) {
        // NOTE: The main file was left as it was, so the screen stays for another try.
        presentViewController(
            noticealert::make(dialogTitle, "Import failed, your settings were not changed."), true);
        return;
    }
    finish();
}

void VLMXImportAppListViewController::finish() {
    presentViewController(noticealert::make(dialogTitle, "Import successful!", UIAlertActionStyle::Cancel,
                                            [screen = weakScreen()] {
                                                if (auto shown = screen.lock()) {
                                                    shown->dismissAnimated(true);
                                                    // Done with it: the app-list exchange may keep the
                                                    // screen until another one asks for the list.
                                                    shown->setPlist(std::nullopt);
                                                }
                                            }),
                          true);
}

std::shared_ptr<UITableViewCell>
VLMXImportAppListViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = appCell(tableView, indexPath, reuseIdentifier);
    // The row must lie within identifiers(); at() throws for one beyond the end.
    const std::string& identifier = identifiers().at(static_cast<std::size_t>(indexPath.row));

    // A new switch for each call keeps a reused cell from carrying the tag or state of the row it
    // showed before. The tag is what leads updateSwitch() back to this row.
    auto selected = std::make_shared<UISwitch>();
    selected->setOn(std::ranges::find(preferencesAppList_, identifier) != preferencesAppList_.end(), false);
    selected->setTag(switchTag(indexPath));
    selected->addAction(UIControlEventPrimaryActionTriggered, [screen = weakScreen()](UIControl& sender) {
        if (auto shown = screen.lock())
            shown->updateSwitch(static_cast<UISwitch&>(sender));
    });
    cell->setAccessoryView(selected);
    return cell;
}

void VLMXImportAppListViewController::didSelectRowAtIndexPath(UITableView& tableView,
                                                              const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}
