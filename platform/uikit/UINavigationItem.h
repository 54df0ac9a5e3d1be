/*
 * Holds the state of one item and does no layout. Most getters return references to the stored
 * members, so a caller that needs a value beyond the next setter call, or beyond the item's life,
 * must copy it.
 */
#pragma once

// What a controller shows in the navigation bar while it is on top: a title or a title
// view, bar buttons, and a search controller.

#include <memory>
#include <optional>
#include <string>

// Forward declarations are enough here, because the members hold these types only through
// shared_ptr.
class UIBarButtonItem;
class UISearchController;
class UIView;

class UINavigationItem {
public:
    // An empty optional means no title was set, which is distinct from a title that is an empty
    // string.
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<UIView>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<UIView> view);

    const std::shared_ptr<UIBarButtonItem>& rightBarButtonItem() const { return rightItem_; }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    const std::shared_ptr<UIBarButtonItem>& leftBarButtonItem() const { return leftItem_; }
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);

    const std::shared_ptr<UISearchController>& searchController() const { return searchController_; }
    void setSearchController(std::shared_ptr<UISearchController> controller);
    bool hidesSearchBarWhenScrolling() const { return hidesSearchBarWhenScrolling_; }
    void setHidesSearchBarWhenScrolling(bool hides);

private:
    std::optional<std::string> title_;
    std::shared_ptr<UIView> titleView_;
    std::shared_ptr<UIBarButtonItem> rightItem_;
    std::shared_ptr<UIBarButtonItem> leftItem_;
    // Shared ownership: the item keeps the search controller alive, as it does its views and
    // buttons.
    std::shared_ptr<UISearchController> searchController_;
    bool hidesSearchBarWhenScrolling_ = true;
};
