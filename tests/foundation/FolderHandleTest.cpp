// Folders of a device root reached without following links out of it, and the steps
// inside a folder that never act through a link: a canary folder outside the root and
// the user's files inside it stay as they were, whatever links the root holds.

#include "platform/foundation/FolderHandle.h"

#include "platform/foundation/DeviceRoot.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// Keeps the root and the canary folder side by side in one temporary folder, so a single snapshot
// covers both. Tests add links and files to the root, act through a FolderHandle, then call
// expectUntouched.
class FolderHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root());
        fs::create_directories(canary() / "inside");
        put(canary() / "keep.txt", "canary");
        put(canary() / "inside" / "deeper.txt", "canary too");
        fs::create_directories(root() / "var/mobile/Library/Preferences");
        put(root() / "var/mobile/Library/Preferences/user.plist", "the user's");
        // Taken last, once the canary and the user's file are written, as everything is later
        // compared with it.
        before_ = testsupport::snapshotOf(base_.path());
    }

    fs::path root() const { return base_.path() / "root"; }
    fs::path canary() const { return base_.path() / "canary"; }
    static void put(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
    void link(const std::string& target, const std::string& at) const {
        fs::create_directories((root() / at).parent_path());
        fs::create_symlink(target, root() / at);
    }
    // Needs the root folder to exist, which SetUp sees to. The handle is moved out of the result,
    // so the caller owns it.
    FolderHandle openRoot() const { return std::move(*FolderHandle::atHostPath(root())); }

    // What the canary and the user's file hold now, against what they held at the start.
    void expectUntouched() const {
        auto now = testsupport::snapshotOf(base_.path());
        // This pass finds protected entries that changed or went; the next finds new ones in the
        // canary. Other changes inside the root are ignored, since the tests make files there
        // themselves.
        for (const auto& [name, entry] : before_) {
            if (name.starts_with("canary") || name.ends_with("user.plist")) {
                EXPECT_EQ(now[name], entry) << name;
            }
        }
        for (const auto& [name, entry] : now)
            EXPECT_TRUE(!name.starts_with("canary") || before_.contains(name)) << "new outside: " << name;
    }

    testsupport::TemporaryFolder base_;
    testsupport::FolderSnapshot before_;
};

TEST_F(FolderHandleTest, DeviceFoldersAreMadeInsideTheRootWhateverLinksLeadOut) {
    struct Case {
        const char* link;
        std::string target;
        fs::path expectedInRoot; // where "/var/run/velmo-bus" ends up
    };
    // Each target is read as if the root were "/". The canary's absolute path is rebuilt below the
    // root, "../../../canary" stops climbing at the root and gives canary/velmo-bus, and the last
    // two cases lead to the root itself, so velmo-bus stands at its top.
    const Case cases[] = {
        {"var/run", canary().string(), canary().relative_path() / "velmo-bus"},
        {"var/run", "../../../canary", "canary/velmo-bus"},
        {"var/run", "../../../..", "velmo-bus"},
        {"var/run", "/", "velmo-bus"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.link) + " -> " + test.target);
        link(test.target, test.link);
        auto folder = FolderHandle::inRoot(root(), "/var/run/velmo-bus", FolderHandle::Missing::Create);
        ASSERT_TRUE(folder) << folder.error().message;
        EXPECT_TRUE(fs::is_directory(root() / test.expectedInRoot)) << folder->path();
        auto file = folder->createFile("bus.conf", 0600);
        ASSERT_TRUE(file) << file.error().message;
        expectUntouched();
        // Removes the link and not its target. The next case makes a link of the same name, which
        // would fail if this one were still there.
        fs::remove(root() / test.link);
        // The last path is the first component of the canary's own path, such as "tmp" for
        // /tmp/x/canary, so the whole rebuilt tree goes. Names that a case did not make are simply
        // skipped by remove_all.
        for (const fs::path& made :
             {fs::path("canary"), fs::path("velmo-bus"), *canary().relative_path().begin()})
            fs::remove_all(root() / made);
    }
}

TEST_F(FolderHandleTest, ALinkAtTheNameIsRefusedNeverFollowed) {
    FolderHandle folder = openRoot();
    link(canary().string(), "as-folder");
    link((canary() / "keep.txt").string(), "as-file");
    // Following this link while creating a file would make not-there.txt in the canary folder,
    // which is checked after the loop.
    link((canary() / "not-there.txt").string(), "dangling");
    for (const char* name : {"as-folder", "as-file", "dangling"}) {
        SCOPED_TRACE(name);
        auto created = folder.createFile(name, 0644);
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().kind, Error::Kind::Refused);
        EXPECT_NE(created.error().message.find("link"), std::string::npos) << created.error().message;
        EXPECT_FALSE(folder.openFile(name));
        // Create makes folders that are missing, but a link already at the name is refused, even
        // one that leads to a real folder.
        EXPECT_FALSE(folder.subfolder(name, FolderHandle::Missing::Create));
    }
    EXPECT_FALSE(fs::exists(canary() / "not-there.txt"));
    expectUntouched();
}

TEST_F(FolderHandleTest, RemoveTakesLinksThemselvesAndEverythingInAFolder) {
    FolderHandle folder = openRoot();
    fs::create_directories(root() / "old/inner");
    put(root() / "old/inner/file", "ours");
    // A removal that went through this link would empty the canary. The link has to go while what
    // it points to stays.
    link(canary().string(), "old/to-canary");
    link("/var/mobile", "old/inner/to-user");
    link(canary().string(), "lone-link");
    // Removing a name that does not exist counts as success, as "never-there" shows.
    for (const char* name : {"old", "lone-link", "never-there"})
        ASSERT_TRUE(folder.remove(name)) << name;
    // symlink_status looks at the entry itself, so a link left behind would be seen even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root() / "old")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root() / "lone-link")));
    expectUntouched();
}

TEST_F(FolderHandleTest, ReplacePutsTheNewEntryInPlaceOfAFolderAFileOrALink) {
    FolderHandle folder = openRoot();
    struct Case {
        const char* what;
        std::function<void()> makeTarget;
    };
    // The lambdas run later, once for each kind of new entry, so the target is built afresh each
    // time. A folder with files is the hard case, since a plain rename cannot replace one that is
    // not empty.
    const Case cases[] = {
        {"a folder with files",
         [&] {
             fs::create_directories(root() / "target/sub");
             put(root() / "target/sub/old", "old");
         }},
        {"a file", [&] { put(root() / "target", "old"); }},
        {"a link to a folder outside", [&] { link(canary().string(), "target"); }},
        {"a link to the root", [&] { link("/", "target"); }},
        {"nothing", [] {}},
    };
    for (bool newIsFolder : {true, false}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.what) + (newIsFolder ? ", replaced by a folder" : ", by a file"));
            test.makeTarget();
            if (newIsFolder) {
                fs::create_directories(root() / ".staging");
                put(root() / ".staging/new", "new");
            } else {
                put(root() / ".staging", "new");
            }
            ASSERT_TRUE(folder.replace(".staging", "target"));
            // The new entry is moved and not copied, so its old name has to be gone.
            EXPECT_FALSE(fs::exists(fs::symlink_status(root() / ".staging")));
            // A new folder is recognised by the file inside it, a new file by its own content.
            fs::path expected = newIsFolder ? root() / "target/new" : root() / "target";
            std::ifstream in(expected);
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "new");
            // Reading the text would also work through a link, so the type of the entry is checked
            // apart from it.
            EXPECT_FALSE(fs::is_symlink(root() / "target"));
            expectUntouched();
            // Clears the name for the next case, whose link could not be made over an existing
            // entry.
            EXPECT_TRUE(folder.remove("target"));
        }
    }
}

TEST_F(FolderHandleTest, AFolderInTheWayOfAPathIsNamed) {
    put(root() / "file", "a file where a folder should be");
    // Create does not replace a plain file that stands where a folder is needed. The call fails
    // and its message says so.
    auto folder = FolderHandle::inRoot(root(), "/file/below", FolderHandle::Missing::Create);
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().message.find("not a folder"), std::string::npos) << folder.error().message;
    // Each link leads to the other, so the walk has to end with an error instead of going round
    // for ever.
    link("loop-b", "loop-a");
    link("loop-a", "loop-b");
    EXPECT_FALSE(FolderHandle::inRoot(root(), "/loop-a/x", FolderHandle::Missing::Create));
}

} // namespace
