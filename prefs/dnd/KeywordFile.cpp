/*
 * Loads and replaces one array in a property list; a missing or wrongly typed value loads as an
 * empty array.
 */
#include "prefs/dnd/KeywordFile.h"

#include "platform/foundation/PropertyListFile.h"
#include "prefs/framework/WrongTypedLists.h"

namespace keywordfile {

foundation::Array load() {
    std::optional<foundation::Value> keywords =
        foundation::PropertyListFile::readShared(path).valueCopy(keywordsKey);
    return keywords ? keywords->asArray().value_or(foundation::Array{}) : foundation::Array{};
}

void store(const foundation::Array& keywords) {
    // The keywords are written only if keepBeforeSaving() returns true.
    if (wrongtypedlists::keepBeforeSaving(path, {{keywordsKey, keywords}}, {keywordsKey}))
        (void)foundation::PropertyListFile::setValue(path, keywordsKey, keywords);
}

} // namespace keywordfile
