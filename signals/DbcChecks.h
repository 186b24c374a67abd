// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcReadState.h"

#include <cstddef>
#include <vector>

namespace dbc {

// What only a whole message tells of its signals: a signal past the last
// byte that the message's frames can carry is skipped; one past the
// message's size, two that share bits in one frame and a factor of 0 are
// warned about; an FD message of a size that no FD frame has is padded.
void CheckMessage(ReadState &state, std::size_t index);

// Drops the signals marked in drop and every signal that only they could
// select, keeping the others' multiplexor indexes and places in step.
void DropSignals(Message &message, std::vector<Place> &places, std::vector<bool> drop);

} // namespace dbc
