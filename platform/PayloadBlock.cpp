#include "PayloadBlock.h"

#include <cstring>

namespace platform {

QByteArray PayloadBlock::Cut(const std::uint8_t *data, int length)
{
    Q_ASSERT(length >= 0 && length + 1 <= Room);
    if (block.isNull() || used + length + 1 > block.size()) {
        // The old block lives on in the payloads cut from it.
        block = QByteArray(PerBlock * Room, Qt::Uninitialized);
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
    // A copy of the block's handle takes a reference to it; narrowed to the
    // payload's bytes, it is that payload.
    QByteArray::DataPointer payload = block.data_ptr();
    payload.setBegin(at);
    payload.size = length;
    return QByteArray(std::move(payload));
}

} // namespace platform
