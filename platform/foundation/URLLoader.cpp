/*
 * Fetches a web address into a string, with one libcurl handle per load. The blocking call and the
 * queued one both end in load(), which checks the scheme, sets the limits, runs the transfer and
 * turns its outcome into a body or an Error. Meanwhile libcurl hands the received bytes to
 * appendBody, which gathers them in a Transfer on load()'s stack and notes there when the cap is
 * passed. Loads share no transfer state, so they can run side by side.
 */
#include "platform/foundation/URLLoader.h"

#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <memory>
#include <string_view>

namespace foundation {

namespace {

constexpr const char* allowedProtocols = "http,https";

// Checked here because libcurl guesses "http" for an address without a scheme.
bool hasAllowedScheme(std::string_view url) {
    auto startsWith = [url](std::string_view prefix) {
        return url.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(), [](char wanted, char given) {
                   return wanted == std::tolower(static_cast<unsigned char>(given));
               });
    };
    return startsWith("http://") || startsWith("https://");
}

// libcurl's global set-up belongs to the program's start, before other threads run, as
// its documentation asks: OpenSSL keeps state of the thread that initialises it, which a
// transfer's thread would leave behind when it ends.
[[maybe_unused]] const bool curlInitialised = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
}();

struct Transfer {
    std::string body;
    std::size_t maximumSize = 0;
    bool overSize = false;
};

// Refusing the bytes (returning less than was given) aborts the transfer.
std::size_t appendBody(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    std::size_t length = size * count;
    // The subtraction cannot wrap, since the body never grows past the cap. With a cap of 10 and 8
    // bytes held, a chunk of 3 is refused because 3 > 2, while one of 2 still fits.
    if (length > transfer.maximumSize - transfer.body.size()) {
        transfer.overSize = true;
        return 0;
    }
    transfer.body.append(bytes, length);
    return length;
}

Error transferError(CURLcode code, const char* detail) {
    // detail stays empty when libcurl wrote no text of its own; the general text for the code is
    // used then.
    std::string message = *detail ? detail : curl_easy_strerror(code);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return {Error::Kind::Timeout, message};
    case CURLE_FILESIZE_EXCEEDED:
        return {Error::Kind::TooLarge, message};
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS:
        return {Error::Kind::Refused, message};
    case CURLE_URL_MALFORMAT:
        return {Error::Kind::Invalid, message};
    default:
        return {Error::Kind::Io, message};
    }
}

Result<std::string> load(const std::string& url, const URLLoader::Limits& limits) {
    if (!hasAllowedScheme(url))
        return Error{Error::Kind::Refused, "only http and https addresses are loaded"};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle)
        return Error{Error::Kind::Io, "cannot start a transfer"};
    CURL* curl = handle.get();

    Transfer transfer;
    transfer.maximumSize = limits.maximumSize;
    char detail[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maximumRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    // A declared length over the cap stops the transfer before any byte is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maximumSize));
    // libcurl's signal-based time-outs are unsafe in a process with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

    CURLcode code = curl_easy_perform(curl);
    // Tested before the code, because a refused chunk makes libcurl report a write error, which
    // transferError would turn into Io instead of TooLarge.
    if (transfer.overSize)
        return Error{Error::Kind::TooLarge,
                     "the response is larger than " + std::to_string(limits.maximumSize) + " bytes"};
    if (code != CURLE_OK)
        return transferError(code, detail);
    // A transfer that brings an HTTP error page still ends in CURLE_OK, so the status needs its
    // own test; the page itself is dropped.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400)
        return Error{Error::Kind::Missing, "HTTP status " + std::to_string(status)};
    // A member is not moved implicitly on return, so without std::move the whole body would be
    // copied.
    return std::move(transfer.body);
}

} // namespace

const URLLoader& URLLoader::shared() {
    static const URLLoader loader;
    return loader;
}

URLLoader::URLLoader() : URLLoader(Limits{}) {}

URLLoader::URLLoader(Limits limits) : limits_(limits) {}

Result<std::string> URLLoader::contentsOfURL(const std::string& url) const {
    return load(url, limits_);
}

void URLLoader::dataTask(std::string url, Completion completion) const {
    // The task captures values and not this, so the loader may be gone before it runs. completion
    // receives errors as well as bodies.
    DispatchQueue::global().async([url = std::move(url), limits = limits_,
                                   completion = std::move(completion)] { completion(load(url, limits)); });
}

} // namespace foundation
