#pragma once

// What a table asks about the look of its rows and tells about the user's actions. All
// answers have UIKit's defaults.

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UITableViewDataSource.h"

#include <memory>
#include <string>

class UITableView;
class UITableViewCell;
class UIView;

// A height the table works out itself.
inline constexpr double UITableViewAutomaticDimension = -1.0;

class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;

    // The table's rowHeight (44 unless set).
    virtual double heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath);
    virtual double heightForHeaderInSection(UITableView&, int) { return UITableViewAutomaticDimension; }
    virtual double heightForFooterInSection(UITableView&, int) { return UITableViewAutomaticDimension; }
    virtual std::shared_ptr<UIView> viewForHeaderInSection(UITableView&, int) { return nullptr; }
    virtual std::shared_ptr<UIView> viewForFooterInSection(UITableView&, int) { return nullptr; }
    virtual void willDisplayCell(UITableView&, UITableViewCell&, const NSIndexPath&) {}
    virtual void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) {
        return UITableViewCellEditingStyle::Delete;
    }
    virtual bool shouldIndentWhileEditingRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }
    // The platform's "Delete".
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView& tableView,
                                                                          const NSIndexPath& indexPath);
    virtual void scrollViewDidScroll(UITableView&) {}
};
