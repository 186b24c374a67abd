// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct z_stream_s;

namespace logs {

// zlib streams in zlib's own format, one for each BLF container, with the
// state kept from one to the next (as zlib's reset allows) rather than
// made anew each time.
class Deflater {
public:
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // The stream of size bytes at data, in out (grown as needed); its length.
    std::size_t Compress(const char *data, std::size_t size, std::vector<char> &out);

private:
    std::unique_ptr<z_stream_s> stream;
};

class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // The start of a new stream.
    void Reset();
    enum class Result { More, End, Bad };
    // Inflates from in (taken as it is used) into out (filled as it is
    // written). More: the stream goes on, with more input or more room;
    // End: it ended; Bad: it is broken (Error says how).
    Result Inflate(const char *&in, std::size_t &inSize, char *&out, std::size_t &outSize);
    const char *Error() const;

private:
    std::unique_ptr<z_stream_s> stream;
};

} // namespace logs
