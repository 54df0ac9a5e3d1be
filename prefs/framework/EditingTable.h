#pragma once

// The table of the rule and keyword screens: grouped, the given size at the origin,
// flexible width and height, in editing mode for good, with selection off outside
// editing and on during editing, so rows show their delete and reorder controls and can
// still be tapped. Cells of the given style are made under the reuse identifier when
// none waits.

#include "platform/uikit/UIGeometry.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <string>

class UITableView;
class UITableViewDataSource;
class UITableViewDelegate;

class EditingTable {
public:
    // The screen is both the data source and the delegate, as every one of these screens is.
    template <typename Screen>
    static std::shared_ptr<UITableView> make(CGSize size, Screen& screen, const std::string& reuseIdentifier,
                                             UITableViewCellStyle cellStyle = UITableViewCellStyle::Default) {
        return make(size, screen, screen, reuseIdentifier, cellStyle);
    }

    static std::shared_ptr<UITableView> make(CGSize size, UITableViewDataSource& dataSource,
                                             UITableViewDelegate& delegate,
                                             const std::string& reuseIdentifier,
                                             UITableViewCellStyle cellStyle = UITableViewCellStyle::Default);
};
