// Every test process reaches nothing but loopback: libcurl sends any other address to a
// closed local port, so a screen that loads a picture from the internet (the credit rows'
// avatars) fails at once instead of looking a host name up. Children the tests start (the
// device's hosts) inherit it.

#include <cstdlib>

namespace {

const bool loopbackOnly = [] {
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    ::setenv("https_proxy", "http://127.0.0.1:9", 1);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    return true;
}();

} // namespace
