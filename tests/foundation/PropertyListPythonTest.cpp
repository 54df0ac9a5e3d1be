// Interchange with Python's plistlib, an independent reader and writer of both forms.

#include "platform/foundation/PropertyList.h"
#include "tests/foundation/PropertyListSamples.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace foundation;
using foundation::testing::everyType;
using foundation::testing::identical;

namespace {

// Loads our two files, checks a few values independently of our reader, then writes
// what it read back in both forms.
constexpr std::string_view script = R"(
import datetime, plistlib, sys
ours_xml, ours_binary, theirs_xml, theirs_binary = sys.argv[1:5]
with open(ours_xml, 'rb') as f: from_xml = plistlib.load(f, fmt=plistlib.FMT_XML)
with open(ours_binary, 'rb') as f: from_binary = plistlib.load(f, fmt=plistlib.FMT_BINARY)
assert from_xml == from_binary, (from_xml, from_binary)
value = from_xml
assert value['date'] == datetime.datetime(2021, 3, 4, 5, 6, 7), value['date']
assert value['unicode'] == '\u00dcn\u00efcode \u6f22\u5b57 \U0001F600', value['unicode']
assert value['smallest'] == -2**63 and value['largest'] == 2**63 - 1
assert value['data'] == bytes(i * 7 % 256 for i in range(200))
assert value['real'] == 0.1 and isinstance(value['whole'], float) and value['yes'] is True
with open(theirs_xml, 'wb') as f: plistlib.dump(value, f, fmt=plistlib.FMT_XML)
with open(theirs_binary, 'wb') as f: plistlib.dump(value, f, fmt=plistlib.FMT_BINARY)
)";

// Binary mode keeps the bytes unchanged, which the binary form needs. A file that cannot be opened
// gives an empty string, which the reader then refuses.
std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Wraps text in single quotes for the shell. A quote inside ends the quoted run, adds an escaped
// quote and starts a new run: it's becomes 'it'\''s'. The script needs this, as its Python strings
// use single quotes.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char character : text)
        result += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return result + "'";
}

class PropertyListPython : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3 with plistlib is not installed";
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("velmo-plist-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // TearDown also runs after a skip, when folder_ was never set; the check keeps remove_all
        // from being called on an empty path.
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
};

} // namespace

TEST_F(PropertyListPython, EachSideReadsWhatTheOtherWrote) {
    Dictionary original = everyType();
    // plistlib turns a carriage return into a line feed on writing XML.
    original.set("lines", "one\ntwo\tthree");
    Result<std::string> xml = PropertyList::serializeXML(original);
    ASSERT_TRUE(xml.ok());
    writeFile(folder_ / "ours.xml.plist", *xml);
    writeFile(folder_ / "ours.binary.plist", PropertyList::serializeBinary(original));

    std::string command = "python3 -c " + quoted(std::string(script));
    // The order must match the script's unpacking of sys.argv[1:5]: our two files are its input,
    // the last two are paths for Python to create.
    for (const char* name :
         {"ours.xml.plist", "ours.binary.plist", "theirs.xml.plist", "theirs.binary.plist"})
        command += " " + quoted((folder_ / name).string());
    // A failed Python assert or load ends the interpreter with a nonzero status, so the script's
    // own checks count here too.
    ASSERT_EQ(std::system(command.c_str()), 0) << "plistlib did not read our files as expected";

    // The comparison is with the original tree, so the whole number 3.0 must return from Python as
    // a real and not as the integer 3.
    for (const char* name : {"theirs.xml.plist", "theirs.binary.plist"}) {
        std::optional<Value> read = PropertyList::parse(contentsOf(folder_ / name));
        ASSERT_TRUE(read) << name;
        EXPECT_TRUE(identical(*read, original)) << name;
    }
}
