#include "SendFaults.h"

#include <algorithm>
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

} // namespace

// Defined here, it takes the place of the C library's for the program.
extern "C" int sendmmsg(int fd, mmsghdr *messages, unsigned count, int flags)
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

} // namespace testsupport
