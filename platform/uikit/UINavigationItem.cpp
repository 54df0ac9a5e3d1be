/*
 * Each setter hands its field and the new value to setVisibleValue, so changes to what the bar
 * shows take one path. Strings and shared pointers are moved in, which spares a copy; a null
 * pointer or an empty optional clears the entry.
 */
#include "platform/uikit/UINavigationItem.h"

#include "platform/uikit/VisibleChange.h"

using uikit::setVisibleValue;

void UINavigationItem::setTitle(std::optional<std::string> title) {
    setVisibleValue(title_, std::move(title));
}
void UINavigationItem::setTitleView(std::shared_ptr<UIView> view) {
    setVisibleValue(titleView_, std::move(view));
}
void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    setVisibleValue(rightItem_, std::move(item));
}
void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    setVisibleValue(leftItem_, std::move(item));
}
void UINavigationItem::setSearchController(std::shared_ptr<UISearchController> controller) {
    setVisibleValue(searchController_, std::move(controller));
}
void UINavigationItem::setHidesSearchBarWhenScrolling(bool hides) {
    setVisibleValue(hidesSearchBarWhenScrolling_, hides);
}
