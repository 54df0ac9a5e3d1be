// The writer the crash test kills: saves generations FIRST to LAST of one preference
// file in the device root, as the bundle saves it, and says so on its standard output
// ("r") once it is about to start, so the test's kill lands among the saves.
//
//   proof_preference_writer ROOT KIND FIRST LAST

#include "platform/foundation/DeviceRoot.h"
#include "tests/proof/ProofFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    const std::optional<proof::ProofFile::Kind> kind = proof::ProofFile::kindNamed(argv[2]);
    if (!kind)
        return 2;
    foundation::DeviceRoot::setCurrent(argv[1]);
    const std::int64_t first = std::stoll(argv[3]);
    const std::int64_t last = std::stoll(argv[4]);
    const proof::ProofFile file(*kind);

    if (::write(STDOUT_FILENO, "r", 1) != 1)
        return 1;
    for (std::int64_t generation = first; generation <= last; ++generation)
        file.save(generation);
    return 0;
}
