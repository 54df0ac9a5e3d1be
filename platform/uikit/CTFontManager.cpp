#include "platform/uikit/CTFontManager.h"

#include "platform/foundation/DeviceRoot.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/foundation/MutexLocker.h"

#include <map>

namespace {

struct Registry {
    foundation::Mutex mutex;
    FT_Library freetype VELMO_GUARDED_BY(mutex) = nullptr;
    std::map<std::string, std::filesystem::path, std::less<>> files VELMO_GUARDED_BY(mutex);
};

// FreeType's library object is not thread-safe, so every use holds the registry's lock.
Registry& registry() {
    static Registry shared;
    return shared;
}

std::optional<std::string> postScriptNameOfFile(FT_Library freetype, const std::filesystem::path& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(freetype, file.c_str(), 0, &face) != 0)
        return std::nullopt;
    const char* name = FT_Get_Postscript_Name(face);
    std::optional<std::string> result = name && *name ? std::optional<std::string>(name) : std::nullopt;
    FT_Done_Face(face);
    return result;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// NOTE: fontconfig 2.14 leaks parts of the configuration and of every font file it
// scans, whoever calls it; without this every process that registers a font would end
// with a leak report that is not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

std::optional<std::string> CTFontManager::registerFontFile(std::string_view devicePath) {
    auto file = foundation::DeviceRoot::resolve(devicePath);
    if (!file)
        return std::nullopt;
    Registry& shared = registry();
    foundation::MutexLocker lock(shared.mutex);
    if (!shared.freetype && FT_Init_FreeType(&shared.freetype) != 0)
        return std::nullopt;
    auto name = postScriptNameOfFile(shared.freetype, *file);
    if (!name || shared.files.contains(*name))
        return name;
    // A font fontconfig refuses still has its name, as a second registration on the
    // device fails without taking the name away.
    (void)FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(file->c_str()));
    shared.files.emplace(*name, *file);
    return name;
}

std::optional<std::filesystem::path> CTFontManager::fileOfRegisteredFont(std::string_view postScriptName) {
    Registry& shared = registry();
    foundation::MutexLocker lock(shared.mutex);
    auto found = shared.files.find(postScriptName);
    return found == shared.files.end() ? std::nullopt : std::optional<std::filesystem::path>(found->second);
}
