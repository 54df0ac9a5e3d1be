#pragma once

// The code a device may load: every module `velmo run` installed, by device path and
// content hash (SHA-256), as the launcher recorded it at install. A device root is code,
// so a module that a copied or hostile root brings with it, or one changed since its
// install, is refused unless any module is allowed (`velmo run --allow-modules`). The
// launcher hands the record to each host it starts in the environment, which a root
// cannot forge; a host started without it loads no module.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace foundation {

class TrustedCode {
public:
    static constexpr const char* environmentVariable = "VELMO_TRUSTED_CODE";

    // Trusts nothing until modules are added.
    TrustedCode() = default;
    static TrustedCode anyModule();
    // The record the launcher gave this process; nothing trusted without one.
    static TrustedCode fromEnvironment();
    // "any", or one "<sha256> <device path>" line per module.
    std::string environmentValue() const;

    // Records the module at devicePath with the content it has now at hostPath.
    Result<void> add(std::string devicePath, const std::filesystem::path& hostPath);
    // Ok when the module at devicePath (now at hostPath) may be loaded: any module is
    // allowed, or its content is the one recorded for that path. Refused otherwise,
    // saying why.
    Result<void> check(std::string_view devicePath, const std::filesystem::path& hostPath) const;

    // Lower-case hexadecimal SHA-256 of a file's bytes.
    static Result<std::string> sha256Of(const std::filesystem::path& file);

private:
    bool anyModule_ = false;
    std::map<std::string, std::string, std::less<>> hashes_;
};

} // namespace foundation
