#pragma once

// A row of a table: a title, a detail line (by style), an image, an accessory, and the
// editing and selection state the table gives it.

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class UIImageView;
class UILabel;
class UITableView;

enum class UITableViewCellStyle : int { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class UITableViewCellAccessoryType : int {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3,
    DetailButton = 4,
};
enum class UITableViewCellSelectionStyle : int { None = 0, Blue = 1, Gray = 2, Default = 3 };

class UITableViewCell : public UIView {
public:
    explicit UITableViewCell(UITableViewCellStyle style = UITableViewCellStyle::Default,
                             std::string reuseIdentifier = {});

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The table showing the cell, if any.
    UITableView* tableView() const;

    virtual std::shared_ptr<UILabel> textLabel();
    // Null in the default style, which has no detail line.
    std::shared_ptr<UILabel> detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<UIView>& contentView() const { return contentView_; }

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // Shown instead of the accessory type (a switch, for example); it becomes a subview.
    const std::shared_ptr<UIView>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> view);
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // UIKit's private _setTextColorFollowsTintColor: the title is drawn in the tint colour.
    bool textColorFollowsTintColor() const { return textColorFollowsTintColor_; }
    void setTextColorFollowsTintColor(bool follows);

    // Called when the table hands the cell out again for another row.
    virtual void prepareForReuse();

    // The height the cell needs at the given width, as UIKit sizes the standard styles
    // when the table leaves row heights to the cells: the title's line and, in the
    // subtitle style, the detail's, between margins of 11 points, tall enough for the
    // image and the accessory view, and never below 44.
    virtual CGSize systemLayoutSizeFittingSize(CGSize targetSize) const;

private:
    UITableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
    std::shared_ptr<UIView> accessoryView_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool editing_ = false;
    bool textColorFollowsTintColor_ = false;
};
