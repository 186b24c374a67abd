-- SPDX-License-Identifier: GPL-3.0-or-later
-- Loaded before the dissector: Wireshark's builds with Lua 5.4 have no
-- bit32, so the tests, which run Debian's build with Lua 5.2, take it away.
-- Each script has an environment of its own that reads through to the
-- globals, so the library goes from the globals themselves.
_G.bit32 = nil
