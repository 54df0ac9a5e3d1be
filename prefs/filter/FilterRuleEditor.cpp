/*
 * Provides the shared working state and steps for editing one application's filter rule. The
 * identifier and the document have to be set before the view loads, because viewDidLoad() looks
 * the rule up once and later refreshes only reread its items. A choice runs from presentChoice()
 * through store(), which changes the target dictionary, saves the whole document and redraws. The
 * rule is edited through objects shared with the document, so saving data_ includes the change.
 */
#include "prefs/filter/FilterRuleEditor.h"

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/framework/ChoiceSheet.h"
#include "prefs/framework/EditingTable.h"
#include "prefs/framework/Localization.h"

FilterRuleEditor::FilterRuleEditor(std::string reuseIdentifier, UITableViewCellStyle cellStyle)
    : reuseIdentifier_(std::move(reuseIdentifier)), cellStyle_(cellStyle) {}

void FilterRuleEditor::viewDidLoad() {
    PSViewController::viewDidLoad();
    tableView_ = EditingTable::make(view()->frame().size, *this, reuseIdentifier_, cellStyle_);
    setView(tableView_);
    setTitle(appName_);
    updateItems();
    sections_ = {FilterRuleStore::enabledKey, FilterRuleStore::disabledKey};
    // Without a matching rule both appCondition_ and items_ are empty, and the screen still loads.
    appCondition_ = FilterRuleStore::findRule(data_, sectionID_);
    items_ = appCondition_ ? FilterRuleStore::items(*appCondition_) : std::nullopt;
}

void FilterRuleEditor::viewWillAppear(bool animated) {
    PSViewController::viewWillAppear(animated);
    refreshTable();
}

void FilterRuleEditor::viewWillDisappear(bool animated) {
    PSViewController::viewWillDisappear(animated);
    writeToFile();
}

void FilterRuleEditor::writeToFile() {
    FilterRuleStore::save(data_);
}

void FilterRuleEditor::updateItems() {
    // With no rule, items_ is left as it is.
    if (appCondition_)
        items_ = FilterRuleStore::items(*appCondition_);
}

void FilterRuleEditor::refreshTable() {
    updateItems();
    if (tableView_)
        tableView_->reloadData();
}

std::string FilterRuleEditor::label(const std::optional<std::string>& value) {
    return value ? localization::string(*value) : std::string();
}

std::string FilterRuleEditor::fieldLine(const Field& field, const foundation::Dictionary& target,
                                        const std::optional<std::string>& shownWhenAbsent) {
    // A stored value wins over shownWhenAbsent; if both are missing, the line ends after the colon
    // and its space.
    std::optional<std::string> value = target.string(field.key);
    return localization::string(field.labelKey) + " : " + label(value ? value : shownWhenAbsent);
}

std::shared_ptr<UITableViewCell> FilterRuleEditor::cellWithTitle(const NSIndexPath& indexPath,
                                                                 std::string title) {
    auto cell = tableView_->dequeueReusableCellWithIdentifier(reuseIdentifier_, indexPath);
    cell->textLabel()->setText(std::move(title));
    // A reused cell may still carry the tint colour or detail text of its previous row, so both
    // are reset. The detail label is checked because it can be null.
    cell->setTextColorFollowsTintColor(false);
    if (auto detail = cell->detailTextLabel())
        detail->setText({});
    return cell;
}

void FilterRuleEditor::presentChoice(const NSIndexPath& indexPath, const Field& field,
                                     std::optional<foundation::Dictionary> target) {
    // The sheet answers later, so the callback copies the key rather than referring to field, and
    // uses this only after the weak pointer shows that the screen still exists.
    presentForRow(ChoiceSheet::make(field.labelKey, field.values,
                                    [this, alive = weak_from_this(), target,
                                     key = std::string(field.key)](const std::string& value) {
                                        if (alive.lock())
                                            store(target, key, value);
                                    }),
                  indexPath);
}

void FilterRuleEditor::store(std::optional<foundation::Dictionary> target, const std::string& key,
                             const std::string& text) {
    // target is passed by value but refers to the same dictionary as the caller's, so the change
    // is visible in the document saved next. With no target nothing is set, yet the save and the
    // redraw still happen.
    if (target)
        target->set(key, text);
    writeToFile();
    refreshTable();
}

void FilterRuleEditor::presentForRow(std::shared_ptr<UIAlertController> alert, const NSIndexPath& indexPath) {
    presentViewController(std::move(alert), true);
    tableView_->deselectRowAtIndexPath(indexPath, true);
}
