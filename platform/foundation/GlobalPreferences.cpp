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
    return languagesIn(PropertyListFile::read(path).dictionary);
}

Result<void> GlobalPreferences::setPreferredLanguage(std::string_view language) {
    PropertyListRead stored = PropertyListFile::read(path);
    Array languages{Value(language)};
    for (const std::string& other : languagesIn(stored.dictionary)) {
        if (other != language)
            languages.append(Value(other));
    }
    stored.dictionary.set(std::string(languagesKey), Value(std::move(languages)));
    return PropertyListFile::write(path, stored.dictionary);
}

} // namespace foundation
