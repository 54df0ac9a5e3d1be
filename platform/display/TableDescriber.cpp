/*
 * Describes a table as JSON: each section with the run-length heights of its rows, and a full
 * object for each visible cell. The table is registered as a target first, because the id it gets
 * back decides the prefix that the scopes of its rows and sections carry. Views inside headers,
 * footers and cells go back through the borrowed ViewDescriber, which makes a TableDescriber of
 * its own when it meets a table, so the two call each other. Targets are added along the way, so
 * the order of these calls is also the order of the targets.
 */
#include "platform/display/TableDescriber.h"

#include "platform/display/ViewDescriber.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"

using nlohmann::json;

namespace display {

namespace {

// Plain leaves the switch for the last return, which also serves a value outside the enum. Without
// a default label, a compiler can warn when a new style has no case.
const char* styleName(UITableViewStyle style) {
    switch (style) {
    case UITableViewStyle::Grouped:
        return "grouped";
    case UITableViewStyle::InsetGrouped:
        return "inset-grouped";
    case UITableViewStyle::Plain:
        break;
    }
    return "plain";
}

const char* cellStyleName(UITableViewCellStyle style) {
    switch (style) {
    case UITableViewCellStyle::Value1:
        return "value1";
    case UITableViewCellStyle::Value2:
        return "value2";
    case UITableViewCellStyle::Subtitle:
        return "subtitle";
    case UITableViewCellStyle::Default:
        break;
    }
    return "default";
}

const char* accessoryName(UITableViewCellAccessoryType type) {
    switch (type) {
    case UITableViewCellAccessoryType::DisclosureIndicator:
        return "disclosure";
    case UITableViewCellAccessoryType::DetailDisclosureButton:
        return "detail-disclosure";
    case UITableViewCellAccessoryType::Checkmark:
        return "checkmark";
    case UITableViewCellAccessoryType::DetailButton:
        return "detail";
    case UITableViewCellAccessoryType::None:
        break;
    }
    return "none";
}

const char* editingStyleName(UITableViewCellEditingStyle style) {
    switch (style) {
    case UITableViewCellEditingStyle::Delete:
        return "delete";
    case UITableViewCellEditingStyle::Insert:
        return "insert";
    case UITableViewCellEditingStyle::None:
        break;
    }
    return "none";
}

json optionalText(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

} // namespace

// Each height is compared exactly with the first one of its run: {44, 44, 60, 44} gives [[44, 2],
// [60, 1], [44, 1]]. Equal heights that are not neighbours stay apart, since the page needs the
// row order to place rows. No heights give an empty array.
json TableDescriber::compactHeights(const std::vector<double>& heights) {
    json runs = json::array();
    for (std::size_t start = 0; start < heights.size();) {
        // Starting one past the run's first height makes each pass consume at least one entry, so
        // the loop ends.
        std::size_t end = start + 1;
        while (end < heights.size() && heights[end] == heights[start]) {
            ++end;
        }
        runs.push_back(json::array({heights[start], end - start}));
        start = end;
    }
    return runs;
}

json TableDescriber::describe(UITableView& table, std::string_view scope) {
    ScreenTarget target;
    target.kind = ScreenTarget::Kind::Table;
    // The target holds the table weakly, so a stored description does not keep a closed screen's
    // table alive.
    target.view = table.weak_from_this();
    const std::string id = views_.addTarget("table", scope, std::move(target));
    // The first table's rows are "row:S.R"; another table's carry its id ("row:table.1/S.R").
    const std::string rowPrefix = id == "table" ? std::string() : id + "/";

    // Layout comes before the reads below, because content size, section rectangles and visible
    // rows depend on it.
    table.layoutIfNeeded();
    json out = {
        {"type", "table"},
        {"id", id},
        {"style", styleName(table.style())},
        {"editing", table.isEditing()},
        {"offset", table.contentOffset().y},
        {"contentHeight", table.contentSize().height},
        {"tint", views_.color(table.tintColor())},
    };
    const auto& header = table.tableHeaderView();
    // A missing or hidden header is written as null, so the key is present either way.
    out["header"] = header && !header->isHidden() ? views_.describe(*header, "table-header") : json(nullptr);
    const auto& footer = table.tableFooterView();
    out["footer"] = footer && !footer->isHidden() ? views_.describe(*footer, "table-footer") : json(nullptr);

    json sections = json::array();
    // Sections off screen are described too: the page needs their heights to know where the
    // visible ones lie.
    for (int index = 0; index < table.numberOfSections(); ++index) {
        sections.push_back(section(table, index, rowPrefix));
    }
    out["sections"] = std::move(sections);

    json cells = json::array();
    for (const auto& indexPath : table.indexPathsForVisibleRows()) {
        // A row without a cell, or with a hidden one, gets no entry here. The entries therefore
        // carry their own section and row, and their position in the array means nothing.
        if (auto visible = table.cellForRowAtIndexPath(indexPath); visible && !visible->isHidden()) {
            // Section 2, row 5 gives "2.5" in the first table and "table.1/2.5" under the prefix
            // "table.1/".
            const std::string rowScope =
                rowPrefix + std::to_string(indexPath.section) + "." + std::to_string(indexPath.row);
            cells.push_back(cell(table, *visible, indexPath, rowScope));
        }
    }
    out["cells"] = std::move(cells);
    return out;
}

// The section's index follows the table's prefix, so controls in the header view of section 3 have
// the scope "header.3", or "header.table.1/3" in another table. A title that is not set becomes
// null, which the page can tell from an empty string.
json TableDescriber::section(UITableView& table, int index, std::string_view rowPrefix) {
    const std::string scope = std::string(rowPrefix) + std::to_string(index);
    json out = {
        {"title", optionalText(table.titleForHeaderInSection(index))},
        {"footerTitle", optionalText(table.titleForFooterInSection(index))},
        {"headerHeight", table.rectForHeaderInSection(index).height()},
        {"footerHeight", table.rectForFooterInSection(index).height()},
        {"rowCount", table.numberOfRowsInSection(index)},
        {"rowHeights", compactHeights(table.rowHeightsInSection(index))},
    };
    const auto headerView = table.headerViewForSection(index);
    out["headerView"] = headerView && !headerView->isHidden()
                            ? views_.describe(*headerView, "header." + scope)
                            : json(nullptr);
    const auto footerView = table.footerViewForSection(index);
    out["footerView"] = footerView && !footerView->isHidden()
                            ? views_.describe(*footerView, "footer." + scope)
                            : json(nullptr);
    return out;
}

// The title read here serves three purposes: it labels the row's target, it is the text shown, and
// it is the owner that names the controls found inside the cell.
json TableDescriber::cell(UITableView& table, UITableViewCell& cell, const NSIndexPath& indexPath,
                          const std::string& scope) {
    const auto textLabel = cell.textLabel();
    const std::string title = textLabel ? textLabel->text() : std::string();

    ScreenTarget target;
    target.kind = ScreenTarget::Kind::Row;
    target.label = title;
    target.view = table.weak_from_this();
    target.cell = cell.weak_from_this();
    // The index path is stored beside the cell because table views reuse cells, so the cell alone
    // does not say which row was described.
    target.indexPath = indexPath;
    // Registering the row before its contents puts its target ahead of those of its controls.
    const std::string id = views_.addTarget("row", scope, std::move(target));

    // Editing mode has its own selection switch. Even when the table allows selection, a cell with
    // selection style None is reported as not selectable.
    const bool selectable =
        table.isEditing() ? table.allowsSelectionDuringEditing() : table.allowsSelection();
    json out = {
        {"id", id},
        {"section", indexPath.section},
        {"row", indexPath.row},
        {"y", cell.frame().minY()},
        {"height", cell.frame().height()},
        {"style", cellStyleName(cell.style())},
        {"accessory", accessoryName(cell.accessoryType())},
        {"selectable", selectable && cell.selectionStyle() != UITableViewCellSelectionStyle::None},
        {"selected", cell.isSelected()},
        {"clips", cell.clipsToBounds()},
        {"tintText", cell.textColorFollowsTintColor()},
    };
    if (auto background = cell.backgroundColor()) {
        out["background"] = views_.color(*background);
    }
    if (cell.alpha() != 1.0) {
        out["alpha"] = cell.alpha();
    }
    if (textLabel && !textLabel->isHidden() && !title.empty()) {
        out["text"] = views_.label(*textLabel);
        // The tint replaces the color that the label description has just filled in.
        if (cell.textColorFollowsTintColor()) {
            out["text"]["color"] = views_.color(cell.tintColor());
        }
    }
    if (const auto detail = cell.detailTextLabel();
        detail && !detail->isHidden() && !detail->text().empty()) {
        json detailOut = views_.label(*detail);
        // A detail label without a color of its own would come out in the primary label color, so
        // the secondary one is put in its place.
        if (!detail->textColor()) {
            detailOut["color"] = views_.color(UIColor::secondaryLabelColor());
        }
        out["detail"] = std::move(detailOut);
    }
    if (const auto& imageView = cell.imageView(); imageView && !imageView->isHidden() && imageView->image()) {
        out["image"] = views_.describe(*imageView, scope, title);
    }
    if (const auto& accessoryView = cell.accessoryView(); accessoryView && !accessoryView->isHidden()) {
        out["accessoryView"] = views_.describe(*accessoryView, scope, title);
    }
    if (table.isEditing()) {
        out["editing"] = editingControls(table, indexPath);
    }
    out["content"] = cellExtras(cell, scope, title);
    return out;
}

json TableDescriber::editingControls(UITableView& table, const NSIndexPath& indexPath) {
    // A row that cannot be edited reports the style "none" without the table being asked for one.
    // Reordering and indenting are asked for separately, so such a row can still be movable.
    const bool editable = table.canEditRowAtIndexPath(indexPath);
    const auto style =
        editable ? table.editingStyleForRowAtIndexPath(indexPath) : UITableViewCellEditingStyle::None;
    json out = {
        {"style", editingStyleName(style)},
        {"reorder", table.canMoveRowAtIndexPath(indexPath)},
        {"indent", table.shouldIndentWhileEditingRowAtIndexPath(indexPath)},
    };
    if (style == UITableViewCellEditingStyle::Delete) {
        out["deleteTitle"] = table.titleForDeleteConfirmationButtonForRowAtIndexPath(indexPath);
    }
    return out;
}

// The views a cell shows besides its title, detail, image and accessory: the controls
// and pictures that custom cells add to the content view or to the cell itself.
json TableDescriber::cellExtras(UITableViewCell& cell, const std::string& scope, const std::string& title) {
    // Views are told apart by pointer, so the cell's standard parts are skipped here and not
    // described twice. Hidden extras are dropped later, in describeAll.
    std::vector<std::shared_ptr<UIView>> extras;
    const auto textLabel = cell.textLabel();
    for (const auto& view : cell.contentView()->subviews()) {
        if (view != textLabel && view != cell.detailTextLabel() && view != cell.imageView()) {
            extras.push_back(view);
        }
    }
    for (const auto& view : cell.subviews()) {
        // The content view's children were collected above, and the accessory view has a key of
        // its own.
        if (view != cell.contentView() && view != cell.accessoryView()) {
            extras.push_back(view);
        }
    }
    // The row's title goes along as owner: a switch in a row titled "Sounds" gets a target
    // labelled "Sounds".
    return views_.describeAll(extras, scope, title);
}

} // namespace display
