#pragma once

// Views a table hands out again by reuse identifier, and the factories registered for
// identifiers that have none waiting.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

template <typename View> class UIReuseQueue {
public:
    using Factory = std::function<std::shared_ptr<View>(const std::string& reuseIdentifier)>;

    void registerFactory(const std::string& identifier, Factory factory) {
        factories_[identifier] = std::move(factory);
    }

    // A waiting view (prepared for reuse), else a new one from the registered factory,
    // else null.
    std::shared_ptr<View> dequeue(const std::string& identifier) {
        if (auto waiting = queues_.find(identifier); waiting != queues_.end() && !waiting->second.empty()) {
            auto view = std::move(waiting->second.back());
            waiting->second.pop_back();
            view->prepareForReuse();
            return view;
        }
        if (auto factory = factories_.find(identifier); factory != factories_.end() && factory->second) {
            return factory->second(identifier);
        }
        return nullptr;
    }

    void enqueue(std::shared_ptr<View> view) {
        if (view && !view->reuseIdentifier().empty()) {
            queues_[view->reuseIdentifier()].push_back(std::move(view));
        }
    }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<View>>> queues_;
};
