#pragma once

// Where a sheet presented as a popover (on a tablet) points: a rectangle of a view.

#include "platform/uikit/UIGeometry.h"

#include <memory>

class UIView;

class UIPopoverPresentationController {
public:
    std::shared_ptr<UIView> sourceView() const { return sourceView_.lock(); }
    void setSourceView(const std::shared_ptr<UIView>& view) { sourceView_ = view; }
    CGRect sourceRect() const { return sourceRect_; }
    void setSourceRect(CGRect rect) { sourceRect_ = rect; }

private:
    std::weak_ptr<UIView> sourceView_;
    CGRect sourceRect_;
};
