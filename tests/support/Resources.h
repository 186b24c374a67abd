#pragma once

namespace testsupport {

// Sockets this process holds open: what the programs open for a connection
// and must give back. (Qt's own threads open event descriptors of their own
// when they first run, and the sanitizers open pipes to their symbolizer;
// neither belongs to a connection.)
int OpenSocketCount();

// The resident memory of this process, in kilobytes.
long ResidentKilobytes();

} // namespace testsupport
