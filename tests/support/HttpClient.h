#pragma once

// An HTTP client for tests and benchmarks, over libcurl: requests to a port on 127.0.0.1
// with the headers a test gives (a Host of its own included), kept-alive connections
// between requests, and streamed answers read as they come.

#include <chrono>
#include <cstdint>
#include <curl/curl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>
#include <utility>
#include <vector>

namespace testsupport {

// The headers a test sends (a multimap, so one name may come twice).
using HttpHeaders = std::multimap<std::string, std::string>;

struct HttpAnswer {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // "" when the answer has no such header; names compare without regard to case.
    std::string header(std::string_view name) const {
        for (const auto& [key, value] : headers) {
            if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
                return value;
        }
        return {};
    }
};

class HttpClient {
public:
    explicit HttpClient(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10))
        : address_("http://127.0.0.1:" + std::to_string(port)), timeout_(timeout) {
        static std::once_flag initialised;
        std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        handle_ = curl_easy_init();
    }
    ~HttpClient() { curl_easy_cleanup(handle_); }
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Nothing when no answer came (refused, reset, timed out).
    std::optional<HttpAnswer> get(const std::string& path, const HttpHeaders& headers = {}) {
        return perform(path, headers, nullptr, {});
    }
    std::optional<HttpAnswer> post(const std::string& path, const HttpHeaders& headers,
                                   const std::string& body, const std::string& contentType) {
        HttpHeaders all = headers;
        all.emplace("Content-Type", contentType);
        return perform(path, all, &body, {});
    }
    // A GET whose body is handed on piece by piece until onData says to stop; the answer
    // holds the status and headers (and no body).
    std::optional<HttpAnswer> stream(const std::string& path, const HttpHeaders& headers,
                                     std::function<bool(std::string_view)> onData) {
        return perform(path, headers, nullptr, std::move(onData));
    }

private:
    struct Exchange {
        HttpAnswer answer;
        std::function<bool(std::string_view)> onData;
    };

    static std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* exchange) {
        auto& self = *static_cast<Exchange*>(exchange);
        if (self.onData)
            return self.onData(std::string_view(data, size * count)) ? size * count : 0;
        self.answer.body.append(data, size * count);
        return size * count;
    }

    static std::size_t takeHeader(char* data, std::size_t size, std::size_t count, void* exchange) {
        auto& answer = static_cast<Exchange*>(exchange)->answer;
        std::string_view line(data, size * count);
        // Every answer (a "100 Continue" too) starts its headers anew.
        if (line.starts_with("HTTP/"))
            answer.headers.clear();
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.remove_suffix(1);
            answer.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        return size * count;
    }

    std::optional<HttpAnswer> perform(const std::string& path, const HttpHeaders& headers,
                                      const std::string* body, std::function<bool(std::string_view)> onData) {
        curl_easy_reset(handle_);
        curl_slist* list = nullptr;
        for (const auto& [name, value] : headers)
            list = curl_slist_append(list, (name + ": " + value).c_str());
        const std::string url = address_ + path;
        Exchange exchange{{}, std::move(onData)};
        curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(handle_, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        if (!exchange.onData)
            curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &takeBody);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &exchange);
        curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &takeHeader);
        curl_easy_setopt(handle_, CURLOPT_HEADERDATA, &exchange);
        if (body != nullptr) {
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        }
        const CURLcode result = curl_easy_perform(handle_);
        long status = 0;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(list);
        const bool stoppedByReader = result == CURLE_WRITE_ERROR && exchange.onData;
        if ((result != CURLE_OK && !stoppedByReader) || status == 0)
            return std::nullopt;
        exchange.answer.status = static_cast<int>(status);
        return exchange.answer;
    }

    std::string address_;
    std::chrono::milliseconds timeout_;
    CURL* handle_ = nullptr;
};

} // namespace testsupport
