#pragma once

// The page's files (web/), embedded into the library at build time, so the display
// serves exactly the page it was built with and reads nothing from disk.

#include <cstddef>
#include <string_view>

namespace display {

struct EmbeddedFile {
    const char* path; // "/app.js"
    const unsigned char* bytes;
    std::size_t size;
};
extern const EmbeddedFile embeddedWebFiles[];
extern const std::size_t embeddedWebFileCount;

struct WebAsset {
    std::string_view contentType;
    std::string_view bytes;
};

class WebAssets {
public:
    // "/" is the page itself; null for a path the page has no file for.
    static const WebAsset* find(std::string_view path);
};

} // namespace display
