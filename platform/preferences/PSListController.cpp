/*
 * Turns a flat list of specifiers into the sections, rows, headers and cells a grouped table asks
 * for, and routes taps and value changes back out. Table callbacks find their data through
 * sections(), which regroups the list on demand after setSpecifiers marks the grouping stale. A
 * cell is reused or built, refreshed with its specifier, then given the value from
 * readPreferenceValue. In the other direction, setPreferenceValue updates a displayed cell, while
 * a tap pushes a detail screen or performs the specifier's action. The list is read through the
 * virtual specifiers(), so a subclass can fill it at the first request.
 */
#include "platform/preferences/PSListController.h"

#include "platform/preferences/PSEditableTableCell.h"
#include "platform/preferences/PSHeaderFooterView.h"
#include "platform/preferences/PSSegmentTableCell.h"
#include "platform/preferences/PSSliderTableCell.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/preferences/PSSpecifierLoader.h"
#include "platform/preferences/PSSwitchTableCell.h"
#include "platform/preferences/PSTableCell.h"
#include "platform/runtime/ClassRegistration.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/UIScreen.h"

namespace {

const runtime::ClassRegistration<PSListController> registration{"PSListController", "PSViewController"};

// The cell class of the framework for a row without a "cellClass" of its own.
template <typename Cell>
std::shared_ptr<PSTableCell> makeCellOf(const std::shared_ptr<PSSpecifier>& specifier,
                                        const std::string& reuseIdentifier) {
    return std::make_shared<Cell>(PSTableCell::styleForCellType(specifier->cellType()), reuseIdentifier,
                                  specifier);
}

// Rows with the same identifier share reusable cells, so the identifier has to follow the cell's
// class: "cellClass" when given, otherwise the type's name. A switch row without a "cellClass"
// gets "PSSwitchCell" and so is not offered a slider's cell.
std::string reuseIdentifierOf(const PSSpecifier& specifier) {
    return specifier.cellClassName().value_or(std::string(PSSpecifier::nameOfCellType(specifier.cellType())));
}

} // namespace

PSListController::PSListController() = default;

PSListController::~PSListController() {
    // The table may outlive the pane in someone's hands; it must not call back into it.
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

void PSListController::loadView() {
    table_ = std::make_shared<UITableView>(UIScreen::mainScreen().bounds(), UITableViewStyle::Grouped);
    table_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table_->setDataSource(this);
    table_->setDelegate(this);
    setView(table_);
}

const PSSpecifierList& PSListController::specifiers() {
    return specifiers_;
}

// Only marks the grouping stale. The old sections and their header views remain in sections_ until
// the next call of sections().
void PSListController::setSpecifiers(PSSpecifierList specifiers) {
    specifiers_ = std::move(specifiers);
    sectionsStale_ = true;
}

// Emptying the list is what makes a subclass that loads on empty load again, here during
// reloadData. Without a table the rows are just dropped, and the next call of specifiers() can
// load them.
void PSListController::reloadSpecifiers() {
    setSpecifiers({});
    if (table_) {
        table_->reloadData();
    }
}

// May trigger the subclass's loading through specifiers(). With duplicate identifiers the first
// one in list order wins, groups included, and an empty identifier matches the first specifier
// that has none.
std::shared_ptr<PSSpecifier> PSListController::specifierForID(std::string_view identifier) {
    for (const auto& specifier : specifiers()) {
        if (specifier && specifier->identifier() == identifier) {
            return specifier;
        }
    }
    return nullptr;
}

std::vector<PSListController::Section>& PSListController::sections() {
    // Asked first, since a subclass's specifiers() may load and set the list.
    const PSSpecifierList& list = specifiers();
    if (!sectionsStale_) {
        return sections_;
    }
    // For the list A, group G, B, C the rebuild gives two sections: one with a null group holding
    // A, and one with group G holding B and C. Clearing the old sections also drops their cached
    // header views, so headers are made anew after the list changes.
    sectionsStale_ = false;
    sections_.clear();
    for (const auto& specifier : list) {
        if (!specifier) {
            continue;
        }
        if (specifier->cellType() == PSCellType::Group) {
            // The header view starts out unmade; headerViewOf creates it when the table first
            // asks. A group followed directly by another group stays as a section with no rows.
            sections_.push_back({specifier, {}, nullptr, false});
        } else {
            // Rows before the first group form a section without a title.
            if (sections_.empty()) {
                sections_.emplace_back();
            }
            sections_.back().rows.push_back(specifier);
        }
    }
    return sections_;
}

// The pointer leads into sections_, so it holds only until the next regrouping. An index outside
// the list, negative ones included, gives null, which the callers answer with zero rows, no title
// or the automatic height.
PSListController::Section* PSListController::sectionAt(int index) {
    auto& all = sections();
    return index >= 0 && index < static_cast<int>(all.size()) ? &all[index] : nullptr;
}

std::shared_ptr<PSSpecifier> PSListController::specifierAtIndexPath(const NSIndexPath& indexPath) {
    Section* section = sectionAt(indexPath.section);
    if (!section || indexPath.row < 0 || indexPath.row >= static_cast<int>(section->rows.size())) {
        return nullptr;
    }
    return section->rows[indexPath.row];
}

// Compares addresses, not contents, so two rows with equal labels and keys remain distinct and a
// copy of a specifier is not found. Only rows are searched; a group specifier gives nullopt.
std::optional<NSIndexPath> PSListController::indexPathForSpecifier(const PSSpecifier& specifier) {
    const auto& all = sections();
    for (int section = 0; section < static_cast<int>(all.size()); ++section) {
        const auto& rows = all[section].rows;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            if (rows[row].get() == &specifier) {
                return NSIndexPath{section, row};
            }
        }
    }
    return std::nullopt;
}

PSSpecifierList PSListController::loadSpecifiersFromPlistName(std::string_view name,
                                                              const std::weak_ptr<runtime::Object>& target) {
    const auto bundle = resourceBundle();
    return bundle ? PSSpecifierLoader::load(*bundle, name, target) : PSSpecifierList{};
}

// className() is virtual, so the name a subclass reports decides which bundle its specifier files
// come from. When no folder is known for that name the result is null, and
// loadSpecifiersFromPlistName then gives an empty list.
std::shared_ptr<foundation::Bundle> PSListController::resourceBundle() {
    const auto folder = runtime::Runtime::bundlePathOfClass(className());
    return folder ? foundation::Bundle::atHostPath(*folder) : nullptr;
}

std::optional<foundation::Value>
PSListController::readPreferenceValue(const std::shared_ptr<PSSpecifier>& specifier) {
    const foundation::Value* fallback = specifier ? specifier->defaultValue() : nullptr;
    return fallback ? std::optional(*fallback) : std::nullopt;
}

// Sets the cell's value directly and does not go back through performSetterWithValue, so there is
// no loop. A row without a cell at the moment is skipped. Nothing is kept here: when the row's
// cell is next built, it shows whatever readPreferenceValue gives, which in the base is the
// default again.
void PSListController::setPreferenceValue(const foundation::Value& value,
                                          const std::shared_ptr<PSSpecifier>& specifier) {
    const auto indexPath = specifier ? indexPathForSpecifier(*specifier) : std::nullopt;
    if (!table_ || !indexPath) {
        return;
    }
    if (auto cell = std::dynamic_pointer_cast<PSTableCell>(table_->cellForRowAtIndexPath(*indexPath))) {
        cell->setValue(value);
    }
}

int PSListController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int>(sections().size());
}

int PSListController::numberOfRowsInSection(UITableView&, int section) {
    const Section* found = sectionAt(section);
    return found ? static_cast<int>(found->rows.size()) : 0;
}

std::shared_ptr<UITableViewCell> PSListController::cellForRowAtIndexPath(UITableView& tableView,
                                                                         const NSIndexPath& indexPath) {
    const auto specifier = specifierAtIndexPath(indexPath);
    if (!specifier) {
        // The table needs a cell for every path it asks about, so a path that matches no row gets
        // a blank one instead of null.
        return std::make_shared<UITableViewCell>();
    }
    const std::string reuseIdentifier = reuseIdentifierOf(*specifier);
    auto cell =
        std::dynamic_pointer_cast<PSTableCell>(tableView.dequeueReusableCellWithIdentifier(reuseIdentifier));
    // Also reached when the dequeued cell is not a PSTableCell, since the cast then gives null.
    if (!cell) {
        cell = makeCell(specifier, reuseIdentifier);
    }
    // Must come before setValue: refreshing sets up the segments or the slider's range against
    // which the value is then shown. A reused cell would otherwise place the new value on the
    // previous row's control.
    cell->refreshCellContentsWithSpecifier(specifier);
    // Rows with a key show a value; a reused cell of a row without one shows none.
    cell->setValue(specifier->key() ? readPreferenceValue(specifier) : std::nullopt);
    return cell;
}

// A "cellClass" takes precedence over the cell type, which then only decides the style passed
// along.
std::shared_ptr<PSTableCell> PSListController::makeCell(const std::shared_ptr<PSSpecifier>& specifier,
                                                        const std::string& reuseIdentifier) const {
    if (const auto className = specifier->cellClassName()) {
        auto cell = PSTableCell::createNamed(*className, PSTableCell::styleForCellType(specifier->cellType()),
                                             reuseIdentifier, specifier);
        // A class we do not have still shows its row, plainly.
        return cell
                   ? cell
                   : std::make_shared<PSTableCell>(UITableViewCellStyle::Default, reuseIdentifier, specifier);
    }
    switch (specifier->cellType()) {
    case PSCellType::Switch:
        return makeCellOf<PSSwitchTableCell>(specifier, reuseIdentifier);
    case PSCellType::Slider:
        return makeCellOf<PSSliderTableCell>(specifier, reuseIdentifier);
    case PSCellType::Segment:
        return makeCellOf<PSSegmentTableCell>(specifier, reuseIdentifier);
    case PSCellType::EditText:
    case PSCellType::SecureEditText:
        return makeCellOf<PSEditableTableCell>(specifier, reuseIdentifier);
    // Links, list items, buttons, static texts and the other types without a case use the base
    // cell and differ by the style chosen in makeCellOf.
    default:
        return makeCellOf<PSTableCell>(specifier, reuseIdentifier);
    }
}

// Rows before the first group have no group specifier, and a group may have an empty label. Both
// give nullopt, so the table is told there is no title instead of receiving an empty one.
std::optional<std::string> PSListController::titleForHeaderInSection(UITableView&, int section) {
    const Section* found = sectionAt(section);
    if (!found || !found->group || found->group->name().empty()) {
        return std::nullopt;
    }
    return found->group->name();
}

std::optional<std::string> PSListController::titleForFooterInSection(UITableView&, int section) {
    const Section* found = sectionAt(section);
    return found && found->group ? found->group->stringPropertyForKey("footerText") : std::nullopt;
}

// Only a number above zero counts. A "height" of 60 gives 60, while 0, a negative number or the
// text "60" falls back to the table's row height.
double PSListController::heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto specifier = specifierAtIndexPath(indexPath);
    const foundation::Value* height = specifier ? specifier->propertyForKey("height") : nullptr;
    return height && height->isNumber() && height->doubleValue() > 0 ? height->doubleValue()
                                                                     : tableView.rowHeight();
}

const std::shared_ptr<UIView>& PSListController::headerViewOf(Section& section) {
    if (!section.headerViewMade) {
        // Set before the attempt, so a class that cannot be created is tried once per grouping and
        // not at each height or view request. Both requests therefore also get the same view
        // instance.
        section.headerViewMade = true;
        const auto className = section.group ? section.group->headerCellClassName() : std::nullopt;
        if (className) {
            // The arguments are what PSHeaderFooterView::factory reads back through
            // NamedCreation::current() to construct the view with the group's specifier.
            section.headerView = std::dynamic_pointer_cast<UIView>(NamedCreation::create(
                *className, NamedCreation::Arguments{section.group, UITableViewCellStyle::Default, {}}));
        }
    }
    return section.headerView;
}

double PSListController::heightForHeaderInSection(UITableView& tableView, int section) {
    Section* found = sectionAt(section);
    // A cast across from UIView to the separate PSHeaderFooterView base. A header view that lacks
    // that interface is still shown, but with the automatic height.
    auto* header = found ? dynamic_cast<PSHeaderFooterView*>(headerViewOf(*found).get()) : nullptr;
    return header ? header->preferredHeightForWidth(tableView.bounds().width())
                  : UITableViewAutomaticDimension;
}

std::shared_ptr<UIView> PSListController::viewForHeaderInSection(UITableView&, int section) {
    Section* found = sectionAt(section);
    return found ? headerViewOf(*found) : nullptr;
}

void PSListController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto specifier = specifierAtIndexPath(indexPath);
    if (!specifier) {
        return;
    }
    // The action may pop or replace this pane; keep it alive until the row is deselected.
    const auto self = weak_from_this().lock();
    const PSCellType type = specifier->cellType();
    // Link rows push their screen even when they also have an action; the action is performed only
    // for other types. A row with neither is simply deselected.
    if (type == PSCellType::Link || type == PSCellType::LinkList) {
        pushDetailController(specifier);
    } else if (!specifier->buttonAction().empty()) {
        // The cell is the action's sender, and the local pointer keeps it alive during the call.
        // The sender is null when the row has no PSTableCell at that moment.
        const auto cell = std::dynamic_pointer_cast<PSTableCell>(tableView.cellForRowAtIndexPath(indexPath));
        performButtonAction(*specifier, cell.get());
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void PSListController::pushDetailController(const std::shared_ptr<PSSpecifier>& specifier) {
    const auto className = specifier->detailControllerClassName();
    auto controller = className
                          ? std::dynamic_pointer_cast<UIViewController>(runtime::Runtime::create(*className))
                          : nullptr;
    // Reached with null when the row has no "detail", or when the named class cannot be created or
    // is not a view controller. The tap then pushes nothing.
    if (!controller) {
        return;
    }
    // The specifier has to be set before the push, because a screen such as PSListItemsController
    // takes its title and rows from it. Controllers that are not a PSViewController are pushed
    // without one.
    if (auto screen = std::dynamic_pointer_cast<PSViewController>(controller)) {
        screen->setSpecifier(specifier);
    }
    pushController(controller);
}

// The specifier holds its target weakly. Locking it here keeps the target alive while the action
// runs, and a target that is already gone means no action.
void PSListController::performButtonAction(const PSSpecifier& specifier, runtime::Object* sender) {
    if (auto target = specifier.target()) {
        runtime::Runtime::perform(*target, specifier.buttonAction(), sender);
    }
}
