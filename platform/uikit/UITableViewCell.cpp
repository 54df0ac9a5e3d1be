#include "platform/uikit/UITableViewCell.h"

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/VisibleChange.h"

using uikit::setVisibleValue;

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<UIView>(bounds())), textLabel_(std::make_shared<UILabel>()),
      imageView_(std::make_shared<UIImageView>()) {
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    if (style != UITableViewCellStyle::Default) {
        detailTextLabel_ = std::make_shared<UILabel>();
        contentView_->addSubview(detailTextLabel_);
    }
}

UITableView* UITableViewCell::tableView() const {
    return dynamic_cast<UITableView*>(superview());
}

std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    return textLabel_;
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    setVisibleValue(accessoryType_, type);
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    if (accessoryView_ == view) {
        return;
    }
    if (accessoryView_) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = std::move(view);
    if (accessoryView_) {
        addSubview(accessoryView_);
    }
    uikit::noteVisibleChange();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
    setVisibleValue(selectionStyle_, style);
}
void UITableViewCell::setSelected(bool selected, bool) {
    setVisibleValue(selected_, selected);
}
void UITableViewCell::setEditing(bool editing, bool) {
    setVisibleValue(editing_, editing);
}
void UITableViewCell::setTextColorFollowsTintColor(bool follows) {
    setVisibleValue(textColorFollowsTintColor_, follows);
}

void UITableViewCell::prepareForReuse() {
    setSelected(false);
}
