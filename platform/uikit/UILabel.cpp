/*
 * Passes each new value with its field to uikit::setVisibleValue, so a property set here should
 * not be assigned directly.
 */
#include "platform/uikit/UILabel.h"

#include "platform/uikit/VisibleChange.h"

using uikit::setVisibleValue;

UILabel::UILabel(CGRect frame) : UIView(frame) {
    // Gestures attached to a label need interaction turned on again, because acceptsTouches checks
    // it.
    setUserInteractionEnabled(false);
}

void UILabel::setText(std::string text) {
    setVisibleValue(text_, std::move(text));
}
void UILabel::setTextColor(std::optional<UIColor> color) {
    setVisibleValue(textColor_, color);
}
void UILabel::setFont(UIFont font) {
    setVisibleValue(font_, std::move(font));
}
void UILabel::setTextAlignment(NSTextAlignment alignment) {
    setVisibleValue(alignment_, alignment);
}
void UILabel::setNumberOfLines(int lines) {
    setVisibleValue(numberOfLines_, lines);
}
