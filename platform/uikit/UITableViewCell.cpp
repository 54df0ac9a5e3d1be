/*
 * Builds a table row from a content view holding the image and labels, with an optional accessory
 * view attached to the cell itself, beside the content view. The setters store state and report
 * visible changes; none of them lays the cell out. The height calculation only reads the fonts,
 * the image and the accessory's frame, so it can run before any layout.
 */
#include "platform/uikit/UITableViewCell.h"

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/VisibleChange.h"

#include <algorithm>
#include <cmath>

using uikit::setVisibleValue;

namespace {
// UIKit's standard cell: margins above and below the labels, around the image and the
// accessory view, and the least height of a row.
constexpr double labelMargin = 11;
constexpr double viewMargin = 6;
constexpr double minimumHeight = 44;
} // namespace

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<UIView>(bounds())), textLabel_(std::make_shared<UILabel>()),
      imageView_(std::make_shared<UIImageView>()) {
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    // In the default style detailTextLabel_ stays null, so code here must test the style or the
    // pointer before using it.
    if (style != UITableViewCellStyle::Default) {
        detailTextLabel_ = std::make_shared<UILabel>();
        contentView_->addSubview(detailTextLabel_);
    }
    // The subtitle style's detail is the small line under the title.
    if (style == UITableViewCellStyle::Subtitle) {
        detailTextLabel_->setFont(UIFont::systemFontOfSize(12));
    }
}

// Looks at the direct superview only: a cell wrapped in another view inside a table gets null.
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

// Clears the selection alone. Text, image, accessory and editing state survive, so whoever refills
// the cell must set them again.
void UITableViewCell::prepareForReuse() {
    setSelected(false);
}

// Takes the tallest of the needs. With a 20-point title line, 20 + 2 * 11 = 42 is raised to 44; a
// visible image 40 points high then gives 40 + 2 * 6 = 52.
CGSize UITableViewCell::systemLayoutSizeFittingSize(CGSize targetSize) const {
    double labels = textLabel_->font().lineHeight();
    // The style test comes first because it guards the null detail label. An empty detail adds no
    // line.
    if (style_ == UITableViewCellStyle::Subtitle && !detailTextLabel_->text().empty()) {
        labels += detailTextLabel_->font().lineHeight();
    }
    double height = std::max(minimumHeight, labels + 2 * labelMargin);
    // The image view takes its image's size when the cell lays out.
    if (const auto& image = imageView_->image(); image && !imageView_->isHidden()) {
        height = std::max(height, image->size().height + 2 * viewMargin);
    }
    if (accessoryView_ && !accessoryView_->isHidden()) {
        height = std::max(height, accessoryView_->frame().height() + 2 * viewMargin);
    }
    return {targetSize.width, std::ceil(height)};
}
