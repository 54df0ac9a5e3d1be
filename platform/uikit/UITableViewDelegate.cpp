/*
 * Supplies the two default delegate answers that need more than the header includes: the full
 * UITableView type and the localized system strings.
 */
#include "platform/uikit/UITableViewDelegate.h"

#include "platform/uikit/SystemStrings.h"
#include "platform/uikit/UITableView.h"

double UITableViewDelegate::heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath&) {
    return tableView.rowHeight();
}

std::string UITableViewDelegate::titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&,
                                                                                   const NSIndexPath&) {
    return SystemStrings::localized("Delete");
}
