// SPDX-License-Identifier: GPL-3.0-or-later
#include "Zlib.h"

#include "LogError.h"

#include <zlib.h>

namespace logs {

Deflater::Deflater(int level) : stream(std::make_unique<z_stream>())
{
    if (deflateInit(stream.get(), level) != Z_OK)
        throw LogError(QStringLiteral("zlib cannot compress at level %1").arg(level));
}

Deflater::~Deflater() { deflateEnd(stream.get()); }

std::size_t Deflater::Compress(const char *data, std::size_t size, std::vector<char> &out)
{
    deflateReset(stream.get());
    const std::size_t bound = deflateBound(stream.get(), uLong(size));
    if (out.size() < bound)
        out.resize(bound);
    stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    stream->avail_in = uInt(size);
    stream->next_out = reinterpret_cast<Bytef *>(out.data());
    stream->avail_out = uInt(out.size());
    // With room for deflateBound's bytes, one call finishes the stream.
    if (deflate(stream.get(), Z_FINISH) != Z_STREAM_END)
        throw LogError(QStringLiteral("zlib cannot compress: %1").arg(stream->msg ? stream->msg : "no reason"));
    return std::size_t(stream->total_out);
}

Inflater::Inflater() : stream(std::make_unique<z_stream>())
{
    if (inflateInit(stream.get()) != Z_OK)
        throw LogError(QStringLiteral("zlib cannot inflate"));
}

Inflater::~Inflater() { inflateEnd(stream.get()); }

void Inflater::Reset() { inflateReset(stream.get()); }

Inflater::Result Inflater::Inflate(const char *&in, std::size_t &inSize, char *&out, std::size_t &outSize)
{
    stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
    stream->avail_in = uInt(inSize);
    stream->next_out = reinterpret_cast<Bytef *>(out);
    stream->avail_out = uInt(outSize);
    const int result = inflate(stream.get(), Z_NO_FLUSH);
    in += inSize - stream->avail_in;
    inSize = stream->avail_in;
    out += outSize - stream->avail_out;
    outSize = stream->avail_out;
    if (result == Z_STREAM_END)
        return Result::End;
    // No progress for want of input or room is no fault of the stream.
    return result == Z_OK || result == Z_BUF_ERROR ? Result::More : Result::Bad;
}

const char *Inflater::Error() const { return stream->msg ? stream->msg : "broken zlib data"; }

} // namespace logs
