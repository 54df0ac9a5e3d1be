#pragma once

// Cells and header views that specifier files name are created through the runtime
// registry, whose factories take no arguments, while the framework creates them with a
// specifier (and a cell with its style and reuse identifier). The creator lends its
// arguments to the factory for the one call; factories read them with current().

#include "platform/preferences/Forward.h"
#include "platform/runtime/Object.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <string>
#include <string_view>

class NamedCreation {
public:
    struct Arguments {
        std::shared_ptr<PSSpecifier> specifier;
        UITableViewCellStyle style = UITableViewCellStyle::Default;
        std::string reuseIdentifier;
    };

    // An instance of the registered class; nullptr for an unknown name.
    static std::shared_ptr<runtime::Object> create(std::string_view className, const Arguments& arguments);
    // The arguments of the create() under way on this thread; null outside one, so a
    // class that needs them cannot be created by name without them.
    static const Arguments* current();
};
