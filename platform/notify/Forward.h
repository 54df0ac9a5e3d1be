/*
 * Declares the notify types by name, for headers that need only pointers or references to them.
 */
#pragma once

namespace notify {

class BusTransport;
class CPDistributedMessagingCenter;
class DarwinNotificationCenter;
class DistributedNotificationCenter;
class InProcessTransport;
class NotificationObservation;
class NotificationTransport;
class ObserverRegistry;
class PrivateBus;
struct Envelope;
struct Registration;

} // namespace notify
