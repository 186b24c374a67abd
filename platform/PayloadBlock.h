#pragma once

#include <QByteArray>
#include <cstdint>

namespace platform {

// Frame payloads cut from shared blocks of memory, so that a stream of
// received frames costs one allocation per block rather than one per frame.
// Each payload is a QByteArray like any other: ended by a zero byte, copied
// on write, and keeping its block alive for as long as it lives itself. A
// block is small, so a payload kept long after its neighbours went holds
// little memory that is not its own.
class PayloadBlock {
public:
    // Payloads of up to 8 bytes that fit in one block.
    static constexpr int PerBlock = 16;

    // A payload of length bytes (at most 8): a copy of data, or zeros when
    // data is null.
    QByteArray Cut(const std::uint8_t *data, int length);

private:
    static constexpr int Room = 9; // a payload and the zero that ends it

    QByteArray block;
    int used = 0;
};

} // namespace platform
