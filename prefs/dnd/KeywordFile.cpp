#include "prefs/dnd/KeywordFile.h"

#include "platform/foundation/PropertyListFile.h"

foundation::Array KeywordFile::load() {
    return readContents().array(keywordsKey).value_or(foundation::Array{});
}

void KeywordFile::store(const foundation::Array& keywords) {
    foundation::Dictionary contents = readContents();
    contents.set(keywordsKey, keywords);
    (void)foundation::PropertyListFile::write(path, contents);
}

foundation::Dictionary KeywordFile::readContents() {
    foundation::PropertyListRead read = foundation::PropertyListFile::read(path);
    return read.hasDictionary() ? read.dictionary : foundation::Dictionary{};
}
