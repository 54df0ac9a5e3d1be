/*
 * Shows one replacement rule as a table of labelled values and lets the user change them. A fixed
 * array of rows drives both drawing and tapping: the tapped row decides between sheet, alert and
 * app picker, and the answer comes back through setValue, which changes the rule, writes the file
 * and redraws. The rule is a handle into the contents held in data_, so saving data_ saves the
 * change too. Contents and index must be set before the view loads, because the rule is looked up
 * once, there.
 */
#include "prefs/replace/VLMReplaceItemController.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "prefs/applist/VLMAppListViewController.h"
#include "prefs/framework/ChoiceSheet.h"
#include "prefs/framework/EditingTable.h"
#include "prefs/framework/Localization.h"
#include "prefs/framework/TextEntryAlert.h"
#include "prefs/replace/ReplacementFile.h"

#include <array>
#include <vector>

namespace {

const runtime::ClassRegistration<VLMReplaceItemController> registration{"VLMReplaceItemController",
                                                                        "PSViewController"};

// How a row's value is changed: a choice among stored words (shown localised), typed
// text (shown as stored), or an application from the picker.
enum class Editing { Choice, Text, Application };

// labelKey is localised for display, while ruleKey is the key inside the stored rule; the two can
// differ, as "compare method" and "method" do.
struct EditorRow {
    const char* labelKey;
    const char* ruleKey;
    Editing editing;
    // The title of the text-entry alert.
    const char* alertTitleKey = nullptr;
    // These words go into the file as they stand; only their display is localised.
    std::vector<std::string> choices = {};
};

const std::array<EditorRow, 6> editorRows = {{
    {"type", "type", Editing::Choice, nullptr, {"title", "subtitle", "message"}},
    {"compare method", "method", Editing::Choice, nullptr, {"contains", "regular"}},
    {"keyword", "keyword", Editing::Text, "Edit keyword"},
    {"Replace app to", "replaceSectionID", Editing::Application},
    {"Replace title to", "replaceTitle", Editing::Text, "Edit title"},
    {"Replace content to", "replaceMessage", Editing::Text, "Edit notification content"},
}};

// Rows 0 to 5 of section 0 give an entry; other paths, such as row 6, give null.
const EditorRow* editorRowAt(const NSIndexPath& indexPath) {
    if (indexPath.section != 0 || indexPath.row < 0 ||
        static_cast<std::size_t>(indexPath.row) >= editorRows.size())
        return nullptr;
    return &editorRows[indexPath.row];
}

} // namespace

void VLMReplaceItemController::viewDidLoad() {
    PSViewController::viewDidLoad();
    // The table takes its size from the view it replaces, so it is built before setView.
    tableView_ =
        EditingTable::make(view()->frame().size, *this, reuseIdentifier, UITableViewCellStyle::Subtitle);
    setTitle(appName_);
    setView(tableView_);
    updateItems();
    // Without contents, or with an index outside the list, replaceItem_ stays empty: the rows then
    // show no values and setValue ignores changes.
    foundation::Array rules = replacementfile::rulesOf(data_.value_or(foundation::Dictionary{}));
    if (index_ >= 0 && static_cast<std::size_t>(index_) < rules.size())
        replaceItem_ = rules[index_].asDictionary();
}

void VLMReplaceItemController::viewWillAppear(bool animated) {
    PSViewController::viewWillAppear(animated);
    updateItems();
}

void VLMReplaceItemController::viewWillDisappear(bool animated) {
    PSViewController::viewWillDisappear(animated);
    // Saves once more on leaving, also when the app picker covers the editor; setValue has already
    // written its own changes.
    writeToFile();
}

void VLMReplaceItemController::writeToFile() {
    // NOTE: An editor that was never handed the list's contents has nothing to write; an
    // empty file would lose every rule.
    if (data_)
        replacementfile::save(*data_);
}

void VLMReplaceItemController::refreshTable() {
    updateItems();
    if (tableView_)
        tableView_->reloadData();
}

void VLMReplaceItemController::selectApp(const std::string& identifier) {
    setValue("replaceSectionID", identifier);
}

std::optional<std::string> VLMReplaceItemController::titleForHeaderInSection(UITableView&, int) {
    return localization::string("Replacement Setting");
}

int VLMReplaceItemController::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(editorRows.size());
}

std::shared_ptr<UITableViewCell>
VLMReplaceItemController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifier, indexPath);
    if (const EditorRow* row = editorRowAt(indexPath)) {
        const std::string value = valueOf(row->ruleKey);
        // A typed keyword such as "title" must appear exactly as stored, so only choice words are
        // localised.
        const std::string shown = row->editing == Editing::Choice ? localization::string(value) : value;
        cell->textLabel()->setText(localization::string(row->labelKey) + " : " + shown);
    }
    cell->detailTextLabel()->setText(localization::string("Click to change"));
    cell->detailTextLabel()->setTextColor(UIColor::grayColor());
    return cell;
}

void VLMReplaceItemController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const EditorRow* row = editorRowAt(indexPath);
    if (!row)
        return;
    const std::string key = row->ruleKey;
    // The sheet or alert answers after this method has returned, so the key is captured by value,
    // and the weak reference drops an answer that comes when the editor is gone.
    auto store = [weakSelf = weak_from_this(), this, key](const std::string& value) {
        if (weakSelf.lock())
            setValue(key, value);
    };
    switch (row->editing) {
    case Editing::Choice:
        presentViewController(ChoiceSheet::make(row->labelKey, row->choices, store), true);
        break;
    case Editing::Text:
        presentViewController(
            textentryalert::make(weak_from_this(), row->alertTitleKey, valueOf(key), "Confirm", store), true);
        break;
    case Editing::Application:
        // The picker is given the editor itself; its pick arrives in selectApp.
        pushController(VLMAppListViewController::make(*this));
        break;
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
}

std::string VLMReplaceItemController::valueOf(std::string_view key) const {
    return replaceItem_ ? replacementfile::valueOf(*replaceItem_, key) : std::string();
}

void VLMReplaceItemController::setValue(const std::string& key, const std::string& value) {
    // NOTE: Without a rule (no dictionary at index) there is nothing to change.
    if (!replaceItem_)
        return;
    // Changes the rule in place, so data_ already holds the new value when writeToFile saves it.
    // Assigning a new dictionary to replaceItem_ instead would leave the old rule in data_.
    replaceItem_->set(key, value);
    writeToFile();
    refreshTable();
}
