/*
 * Runs one command against the display of a running device. main takes the options out, looks the
 * first remaining word up in the commands table, checks the number of words, sets the device root,
 * reads the ticket and hands a DisplayClient to the command's handler. Many handlers come from
 * input or inputScrollingToTarget, which wrap a function that turns the words into a JSON action
 * for the display; the others read the screen, read the ticket or post on the device's bus.
 * Handlers index their words unchecked, so the count in the table has to match what they use.
 */
#include "hosts/velmo/CtlCommand.h"

#include "contract/Names.h"
#include "hosts/device/DeviceTicket.h"
#include "hosts/velmo/CommandLine.h"
#include "hosts/velmo/DeviceBusSession.h"
#include "hosts/velmo/DisplayClient.h"
#include "hosts/velmo/NotifyCommand.h"
#include "hosts/velmo/ScreenText.h"
#include "hosts/velmo/ScreenshotCommand.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/notify/DistributedNotificationCenter.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

namespace launcher::ctlcommand {

using foundation::Error;
using foundation::Result;
using nlohmann::json;

namespace {

// EX_USAGE of sysexits.h, kept apart from the 1 that main returns when a well-formed command
// fails.
constexpr int usageStatus = 64;
// Without --timeout this holds for wait and, as 10000 ms, for notify.
constexpr double defaultWaitSeconds = 10;
constexpr auto waitInterval = std::chrono::milliseconds(100);
// What `velmo ctl` and `velmo ctl COMMAND --help` print: one line per command.
constexpr const char* usageHead = "usage: velmo ctl [--root DIR] COMMAND\n";

// parseInvocation fills all of it whatever the command is; a handler reads just the fields it
// needs.
struct Invocation {
    std::vector<std::string> words; // the command's own words, after its name
    double timeoutSeconds = defaultWaitSeconds;
    bool text = false;
    TestNotification notification; // notify's
};

using Handler = std::function<Result<void>(DisplayClient&, const Invocation&)>;

// main compares wordCount exactly with the words given, so a handler may use words[0] up to
// words[wordCount - 1] without looking.
struct Command {
    std::size_t wordCount; // after the command's name
    const char* usage;     // the command's words and what it does
    Handler handler;
};

// An input the display performs; a JSON null value is left out.
Handler input(std::function<json(const Invocation&)> makeInput) {
    // makeInput is captured by value because the handler is kept in the static command table, long
    // after this call has returned. Of the display's answer only success or failure is passed on.
    return [makeInput](DisplayClient& display, const Invocation& invocation) -> Result<void> {
        auto answer = display.input(makeInput(invocation));
        if (!answer)
            return answer.error();
        return {};
    };
}

// The screen's first table, as the description gives it; null when there is none.
const json* firstTable(const json& node) {
    // The node is tried before its children, depth first, so an outer table wins over one nested
    // in it. The pointer leads into the tree passed in and is good only while that tree lives.
    if (node.is_object() && node.value("type", "") == "table")
        return &node;
    if (node.is_object() || node.is_array()) {
        // Over an object this loop visits the member values, so tables are found under whatever
        // key they stand.
        for (const auto& child : node)
            if (const json* table = firstTable(child))
                return table;
    }
    return nullptr;
}

// The table's offset, the part of it that shows, and its whole height.
struct TableView {
    std::string id;
    double offset = 0;
    double visible = 0;
    double content = 0;
};

// Reads the screen anew, so the numbers are those of this moment. A failed read and a screen
// without a table look the same to the caller. What is needed is copied out, since table points
// into the local screen.
std::optional<TableView> tableOn(DisplayClient& display) {
    auto screen = display.screen();
    const json* table = screen ? firstTable(*screen) : nullptr;
    if (!table)
        return std::nullopt;
    const json& frame = table->value("frame", json::array());
    // The height is the last of four numbers: [0, 64, 320, 416] gives 416. A frame of another
    // shape gives 0, which the scrolling code takes as unknown and replaces by a fixed step of
    // 300.
    const double visible =
        frame.is_array() && frame.size() == 4 && frame[3].is_number() ? frame[3].get<double>() : 0;
    return TableView{table->value("id", "table"), table->value("offset", 0.0), visible,
                     table->value("contentHeight", 0.0)};
}

// The offset is absolute, not a distance, and is sent without a check against the table's end; a
// caller that must know where the table stopped reads it back with tableOn.
Result<void> scrollTable(DisplayClient& display, const TableView& table, double offset) {
    auto answer = display.input({{"action", "scroll"}, {"id", table.id}, {"value", offset}});
    if (!answer)
        return answer.error();
    return {};
}

// A person scrolls to a row above or below the visible part before touching it; so does
// ctl: from the top of the table down, a part at a time, until the row shows or the table
// ends.
Handler inputScrollingToTarget(std::function<json(const Invocation&)> makeInput) {
    return [makeInput](DisplayClient& display, const Invocation& invocation) -> Result<void> {
        const json command = makeInput(invocation);
        auto answer = display.input(command);
        // The first try is made without scrolling, so a target already showing leaves the table
        // where it is. Only an Invalid error starts the search; another failure, such as a
        // timeout, is returned at once.
        if (answer || answer.error().kind != Error::Kind::Invalid)
            return answer ? Result<void>() : answer.error();
        // Starting from the top lets one pass downward cover the whole table. When there is no
        // table or it does not scroll, the caller gets the input's own error, not the scrolling's.
        auto table = tableOn(display);
        if (!table || !scrollTable(display, *table, 0))
            return answer.error();
        for (double offset = 0;;) {
            answer = display.input(command);
            if (answer || answer.error().kind != Error::Kind::Invalid)
                return answer ? Result<void>() : answer.error();
            // Steps of three quarters overlap, so a row cut off at the lower edge comes into view
            // with the next step: with 400 showing, the offsets asked for are 0, 300, 600.
            const double step = table->visible > 0 ? table->visible * 0.75 : 300;
            // The end is reached when the part just tried touches the content's height. With 400
            // showing of 900, offsets 0 and 300 go on, since they reach 400 and 700; a table that
            // then stops at 500 reaches 900 and ends the search. The 1 stands in for an unknown
            // height.
            if (offset + std::max(table->visible, 1.0) >= table->content ||
                !scrollTable(display, *table, offset + step))
                return answer.error();
            // The offset is read back, as the table may have stopped short of the one asked for. A
            // table that did not move ends the search; without this test the loop could repeat the
            // same offset for ever.
            auto moved = tableOn(display);
            if (!moved || moved->offset <= offset)
                return answer.error();
            offset = moved->offset;
        }
    };
}

// "top", "bottom", "up" and "down" (by most of what shows), or an offset in points.
Result<void> scroll(DisplayClient& display, const Invocation& invocation) {
    // Needed for a plain number too, since the table's id goes with the action.
    auto table = tableOn(display);
    if (!table)
        return Error{Error::Kind::Invalid, "the screen has no table to scroll"};
    const std::string& where = invocation.words[0];
    const double page = table->visible > 0 ? table->visible * 0.75 : 300;
    double offset = 0;
    // bottom and up are held at 0 or more: a table of 200 in a view of 400 has its bottom at 0,
    // not at -200. down is sent as computed.
    if (where == "top")
        offset = 0;
    else if (where == "bottom")
        offset = std::max(0.0, table->content - table->visible);
    else if (where == "up")
        offset = std::max(0.0, table->offset - page);
    else if (where == "down")
        offset = table->offset + page;
    else {
        // The whole word must be the number, so 120pt is refused. Written as !(offset >= 0), the
        // test refuses NaN along with negative offsets, because NaN fails every such comparison.
        auto [end, failure] = std::from_chars(where.data(), where.data() + where.size(), offset);
        if (failure != std::errc() || end != where.data() + where.size() || !(offset >= 0))
            return Error{Error::Kind::Invalid, "scroll takes top, bottom, up, down or an offset in points"};
    }
    return scrollTable(display, *table, offset);
}

Result<void> printScreen(DisplayClient& display, const Invocation& invocation) {
    auto screen = display.screen();
    if (!screen)
        return screen.error();
    // With the replace handler, bytes that are not valid UTF-8 come out as a replacement
    // character; by default dump throws on them.
    if (invocation.text)
        std::printf("%s", ScreenText(*screen).rendered().c_str());
    else
        std::printf("%s\n", screen->dump(2, ' ', false, json::error_handler_t::replace).c_str());
    return {};
}

// Polls the screen; a display that does not answer yet (a respring) or a device too busy
// to answer (a download) is waited for too.
Result<void> waitForText(DisplayClient& display, const Invocation& invocation) {
    const std::string& text = invocation.words[0];
    // A steady clock keeps the wait's length when the system time is changed. The cast is needed
    // because the timeout may have a fraction, as in 2.5 seconds.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(invocation.timeoutSeconds));
    while (true) {
        // The screen is read before the clock is looked at, so a text already there is found
        // however short the timeout, and one more read follows the last sleep.
        auto screen = display.screen();
        if (screen && ScreenText(*screen).shows(text))
            return {};
        // Io and Timeout are the two kinds waited through; another error would not go away by
        // waiting and ends the command.
        if (!screen && screen.error().kind != Error::Kind::Io && screen.error().kind != Error::Kind::Timeout)
            return screen.error();
        if (std::chrono::steady_clock::now() >= deadline)
            return Error{Error::Kind::Timeout,
                         "\"" + text + "\" is not on the screen after " +
                             std::to_string(static_cast<int>(invocation.timeoutSeconds)) + " s"};
        std::this_thread::sleep_for(waitInterval);
    }
}

Result<void> printAddress(DisplayClient&, const Invocation&) {
    // A handler is given the display but not the ticket main has read, so it is read again here.
    auto ticket = device::DeviceTicket::read();
    if (!ticket)
        return ticket.error();
    std::printf("%s\n", ticket->displayAddress().c_str());
    return {};
}

// Posts on the device's bus, as the outside sender of presets does; the root pane takes
// it while it is on screen.
Result<void> postPreset(DisplayClient&, const Invocation& invocation) {
    const std::string& file = invocation.words[0];
    auto preset = foundation::PropertyListFile::readHost(file);
    if (preset.status == foundation::PropertyListRead::Status::Missing)
        return Error{Error::Kind::Missing, file + " does not exist"};
    if (!preset.hasDictionary())
        return Error{Error::Kind::Invalid, file + " holds no property-list dictionary"};
    // Joined after the file has been checked, so a bad file ends the command before the bus is
    // touched. The session is not used by name: holding it keeps it alive until the notification
    // has been posted.
    auto session = DeviceBusSession::join();
    if (!session)
        return session.error();
    notify::DistributedNotificationCenter::defaultCenter().postNotification(contract::presetNotification,
                                                                            std::nullopt, preset.dictionary);
    return {};
}

Result<void> takeScreenshot(DisplayClient&, const Invocation& invocation) {
    auto ticket = device::DeviceTicket::read();
    if (!ticket)
        return ticket.error();
    return screenshotcommand::take(*ticket, invocation.words[0]);
}

// The text names the target by what is on screen; set adds the value to the same object.
json namedInput(const char* action, const Invocation& invocation) {
    return {{"action", action}, {"text", invocation.words[0]}};
}

// Built on the first call and kept until the program ends, so main can hold on to an iterator. The
// map's order is also the order of the usage text, with appearance first.
const std::map<std::string, Command, std::less<>>& commands() {
    static const std::map<std::string, Command, std::less<>> table = {
        {"screen",
         {0, "screen [--text]          the screen description (JSON), or a plain rendering", printScreen}},
        {"url",
         {0, "url                      the display's address, with its token, to open in a browser",
          printAddress}},
        {"tap",
         {1, "tap TEXT                 a row, button, bar button or alert action by its text",
          inputScrollingToTarget([](const Invocation& i) { return namedInput("tap", i); })}},
        {"set",
         {2, "set TEXT VALUE           a switch (on/off), slider, segment or text field by its row title",
          inputScrollingToTarget([](const Invocation& i) {
              // A text field takes the whole text and its editing ends, so it stores it.
              json command = namedInput("set", i);
              command["value"] = i.words[1];
              command["end"] = "blur";
              return command;
          })}},
        {"type", {1, "type TEXT                into the focused text field", input([](const Invocation& i) {
                      return json{{"action", "type"}, {"value", i.words[0]}};
                  })}},
        {"back", {0, "back                     the back button", input([](const Invocation&) {
                      return json{{"action", "back"}};
                  })}},
        {"scroll", {1, "scroll top|bottom|up|down|POINTS  the screen's table", scroll}},
        {"move",
         {2, "move S.R S.R             a row to another place (section.row)", input([](const Invocation& i) {
              // The row to move is named by id, its new place by a bare value: move 0.2 1.0 sends
              // the id row:0.2 and the value 1.0.
              return json{{"action", "move"}, {"id", "row:" + i.words[0]}, {"value", i.words[1]}};
          })}},
        {"delete", {1, "delete S.R               a row", input([](const Invocation& i) {
                        return json{{"action", "delete"}, {"id", "row:" + i.words[0]}};
                    })}},
        {"search", {1, "search TEXT              into the search bar", input([](const Invocation& i) {
                        return json{{"action", "search"}, {"value", i.words[0]}};
                    })}},
        {"appearance", {1, "appearance light|dark", input([](const Invocation& i) {
                            return json{{"action", "appearance"}, {"value", i.words[0]}};
                        })}},
        {"wait", {1, "wait TEXT [--timeout S]  until TEXT is on screen (default 10 s)", waitForText}},
        {"preset",
         {1, "preset FILE              posts FILE's dictionary as the preset notification", postPreset}},
        {"screenshot",
         {1, "screenshot FILE.png      the page's rendering of the phone, taken in headless Chromium",
          takeScreenshot}},
        {"notify",
         {0,
          "notify --app ID [--title T] [--subtitle S] [--message M] [--dnd]\n"
          "                           what the stored rules do with this notification (a preview;\n"
          "                           --dnd: while Do Not Disturb is on); a shown one is bannered",
          [](DisplayClient&, const Invocation& i) {
              // The fraction survives down to a millisecond: --timeout 2.5 becomes 2500.
              return notifycommand::run(
                  i.notification, std::chrono::milliseconds(static_cast<long>(i.timeoutSeconds * 1000)));
          }}},
    };
    return table;
}

std::string usage() {
    std::string text = usageHead;
    for (const auto& [name, command] : commands())
        text += std::string("  ") + command.usage + "\n";
    return text;
}

// Takes out the options of all commands alike, then refuses what still looks like one. main must
// have taken --help and --root before, or they would be reported as unknown here.
Result<Invocation> parseInvocation(CommandLine& commandLine) {
    Invocation invocation;
    invocation.text = commandLine.takeFlag("--text");
    auto timeout = commandLine.takeOption("--timeout");
    if (!timeout)
        return timeout.error();
    if (*timeout) {
        const std::string& text = **timeout;
        auto [end, failure] =
            std::from_chars(text.data(), text.data() + text.size(), invocation.timeoutSeconds);
        // Zero, negative numbers and NaN are refused, and so is a number with something after it,
        // such as 5s.
        if (failure != std::errc() || end != text.data() + text.size() || !(invocation.timeoutSeconds > 0))
            return Error{Error::Kind::Invalid, "--timeout needs a number of seconds"};
    }
    // Each option is paired with the field it fills. An option not given leaves an empty string,
    // the same as one given with an empty value.
    for (auto [option, field] : {std::pair{"--app", &invocation.notification.app},
                                 std::pair{"--title", &invocation.notification.title},
                                 std::pair{"--subtitle", &invocation.notification.subtitle},
                                 std::pair{"--message", &invocation.notification.message}}) {
        auto value = commandLine.takeOption(option);
        if (!value)
            return value.error();
        *field = value->value_or("");
    }
    // Taken after the options with values, so --message --dnd sends the text --dnd and does not
    // set the flag.
    invocation.notification.doNotDisturb = commandLine.takeFlag("--dnd");
    if (auto unknown = commandLine.firstUnknownOption())
        return Error{Error::Kind::Invalid, "unknown option " + *unknown};
    // The command's name is still the first word here; main removes it before the handler runs.
    invocation.words = commandLine.words();
    return invocation;
}

// Usage on standard error and the status of a malformed command.
int malformed(const std::string& message) {
    std::fprintf(stderr, "velmo ctl: %s\n%s", message.c_str(), usage().c_str());
    return usageStatus;
}

} // namespace

int main(const std::vector<std::string>& arguments) {
    CommandLine commandLine(arguments);
    const bool help = commandLine.takeHelp();
    auto root = commandLine.takeRoot();
    // A bad root is carried on as the invocation's error, so the help below still works and both
    // kinds of mistake are reported in one place.
    auto invocation = root ? parseInvocation(commandLine) : Result<Invocation>(root.error());
    // A copy, because the first word is erased from the invocation further down. It is empty when
    // parsing failed, and help then prints the usage of every command.
    const std::string name = invocation && !invocation->words.empty() ? invocation->words.front() : "";
    const auto command = commands().find(name);
    if (help || name == "help") {
        // Asked for: the usage of the command named, else of every command.
        std::printf("%s", command == commands().end()
                              ? usage().c_str()
                              : (std::string(usageHead) + "  " + command->second.usage + "\n").c_str());
        return 0;
    }
    if (!invocation)
        return malformed(invocation.error().message);
    if (name.empty())
        return malformed("which command?");
    if (command == commands().end())
        return malformed("unknown command " + name);
    // The name itself is not counted: tap OK has two words and matches a wordCount of 1.
    if (command->second.wordCount != invocation->words.size() - 1)
        return malformed("wrong number of arguments for " + name);
    invocation->words.erase(invocation->words.begin());
    // Set before the ticket is read, since read is given no root of its own.
    foundation::DeviceRoot::setCurrent(*root);
    auto ticket = device::DeviceTicket::read();
    if (!ticket) {
        std::fprintf(stderr, "velmo ctl: %s\n", ticket.error().message.c_str());
        return 1;
    }
    DisplayClient display(*ticket);
    // What is reported when a JSON exception leaves the handler early: the assignment below then
    // never happens and done keeps this error.
    Result<void> done = Error{Error::Kind::Invalid, "the display's answer is not a screen description"};
    try {
        done = command->second.handler(display, *invocation);
    } catch (const json::exception&) {
        // An answer of an unexpected shape: reported as such rather than a crash.
    }
    if (!done) {
        std::fprintf(stderr, "velmo ctl: %s\n", done.error().message.c_str());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}

} // namespace launcher::ctlcommand
