/*
 * Shows one condition item as three rows, two with fixed choices and one with free text, and edits
 * it in place. When the view loads, the index picks an existing element of the rule's items or has
 * a default one appended; from then on the rows read and change that one dictionary. The index and
 * the inherited data must therefore be set before the view loads, as a later change of index does
 * not switch items.
 */
#include "prefs/filter/VLMEditItemController.h"

#include "prefs/filter/FilterRuleStore.h"
#include "prefs/framework/Localization.h"
#include "prefs/framework/TextEntryAlert.h"

#include <array>

namespace {

// The row number indexes this array. The second string is the key in the item, as
// newConditionItem() writes it, and the list holds the values to choose from.
const std::array<FilterRuleEditor::Field, 2> itemFields{{
    {"type", "type", {"title", "subtitle", "message"}},
    {"compare method", "method", {"contains", "regular"}},
}};
// Has to equal the size of itemFields, because the keyword row follows the fields; a third field
// would make this 3.
constexpr int keywordRow = 2;
constexpr const char* keywordKey = "keyword";

} // namespace

VLMEditItemController::VLMEditItemController()
    : FilterRuleEditor(reuseIdentifier, UITableViewCellStyle::Default) {}

void VLMEditItemController::viewDidLoad() {
    FilterRuleEditor::viewDidLoad();
    // The base class goes first, since itemToEdit() relies on the inherited rule and items.
    item_ = itemToEdit();
}

foundation::Dictionary VLMEditItemController::itemToEdit() {
    if (index_ == newItemIndex) {
        foundation::Dictionary created = FilterRuleStore::newConditionItem();
        if (appCondition_) {
            // The rule may have had no list until now, so items_ is pointed at the one
            // ensureItems() returns. The index stays -1, so a second call would append a second
            // item.
            items_ = FilterRuleStore::ensureItems(*appCondition_);
            items_->append(created);
        }
        return created;
    }
    // With three items, indexes 0 to 2 pass. Any other index, or an element that is not a
    // dictionary, ends in the detached empty item below.
    if (items_ && index_ >= 0 && static_cast<std::size_t>(index_) < items_->size()) {
        if (std::optional<foundation::Dictionary> existing =
                (*items_)[static_cast<std::size_t>(index_)].asDictionary())
            return *existing;
    }
    return foundation::Dictionary();
}

std::optional<std::string> VLMEditItemController::titleForHeaderInSection(UITableView&, int) {
    return localization::string("Item setting");
}

int VLMEditItemController::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(itemFields.size()) + 1;
}

std::shared_ptr<UITableViewCell> VLMEditItemController::cellForRowAtIndexPath(UITableView&,
                                                                              const NSIndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < itemFields.size())
        return cellWithTitle(indexPath, fieldLine(itemFields[row], item_));
    // The keyword is shown as stored, never translated.
    return cellWithTitle(indexPath, localization::string(keywordKey) + " : " +
                                        item_.string(keywordKey).value_or(std::string()));
}

void VLMEditItemController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < itemFields.size())
        presentChoice(indexPath, itemFields[row], item_);
    else if (indexPath.row == keywordRow)
        presentKeywordDialog(indexPath);
}

void VLMEditItemController::presentKeywordDialog(const NSIndexPath& indexPath) {
    presentForRow(textentryalert::make(weak_from_this(), "Edit keyword",
                                       item_.string(keywordKey).value_or(std::string()), "Confirm",
                                       [this, alive = weak_from_this()](const std::string& text) {
                                           // The dialog can outlive the screen, so the weak
                                           // pointer is checked before the captured this is used.
                                           // The screen must be owned by a shared_ptr, or the
                                           // check never succeeds and the text is dropped.
                                           if (alive.lock())
                                               store(item_, keywordKey, text);
                                       }),
                  indexPath);
}
