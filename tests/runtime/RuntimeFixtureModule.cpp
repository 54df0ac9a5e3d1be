// A loadable module that registers one class when it is loaded, as a bundle does.

#include "platform/runtime/ClassRegistration.h"

namespace {

class RuntimeFixtureCell : public runtime::Object {
public:
    std::string_view className() const override { return "RuntimeFixtureCell"; }
    void tap() { ++taps; }
    int taps = 0;
};

const runtime::ClassRegistration<RuntimeFixtureCell> registration{
    "RuntimeFixtureCell", "NSObject", {{"tap", &RuntimeFixtureCell::tap}}};

} // namespace
