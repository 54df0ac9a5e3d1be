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

TEST(RequestGuard, TheTokenComesOnlyAsABearer) {
    const RequestGuard guard(token, 8123);
    const std::string good = token;
    const std::pair<std::string, Credential> cases[] = {
        {"", Credential::None},
        {"Bearer " + good, Credential::Bearer},
        {"Bearer  " + good + " ", Credential::Bearer},
        {"Basic " + good, Credential::Wrong},
        {"Bearer " + good.substr(1), Credential::Wrong},
        {"Bearer " + good + "x", Credential::Wrong},
        {"bearer " + good, Credential::Wrong},
    };
    for (const auto& [authorization, expected] : cases)
        EXPECT_EQ(guard.credential(authorization), expected) << authorization;
}

TEST(RequestGuard, WritesComeFromThePageOrFromPrograms) {
    const RequestGuard guard(token, 8123);
    EXPECT_TRUE(guard.isSameOriginWrite("http://127.0.0.1:8123", "same-origin"));
    EXPECT_TRUE(guard.isSameOriginWrite("http://localhost:8123", ""));
    EXPECT_TRUE(guard.isSameOriginWrite("", ""));
    EXPECT_FALSE(guard.isSameOriginWrite("null", ""));
    EXPECT_FALSE(guard.isSameOriginWrite("http://127.0.0.1:8123", "same-site"));
    EXPECT_FALSE(guard.isSameOriginWrite("https://127.0.0.1:8123", ""));
    EXPECT_FALSE(guard.isSameOriginWrite("", "cross-site"));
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

} // namespace
