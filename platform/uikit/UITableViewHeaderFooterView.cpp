/*
 * Nests the text label in a content view whose flexible mask makes it grow and shrink with the
 * header or footer around it.
 */
#include "platform/uikit/UITableViewHeaderFooterView.h"

#include "platform/uikit/UILabel.h"

UITableViewHeaderFooterView::UITableViewHeaderFooterView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)), contentView_(std::make_shared<UIView>()),
      textLabel_(std::make_shared<UILabel>()) {
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    contentView_->addSubview(textLabel_);
}
