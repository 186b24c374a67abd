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

// The value of a call that can fail, or its Failure: how the plugin, the
// gateway and the bridge report errors, since their code runs in threads,
// under Qt's event loop and behind the plugin interface, where no exception
// may pass. `return platform::Failure{text};` fails; `return value;` succeeds.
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
