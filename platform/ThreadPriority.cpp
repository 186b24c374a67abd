// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void RaiseThreadPriority()
{
    // Lower niceness is refused without privilege; the thread then keeps its own.
    const auto tid = id_t(::syscall(SYS_gettid));
    for (int nice = -20; nice < 0; nice += 5)
        if (::setpriority(PRIO_PROCESS, tid, nice) == 0)
            return;
}

} // namespace platform
