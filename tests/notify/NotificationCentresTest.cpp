// The centres' behaviour, run once over the in-process transport and once over a
// private bus, so both deliver the same way.

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/BusTransport.h"
#include "platform/notify/CPDistributedMessagingCenter.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/NotificationObservation.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/notify/PrivateBus.h"
#include "platform/notify/RocketBootstrap.h"
#include "tests/support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <sdbus-c++/sdbus-c++.h>

using foundation::Array;
using foundation::Dictionary;
using foundation::Recorder;
using foundation::RunLoop;
using namespace notify;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Registrations without an observer token last for the whole process, so the tests
// that make them use names of their own.

namespace {

// Malformed traffic goes out under the first name and a single valid post under the second.
// Observers listen to both, so a malformed one that got through would show in the log.
constexpr const char* badName = "lan.velmo.test.bad";
constexpr const char* goodName = "lan.velmo.test.good";

struct Received {
    std::string by;
    std::string name;
    // No value means a post without an object, which is not the same as a post whose object is the
    // empty string.
    std::optional<std::string> object;
    Dictionary userInfo;
};

// Labelled callbacks write here, so one log shows the order across observers.
std::vector<Received>* receivedLog = nullptr;

// Serves as its own observer token: the centres hand the pointer back to the static callbacks,
// which cast it to reach the label. It must therefore stay at one address while it is registered.
class Observer {
public:
    explicit Observer(std::string label) : label_(std::move(label)) {}

    static void callback(void* observer, const std::string& name, const std::optional<std::string>& object,
                         const Dictionary& userInfo) {
        // The log pointer is set only between SetUp and the end of TearDown, so no delivery may
        // happen outside that time.
        receivedLog->push_back({static_cast<Observer*>(observer)->label_, name, object, userInfo});
    }
    // Differs from callback only in its address and label, to show that the function is part of
    // what makes a registration distinct.
    static void otherCallback(void* observer, const std::string& name,
                              const std::optional<std::string>& object, const Dictionary& userInfo) {
        receivedLog->push_back(
            {static_cast<Observer*>(observer)->label_ + " (other)", name, object, userInfo});
    }
    // Used where nullptr is registered as the observer. It must not touch the token, since there
    // is no object behind it.
    static void tokenlessCallback(void*, const std::string& name, const std::optional<std::string>& object,
                                  const Dictionary& userInfo) {
        receivedLog->push_back({"no token", name, object, userInfo});
    }

    // Called back while another observer is being notified.
    std::function<void()> onNotified;
    // Logs first and acts second, so the entry is there whatever the action destroys.
    static void callbackWithAction(void* observer, const std::string& name,
                                   const std::optional<std::string>& object, const Dictionary& userInfo) {
        callback(observer, name, object, userInfo);
        if (auto& action = static_cast<Observer*>(observer)->onNotified)
            action();
    }

private:
    std::string label_;
    // Declared last and so destroyed first: the observer's registrations end while its label and
    // action still exist.
    NotificationObservation observation_{this};
};

// An empty object still adds the separating space, so "unfiltered: lan.velmo.test.n " with a
// trailing space stands for an empty object and the same text without it for none.
std::vector<std::string> labels(const std::vector<Received>& log) {
    std::vector<std::string> result;
    for (const auto& received : log)
        result.push_back(received.by + ": " + received.name +
                         (received.object ? " " + *received.object : ""));
    return result;
}

// One of the two transports the fixture is instantiated with. Both offer the same four static
// functions, which the fixture and one test call through the template parameter; here there is no
// bus or folder to manage for the suite.
struct InProcess {
    static void startSuite() {}
    static void endSuite() {}
    static void use() { NotificationTransport::useInProcess(); }

    // In-process there is no wire to garble: the user info bytes are what can go wrong.
    static void sendMalformedThenGood() {
        // The envelopes are well formed apart from their user info, so the failure has to be
        // caught where those bytes are decoded.
        auto garbage = Envelope::distributed(badName, std::nullopt, std::nullopt, false);
        // Begins like a binary property list but has no valid content after the header, so a check
        // of the first bytes alone would accept it.
        garbage.userInfo = "bplist00 this is not a property list";
        NotificationTransport::broadcast(garbage);
        auto notADictionary = Envelope::distributed(badName, std::nullopt, std::nullopt, false);
        // A valid property list whose root is an array. It parses, and must still be refused
        // because user info has to be a dictionary.
        notADictionary.userInfo = foundation::PropertyList::serializeBinary(Array{"a", "b"});
        NotificationTransport::broadcast(notADictionary);
        auto badMessage = Envelope::message(badName, badName, std::nullopt);
        badMessage.userInfo = "\x01\x02\x03";
        NotificationTransport::broadcast(badMessage);
        // Sent last, so its arrival shows that the malformed ones before it were dealt with and
        // did not stop delivery.
        NotificationTransport::broadcast(Envelope::distributed(goodName, std::nullopt, std::nullopt, true));
    }
};

// The bus is started once and shared by all tests of this suite, while use() joins it anew for
// each test. The members are static because the suite hooks run without a fixture object.
struct OverBus {
    static inline std::unique_ptr<testsupport::TemporaryFolder> folder;
    static inline std::unique_ptr<PrivateBus> bus;

    static void startSuite() {
        folder = std::make_unique<testsupport::TemporaryFolder>();
        bus = std::make_unique<PrivateBus>();
        auto address = bus->start(folder->path() / "bus");
        ASSERT_TRUE(address) << address.error().message;
    }
    static void endSuite() {
        // The bus goes first, because the path it was started with lies inside the folder that is
        // removed next.
        bus.reset();
        folder.reset();
    }
    static void use() {
        auto joined = NotificationTransport::useBus(bus->address());
        ASSERT_TRUE(joined) << joined.error().message;
    }

    // Raw signals from a peer of its own, the good one last: one sender's signals keep
    // their order, so the bad ones have been handled when the good one arrives.
    static void sendMalformedThenGood() {
        auto connection = sdbus::createSessionBusConnectionWithAddress(bus->address());
        auto emitter = sdbus::createObject(*connection, BusTransport::objectPath);
        // Lets each case write its arguments freely, without the checks of the real sender: fill
        // appends them in order, and their C++ types decide the signature that goes over the wire.
        auto send = [&](const char* member, const std::function<void(sdbus::Signal&)>& fill) {
            auto signal = emitter->createSignal(BusTransport::interfaceName, member);
            fill(signal);
            emitter->emitSignal(signal);
        };
        // A vector of bytes travels as a D-Bus byte array, while a std::string would travel as a
        // string. One case below relies on that difference.
        auto bytes = [](const std::string& text) {
            return std::vector<std::uint8_t>(text.begin(), text.end());
        };
        auto array = bytes(foundation::PropertyList::serializeBinary(Array{"a", "b"}));
        // A number where the notification's name belongs.
        send(BusTransport::darwinSignal, [](auto& signal) { signal << std::int32_t{7}; });
        // The name is right, but one more argument follows than the signal should have.
        send(BusTransport::darwinSignal,
             [](auto& signal) { signal << std::string(badName) << std::string("extra"); });
        // Stops after the name, so the remaining arguments are missing.
        send(BusTransport::distributedSignal, [](auto& signal) { signal << std::string(badName); });
        // The signature is right and only the bytes are not a property list, so the refusal has to
        // come from decoding them.
        send(BusTransport::distributedSignal, [&](auto& signal) {
            signal << std::string(badName) << std::string() << false << bytes("garbage") << true;
        });
        // The bytes decode to an array, the same case as in the in-process transport.
        send(BusTransport::distributedSignal, [&](auto& signal) {
            signal << std::string(badName) << std::string() << false << array << true;
        });
        // The user info is sent as a string where the others send a byte array, so the signature
        // is wrong.
        send(BusTransport::distributedSignal, [&](auto& signal) {
            signal << std::string(badName) << std::string() << false << std::string("not bytes") << true;
        });
        send(BusTransport::messageSignal, [&](auto& signal) {
            signal << std::string(badName) << std::string(badName) << bytes("\x01\x02");
        });
        // A member that none of the BusTransport names used here covers, sent on the right path
        // and interface.
        send("Unknown", [](auto& signal) { signal << std::string(badName); });
        // Shows the layout the cases above depart from. An empty object text with false after it
        // arrives as no object, and empty bytes are accepted as no user info.
        send(BusTransport::distributedSignal, [&](auto& signal) {
            signal << std::string(goodName) << std::string() << false << std::vector<std::uint8_t>() << true;
        });
        // Nothing else runs this connection's event loop, so its pending work is processed by hand
        // before the connection goes out of scope.
        while (connection->processPendingRequest()) {
        }
    }
};

// Each test body runs once per transport. The base class depends on the template parameter, which
// is why the tests reach its members through this->.
template <typename Transport> class NotificationCentres : public testing::Test {
protected:
    static void SetUpTestSuite() { Transport::startSuite(); }
    static void TearDownTestSuite() { Transport::endSuite(); }

    void SetUp() override {
        RunLoop::main();
        // Set before the transport is chosen, so that a delivery always finds a log to write to.
        receivedLog = &log_;
        Transport::use();
        // Registered after the transport is in use and before the test adds its observers;
        // deliverAll() depends on this marker.
        DarwinNotificationCenter::shared().addObserver(this, &NotificationCentres::flushed, flushName);
    }

    void TearDown() override {
        // Delivers what the test left pending while the log and the transport are still in place.
        RunLoop::main().runUntilIdle();
        NotificationTransport::useInProcess();
        RunLoop::main().runUntilIdle();
        // Comes last because registrations without a token outlive the test, and a late delivery
        // to one of them would write through this pointer.
        receivedLog = nullptr;
    }

    // Waits until everything posted so far has been delivered: a marker posted last
    // arrives last, over either transport.
    void deliverAll() {
        // Counts up from the current value because a test may call this several times: with one
        // flush behind it, the second call waits for two.
        int expected = flushes_ + 1;
        DarwinNotificationCenter::shared().postNotification(flushName);
        // The run loop has to turn here, as nothing is delivered without it. When the marker does
        // not arrive in 10 seconds, the failure returns from this helper only.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return flushes_ >= expected; }, 10s));
    }

    DistributedNotificationCenter& distributed() { return DistributedNotificationCenter::defaultCenter(); }
    DarwinNotificationCenter& darwin() { return DarwinNotificationCenter::shared(); }

    std::vector<Received> log_;

private:
    static constexpr const char* flushName = "lan.velmo.test.flush";
    static void flushed(void* fixture, const std::string&, const std::optional<std::string>&,
                        const Dictionary&) {
        ++static_cast<NotificationCentres*>(fixture)->flushes_;
    }
    int flushes_ = 0;
    // Declared last so that the marker's registration ends before flushes_ and the log are gone.
    NotificationObservation observation_{this};
};

using Transports = testing::Types<InProcess, OverBus>;
class TransportNames {
public:
    // Names the instantiations in the test output; the index that googletest passes in is not
    // needed.
    template <typename T> static std::string GetName(int) {
        return std::is_same_v<T, InProcess> ? "InProcess" : "OverBus";
    }
};
TYPED_TEST_SUITE(NotificationCentres, Transports, TransportNames);

// Five posts are spread over both centres and four are expected, in posting order. The observer is
// registered for "a" once, so its two posts give two entries, told apart by the value of n.
TYPED_TEST(NotificationCentres, DeliverThroughTheRunLoopInPostingOrderOncePerRegistration) {
    Observer observer("observer");
    this->distributed().addObserver(&observer, &Observer::callback, "lan.velmo.test.a");
    this->distributed().addObserver(&observer, &Observer::callback, "lan.velmo.test.b");
    this->darwin().addObserver(&observer, &Observer::callback, "lan.velmo.test.d");

    this->distributed().postNotification("lan.velmo.test.a", std::nullopt, Dictionary{{"n", 1}}, true);
    this->darwin().postNotification("lan.velmo.test.d");
    this->distributed().postNotification("lan.velmo.test.b");
    this->distributed().postNotification("lan.velmo.test.a", std::nullopt, Dictionary{{"n", 2}});
    // Nobody listens to this name, so it must leave no entry.
    this->distributed().postNotification("lan.velmo.test.unobserved");
    EXPECT_TRUE(this->log_.empty()) << "a post is never delivered while it is made";

    this->deliverAll();
    EXPECT_THAT(labels(this->log_), ElementsAre("observer: lan.velmo.test.a", "observer: lan.velmo.test.d",
                                                "observer: lan.velmo.test.b", "observer: lan.velmo.test.a"));
    EXPECT_EQ(this->log_[0].userInfo, (Dictionary{{"n", 1}}));
    // A Darwin post carries a name and nothing else, so its callback gets an empty dictionary.
    EXPECT_TRUE(this->log_[1].userInfo.empty());
    EXPECT_EQ(this->log_[3].userInfo, (Dictionary{{"n", 2}}));
}

// Four posts give five entries: the filter "x" passes the first only, and the observer without a
// filter gets them all. Within the first post the filtered observer comes first because it was
// registered first.
TYPED_TEST(NotificationCentres, AnObjectFilterPassesOnlyPostsWithThatObject) {
    Observer filtered("filtered");
    Observer unfiltered("unfiltered");
    this->distributed().addObserver(&filtered, &Observer::callback, "lan.velmo.test.n", "x");
    this->distributed().addObserver(&unfiltered, &Observer::callback, "lan.velmo.test.n");

    this->distributed().postNotification("lan.velmo.test.n", "x");
    this->distributed().postNotification("lan.velmo.test.n", "y");
    this->distributed().postNotification("lan.velmo.test.n");
    // An empty object is still an object: it must not pass the filter, and it must not arrive as
    // if it were missing.
    this->distributed().postNotification("lan.velmo.test.n", "");

    this->deliverAll();
    EXPECT_THAT(labels(this->log_),
                ElementsAre("filtered: lan.velmo.test.n x", "unfiltered: lan.velmo.test.n x",
                            "unfiltered: lan.velmo.test.n y", "unfiltered: lan.velmo.test.n",
                            "unfiltered: lan.velmo.test.n "));
}

TYPED_TEST(NotificationCentres, IdenticalRegistrationsCollapseIntoOne) {
    Observer observer("observer");
    // The second round repeats five registrations that differ in callback, object filter, token or
    // centre. If repeats were kept, each entry expected below would come twice.
    for (int repeat = 0; repeat < 2; ++repeat) {
        this->distributed().addObserver(&observer, &Observer::callback, "lan.velmo.test.collapse");
        this->distributed().addObserver(&observer, &Observer::callback, "lan.velmo.test.collapse", "x",
                                        SuspensionBehavior::DeliverImmediately);
        this->distributed().addObserver(&observer, &Observer::otherCallback, "lan.velmo.test.collapse");
        this->distributed().addObserver(nullptr, &Observer::tokenlessCallback, "lan.velmo.test.collapse");
        this->darwin().addObserver(&observer, &Observer::callback, "lan.velmo.test.collapse");
    }

    // The object "x" matches both the unfiltered registration and the one filtered on "x". They
    // are distinct, so the same callback runs twice for this one post.
    this->distributed().postNotification("lan.velmo.test.collapse", "x");
    this->darwin().postNotification("lan.velmo.test.collapse");

    this->deliverAll();
    // The registration without a token stays from an earlier run of this test, so the
    // order of the callbacks is not compared.
    EXPECT_THAT(labels(this->log_), UnorderedElementsAre("observer: lan.velmo.test.collapse x",
                                                         "observer: lan.velmo.test.collapse x",
                                                         "observer (other): lan.velmo.test.collapse x",
                                                         "no token: lan.velmo.test.collapse x",
                                                         "observer: lan.velmo.test.collapse"));
}

TYPED_TEST(NotificationCentres, RemoveObserverEndsAllOfItsRegistrationsInThatCentre) {
    Observer removed("removed");
    Observer kept("kept");
    for (auto* observer : {&removed, &kept}) {
        this->distributed().addObserver(observer, &Observer::callback, "lan.velmo.test.remove.a");
        this->distributed().addObserver(observer, &Observer::callback, "lan.velmo.test.remove.b", "x");
    }
    // Made with the same token in the other centre. Removal from the distributed centre must leave
    // it alone, so "removed" still appears once in the result.
    this->darwin().addObserver(&removed, &Observer::callback, "lan.velmo.test.remove.d");
    this->distributed().addObserver(nullptr, &Observer::tokenlessCallback, "lan.velmo.test.remove.a");

    this->distributed().removeObserver(&removed);
    // A null token must not be taken as matching the registrations made without one; "no token" is
    // still expected below.
    this->distributed().removeObserver(nullptr);
    this->distributed().postNotification("lan.velmo.test.remove.a");
    this->distributed().postNotification("lan.velmo.test.remove.b", "x");
    this->darwin().postNotification("lan.velmo.test.remove.d");

    this->deliverAll();
    EXPECT_THAT(labels(this->log_),
                UnorderedElementsAre("kept: lan.velmo.test.remove.a", "no token: lan.velmo.test.remove.a",
                                     "kept: lan.velmo.test.remove.b x", "removed: lan.velmo.test.remove.d"));
}

TYPED_TEST(NotificationCentres, NoCallbackReachesAnObserverThatIsGone) {
    auto early = std::make_unique<Observer>("destroyed before delivery");
    this->distributed().addObserver(early.get(), &Observer::callback, "lan.velmo.test.n");
    this->darwin().addObserver(early.get(), &Observer::callback, "lan.velmo.test.n");
    this->distributed().postNotification("lan.velmo.test.n");
    this->darwin().postNotification("lan.velmo.test.n");
    // Destroyed after the posts are made and before the run loop delivers them, so checking for
    // the observer at posting time would not be enough.
    early.reset();
    this->deliverAll();
    EXPECT_TRUE(this->log_.empty());

    // An observer destroyed by another's callback during the same delivery.
    Observer first("first");
    auto second = std::make_unique<Observer>("second");
    // Depends on first being registered before second: its callback runs first and destroys the
    // other while the same notification is being handed out.
    first.onNotified = [&] { second.reset(); };
    this->distributed().addObserver(&first, &Observer::callbackWithAction, "lan.velmo.test.n");
    this->distributed().addObserver(second.get(), &Observer::callback, "lan.velmo.test.n");
    this->distributed().postNotification("lan.velmo.test.n");
    this->deliverAll();
    EXPECT_THAT(labels(this->log_), ElementsAre("first: lan.velmo.test.n"));
}

TYPED_TEST(NotificationCentres, A600KilobyteUserInfoArrivesWhole) {
    Observer observer("observer");
    this->distributed().addObserver(&observer, &Observer::callback, "lan.velmo.test.large");
    foundation::Data payload;
    // Multiplying by 7 gives a pattern that repeats every 256 bytes, and index / 256 shifts it by
    // one for each block: index 0 gives 0 and index 256 gives 1. A lost, repeated or swapped block
    // would therefore change the payload.
    for (std::size_t index = 0; index < 600 * 1024; ++index)
        payload.bytes.push_back(static_cast<std::uint8_t>(index * 7 + index / 256));
    // The nested values mix text, a number and a boolean, so the comparison also covers types and
    // structure, not just size.
    Dictionary userInfo{{"payload", payload}, {"nested", Dictionary{{"list", Array{"a", 2, true}}}}};

    this->distributed().postNotification("lan.velmo.test.large", "object", userInfo, true);

    this->deliverAll();
    // Stops the test on a wrong count, because the next checks index the log.
    ASSERT_EQ(this->log_.size(), 1u);
    EXPECT_EQ(this->log_[0].object, "object");
    EXPECT_EQ(this->log_[0].userInfo, userInfo);
}

TYPED_TEST(NotificationCentres, MalformedMessagesAreDroppedAndLaterOnesStillArrive) {
    Observer observer("observer");
    this->distributed().addObserver(&observer, &Observer::callback, badName);
    this->darwin().addObserver(&observer, &Observer::callback, badName);
    this->distributed().addObserver(&observer, &Observer::callback, goodName);
    // A message server listens under the bad name as well, so the malformed message would be
    // logged if it got through.
    auto server = CPDistributedMessagingCenter::centerNamed(badName);
    server->runServerOnCurrentThread();
    server->registerForMessageName(badName, [&](const std::string&, const Dictionary&) {
        receivedLog->push_back({"server", badName, std::nullopt, {}});
    });

    TypeParam::sendMalformedThenGood();

    // Over the bus the signals come from another connection, whose order relative to the marker is
    // not given. The test first waits for an entry and then calls deliverAll() to catch any that
    // should not be there.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !this->log_.empty(); }, 10s));
    this->deliverAll();
    EXPECT_THAT(labels(this->log_), ElementsAre(std::string("observer: ") + goodName));
}

TYPED_TEST(NotificationCentres, AMessageIsSentOnlyAfterTheBridgeIsAppliedOncePerSend) {
    auto server = CPDistributedMessagingCenter::centerNamed("lan.velmo.test.centre");
    server->runServerOnCurrentThread();
    server->registerForMessageName("open", [](const std::string& message, const Dictionary& userInfo) {
        receivedLog->push_back({"server", message, std::nullopt, userInfo});
    });
    // Handles the same message name in another centre; its absence from the log shows that the
    // centre's name decides who gets a message.
    auto otherServer = CPDistributedMessagingCenter::centerNamed("lan.velmo.test.other");
    otherServer->runServerOnCurrentThread();
    otherServer->registerForMessageName("open", [](const std::string& message, const Dictionary& userInfo) {
        receivedLog->push_back({"other server", message, std::nullopt, userInfo});
    });
    // Clears the events of earlier tests, so that the counts at the end cover only the three sends
    // below.
    Recorder::shared().clear();

    auto client = CPDistributedMessagingCenter::centerNamed("lan.velmo.test.centre");
    // Not yet bridged, so the send reports false, reaches no server and is recorded as dropped.
    EXPECT_FALSE(client->sendMessageName("open", Dictionary{{"bundleId", "one"}}));
    this->deliverAll();
    EXPECT_TRUE(this->log_.empty());

    // Applied once and good for both sends that follow.
    rocketbootstrap_distributedmessagingcenter_apply(client);
    EXPECT_TRUE(client->sendMessageName("open", Dictionary{{"bundleId", "two"}}));
    EXPECT_TRUE(client->sendMessageName("open", Dictionary{{"bundleId", "three"}}));
    this->deliverAll();
    ASSERT_THAT(labels(this->log_), ElementsAre("server: open", "server: open"));
    EXPECT_EQ(this->log_[0].userInfo, (Dictionary{{"bundleId", "two"}}));
    EXPECT_EQ(this->log_[1].userInfo, (Dictionary{{"bundleId", "three"}}));

    // The three sends split into one dropped and two sent, recorded under separate kinds.
    auto dropped = Recorder::shared().eventsOfKind(Recorder::kindMessageDropped);
    auto sent = Recorder::shared().eventsOfKind(Recorder::kindMessage);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].name, "open");
    EXPECT_EQ(dropped[0].details.string("center"), "lan.velmo.test.centre");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].details.dictionary("userInfo"), (Dictionary{{"bundleId", "three"}}));
}

TYPED_TEST(NotificationCentres, EveryPostIsRecorded) {
    Recorder::shared().clear();
    this->darwin().postNotification("lan.velmo/TestBanner");
    this->distributed().postNotification("lan.kavor.prefs.userdefaults", std::nullopt,
                                         Dictionary{{"key", "customBackgroundColor"}, {"domain", "a.b"}});
    this->distributed().postNotification("lan.velmo.test.n", "object", std::nullopt, true);

    // Read without running the loop first, so the events have to be recorded when a post is made
    // and not when it is delivered.
    auto events = Recorder::shared().events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Recorder::kindDarwinNotification);
    EXPECT_EQ(events[0].name, "lan.velmo/TestBanner");
    EXPECT_EQ(events[1].kind, Recorder::kindDistributedNotification);
    // The object was not given and has no key at all, while deliverImmediately is recorded as
    // false although the call left it out.
    EXPECT_EQ(events[1].details,
              (Dictionary{{"userInfo", Dictionary{{"key", "customBackgroundColor"}, {"domain", "a.b"}}},
                          {"deliverImmediately", false}}));
    // The other way round: an object but no user info, so the userInfo key is missing and not
    // present with an empty dictionary.
    EXPECT_EQ(events[2].details, (Dictionary{{"object", "object"}, {"deliverImmediately", true}}));
}

} // namespace
