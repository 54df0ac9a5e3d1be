/*
 * Checks the class registry: finding and creating classes by name, walking superclass chains,
 * calling actions by name and telling which folder a class came from. The test panes are
 * registered by objects at namespace scope, so their names are known before a test body runs, and
 * they write what they are asked to do into one log that the fixture empties before each test. The
 * fixture does not reset the registry, so tests that add classes use names of their own.
 */
#include "platform/runtime/Runtime.h"

#include "platform/runtime/ClassRegistration.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace runtime;

namespace {

// What the test panes were asked to do, in order.
std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

class TestBasePane : public Object {
public:
    std::string_view className() const override { return "TestBasePane"; }
    virtual void respring() { calls().push_back("base respring"); }
    void describe(Object* sender) {
        calls().push_back(sender ? "sender " + std::string(sender->className()) : "no sender");
    }
};

class TestRootPane : public TestBasePane {
public:
    std::string_view className() const override { return "TestRootPane"; }
    void respring() override { calls().push_back("root respring"); }
    void exportSettings() { calls().push_back("export"); }
};

// Only a subclass can be made; creating it by name gives nothing.
class TestAbstractCell : public Object {
public:
    std::string_view className() const override { return "TestAbstractCell"; }
    virtual void layout() = 0;
};

// Claims a registered class's name without being of its C++ type.
class TestImpostor : public Object {
public:
    std::string_view className() const override { return "TestRootPane"; }
};

// respring takes no argument and describe takes the sender; both shapes of member can be
// registered. The superclass is given as a string, so it has to be kept in agreement with the C++
// base by hand.
const ClassRegistration<TestBasePane> baseRegistration{
    "TestBasePane",
    "NSObject",
    {{"respring", &TestBasePane::respring}, {"describe", &TestBasePane::describe}}};
const ClassRegistration<TestRootPane> rootRegistration{
    "TestRootPane", "TestBasePane", {{"exportSettings", &TestRootPane::exportSettings}}};
const ClassRegistration<TestAbstractCell> abstractRegistration{"TestAbstractCell", "NSObject"};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { calls().clear(); }
};

TEST_F(RuntimeTest, CreatesRegisteredClassesByName) {
    auto pane = Runtime::create("TestRootPane");
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->className(), "TestRootPane");
    EXPECT_NE(dynamic_cast<TestRootPane*>(pane.get()), nullptr);
    // pane is still alive here, so a different pointer shows that the second call made a new
    // object.
    EXPECT_NE(Runtime::create("TestRootPane"), pane);

    ASSERT_TRUE(Runtime::classNamed("TestRootPane"));
    EXPECT_EQ(Runtime::classNamed("TestRootPane")->superclassName(), "TestBasePane");

    EXPECT_EQ(Runtime::classNamed("SBApplicationControllerMissing"), nullptr);
    EXPECT_EQ(Runtime::create("SBApplicationControllerMissing"), nullptr);
    EXPECT_EQ(Runtime::create(""), nullptr);
    ASSERT_TRUE(Runtime::classNamed("TestAbstractCell"));
    EXPECT_EQ(Runtime::create("TestAbstractCell"), nullptr);
}

TEST_F(RuntimeTest, ARegisteredNameKeepsItsFirstClass) {
    EXPECT_TRUE(rootRegistration.registered());
    // The second registration names another superclass and another C++ type, so the checks below
    // would show it if it had replaced the first.
    const ClassRegistration<TestImpostor> second{"TestRootPane", "NSObject"};
    EXPECT_FALSE(second.registered());
    EXPECT_EQ(Runtime::classNamed("TestRootPane")->superclassName(), "TestBasePane");
    EXPECT_NE(dynamic_cast<TestRootPane*>(Runtime::create("TestRootPane").get()), nullptr);
}

// Each row goes through both checks. A class counts as its own subclass, the unknown class passes
// neither check, and action names match in full: "respring" is found for TestRootPane through
// TestBasePane, "respring:" is not.
TEST_F(RuntimeTest, SubclassAndRespondsToFollowTheSuperclassChain) {
    struct Case {
        const char* className;
        const char* other;
        bool isSubclass;
        bool respondsToOther;
    };
    // "other" is a base class name for the first check and an action for the second.
    const Case cases[] = {
        {"TestRootPane", "TestRootPane", true, false},   {"TestRootPane", "TestBasePane", true, false},
        {"TestRootPane", "NSObject", true, false},       {"TestBasePane", "TestRootPane", false, false},
        {"Unknown", "NSObject", false, false},           {"TestRootPane", "respring", false, true},
        {"TestRootPane", "exportSettings", false, true}, {"TestBasePane", "exportSettings", false, false},
        {"TestRootPane", "respring:", false, false},     {"Unknown", "respring", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " / " + c.other);
        EXPECT_EQ(Runtime::isSubclass(c.className, c.other), c.isSubclass);
        EXPECT_EQ(Runtime::classRespondsTo(c.className, c.other), c.respondsToOther);
    }
}

// Only TestBasePane registers respring and describe, so both are found one step up the chain. The
// log still says "root respring", as a call through a pointer to a virtual member runs the
// override.
TEST_F(RuntimeTest, PerformCallsTheNearestActionAndPassesTheSender) {
    auto pane = Runtime::create("TestRootPane");
    TestBasePane cell;
    EXPECT_TRUE(Runtime::respondsTo(*pane, "describe"));
    EXPECT_TRUE(Runtime::perform(*pane, "respring"));
    EXPECT_TRUE(Runtime::perform(*pane, "exportSettings"));
    EXPECT_TRUE(Runtime::perform(*pane, "describe", &cell));
    EXPECT_TRUE(Runtime::perform(*pane, "describe"));
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"root respring", "export", "sender TestBasePane", "no sender"}));
}

TEST_F(RuntimeTest, UnknownActionsAndMismatchedReceiversAreANoOp) {
    auto pane = Runtime::create("TestBasePane");
    EXPECT_FALSE(Runtime::respondsTo(*pane, "exportSettings"));
    EXPECT_FALSE(Runtime::perform(*pane, "exportSettings"));
    EXPECT_FALSE(Runtime::perform(*pane, ""));

    // Found by its claimed name, but its C++ type has no such member: nothing runs.
    TestImpostor impostor;
    // A true result says that the action was found, not that it ran: the lookup goes by className,
    // the call by the C++ type. The empty log at the end of the test shows that nothing ran.
    EXPECT_TRUE(Runtime::perform(impostor, "exportSettings"));

    Object plain;
    EXPECT_FALSE(Runtime::respondsTo(plain, "respring"));
    EXPECT_FALSE(Runtime::perform(plain, "respring"));
    EXPECT_TRUE(calls().empty());
}

TEST_F(RuntimeTest, ActionsSetOnOneInstanceComeFirstAndStayOnIt) {
    auto pane = Runtime::create("TestRootPane");
    auto otherPane = Runtime::create("TestRootPane");
    // Hides the class's respring on this pane until removeAction takes it away; the last perform
    // then logs "root respring" again. otherPane reaches the class's action throughout.
    pane->setAction("respring", [](Object&, Object*) { calls().push_back("instance respring"); });
    pane->setAction(
        "openURL", [](Object& self, Object*) { calls().push_back("open " + std::string(self.className())); });

    EXPECT_TRUE(Runtime::respondsTo(*pane, "openURL"));
    EXPECT_FALSE(Runtime::respondsTo(*otherPane, "openURL"));
    EXPECT_FALSE(Runtime::classRespondsTo("TestRootPane", "openURL"));
    EXPECT_TRUE(Runtime::perform(*pane, "respring"));
    EXPECT_TRUE(Runtime::perform(*pane, "openURL"));
    EXPECT_TRUE(Runtime::perform(*otherPane, "respring"));

    pane->removeAction("respring");
    EXPECT_TRUE(Runtime::perform(*pane, "respring"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"instance respring", "open TestRootPane", "root respring",
                                                 "root respring"}));
}

TEST_F(RuntimeTest, AnInstanceActionMayRemoveItselfWhileRunning) {
    Object cell;
    int runs = 0;
    // runs is reached through the lambda's capture after the action has been removed, so perform
    // has to keep the callable alive until the call ends.
    cell.setAction("once", [&runs](Object& self, Object*) {
        self.removeAction("once");
        ++runs;
    });
    EXPECT_TRUE(Runtime::perform(cell, "once"));
    EXPECT_FALSE(Runtime::perform(cell, "once"));
    EXPECT_EQ(runs, 1);
}

TEST_F(RuntimeTest, ASuperclassCycleEndsTheSearch) {
    // The chain runs A, B, A and so on. A search has to stop when it comes round again, yet still
    // find B one step up; otherwise looking for TestBasePane would never end.
    ASSERT_TRUE(Runtime::registerClass(Class("TestCycleA", "TestCycleB", nullptr)));
    ASSERT_TRUE(Runtime::registerClass(Class("TestCycleB", "TestCycleA", nullptr)));
    EXPECT_FALSE(Runtime::isSubclass("TestCycleA", "TestBasePane"));
    EXPECT_TRUE(Runtime::isSubclass("TestCycleA", "TestCycleB"));
    EXPECT_FALSE(Runtime::classRespondsTo("TestCycleA", "respring"));
    EXPECT_EQ(Runtime::create("TestCycleA"), nullptr);
    EXPECT_EQ(Runtime::bundlePathOfClass("TestCycleA"), std::nullopt);
}

TEST_F(RuntimeTest, BundlePathIsTheFolderOfTheModuleThatRegistered) {
    const std::filesystem::path module = RUNTIME_FIXTURE_MODULE;
    // The name has to be unknown at this point, since loading the module is what registers it:
    // dlopen runs the module's static constructors before it returns.
    EXPECT_EQ(Runtime::classNamed("RuntimeFixtureCell"), nullptr);
    // Modules stay loaded, as the hosts keep them.
    ASSERT_NE(dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();

    auto cell = Runtime::create("RuntimeFixtureCell");
    ASSERT_TRUE(cell);
    EXPECT_TRUE(Runtime::perform(*cell, "tap"));
    EXPECT_EQ(Runtime::bundlePathOfClass("RuntimeFixtureCell"), module.parent_path());
    EXPECT_EQ(module.parent_path().filename(), "RuntimeFixture.bundle");

    // Classes of the test program itself belong to the folder of its executable. canonical
    // resolves the /proc/self/exe link, whose own parent would be /proc/self.
    EXPECT_EQ(Runtime::bundlePathOfClass("TestRootPane"),
              std::filesystem::canonical("/proc/self/exe").parent_path());
    EXPECT_EQ(Runtime::bundlePathOfClass("TestAbstractCell"), Runtime::bundlePathOfClass("TestRootPane"));
    EXPECT_EQ(Runtime::bundlePathOfClass("Unknown"), std::nullopt);
}

} // namespace
