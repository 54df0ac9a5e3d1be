#include "hosts/velmo/DisplayClient.h"

#include <chrono>
#include <cstdio>
#include <curl/curl.h>

namespace launcher {

using foundation::Error;
using foundation::Result;
using nlohmann::json;

namespace {

constexpr long connectTimeoutMilliseconds = 2000;
// Longer than the display's own wait for the device's main thread.
constexpr long answerTimeoutMilliseconds = 10000;
// Longer than the display's wait for an input, which a download (up to 30 s by design)
// may hold up.
constexpr long inputTimeoutMilliseconds = 40000;
// An input without an answer after this long is waited for with a word to the user.
constexpr auto busyNotice = std::chrono::seconds(2);

// The transfer's progress, which curl reports while it waits for the answer.
struct Waiting {
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    bool told = false;
};

int sayWhenBusy(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* waiting = static_cast<Waiting*>(data);
    if (!waiting->told && std::chrono::steady_clock::now() - waiting->since >= busyNotice) {
        std::fprintf(stderr,
                     "velmo ctl: the device is busy (a download there takes up to 30 s); waiting for it\n");
        waiting->told = true;
    }
    return 0;
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

Result<json> answerOf(long status, const std::string& text) {
    json body = json::parse(text, nullptr, false);
    if (status == 200 && !body.is_discarded())
        return body;
    // The launcher gave up on the device and says why.
    if (status == 503 && body.is_object() && body.contains("stopped") && body["stopped"].is_string())
        return Error{Error::Kind::Refused, "the device stopped: " + body["stopped"].get<std::string>()};
    std::string message = body.is_object() && body.contains("error") && body["error"].is_string()
                              ? body["error"].get<std::string>()
                              : "the display answered " + std::to_string(status);
    // Any other 503: the device's main thread is busy (a download); it answers again later.
    Error::Kind kind = status == 409   ? Error::Kind::Refused
                       : status == 503 ? Error::Kind::Timeout
                                       : Error::Kind::Invalid;
    return Error{kind, message};
}

} // namespace

DisplayClient::DisplayClient(const device::DeviceTicket& ticket)
    : address_("http://127.0.0.1:" + std::to_string(ticket.port)),
      authorization_("Authorization: Bearer " + ticket.token), port_(ticket.port) {}

Result<json> DisplayClient::screen() {
    return exchange("/screen", nullptr);
}

Result<json> DisplayClient::input(const json& command) {
    const std::string body = command.dump();
    return exchange("/input", &body);
}

// One request on a connection of its own; a POST when there is a body.
Result<json> DisplayClient::exchange(const std::string& path, const std::string* body) {
    CURL* handle = curl_easy_init();
    if (handle == nullptr)
        return Error{Error::Kind::Io, "cannot make an HTTP request"};
    curl_slist* headers = curl_slist_append(nullptr, authorization_.c_str());
    if (body != nullptr)
        headers = curl_slist_append(headers, "Content-Type: application/json");
    const std::string url = address_ + path;
    std::string answer;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // The display is on this machine: no proxy, whatever the environment says.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMilliseconds);
    Waiting waiting;
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                     body != nullptr ? inputTimeoutMilliseconds : answerTimeoutMilliseconds);
    if (body != nullptr) {
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &sayWhenBusy);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &waiting);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    if (body != nullptr) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    if (result != CURLE_OK)
        return Error{Error::Kind::Io, "the device's display does not answer on port " +
                                          std::to_string(port_) + " (" + curl_easy_strerror(result) + ")"};
    return answerOf(status, answer);
}

} // namespace launcher
