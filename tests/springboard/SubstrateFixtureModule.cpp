// An injectable module that makes a class known when it is loaded, so a test can tell
// that the substrate loader loaded it.

#include "platform/runtime/ClassRegistration.h"

namespace {

class SubstrateFixtureLoaded : public runtime::Object {
public:
    std::string_view className() const override { return "SubstrateFixtureLoaded"; }
};

const runtime::ClassRegistration<SubstrateFixtureLoaded> registration{"SubstrateFixtureLoaded", "NSObject"};

} // namespace
