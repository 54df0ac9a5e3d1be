#pragma once

// What a search controller tells its delegate when searching starts and ends.

class UISearchController;

class UISearchControllerDelegate {
public:
    virtual ~UISearchControllerDelegate() = default;

    virtual void willPresentSearchController(UISearchController&) {}
    virtual void didPresentSearchController(UISearchController&) {}
    virtual void willDismissSearchController(UISearchController&) {}
    virtual void didDismissSearchController(UISearchController&) {}
};
