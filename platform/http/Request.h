#pragma once

// One HTTP request as the server hands it to a route: method, path, headers, query
// arguments and the whole body.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Field names compare without regard to case, as HTTP's do.
bool sameFieldName(std::string_view left, std::string_view right);
// The first value of a field; nullptr when there is none.
const std::string* findField(const Fields& fields, std::string_view name);

struct Request {
    std::string method;
    // Percent-decoded, without the query.
    std::string path;
    // The path and query exactly as the client sent them.
    std::string target;
    Fields headers;
    Fields query;
    std::string body;
    // The groups of the route's pattern that matched the path.
    std::vector<std::string> matches;

    // "" when the request does not carry it.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    std::string queryValue(std::string_view name) const;
};

} // namespace http
