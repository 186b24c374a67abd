#include "BitTiming.h"

namespace emulator {

int WorstCaseFrameBits(const BusFrame &frame)
{
    // Stuffed part: start of frame, arbitration and control fields, data and
    // CRC: 34 bits for a standard frame, 54 for an extended one, plus the data.
    // Its worst case has a stuff bit after the first five bits and after every
    // four that follow. Unstuffed tail: CRC delimiter, ACK slot and delimiter,
    // end of frame, and the three bits of intermission.
    const int stuffed = (frame.extended ? 54 : 34) + 8 * frame.DataBytes();
    const int tail = 1 + 2 + 7 + 3;
    return stuffed + (stuffed - 1) / 4 + tail;
}

} // namespace emulator
