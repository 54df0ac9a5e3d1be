/*
 * Compares the file's present contents with the dictionary about to be saved, and has the file's
 * bytes kept when a value that is no list would be lost.
 */
#include "prefs/framework/WrongTypedLists.h"

#include "platform/foundation/PropertyListFile.h"

namespace wrongtypedlists {

bool replaced(const foundation::Dictionary& stored, const foundation::Dictionary& document,
              std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        const foundation::Value* before = stored.find(key);
        // An absent key or a real list holds nothing of the wrong type.
        if (!before || before->isArray())
            continue;
        const foundation::Value* after = document.find(key);
        // Stored text counts when it is dropped or becomes a list, not when it stays equal.
        if (!after || !(*after == *before))
            return true;
    }
    return false;
}

foundation::Result<void> keepBeforeSaving(std::string_view devicePath, const foundation::Dictionary& document,
                                          std::initializer_list<std::string_view> keys) {
    return foundation::PropertyListFile::keepBeforeReplacing(
        devicePath, [&](const foundation::Dictionary& stored) { return replaced(stored, document, keys); });
}

} // namespace wrongtypedlists
