// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Raises the calling thread to the highest priority it is allowed without
// real-time scheduling, for the threads whose timing the user sees: the
// receiver, which must keep up with a flood, and a paced sender.
void RaiseThreadPriority();

} // namespace platform
