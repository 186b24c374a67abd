// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace logs {

// Where a log writer's bytes go, gathered into blocks. A write that fails
// is a LogError "cannot write NAME: reason", never a loss in silence.
class ByteSink {
public:
    explicit ByteSink(std::string name);
    virtual ~ByteSink() = default;
    ByteSink(const ByteSink &) = delete;
    ByteSink &operator=(const ByteSink &) = delete;

    void Write(const void *data, std::size_t size);
    // Hands every byte gathered so far on.
    void Flush();
    const std::string &Name() const { return name; }
    // Bytes given to Write so far.
    std::uint64_t Written() const { return written; }
    // Writes size bytes over those at offset, already written
    // (a header whose sizes are known only at the end); false where the
    // sink cannot go back (a pipe, standard output).
    virtual bool Rewrite(std::uint64_t offset, const void *data, std::size_t size);

protected:
    // Writes all of size bytes, or throws.
    virtual void Put(const char *data, std::size_t size) = 0;
    [[noreturn]] void Fail(int error) const;

private:
    std::string name;
    std::vector<char> block;
    std::uint64_t written = 0;
};

// Standard output, or another descriptor that the sink does not own.
class DescriptorSink : public ByteSink {
public:
    DescriptorSink(int descriptor, std::string name);

protected:
    void Put(const char *data, std::size_t size) override;

private:
    int descriptor;
};

// A file that takes the place of the one at path only once it is whole:
// written beside it under another name, and renamed by Commit once flushed
// and on the disk. Without Commit the old file stays as it was (or there is
// none), and the other name is removed.
class FileSink : public ByteSink {
public:
    explicit FileSink(const std::string &path);
    ~FileSink() override;

    void Commit();
    bool Rewrite(std::uint64_t offset, const void *data, std::size_t size) override;

protected:
    void Put(const char *data, std::size_t size) override;

private:
    std::string path;
    std::string temporary;
    int descriptor = -1;
};

} // namespace logs
