#pragma once

// Runs a task on the main thread for another thread (a tool of the page, on an HTTP
// thread) and waits for its result, for at most a time-out: the main thread may be busy
// (a download blocks it by design), and the caller must still answer.

#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>

template <typename T>
foundation::Result<T> onMainThread(std::function<foundation::Result<T>()> task,
                                   std::chrono::milliseconds patience = std::chrono::seconds(3)) {
    auto promise = std::make_shared<std::promise<foundation::Result<T>>>();
    auto future = promise->get_future();
    foundation::RunLoop::main().post([promise, task = std::move(task)] { promise->set_value(task()); });
    if (future.wait_for(patience) != std::future_status::ready)
        return foundation::Error{foundation::Error::Kind::Timeout, "the device does not answer"};
    return future.get();
}
