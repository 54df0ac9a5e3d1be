#pragma once

// The platform's own texts (Back, Cancel, Delete, the share sheet's and the document
// picker's, the Settings title) from its string table "UIKit.strings", in the process's
// preferred language, else English, else the key. The tables are part of the library.

#include <string>
#include <string_view>

class SystemStrings {
public:
    static std::string localized(std::string_view key);
};
