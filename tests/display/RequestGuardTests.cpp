#include "platform/display/RequestGuard.h"

#include <gtest/gtest.h>

using display::RequestGuard;
using Credential = RequestGuard::Credential;

namespace {

constexpr const char* token = "0123456789abcdef0123456789abcdef";

TEST(RequestGuard, AcceptsOnlyItsOwnHost) {
    const RequestGuard guard(token, 8123);
    // Host names compare without regard to case, as DNS names do.
    for (const char* host : {"127.0.0.1:8123", "localhost:8123", "LOCALHOST:8123", "LocalHost:8123"}) {
        EXPECT_TRUE(guard.isAllowedHost(host)) << host;
    }
    for (const char* host : {"", "127.0.0.1", "127.0.0.1:81234", "evil.example:8123",
                             "127.0.0.1:8123.evil.example", "localhost.evil:8123", "[::1]:8123"}) {
        EXPECT_FALSE(guard.isAllowedHost(host)) << host;
    }
}

TEST(RequestGuard, FindsTheCredential) {
    const RequestGuard guard(token, 8123);
    const std::string good = token;
    const struct {
        std::string authorization, cookies, query;
        Credential expected;
    } cases[] = {
        {"", "", "", Credential::None},
        {"Bearer " + good, "", "", Credential::Bearer},
        {"Bearer  " + good + " ", "", "", Credential::Bearer},
        {"Basic " + good, "", "", Credential::None},
        {"", "a=b; velmo-token-8123=" + good + "; c=d", "", Credential::Cookie},
        {"", "velmo-token-8124=" + good, "", Credential::None},
        {"", "", good, Credential::Query},
        {"Bearer " + good.substr(1), "", "", Credential::Wrong},
        {"", "velmo-token-8123=", "", Credential::Wrong},
        {"Bearer wrong", "velmo-token-8123=" + good, "", Credential::Cookie},
    };
    for (const auto& request : cases) {
        EXPECT_EQ(guard.credential(request.authorization, request.cookies, request.query), request.expected)
            << request.authorization << " | " << request.cookies << " | " << request.query;
    }
}

TEST(RequestGuard, WritesComeFromThePageOrFromPrograms) {
    const RequestGuard guard(token, 8123);
    EXPECT_TRUE(guard.isSameOriginWrite("http://127.0.0.1:8123", "same-origin", Credential::Cookie));
    EXPECT_TRUE(guard.isSameOriginWrite("http://localhost:8123", "", Credential::Cookie));
    EXPECT_TRUE(guard.isSameOriginWrite("", "", Credential::Bearer));
    EXPECT_FALSE(guard.isSameOriginWrite("", "", Credential::Cookie));
    EXPECT_FALSE(guard.isSameOriginWrite("null", "", Credential::Bearer));
    EXPECT_FALSE(guard.isSameOriginWrite("http://127.0.0.1:8123", "same-site", Credential::Cookie));
    EXPECT_FALSE(guard.isSameOriginWrite("https://127.0.0.1:8123", "", Credential::Cookie));
    EXPECT_FALSE(guard.isSameOriginWrite("", "cross-site", Credential::Bearer));
}

TEST(RequestGuard, Tokens) {
    EXPECT_TRUE(RequestGuard::isAcceptableToken(token));
    for (const char* bad :
         {"", "short", "has space 0123456789", "semi;colon0123456789", "quote\"0123456789abc"}) {
        EXPECT_FALSE(RequestGuard::isAcceptableToken(bad)) << bad;
    }
    EXPECT_TRUE(RequestGuard::constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(RequestGuard::constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(RequestGuard::constantTimeEquals("abc", "ab"));
    EXPECT_FALSE(RequestGuard::constantTimeEquals("ab", "abc"));
    EXPECT_FALSE(RequestGuard::constantTimeEquals("", "a"));
}

TEST(RequestGuard, TheCookieIsPerPortAndHiddenFromScripts) {
    const RequestGuard guard(token, 8123);
    EXPECT_EQ(guard.setCookieHeader(),
              std::string("velmo-token-8123=") + token + "; Path=/; HttpOnly; SameSite=Strict");
}

} // namespace
