// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <cstddef>
#include <vector>

namespace testsupport {

// A test that uses this gets its own sendmmsg for the whole program: every
// call still goes to the system, but while a SendFaults exists the system
// takes at most perCall datagrams of each call, as it may under load, and
// once failAfter datagrams have gone out every call fails with error.
class SendFaults {
public:
    static constexpr std::size_t Unlimited = std::size_t(-1);

    explicit SendFaults(std::size_t perCall, std::size_t failAfter = Unlimited,
                        int error = ENOBUFS);
    ~SendFaults();

    SendFaults(const SendFaults &) = delete;
    SendFaults &operator=(const SendFaults &) = delete;

    // How many datagrams each call offered, in order.
    std::vector<unsigned> Offered() const;
};

// While a SendHold exists, once after datagrams have gone out through
// sendmmsg, the next call waits until Release: a run stops where the test
// says, however fast or slow the machine is. It must be released before a
// thread that may be held is joined.
class SendHold {
public:
    explicit SendHold(std::size_t after);
    ~SendHold();

    SendHold(const SendHold &) = delete;
    SendHold &operator=(const SendHold &) = delete;

    void Release();
};

} // namespace testsupport
