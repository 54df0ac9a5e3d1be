#pragma once

// The contents of one array or dictionary, shared by every handle to it.
//
// A tree that never changes again (a parsed file that every reader shares) is frozen.
// A copy of a frozen container is lazy: it keeps the frozen one and makes contents of its
// own only when they are first used for more than their size, each nested container in
// them again a lazy copy. So a copy of a large shared tree costs what its owner goes on to
// use of it, and freeing it frees only that.

#include "platform/foundation/Assert.h"

#include <memory>
#include <new>
#include <utility>

namespace foundation {

// The copy of each element for a lazy container's own contents: defined for the storage
// of arrays and of dictionaries.
template <typename Storage> Storage copyOfElements(const Storage& elements);

template <typename Storage> class ContainerNode {
public:
    ContainerNode() : items_() {}
    explicit ContainerNode(Storage items) : items_(std::move(items)) {}
    // A lazy copy of a frozen container.
    explicit ContainerNode(std::shared_ptr<const ContainerNode> frozen) : source_(std::move(frozen)) {
        VELMO_ASSERT(source_->isFrozen());
        state_ = State::Lazy;
    }
    ~ContainerNode() {
        if (isLazy())
            source_.~shared_ptr();
        else
            items_.~Storage();
    }
    ContainerNode(const ContainerNode&) = delete;
    ContainerNode& operator=(const ContainerNode&) = delete;

    bool isFrozen() const { return state_ == State::Frozen; }
    bool isLazy() const { return state_ == State::Lazy; }
    // The frozen container a lazy one copies; null for any other.
    std::shared_ptr<const ContainerNode> source() const { return isLazy() ? source_ : nullptr; }

    // For reading only, keeping no handle to an element's container: a lazy copy reads
    // the frozen contents it copies, without making its own.
    const Storage& contents() const { return isLazy() ? source_->items_ : items_; }
    // For any other use: the container's own contents, made first by a lazy copy.
    Storage& items() {
        if (isLazy()) [[unlikely]]
            makeOwnContents();
        return items_;
    }
    Storage& itemsToChange() {
        // A frozen container never changes.
        VELMO_ASSERT(!isFrozen());
        return items();
    }
    // Only for a container with contents of its own whose elements are frozen already.
    void markFrozen() {
        VELMO_ASSERT(!isLazy());
        state_ = State::Frozen;
    }

private:
    enum class State : unsigned char { Own, Lazy, Frozen };

    void makeOwnContents() {
        Storage made = copyOfElements(source_->items_);
        source_.~shared_ptr();
        new (&items_) Storage(std::move(made));
        state_ = State::Own;
    }

    union {
        Storage items_;
        std::shared_ptr<const ContainerNode> source_;
    };
    State state_ = State::Own;
};

} // namespace foundation
