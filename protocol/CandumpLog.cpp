// SPDX-License-Identifier: GPL-3.0-or-later
#include "CandumpLog.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace protocol::candump {
namespace {

QString SystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

QString LineRefusal(const QString &file, long long line, const ParseError &error)
{
    return QStringLiteral("%1:%2: %3 (character %4)").arg(file).arg(line).arg(error.Message).arg(error.Position + 1);
}

QString FdLineRefusal(const QString &file, long long line, std::string_view text, const char *reason)
{
    return LineRefusal(file, line, ParseError(text.find("##") + 1, reason));
}

LogReader::LogReader(const QString &path)
{
    if (path == QLatin1String("-")) {
        name = QStringLiteral("standard input");
        file = stdin;
        return;
    }
    name = path;
    file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        throw LogError(QStringLiteral("cannot read %1: %2").arg(path, SystemReason()));
    ownsFile = true;
}

LogReader::~LogReader()
{
    if (ownsFile)
        std::fclose(file);
    std::free(buffer);
}

bool LogReader::Next(LogLine &line)
{
    for (;;) {
        const ssize_t read = getline(&buffer, &capacity, file);
        if (read < 0) {
            if (std::ferror(file))
                throw LogError(QStringLiteral("cannot read %1: %2").arg(name, SystemReason()));
            return false;
        }
        ++number;
        bytesRead += std::uint64_t(read);
        text = std::string_view(buffer, std::size_t(read));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        if (text.empty() || text[0] != '(')
            continue;
        try {
            line = ParseLine(text);
        } catch (const ParseError &error) {
            throw LogError(LineRefusal(name, number, error));
        }
        return true;
    }
}

} // namespace protocol::candump
