// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFrame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace logs {

enum class TrcVersion : std::uint8_t { V1_0, V1_1, V1_2, V1_3, V2_0, V2_1 };
// "1.0" to "2.1", as $FILEVERSION has it.
std::string_view TrcVersionName(TrcVersion version);

// Where each column of a TRC version's message lines stands. 1.x lines
// have a fixed order (1.1 adds the type, which is also the direction, 1.2
// the bus, 1.3 a reserved column); 2.x files name theirs in $COLUMNS, by
// the letters N number, O offset, T type, B bus, I identifier, d Rx/Tx, R
// reserved, l length in bytes, L length code, D data.
class TrcLayout {
public:
    // The layout of version, of the given $COLUMNS where 2.x has them;
    // none where those lack a column that a frame needs or D is not last.
    static std::optional<TrcLayout> Of(TrcVersion version, std::string_view columns = {});

    TrcVersion Version() const { return version; }
    bool FirstGeneration() const { return version < TrcVersion::V2_0; }
    // The place of the column of that letter, -1 where there is none.
    int At(char letter) const
    {
        const int index = Index(letter);
        return index < 0 ? -1 : at[std::size_t(index)];
    }

private:
    static constexpr int Index(char letter)
    {
        constexpr std::string_view Letters = "NOTBIdRlLD";
        const std::size_t index = Letters.find(letter);
        return index == std::string_view::npos ? -1 : int(index);
    }

    TrcVersion version = TrcVersion::V1_0;
    std::array<std::int8_t, 10> at{};
};

// Offsets that are read and written: below 1e12 ms (31 years) either way,
// so that their nanoseconds stay far from overflow.
constexpr std::int64_t TrcOffsetLimitMicros = 1000000000000000;

// What a message line holds: a frame, a line that is no frame (a bus
// status, an error counter change, an event: read and passed over), or
// nothing the format allows, with why.
struct TrcLine {
    enum Kind : std::uint8_t { Frame, NoFrame, Bad } kind = Bad;
    const char *reason = "";
    std::int64_t offsetNanos = 0; // from the start
    int bus = 1;                  // from 1
};

// Reads line (no blanks around it, not empty, no comment) as layout has
// it; a frame goes to frame, but for its time and interface.
TrcLine ParseTrcLine(const TrcLayout &layout, std::string_view line, LogFrame &frame);

} // namespace logs
