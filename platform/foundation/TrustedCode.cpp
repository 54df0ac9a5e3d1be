/*
 * Keeps a SHA-256 digest for each device path and refuses a module that has no entry or whose file
 * no longer matches it. Digests come in through add(), travel to another process as the text of an
 * environment variable, and are compared in check() with a fresh digest of the host file. A
 * separate flag switches the comparison off and travels as a single word.
 */
#include "platform/foundation/TrustedCode.h"

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/HexDigit.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sstream>
#include <unistd.h>

namespace foundation {

namespace {

// Cannot be mistaken for a written table, where each entry holds a space and ends in a line break.
constexpr std::string_view anyValue = "any";
constexpr std::size_t readChunkBytes = 64 * 1024;

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

TrustedCode TrustedCode::anyModule() {
    TrustedCode trusted;
    trusted.anyModule_ = true;
    return trusted;
}

TrustedCode TrustedCode::fromEnvironment() {
    TrustedCode trusted;
    const char* value = std::getenv(environmentVariable);
    // With the variable unset the table stays empty, so check() refuses every path.
    if (value == nullptr)
        return trusted;
    if (value == anyValue)
        return anyModule();
    std::istringstream lines(value);
    for (std::string line; std::getline(lines, line);) {
        // Split at the first space only, because a path may hold spaces while a hex digest has
        // none: "9f2c /lib/my module.so" gives the path "/lib/my module.so". A line without a
        // space is skipped.
        std::size_t space = line.find(' ');
        if (space != std::string::npos)
            trusted.hashes_[line.substr(space + 1)] = line.substr(0, space);
    }
    return trusted;
}

std::string TrustedCode::environmentValue() const {
    if (anyModule_)
        return std::string(anyValue);
    std::string value;
    for (const auto& [devicePath, hash] : hashes_)
        value += hash + " " + devicePath + "\n";
    return value;
}

Result<void> TrustedCode::add(std::string devicePath, const std::filesystem::path& hostPath) {
    // environmentValue() writes one entry per line, so a break inside a path would be read back as
    // two entries.
    if (devicePath.find('\n') != std::string::npos)
        return Error{Error::Kind::Invalid, "a module path cannot hold a line break"};
    auto hash = sha256Of(hostPath);
    if (!hash)
        return hash.error();
    // Reached only once the digest is complete: a failed read leaves an earlier entry as it was, a
    // repeated path replaces it.
    hashes_[std::move(devicePath)] = std::move(*hash);
    return {};
}

Result<void> TrustedCode::check(std::string_view devicePath, const std::filesystem::path& hostPath) const {
    if (anyModule_)
        return {};
    auto recorded = hashes_.find(devicePath);
    if (recorded == hashes_.end())
        return Error{Error::Kind::Refused,
                     std::string(devicePath) +
                         " was not installed by velmo run (--allow-modules loads it anyway)"};
    // Computed anew on each call, so a change to the file since add() shows up here. A read
    // failure keeps its own kind, such as Missing, and does not become Refused.
    auto hash = sha256Of(hostPath);
    if (!hash)
        return hash.error();
    if (*hash != recorded->second)
        return Error{Error::Kind::Refused,
                     std::string(devicePath) +
                         " changed since velmo run installed it (--allow-modules loads it anyway)"};
    return {};
}

Result<std::string> TrustedCode::sha256Of(const std::filesystem::path& file) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    FileDescriptor input(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!input.isOpen())
        return Error{errno == ENOENT ? Error::Kind::Missing : Error::Kind::Io,
                     "cannot read " + file.string() + ": " + std::strerror(errno)};
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return Error{Error::Kind::Io, "cannot compute a SHA-256 digest"};
    std::string buffer(readChunkBytes, '\0');
    for (;;) {
        ssize_t count = ::read(input.get(), buffer.data(), buffer.size());
        // A signal interrupted the read before it delivered data, so trying again skips nothing.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return Error{Error::Kind::Io, "cannot read " + file.string() + ": " + std::strerror(errno)};
        if (count == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(count));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return Error{Error::Kind::Io, "cannot compute a SHA-256 digest"};
    std::string hex;
    // Two digits per byte, high half first: the 32 bytes of SHA-256 become 64 characters.
    for (unsigned int index = 0; index < length; ++index) {
        hex += HexDigit::character(digest[index] >> 4);
        hex += HexDigit::character(digest[index]);
    }
    return hex;
}

} // namespace foundation
