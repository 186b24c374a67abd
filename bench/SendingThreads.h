// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <thread>

namespace bench {

// How many threads a load generator sends on: one a core, so that together
// they outrun the receivers measured (on loopback each sender also pays for
// the delivery into the receiving socket), at least two and at most most.
inline int SendingThreads(int most)
{
    return std::clamp(int(std::thread::hardware_concurrency()), 2, most);
}

} // namespace bench
