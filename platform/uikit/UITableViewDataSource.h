#pragma once

// What a table asks for its content. Only the row count and the cells are required; the
// other answers have UIKit's defaults.

#include "platform/uikit/NSIndexPath.h"

#include <memory>
#include <optional>
#include <string>

class UITableView;
class UITableViewCell;

enum class UITableViewCellEditingStyle : int { None = 0, Delete = 1, Insert = 2 };

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual int numberOfRowsInSection(UITableView& tableView, int section) = 0;
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                                   const NSIndexPath& indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(UITableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(UITableView&, int) { return std::nullopt; }
    virtual bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }
    // Rows show reorder controls only where this says so.
    virtual bool canMoveRowAtIndexPath(UITableView&, const NSIndexPath&) { return false; }
    virtual void commitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath&) {}
    virtual void moveRowAtIndexPath(UITableView&, const NSIndexPath&, const NSIndexPath&) {}
};
