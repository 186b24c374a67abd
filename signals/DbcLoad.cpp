// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcLoad.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbc {
namespace {

std::string Reason(int error) { return std::strerror(error); }

class FileHandle {
public:
    explicit FileHandle(int descriptor) : descriptor(descriptor) {}
    ~FileHandle()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    const int descriptor;
};

std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

std::string Counted(int count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ReadFileBytes(const std::string &path, std::size_t limit)
{
    if (path.empty())
        throw LoadError("no DBC file is named", true);
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.descriptor < 0)
        throw LoadError("cannot read " + path + ": " + Reason(errno));
    struct stat status {};
    if (::fstat(file.descriptor, &status) != 0)
        throw LoadError("cannot read " + path + ": " + Reason(errno));
    if (S_ISDIR(status.st_mode))
        throw LoadError("cannot read " + path + ": it is a directory");
    std::string bytes;
    if (S_ISREG(status.st_mode) && std::size_t(status.st_size) <= limit)
        bytes.reserve(std::size_t(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw LoadError("cannot read " + path + ": " + Reason(errno));
        if (got == 0)
            return bytes;
        if (bytes.size() + std::size_t(got) > limit)
            throw LoadError("cannot read " + path + ": it is larger than " + std::to_string(limit >> 20) + " MB");
        bytes.append(buffer, std::size_t(got));
    }
}

ReadResult ReadDbcPath(const std::string &path, const LoadPolicy &policy)
{
    ReadResult read = ReadDbc(ReadFileBytes(path));
    if (policy.strict && read.warnings > 0) {
        for (Diagnostic &diagnostic : read.diagnostics)
            if (diagnostic.severity == Diagnostic::Warning)
                diagnostic.severity = Diagnostic::Error;
        read.errors += read.warnings;
        read.warnings = 0;
    }
    return read;
}

ReadResult LoadDbc(const std::string &path, const LoadPolicy &policy)
{
    ReadResult read = ReadDbcPath(path, policy);
    if (!read.HasErrors())
        return read;
    std::vector<std::string> lines = DiagnosticLines(path, read);
    lines.push_back(Verdict(path, read, policy) + "; 'corvane-cli dbc " + path + "' shows what was read");
    throw LoadError(Joined(lines));
}

std::string Verdict(const std::string &path, const ReadResult &read, const LoadPolicy &policy)
{
    if (read.HasErrors())
        return path + " holds " + Counted(read.errors, "error", "errors") +
               (policy.strict ? " (--strict-dbc takes every warning as one)" : "") + ": refused";
    return path + ": " + Counted(read.warnings, "warning", "warnings") + (read.warnings ? ", the rest used" : "");
}

std::vector<std::string> DiagnosticLines(const std::string &path, const ReadResult &read, bool notes)
{
    std::vector<std::string> lines;
    int shown[3] = {};
    for (const Diagnostic &diagnostic : read.diagnostics) {
        if (lines.size() == ShownDiagnostics)
            break;
        if (diagnostic.severity == Diagnostic::Note && !notes)
            continue;
        lines.push_back(FormatDiagnostic(path, diagnostic));
        ++shown[diagnostic.severity];
    }
    std::vector<std::string> more;
    if (read.errors > shown[Diagnostic::Error])
        more.push_back(Counted(read.errors - shown[Diagnostic::Error], "more error", "more errors"));
    if (read.warnings > shown[Diagnostic::Warning])
        more.push_back(Counted(read.warnings - shown[Diagnostic::Warning], "more warning", "more warnings"));
    if (notes && read.notes > shown[Diagnostic::Note])
        more.push_back(Counted(read.notes - shown[Diagnostic::Note], "more note", "more notes"));
    if (!more.empty()) {
        std::string text = path + ": and ";
        for (std::size_t i = 0; i < more.size(); ++i)
            text += (i == 0 ? "" : " and ") + more[i];
        lines.push_back(text);
    }
    return lines;
}

} // namespace dbc
