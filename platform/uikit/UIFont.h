#pragma once

// A font by name and size. An empty name is the system font, regular or bold.

#include <string>

class UIFont {
public:
    static UIFont systemFontOfSize(double pointSize);
    static UIFont boldSystemFontOfSize(double pointSize);
    // A font registered under its PostScript name (see the font registration of the
    // header views); the display falls back to the system font when it has none.
    static UIFont fontWithName(std::string fontName, double pointSize);

    const std::string& fontName() const { return fontName_; }
    bool isSystemFont() const { return fontName_.empty(); }
    bool isBold() const { return bold_; }
    double pointSize() const { return pointSize_; }
    // The height of one line, as the system font's ascender and descender give it.
    double lineHeight() const;
    bool operator==(const UIFont&) const = default;

private:
    std::string fontName_;
    double pointSize_ = 17;
    bool bold_ = false;
};
