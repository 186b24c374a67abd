// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <cstdint>

namespace platform {

// Frame payloads cut from shared blocks of memory, so that a stream of
// received frames costs one allocation per block rather than one per frame.
// A payload is lent: copies of it are QByteArrays like any other (ended by a
// zero byte, copied on write, each keeping its block alive for as long as it
// lives), while the lent one itself holds no reference to the block, so that
// making it and letting it go cost no atomic operation. A block is small, so
// a payload kept long after its neighbours went holds little memory that is
// not its own.
class PayloadBlock {
public:
    // Payloads of up to 8 bytes that fit in one block.
    static constexpr int PerBlock = 16;

    class Lent {
    public:
        // Valid until the next cut or the cutter's end; copy it to keep it.
        const QByteArray &Payload() const { return payload; }
        // Not payload's destructor: it holds no reference to give back.
        ~Lent() {}
        Lent(const Lent &) = delete;
        Lent &operator=(const Lent &) = delete;

    private:
        friend class PayloadBlock;
        explicit Lent(QByteArray::DataPointer &&alias) : payload(std::move(alias)) {}
        union {
            QByteArray payload;
        };
    };

    // A payload of length bytes (at most 8): a copy of data, or zeros when
    // data is null.
    Lent Cut(const std::uint8_t *data, int length);

private:
    static constexpr int SlotSize = 9; // a payload and the zero that ends it

    QByteArray block;
    int used = 0;
};

} // namespace platform
