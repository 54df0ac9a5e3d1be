#include "platform/uikit/UITableViewDelegate.h"

#include "platform/uikit/UITableView.h"

double UITableViewDelegate::heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath&) {
    return tableView.rowHeight();
}
