/*
 * Reads and rewrites the ordered language list in the global preferences file. Reading keeps the
 * text entries of the list; setting reads that list first, rebuilds it and stores it under the
 * same key.
 */
#include "platform/foundation/GlobalPreferences.h"

#include "platform/foundation/PropertyListFile.h"

namespace foundation {

namespace {

constexpr std::string_view languagesKey = "AppleLanguages";

std::vector<std::string> languagesIn(const Dictionary& preferences) {
    std::vector<std::string> languages;
    const Value* stored = preferences.find(languagesKey);
    const std::optional<Array> list = stored ? stored->asArray() : std::nullopt;
    if (!list)
        return languages;
    for (const Value& entry : *list) {
        if (const std::string* language = entry.asString())
            languages.push_back(*language);
    }
    return languages;
}

} // namespace

std::vector<std::string> GlobalPreferences::preferredLanguages() {
    return languagesIn(PropertyListFile::readShared(path).dictionary);
}

Result<void> GlobalPreferences::setPreferredLanguage(std::string_view language) {
    Array languages{Value(language)};
    // With en, de, fr stored, choosing de gives de, en, fr: the test below leaves out the old
    // entry, so the language is not listed twice.
    for (const std::string& other : preferredLanguages()) {
        if (other != language)
            languages.append(Value(other));
    }
    return PropertyListFile::setValue(path, std::string(languagesKey), languages);
}

} // namespace foundation
