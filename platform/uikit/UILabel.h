/*
 * Holds what a label shows: its text, optional colour, font, alignment and line count. The getters
 * read the stored values, while every change goes through a setter defined in the source file.
 */
#pragma once

// A text shown in one font and colour.

#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIView.h"

#include <optional>
#include <string>

enum class NSTextAlignment : int { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

class UILabel : public UIView {
public:
    explicit UILabel(CGRect frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // The label's colour; none is the system's label colour.
    const std::optional<UIColor>& textColor() const { return textColor_; }
    // Passing no value returns the label to the default colour, which is different from passing a
    // clear colour.
    void setTextColor(std::optional<UIColor> color);
    const UIFont& font() const { return font_; }
    void setFont(UIFont font);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);

private:
    std::string text_;
    std::optional<UIColor> textColor_;
    // A new label is regular system text at 17 points, on one line.
    UIFont font_ = UIFont::systemFontOfSize(17);
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    int numberOfLines_ = 1;
};
