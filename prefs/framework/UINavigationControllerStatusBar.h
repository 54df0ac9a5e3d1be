#pragma once

// The category UINavigationController(StatusBar): once the bundle is loaded, every
// navigation controller of the host answers the status-bar style of the screen two
// levels down its last child, so that a pane's light content reaches the status bar
// through the Settings app's navigation controller and the pane's own.

#include "platform/uikit/UIViewController.h"

class UINavigationController;

class UINavigationControllerStatusBar {
public:
    // Fewer than two children: the default style. Otherwise the style of the last
    // child's last child, when there is one; else the default style.
    static UIStatusBarStyle preferredStatusBarStyle(const UINavigationController& controller);
};
