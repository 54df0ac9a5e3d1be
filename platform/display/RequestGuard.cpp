#include "platform/display/RequestGuard.h"

#include <algorithm>
#include <cctype>

namespace display {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

RequestGuard::RequestGuard(std::string token, int port) : token_(std::move(token)), port_(port) {}

bool RequestGuard::isAcceptableToken(std::string_view token) {
    return token.size() >= 16 && token.size() <= 256 &&
           std::all_of(token.begin(), token.end(), [](char character) {
               return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                      (character >= '0' && character <= '9') || character == '-' || character == '_';
           });
}

bool RequestGuard::constantTimeEquals(std::string_view left, std::string_view right) {
    // The time depends on the length of what was sent, never on where it differs.
    unsigned char difference = left.size() == right.size() ? 0 : 1;
    for (std::size_t index = 0; index < left.size(); ++index) {
        const unsigned char other = index < right.size() ? static_cast<unsigned char>(right[index]) : 0;
        difference |= static_cast<unsigned char>(left[index]) ^ other;
    }
    return difference == 0;
}

bool RequestGuard::isOwnAddress(std::string_view address) const {
    const std::string port = std::to_string(port_);
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos || address.substr(colon + 1) != port) {
        return false;
    }
    // Host names are case-insensitive ("LocalHost" is localhost).
    std::string name(address.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return name == "127.0.0.1" || name == "localhost";
}

bool RequestGuard::isAllowedHost(std::string_view host) const {
    return isOwnAddress(host);
}

RequestGuard::Credential RequestGuard::credential(std::string_view authorization) const {
    constexpr std::string_view bearer = "Bearer ";
    if (!authorization.starts_with(bearer)) {
        return authorization.empty() ? Credential::None : Credential::Wrong;
    }
    return constantTimeEquals(trim(authorization.substr(bearer.size())), token_) ? Credential::Bearer
                                                                                 : Credential::Wrong;
}

bool RequestGuard::isOwnOrigin(std::string_view origin) const {
    constexpr std::string_view scheme = "http://";
    return origin.starts_with(scheme) && isOwnAddress(origin.substr(scheme.size()));
}

bool RequestGuard::isSameOriginWrite(std::string_view origin, std::string_view fetchSite) const {
    if (!fetchSite.empty() && fetchSite != "same-origin") {
        return false;
    }
    return origin.empty() || isOwnOrigin(origin);
}

std::size_t RequestGuard::bodyLimit(std::string_view path) {
    return path == "/upload" ? uploadBodyLimit : inputBodyLimit;
}

} // namespace display
