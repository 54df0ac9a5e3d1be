#pragma once

// Test helpers that drive a pane as a person would: find a row by its label, the cell
// the table shows for it, and the control inside that cell.

#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

#include <gtest/gtest.h>
#include <memory>
#include <string_view>

namespace prefs::testsupport {

inline std::shared_ptr<PSSpecifier> specifierNamed(PSListController& pane, std::string_view label) {
    for (const auto& specifier : pane.specifiers()) {
        if (specifier->name() == label)
            return specifier;
    }
    ADD_FAILURE() << "no row labelled " << label;
    return nullptr;
}

inline NSIndexPath indexPathOf(PSListController& pane, std::string_view label) {
    auto specifier = specifierNamed(pane, label);
    auto indexPath = specifier ? pane.indexPathForSpecifier(*specifier) : std::nullopt;
    EXPECT_TRUE(indexPath.has_value()) << label << " is not a row";
    return indexPath.value_or(NSIndexPath{});
}

// The cell on screen for the row, as the cell type the framework makes for it; the table
// scrolls just far enough to show a row below the visible part first, as a person would.
template <typename Cell = UITableViewCell>
std::shared_ptr<Cell> cellOf(PSListController& pane, std::string_view label) {
    const auto& table = pane.table();
    const NSIndexPath indexPath = indexPathOf(pane, label);
    table->layoutIfNeeded();
    if (!table->cellForRowAtIndexPath(indexPath)) {
        table->setContentOffset(
            {0, table->rectForRowAtIndexPath(indexPath).maxY() - table->bounds().height()});
        table->layoutIfNeeded();
    }
    auto cell = std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(indexPath));
    EXPECT_NE(cell, nullptr) << "no cell of the expected kind on screen for " << label;
    return cell;
}

inline double heightOf(PSListController& pane, std::string_view label) {
    return pane.table()->rectForRowAtIndexPath(indexPathOf(pane, label)).size.height;
}

// The alert the pane shows, if any: the controller at the top of its parents presents.
inline std::shared_ptr<UIAlertController> presentedAlert(UIViewController& pane) {
    UIViewController* host = &pane;
    while (host->parentViewController() != nullptr)
        host = host->parentViewController();
    return std::dynamic_pointer_cast<UIAlertController>(host->presentedViewController());
}

} // namespace prefs::testsupport
