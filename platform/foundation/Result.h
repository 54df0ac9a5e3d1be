/*
 * Lets a function return its value or an Error directly, since both convert implicitly to the
 * result, which the caller then tests with ok() before reading either side.
 */
#pragma once

// Errors as values at module edges: a Result holds either a value or an Error.

#include <string>
#include <utility>
#include <variant>

namespace foundation {

struct Error {
    enum class Kind { Missing, Unreadable, TooLarge, Invalid, Refused, Io, Timeout };
    Kind kind = Kind::Io;
    std::string message;
};

// Position 0 of the variant is the value, position 1 the error. Reading the side that is not held
// throws std::bad_variant_access.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : storage_(std::move(value)) {}
    Result(Error error) : storage_(std::move(error)) {}

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(storage_); }
    const T& value() const { return std::get<0>(storage_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(storage_); }

private:
    std::variant<T, Error> storage_;
};

// A result that carries no value.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // After success this gives a default Error, kind Io with no message, and does not throw; only
    // failed_ tells the outcome.
    const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};

} // namespace foundation
