// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace testsupport {

// Sockets this process holds open: what the programs open for a connection
// and must give back. (Qt's own threads open event descriptors of their own
// when they first run, and the sanitizers open pipes to their symbolizer;
// neither belongs to a connection.)
int OpenSocketCount();

// The resident memory of this process, in kilobytes.
long ResidentKilobytes();

// The memory the program's allocations hold, in kilobytes, once the events
// that are due have been handled (objects waiting to be deleted among
// them): what malloc has handed out and not had back. Unlike resident
// memory it leaves out what malloc keeps after a free (the arena of every
// thread that ever ran keeps some), so it grows only with allocations that
// outlive their use. Under the sanitizers, whose allocator it does not see,
// it stays the same; there LeakSanitizer looks for leaks.
long SettledHeapKilobytes();

} // namespace testsupport
