/*
 * Serves the embedded web files by path from a table built on the first lookup and unchanged after
 * that. Entries point into the embedded bytes and do not copy them.
 */
#include "platform/display/WebAssets.h"

#include <map>
#include <string>

namespace display {

namespace {

// The ending is matched with case, so "/A.CSS" falls through to the generic binary type.
std::string_view contentTypeOf(std::string_view path) {
    if (path.ends_with(".html")) {
        return "text/html; charset=utf-8";
    }
    if (path.ends_with(".js")) {
        return "text/javascript; charset=utf-8";
    }
    if (path.ends_with(".css")) {
        return "text/css; charset=utf-8";
    }
    if (path.ends_with(".svg")) {
        return "image/svg+xml";
    }
    return "application/octet-stream";
}

std::map<std::string, WebAsset, std::less<>> makeAssets() {
    std::map<std::string, WebAsset, std::less<>> assets;
    for (std::size_t index = 0; index < embeddedWebFileCount; ++index) {
        const EmbeddedFile& file = embeddedWebFiles[index];
        const std::string_view bytes(reinterpret_cast<const char*>(file.bytes), file.size);
        assets[file.path] = {contentTypeOf(file.path), bytes};
    }
    // The root path gets a copy of the page's entry, and none if no page is embedded.
    if (const auto page = assets.find("/index.html"); page != assets.end()) {
        assets["/"] = page->second;
    }
    return assets;
}

} // namespace

const WebAsset* WebAssets::find(std::string_view path) {
    // Initialization of a static local is thread-safe, and the returned pointers stay valid
    // because the map is const.
    static const auto assets = makeAssets();
    const auto found = assets.find(path);
    return found == assets.end() ? nullptr : &found->second;
}

} // namespace display
