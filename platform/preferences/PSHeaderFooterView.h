#pragma once

// What a group's "headerCellClass" view answers: the framework creates it by name with the
// group's specifier (a constructor taking the specifier) and asks it for its height. The
// class is a view as well, usually a UITableViewHeaderFooterView.

#include "platform/preferences/NamedCreation.h"
#include "platform/runtime/Object.h"

#include <memory>

class PSHeaderFooterView : public runtime::Object {
public:
    virtual double preferredHeightForWidth(double width) = 0;

    // The factory to register a header class with:
    //   runtime::ClassRegistration<SPEachHeaderView>{"SPEachHeaderView", "UITableViewHeaderFooterView",
    //                                                {}, &PSHeaderFooterView::factory<SPEachHeaderView>};
    template <typename View> static std::shared_ptr<runtime::Object> factory() {
        const NamedCreation::Arguments* arguments = NamedCreation::current();
        return arguments ? std::make_shared<View>(arguments->specifier) : nullptr;
    }
};
