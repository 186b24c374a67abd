// SPDX-License-Identifier: GPL-3.0-or-later
#include "PayloadBlock.h"

#include <cstring>

namespace platform {

PayloadBlock::Lent PayloadBlock::Cut(const std::uint8_t *data, int length)
{
    Q_ASSERT(length >= 0 && length + 1 <= SlotSize);
    if (used + length + 1 > block.size()) {
        // The old block lives on in the copies of payloads cut from it.
        block = QByteArray(PerBlock * SlotSize, Qt::Uninitialized);
        used = 0;
    }
    // The block's own pointer: data() would copy a block that payloads share.
    char *const at = block.data_ptr().data() + used;
    if (data)
        std::memcpy(at, data, std::size_t(length));
    else
        std::memset(at, 0, std::size_t(length));
    at[length] = '\0';
    used += length + 1;
    // The block's header without a reference of its own: copies of the
    // payload take theirs as any QByteArray's copies do.
    return Lent(QByteArray::DataPointer(block.data_ptr().d_ptr(), at, length));
}

} // namespace platform
