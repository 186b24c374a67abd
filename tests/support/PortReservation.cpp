// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortReservation.h"

#include <QDir>
#include <QFile>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {
namespace {

class Reservations {
public:
    Reservations()
        : file(::open(QFile::encodeName(PortReservationFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
    }
    ~Reservations()
    {
        if (file >= 0)
            ::close(file);
    }
    Reservations(const Reservations &) = delete;
    Reservations &operator=(const Reservations &) = delete;

    bool Reserve(int first, int count)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        for (int port = first; port < first + count; ++port)
            if (mine.count(port) != 0)
                return false;
        if (!Lock(first, count, F_WRLCK))
            return false;
        for (int port = first; port < first + count; ++port)
            mine.insert(port);
        return true;
    }

    void Release(int first, int count)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        Lock(first, count, F_UNLCK);
        for (int port = first; port < first + count; ++port)
            mine.erase(port);
    }

private:
    // A lock of the open file, not of the process (F_OFD_SETLK): it is
    // dropped when the process ends, however it ends, and not when another
    // descriptor of the same file closes.
    bool Lock(int first, int count, short type) const
    {
        if (file < 0)
            return true;
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = first;
        range.l_len = count;
        return ::fcntl(file, F_OFD_SETLK, &range) == 0;
    }

    const int file;
    std::mutex mutex;
    std::set<int> mine;
};

Reservations &Shared()
{
    static Reservations reservations;
    return reservations;
}

} // namespace

QString PortReservationFile() { return QDir::temp().filePath(QStringLiteral("corvane-test-ports.lock")); }

bool ReservePorts(int first, int count) { return Shared().Reserve(first, count); }

void ReleasePorts(int first, int count) { Shared().Release(first, count); }

} // namespace testsupport
