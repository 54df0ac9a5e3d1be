/*
 * Fills in a route's answer; both content setters go through setHeader(), so the last one called
 * decides the Content-Type.
 */
#include "platform/http/Response.h"

namespace http {

void Response::setContent(std::string content, std::string_view contentType) {
    body = std::move(content);
    setHeader("Content-Type", std::string(contentType));
}

void Response::setStream(Stream content, std::string_view contentType) {
    stream = std::move(content);
    setHeader("Content-Type", std::string(contentType));
}

void Response::setHeader(std::string_view name, std::string value) {
    // Erases every field of that name, in whatever case, so "content-type" and "Content-Type"
    // never end up side by side.
    std::erase_if(headers, [name](const auto& field) { return sameFieldName(field.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

std::string Response::header(std::string_view name) const {
    const std::string* value = findField(headers, name);
    return value ? *value : std::string();
}

} // namespace http
