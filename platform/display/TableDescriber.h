#pragma once

// A table as the page draws it, virtually: the heights of every row in a compact form
// (runs of equal heights), and cells only for the rows the table shows at its content
// offset, so the description's size does not grow with the number of rows.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

struct NSIndexPath;
class UITableView;
class UITableViewCell;

namespace display {

class ViewDescriber;

class TableDescriber {
public:
    explicit TableDescriber(ViewDescriber& views) : views_(views) {}

    nlohmann::json describe(UITableView& table, std::string_view scope);

    // [[height, count], ...] for runs of equal heights.
    static nlohmann::json compactHeights(const std::vector<double>& heights);

private:
    nlohmann::json section(UITableView& table, int section, std::string_view rowPrefix);
    nlohmann::json cell(UITableView& table, UITableViewCell& cell, const NSIndexPath& indexPath,
                        const std::string& scope);
    nlohmann::json editingControls(UITableView& table, const NSIndexPath& indexPath);
    nlohmann::json cellExtras(UITableViewCell& cell, const std::string& scope, const std::string& title);

    ViewDescriber& views_;
};

} // namespace display
