/*
 * Lists the stored replacement rules, one row per rule, and lets the user add, open and delete
 * them. data_ holds the contents last read from the file: deleting changes it and writes it back,
 * while adding goes straight to the file and shows up when the screen appears again and reloads.
 * Opening a rule hands data_ to the editor, which works on the same rule objects. App names come
 * separately, through recieveAppList, before or after the table exists.
 */
#include "prefs/replace/VLMReplaceTableController.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "prefs/applist/VLMAppListViewController.h"
#include "prefs/framework/EditingTable.h"
#include "prefs/framework/Localization.h"
#include "prefs/replace/ReplacementFile.h"
#include "prefs/replace/VLMReplaceItemController.h"

namespace {

// Creation through the registration uses make() as well, so such a screen also receives the app
// list.
std::shared_ptr<runtime::Object> makeReplaceTable() {
    return VLMReplaceTableController::make();
}

const runtime::ClassRegistration<VLMReplaceTableController> registration{
    "VLMReplaceTableController", "PSViewController", {}, &makeReplaceTable};

// A list of 0 or 1 entries is ignored and the names already held stay; 2 entries are enough.
constexpr std::size_t smallestAcceptedList = 2;

} // namespace

std::shared_ptr<VLMReplaceTableController> VLMReplaceTableController::make() {
    auto screen = std::make_shared<VLMReplaceTableController>();
    becomeAppListReceiver(screen);
    return screen;
}

void VLMReplaceTableController::viewDidLoad() {
    PSViewController::viewDidLoad();
    tableView_ =
        EditingTable::make(view()->frame().size, *this, reuseIdentifier, UITableViewCellStyle::Subtitle);
    setTitle(localization::string("Notification Replacement"));
    setView(tableView_);
    // sections_ and sectionTitles_ run in parallel: one index gives the key of a list and its
    // header.
    sections_ = {replacementfile::rulesKey};
    sectionTitles_ = {localization::string("Setting")};
    updateItems();
}

void VLMReplaceTableController::viewWillAppear(bool animated) {
    PSViewController::viewWillAppear(animated);
    // The button belongs to the screen, so its action holds the screen weakly; a strong reference
    // would keep both alive.
    navigationItem().setRightBarButtonItem(
        std::make_shared<UIBarButtonItem>(localization::string("New"), UIBarButtonItemStyle::Plain,
                                          [weakSelf = weak_from_this(), this](UIBarButtonItem&) {
                                              if (weakSelf.lock())
                                                  createNew();
                                          }));
    // Reading the file again brings in a rule that selectApp appended while the picker covered
    // this screen.
    refreshTable();
}

void VLMReplaceTableController::viewWillDisappear(bool animated) {
    PSViewController::viewWillDisappear(animated);
    writeToFile();
}

void VLMReplaceTableController::recieveAppList(const foundation::Dictionary& appList) {
    if (appList.size() < smallestAcceptedList)
        return;
    fullAppList_ = appList;
    // The list can arrive before viewDidLoad has made the table; the names are then kept for its
    // first drawing.
    if (tableView_)
        tableView_->reloadData();
}

void VLMReplaceTableController::createNew() {
    pushController(VLMAppListViewController::make(*this));
}

void VLMReplaceTableController::selectApp(const std::string& identifier) {
    // Leaves data_ as it was: the new rule is only in the file until viewWillAppear reloads, and
    // saving data_ before that would drop it.
    replacementfile::appendRule(identifier);
}

void VLMReplaceTableController::updateItems() {
    data_ = replacementfile::load();
}

void VLMReplaceTableController::writeToFile() {
    replacementfile::save(data_);
}

void VLMReplaceTableController::refreshTable() {
    updateItems();
    if (tableView_)
        tableView_->reloadData();
}

int VLMReplaceTableController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int>(sections_.size());
}

std::optional<std::string> VLMReplaceTableController::titleForHeaderInSection(UITableView&, int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= sectionTitles_.size())
        return std::nullopt;
    return sectionTitles_[section];
}

int VLMReplaceTableController::numberOfRowsInSection(UITableView&, int section) {
    return static_cast<int>(rulesIn(section).size());
}

std::shared_ptr<UITableViewCell>
VLMReplaceTableController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifier, indexPath);
    const std::string identifier = replacementfile::valueOf(ruleAt(indexPath).value_or(""), "sectionID");
    cell->imageView()->setImage(
        UIImage::applicationIconImageForBundleIdentifier(identifier, 0, UIScreen::mainScreen().scale()));
    // The name stays blank while the app list has not arrived or does not hold the identifier.
    cell->textLabel()->setText(fullAppList_.string(identifier).value_or(""));
    cell->detailTextLabel()->setText(localization::string("Click to change"));
    cell->detailTextLabel()->setTextColor(UIColor::grayColor());
    return cell;
}

void VLMReplaceTableController::commitEditingStyle(UITableView&, UITableViewCellEditingStyle style,
                                                   const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyle::Delete || !ruleAt(indexPath))
        return;
    // The list is shared with data_, so the removal changes what writeToFile saves. The write must
    // come before refreshTable, which reads the file again and would otherwise bring the rule
    // back.
    rulesIn(indexPath.section).removeAt(indexPath.row);
    writeToFile();
    refreshTable();
}

void VLMReplaceTableController::didSelectRowAtIndexPath(UITableView& tableView,
                                                        const NSIndexPath& indexPath) {
    std::optional<foundation::Value> rule = ruleAt(indexPath);
    if (!rule)
        return;
    auto editor = std::make_shared<VLMReplaceItemController>();
    // The editor looks up its rule when its view loads, so name, index and contents go in before
    // the push. With a single section, the row is also the rule's position in "Enabled".
    editor->setAppName(fullAppList_.string(replacementfile::valueOf(*rule, "sectionID")));
    editor->setIndex(indexPath.row);
    editor->set_data(data_);
    tableView.deselectRowAtIndexPath(indexPath, true);
    pushController(editor);
}

// Gives the list inside data_ itself, so a caller's change reaches data_. An unknown section, or a
// key that holds no list, gives a detached empty list.
foundation::Array VLMReplaceTableController::rulesIn(int section) const {
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size())
        return {};
    return data_.array(sections_[section]).value_or(foundation::Array{});
}

std::optional<foundation::Value> VLMReplaceTableController::ruleAt(const NSIndexPath& indexPath) const {
    foundation::Array rules = rulesIn(indexPath.section);
    // With 3 rules, row 2 gives the last one and row 3 gives none.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rules.size())
        return std::nullopt;
    return rules[indexPath.row];
}
