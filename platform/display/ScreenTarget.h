#pragma once

// What an id of a screen description stands for: the element a person could act on,
// held weakly, so that an input made on an old description never keeps a screen alive
// and finds out when its element has gone.

#include "platform/uikit/NSIndexPath.h"

#include <cstddef>
#include <memory>
#include <string>

class UIBarButtonItem;
class UIView;
class UIViewController;

namespace display {

struct ScreenTarget {
    enum class Kind {
        Row,            // view: the table; indexPath; cell
        Switch,         // view: the control
        Slider,         // view
        Segment,        // view
        TextField,      // view
        SearchBar,      // view
        SearchCancel,   // view: the search bar
        Button,         // view
        Press,          // view: a view with a long-press recogniser (an appearance option)
        Table,          // view
        BarButton,      // barItem
        Back,           // controller: the navigation controller that pops
        AlertAction,    // controller: the alert; index
        ShareSheet,     // controller
        DocumentPicker, // controller
        DialogButton,   // view: the modal dialog; index
    };

    Kind kind = Kind::Button;
    // The visible text a person would name the element by (a row's title, a button's).
    std::string label;
    // 0 for the screen, then one more for each presented controller or dialog above it.
    int layer = 0;
    std::weak_ptr<UIView> view;
    std::weak_ptr<UIView> cell;
    std::weak_ptr<UIViewController> controller;
    std::weak_ptr<UIBarButtonItem> barItem;
    NSIndexPath indexPath;
    std::size_t index = 0;
};

} // namespace display
