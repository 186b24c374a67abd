// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace platform {

// Why a call failed, in one line that names what failed and where.
struct Failure {
    QString message;
};

// The value of a call that can fail, or its Failure. The one way code below
// the programs' entry points reports an error: no exception crosses a thread,
// Qt's event loop or the plugin interface, and no out-parameter is left to
// check. `return platform::Failure{text};` fails; `return value;` succeeds.
template <class T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : value(std::move(value)) {}
    Expected(Failure failure) : failure(std::move(failure.message)) {}

    explicit operator bool() const { return value.has_value(); }
    bool Ok() const { return value.has_value(); }

    T &operator*() & { return *value; }
    const T &operator*() const & { return *value; }
    T &&operator*() && { return std::move(*value); }
    T *operator->() { return &*value; }
    const T *operator->() const { return &*value; }

    // Empty when the call succeeded.
    const QString &Error() const { return failure; }

private:
    std::optional<T> value;
    QString failure;
};

// A call that gives nothing back but can fail.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Failure failure) : failed(true), failure(std::move(failure.message)) {}

    explicit operator bool() const { return !failed; }
    bool Ok() const { return !failed; }
    const QString &Error() const { return failure; }

private:
    bool failed = false;
    QString failure;
};

} // namespace platform
