#include "BareReceiver.h"
#include "Figures.h"
#include "Stats.h"
#include "TesterHarness.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Notes when each datagram reaches it, by the time the kernel stamps on it as
// it arrives: the figure is then the sender's pace, not the wake-ups of this
// thread, which plays a device of its own but shares the CPU with the program
// measured.
class TimedSink {
public:
    TimedSink() : fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const int on = 1;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0
            || ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0)
            throw std::runtime_error("timed sink: no socket");
        port = ntohs(address.sin_port);
        // The stamps are wall-clock time; the gap to the steady clock is taken once.
        timespec wall{};
        ::clock_gettime(CLOCK_REALTIME, &wall);
        offset = Clock::now().time_since_epoch() - Since(wall);
        thread = std::thread([this] { Receive(); });
    }
    ~TimedSink()
    {
        stopping = true;
        ::shutdown(fd, SHUT_RDWR);
        thread.join();
        ::close(fd);
    }
    std::uint16_t Port() const { return port; }
    std::vector<Clock::time_point> Arrivals()
    {
        std::lock_guard lock(mutex);
        return arrivals;
    }

private:
    static Clock::duration Since(const timespec &time)
    {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(time.tv_sec)
                                                           + std::chrono::nanoseconds(time.tv_nsec));
    }

    void Receive()
    {
        std::uint8_t buffer[64];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        while (!stopping) {
            iovec vector{buffer, sizeof buffer};
            msghdr message{};
            message.msg_iov = &vector;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            if (::recvmsg(fd, &message, 0) < 0)
                continue;
            const cmsghdr *header = CMSG_FIRSTHDR(&message);
            if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPNS)
                continue;
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
            std::lock_guard lock(mutex);
            arrivals.push_back(Clock::time_point(Since(stamp) + offset));
        }
    }

    const int fd;
    std::uint16_t port = 0;
    Clock::duration offset{};
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
    std::thread thread;
};

struct PacingResult {
    double durationErrorPercent = 0;
    double gapErrorP99Ms = 0;
};

PacingResult Measure(Clock::time_point start, const std::vector<Clock::time_point> &arrivals,
                     int total, int intervalMs)
{
    if (arrivals.empty())
        return {100, 1e9};
    const double expected = double(total) * intervalMs;
    const double took = std::chrono::duration<double, std::milli>(arrivals.back() - start).count();
    std::vector<double> gapErrors;
    Clock::time_point previous = start;
    for (const Clock::time_point arrival : arrivals) {
        const double gap = std::chrono::duration<double, std::milli>(arrival - previous).count();
        gapErrors.push_back(std::abs(gap - intervalMs));
        previous = arrival;
    }
    return {std::abs(took - expected) / expected * 100.0, Percentile(gapErrors, 99)};
}

void WaitForIdle(TesterHarness &tester)
{
    while (tester.ButtonText("ButtonSend") != QStringLiteral("发送"))
        RunEvents(5);
}

} // namespace

std::vector<Figure> SendRate(const Settings &settings)
{
    const int total = settings.quick ? 100000 : 1000000;
    double tester = 0;
    {
        BareReceiver sink;
        TesterHarness harness(sink.Port());
        harness.SetField("EditSendTotalFrame", QString::number(total));
        harness.SetField("EditInterval", QStringLiteral("0"));
        QElapsedTimer clock;
        clock.start();
        harness.Click("ButtonSend");
        WaitForIdle(harness);
        tester = total / (double(clock.nsecsElapsed()) / 1e9);
    }
    double bare = 0;
    {
        BareReceiver sink;
        auto socket = platform::UdpSocket::Open();
        socket->Bind(0);
        const QByteArray record = QByteArray::fromHex("08FFFFFFFF0102030405060708");
        const platform::SocketAddress to{htonl(INADDR_LOOPBACK), sink.Port()};
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < total; ++i)
            socket->SendTo(record.constData(), 13, to);
        bare = total / (double(clock.nsecsElapsed()) / 1e9);
    }
    return {{QStringLiteral("3. send, interval 0, total %1").arg(total), tester, bare, "frames/s",
             "ratio >= 1.0"}};
}

std::vector<Figure> Pacing(const Settings &settings)
{
    const int total = settings.quick ? 100 : 500;
    const int interval = 10;
    PacingResult tester;
    {
        TimedSink sink;
        TesterHarness harness(sink.Port());
        harness.SetField("EditSendTotalFrame", QString::number(total));
        harness.SetField("EditInterval", QString::number(interval));
        const Clock::time_point start = Clock::now();
        harness.Click("ButtonSend");
        WaitForIdle(harness);
        RunEvents(50);
        tester = Measure(start, sink.Arrivals(), total, interval);
    }
    PacingResult bare;
    {
        TimedSink sink;
        auto socket = platform::UdpSocket::Open();
        socket->Bind(0);
        const QByteArray record = QByteArray::fromHex("08FFFFFFFF0102030405060708");
        const platform::SocketAddress to{htonl(INADDR_LOOPBACK), sink.Port()};
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < total; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            socket->SendTo(record.constData(), 13, to);
        }
        RunEvents(50);
        bare = Measure(start, sink.Arrivals(), total, interval);
    }
    return {
        {QStringLiteral("4. pacing %1 x %2 ms: duration error").arg(total).arg(interval),
         tester.durationErrorPercent, bare.durationErrorPercent, "%", "< 0.5 %", false,
         "baseline: sleep 10 ms, send"},
        {"4. pacing: gap error, p99", tester.gapErrorP99Ms, bare.gapErrorP99Ms, "ms", "< 1 ms",
         false},
    };
}

} // namespace bench
