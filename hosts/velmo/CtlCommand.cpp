#include "hosts/velmo/CtlCommand.h"

#include "hosts/device/DeviceTicket.h"
#include "hosts/velmo/CommandLine.h"
#include "hosts/velmo/DeviceBusSession.h"
#include "hosts/velmo/DisplayClient.h"
#include "hosts/velmo/NotifyCommand.h"
#include "hosts/velmo/ScreenText.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/notify/DistributedNotificationCenter.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

namespace launcher {

using foundation::Error;
using foundation::Result;
using nlohmann::json;

namespace {

constexpr int usageStatus = 64;
constexpr double defaultWaitSeconds = 10;
constexpr auto waitInterval = std::chrono::milliseconds(100);
// What an outside component posts to hand the root pane a preset.
constexpr const char* presetNotification = "lan.kavor.velmo.callback.fromserver";

constexpr const char* usage =
    "usage: velmo ctl [--root DIR] COMMAND\n"
    "  screen [--text]          the screen description (JSON), or a plain rendering\n"
    "  tap TEXT                 a row, button, bar button or alert action by its text\n"
    "  set TEXT VALUE           a switch (on/off), slider, segment or text field by its row title\n"
    "  type TEXT                into the focused text field\n"
    "  back                     the back button\n"
    "  move S.R S.R             a row to another place (section.row)\n"
    "  delete S.R               a row\n"
    "  search TEXT              into the search bar\n"
    "  appearance light|dark\n"
    "  wait TEXT [--timeout S]  until TEXT is on screen (default 10 s)\n"
    "  preset FILE              posts FILE's dictionary as the preset notification\n"
    "  notify --app ID [--title T] [--subtitle S] [--message M] [--dnd]\n"
    "                           what the stored rules do with this notification (a preview;\n"
    "                           --dnd: while Do Not Disturb is on); a shown one is bannered\n";

struct Invocation {
    std::vector<std::string> words; // the command's own words, after its name
    double timeoutSeconds = defaultWaitSeconds;
    bool text = false;
    TestNotification notification; // notify's
};

using Handler = std::function<Result<void>(DisplayClient&, const Invocation&)>;

struct Command {
    std::size_t wordCount; // after the command's name
    Handler handler;
};

// An input the display performs; a JSON null value is left out.
Handler input(std::function<json(const Invocation&)> makeInput) {
    return [makeInput](DisplayClient& display, const Invocation& invocation) -> Result<void> {
        auto answer = display.input(makeInput(invocation));
        if (!answer)
            return answer.error();
        return {};
    };
}

// The screen's first table, as the description gives it; null when there is none.
const json* firstTable(const json& node) {
    if (node.is_object() && node.value("type", "") == "table")
        return &node;
    if (node.is_object() || node.is_array()) {
        for (const auto& child : node)
            if (const json* table = firstTable(child))
                return table;
    }
    return nullptr;
}

// A person scrolls down to a row below the visible part before touching it; so does ctl,
// a step at a time until the table ends.
Handler inputScrollingToTarget(std::function<json(const Invocation&)> makeInput) {
    constexpr double scrollStep = 300;
    return [makeInput](DisplayClient& display, const Invocation& invocation) -> Result<void> {
        const json command = makeInput(invocation);
        auto answer = display.input(command);
        while (!answer) {
            auto screen = display.screen();
            const json* table = screen ? firstTable(*screen) : nullptr;
            if (!table)
                return answer.error();
            const double offset = table->value("offset", 0.0);
            if (offset + 1 >= table->value("contentHeight", 0.0))
                return answer.error();
            json scroll = {
                {"action", "scroll"}, {"id", table->value("id", "table")}, {"value", offset + scrollStep}};
            if (!display.input(scroll))
                return answer.error();
            auto after = display.screen();
            const json* scrolled = after ? firstTable(*after) : nullptr;
            if (!scrolled || scrolled->value("offset", 0.0) <= offset)
                return answer.error();
            answer = display.input(command);
        }
        return {};
    };
}

Result<void> printScreen(DisplayClient& display, const Invocation& invocation) {
    auto screen = display.screen();
    if (!screen)
        return screen.error();
    if (invocation.text)
        std::printf("%s", ScreenText(*screen).rendered().c_str());
    else
        std::printf("%s\n", screen->dump(2, ' ', false, json::error_handler_t::replace).c_str());
    return {};
}

// Polls the screen; a display that does not answer yet (a respring) is waited for too.
Result<void> waitForText(DisplayClient& display, const Invocation& invocation) {
    const std::string& text = invocation.words[0];
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(invocation.timeoutSeconds));
    while (true) {
        auto screen = display.screen();
        if (screen && ScreenText(*screen).shows(text))
            return {};
        if (!screen && screen.error().kind != Error::Kind::Io)
            return screen.error();
        if (std::chrono::steady_clock::now() >= deadline)
            return Error{Error::Kind::Timeout,
                         "\"" + text + "\" is not on the screen after " +
                             std::to_string(static_cast<int>(invocation.timeoutSeconds)) + " s"};
        std::this_thread::sleep_for(waitInterval);
    }
}

// Posts on the device's bus, as the outside sender of presets does; the root pane takes
// it while it is on screen.
Result<void> postPreset(DisplayClient&, const Invocation& invocation) {
    const std::string& file = invocation.words[0];
    auto preset = foundation::PropertyListFile::readHost(file);
    if (!preset.hasDictionary())
        return Error{Error::Kind::Invalid, file + " holds no property-list dictionary"};
    auto session = DeviceBusSession::join();
    if (!session)
        return session.error();
    notify::DistributedNotificationCenter::defaultCenter().postNotification(presetNotification, std::nullopt,
                                                                            preset.dictionary);
    return {};
}

const std::map<std::string, Command, std::less<>>& commands() {
    static const std::map<std::string, Command, std::less<>> table = {
        {"screen", {0, printScreen}},
        {"tap", {1, inputScrollingToTarget([](const Invocation& i) {
                     return json{{"action", "tap"}, {"text", i.words[0]}};
                 })}},
        {"set", {2, inputScrollingToTarget([](const Invocation& i) {
                     return json{{"action", "set"}, {"text", i.words[0]}, {"value", i.words[1]}};
                 })}},
        {"type", {1, input([](const Invocation& i) {
                      return json{{"action", "type"}, {"value", i.words[0]}};
                  })}},
        {"back", {0, input([](const Invocation&) {
                      return json{{"action", "back"}};
                  })}},
        {"move", {2, input([](const Invocation& i) {
                      return json{{"action", "move"}, {"id", "row:" + i.words[0]}, {"value", i.words[1]}};
                  })}},
        {"delete", {1, input([](const Invocation& i) {
                        return json{{"action", "delete"}, {"id", "row:" + i.words[0]}};
                    })}},
        {"search", {1, input([](const Invocation& i) {
                        return json{{"action", "search"}, {"value", i.words[0]}};
                    })}},
        {"appearance", {1, input([](const Invocation& i) {
                            return json{{"action", "appearance"}, {"value", i.words[0]}};
                        })}},
        {"wait", {1, waitForText}},
        {"preset", {1, postPreset}},
        {"notify",
         {0,
          [](DisplayClient&, const Invocation& i) {
              return NotifyCommand::run(
                  i.notification, std::chrono::milliseconds(static_cast<long>(i.timeoutSeconds * 1000)));
          }}},
    };
    return table;
}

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
        if (failure != std::errc() || end != text.data() + text.size() || !(invocation.timeoutSeconds > 0))
            return Error{Error::Kind::Invalid, "--timeout needs a number of seconds"};
    }
    for (auto [option, field] : {std::pair{"--app", &invocation.notification.app},
                                 std::pair{"--title", &invocation.notification.title},
                                 std::pair{"--subtitle", &invocation.notification.subtitle},
                                 std::pair{"--message", &invocation.notification.message}}) {
        auto value = commandLine.takeOption(option);
        if (!value)
            return value.error();
        *field = value->value_or("");
    }
    invocation.notification.doNotDisturb = commandLine.takeFlag("--dnd");
    if (auto unknown = commandLine.firstUnknownOption())
        return Error{Error::Kind::Invalid, "unknown option " + *unknown};
    invocation.words = commandLine.words();
    return invocation;
}

} // namespace

int CtlCommand::main(const std::vector<std::string>& arguments) {
    CommandLine commandLine(arguments);
    auto root = commandLine.takeRoot();
    auto invocation = root ? parseInvocation(commandLine) : Result<Invocation>(root.error());
    if (!invocation || invocation->words.empty() || invocation->words.front() == "help") {
        if (!invocation)
            std::fprintf(stderr, "velmo ctl: %s\n", invocation.error().message.c_str());
        std::fprintf(stderr, "%s", usage);
        return usageStatus;
    }
    std::string name = invocation->words.front();
    invocation->words.erase(invocation->words.begin());
    auto command = commands().find(name);
    if (command == commands().end() || command->second.wordCount != invocation->words.size()) {
        std::fprintf(stderr, "velmo ctl: %s\n%s",
                     command == commands().end() ? ("unknown command " + name).c_str()
                                                 : ("wrong number of arguments for " + name).c_str(),
                     usage);
        return usageStatus;
    }
    foundation::DeviceRoot::setCurrent(*root);
    auto ticket = device::DeviceTicket::read();
    if (!ticket) {
        std::fprintf(stderr, "velmo ctl: %s\n", ticket.error().message.c_str());
        return 1;
    }
    DisplayClient display(*ticket);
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

} // namespace launcher
