// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendFaults.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Plan {
    std::mutex mutex;
    bool active = false;
    std::size_t perCall = 0;
    std::size_t untilFailure = 0;
    int error = 0;
    std::vector<unsigned> offered;
};

Plan plan;

struct Hold {
    std::mutex mutex;
    std::condition_variable released;
    bool active = false;
    std::size_t untilHeld = 0;
};

Hold hold;

// How many of count datagrams may go now, after waiting while the hold is
// on and none may.
unsigned Allowed(unsigned count)
{
    std::unique_lock lock(hold.mutex);
    hold.released.wait(lock, [] { return !hold.active || hold.untilHeld > 0; });
    return hold.active ? unsigned(std::min<std::size_t>(count, hold.untilHeld)) : count;
}

void Went(int got)
{
    std::lock_guard lock(hold.mutex);
    if (hold.active && got > 0)
        hold.untilHeld -= std::min(hold.untilHeld, std::size_t(got));
}

// The C library's sendmmsg, with the faults of a SendFaults.
int Faulty(int fd, mmsghdr *messages, unsigned count, int flags)
{
    std::lock_guard lock(plan.mutex);
    if (!plan.active)
        return int(::syscall(SYS_sendmmsg, fd, messages, count, flags));
    plan.offered.push_back(count);
    if (plan.untilFailure == 0) {
        errno = plan.error;
        return -1;
    }
    const auto taken = unsigned(std::min<std::size_t>({count, plan.perCall, plan.untilFailure}));
    const auto got = int(::syscall(SYS_sendmmsg, fd, messages, taken, flags));
    if (got > 0)
        plan.untilFailure -= std::size_t(got);
    return got;
}

} // namespace

// Defined here, it takes the place of the C library's for the program.
extern "C" int sendmmsg(int fd, mmsghdr *messages, unsigned count, int flags)
{
    const int got = Faulty(fd, messages, Allowed(count), flags);
    Went(got);
    return got;
}

namespace testsupport {

SendFaults::SendFaults(std::size_t perCall, std::size_t failAfter, int error)
{
    std::lock_guard lock(plan.mutex);
    plan.active = true;
    plan.perCall = perCall;
    plan.untilFailure = failAfter;
    plan.error = error;
    plan.offered.clear();
}

SendFaults::~SendFaults()
{
    std::lock_guard lock(plan.mutex);
    plan.active = false;
}

std::vector<unsigned> SendFaults::Offered() const
{
    std::lock_guard lock(plan.mutex);
    return plan.offered;
}

SendHold::SendHold(std::size_t after)
{
    std::lock_guard lock(hold.mutex);
    hold.active = true;
    hold.untilHeld = after;
}

SendHold::~SendHold() { Release(); }

void SendHold::Release()
{
    {
        std::lock_guard lock(hold.mutex);
        hold.active = false;
    }
    hold.released.notify_all();
}

} // namespace testsupport
