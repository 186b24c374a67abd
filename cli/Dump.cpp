// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "AddressText.h"
#include "CommandLine.h"
#include "DumpWriter.h"
#include "Errors.h"
#include "GatewayOptions.h"
#include "GatewayReceiver.h"
#include "GatewaySocket.h"
#include "Messages.h"
#include "SteadyClock.h"
#include "SystemError.h"

#include <QDateTime>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace cli {
namespace {

const QString Who = QStringLiteral("corvane-cli dump");

// Records that wait for the writer before the receive thread waits too.
constexpr std::size_t QueueLimitBytes = 64 << 20;

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd > 2)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd; }

private:
    int fd;
};

// SIGINT, SIGTERM, SIGHUP (the terminal closed) and SIGUSR1 as data on a
// descriptor. Blocked before the threads start, so that they inherit the mask
// and the main thread alone takes the signals, between waits, never in the
// middle of a write.
int SignalDescriptor()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    const int fd = ::signalfd(-1, &set, SFD_CLOEXEC);
    if (fd < 0)
        throw RunError(QStringLiteral("no signal descriptor: %1").arg(platform::SystemErrorText(errno)));
    return fd;
}

DumpTime TimeOption(const platform::CommandLine &line)
{
    if (!line.IsSet(QStringLiteral("t")))
        return DumpTime::None;
    const QString value = line.Value(QStringLiteral("t"));
    if (value == QLatin1String("a"))
        return DumpTime::Absolute;
    if (value == QLatin1String("d"))
        return DumpTime::Delta;
    if (value == QLatin1String("z"))
        return DumpTime::Zero;
    throw UsageError(QStringLiteral("-t takes a (absolute), d (delta) or z (from zero), not '%1'").arg(value));
}

// Where the lines go: standard output, or a log file.
struct Output {
    int fd = STDOUT_FILENO;
    QString name = QStringLiteral("standard output");
    bool file = false;
};

Output OpenOutput(const platform::CommandLine &line)
{
    const bool automatic = line.IsSet(QStringLiteral("l"));
    if (automatic && line.IsSet(QStringLiteral("f")))
        throw UsageError(QStringLiteral("-l and -f both name the log file: give one of them"));
    Output output;
    if (!automatic && !line.IsSet(QStringLiteral("f")))
        return output;
    output.name = automatic ? QStringLiteral("corvane-%1.log")
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")))
                            : line.Value(QStringLiteral("f"));
    output.fd = ::open(output.name.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output.fd < 0)
        throw RunError(QStringLiteral("cannot write %1: %2").arg(output.name, platform::SystemErrorText(errno)));
    output.file = true;
    return output;
}

// What was written and what was lost; datagrams from other senders than the
// gateway's two ports are said, since a wrong -a or -p shows as nothing else
// than 0 frames.
void Report(const DumpWriter &writer, const platform::UdpSocket &socket, const traffic::GatewayReceiver &receiver,
            const GatewayAddress &gateway)
{
    QString text = QStringLiteral("%1 frames, %2 datagrams dropped by the system")
                       .arg(writer.Written())
                       .arg(socket.Drops());
    if (const std::optional<platform::SocketAddress> first = receiver.FirstStranger())
        text += QStringLiteral("; %1 datagrams from other senders than the gateway's %2 and %3 ignored, "
                               "the first from %4 (see -a and -p)")
                    .arg(receiver.Strangers())
                    .arg(platform::AddressText(gateway.Channel(0)))
                    .arg(gateway.Channel(1).port)
                    .arg(platform::AddressText(*first));
    PrintDiagnostic(Who, text);
}

// Waits until a signal ends the dump, the writer is done or, with quietMs,
// that long passes without a frame. SIGUSR1 reports and goes on.
void WaitForEnd(int signalFd, int done, long long quietMs, const DumpWriter &writer,
                const std::function<void()> &report)
{
    const std::int64_t start = platform::SteadyNs();
    for (;;) {
        int timeout = -1;
        if (quietMs > 0) {
            const std::int64_t end = std::max(start, writer.LastFrameNs()) + quietMs * 1000000;
            const std::int64_t left = end - platform::SteadyNs();
            if (left <= 0)
                return;
            timeout = int((left + 999999) / 1000000);
        }
        pollfd waits[2] = {{signalFd, POLLIN, 0}, {done, POLLIN, 0}};
        if (::poll(waits, 2, timeout) < 0 && errno != EINTR)
            return;
        if (waits[1].revents != 0)
            return;
        if (waits[0].revents != 0) {
            signalfd_siginfo info{};
            if (::read(signalFd, &info, sizeof info) == ssize_t(sizeof info) && info.ssi_signo == SIGUSR1) {
                report();
                continue;
            }
            return;
        }
    }
}

// The frames the interface arguments choose, and the one gateway they name:
// the gateway of -a and -p, or the one in the names.
struct Interfaces {
    FrameSelection selection;
    GatewayAddress gateway;
};

Interfaces ReadInterfaces(const platform::CommandLine &line)
{
    const platform::ChannelNameRules rules = ChannelRules(line, GatewayUse::Traffic, true);
    std::optional<platform::GatewayChannel> first;
    QString firstName;
    FrameSelection selection = FrameSelection::Parse(line.Positional(), [&](QStringView interface) {
        const platform::GatewayChannel named = platform::ReadGatewayChannel(interface, rules);
        if (first && !(named.gateway == first->gateway))
            throw UsageError(QStringLiteral("'%1' and '%2' name two gateways; a dump takes the traffic of one")
                                 .arg(firstName, interface.toString()));
        if (!first) {
            first = named;
            firstName = interface.toString();
        }
        return named.channel;
    });
    return {std::move(selection), ReadGateway(line, first->gateway)};
}

} // namespace

int RunDump(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli dump"), QStringLiteral("[OPTIONS] [INTERFACE[,FILTER]...]..."),
        QStringLiteral(
            "Lists every frame the gateway sends, as candump does. INTERFACE is can0, can1\n"
            "or any (the default) of the gateway of -a, or ADDRESS[:DEVICE_PORT]/can0\n"
            "(/can1, /any); filters after it, from the first comma on, choose its frames:\n"
            "  ID:MASK   frames whose identifier & MASK equals ID & MASK (can0,123:7FF)\n"
            "  ID~MASK   frames whose identifier & MASK differs\n"
            "  j         frames that pass every filter of the interface, not one\n"
            "An ID of 8 hex digits is an extended frame's (can1,12345678:1FFFFFFF).\n"
            "SIGUSR1 reports the frames and the datagrams the system dropped, as the end\n"
            "does; SIGINT, SIGTERM and SIGHUP end the dump with every frame taken written."));
    AddGatewayOptions(line, GatewayUse::Traffic, true);
    line.AddFlag({QStringLiteral("L")}, QStringLiteral("candump's log format: (1702720000.123456) can0 123#0A0B0C"));
    line.AddFlag({QStringLiteral("8")},
                 QStringLiteral("show length codes 9 to F as candump -8 does: {C} for [8],\n"
                                "and _C after the data in the log format (which\n"
                                "python-can's reader refuses)"));
    line.AddValue({QStringLiteral("t")}, QStringLiteral("a|d|z"),
                  QStringLiteral("time stamps, absolute, delta or from zero, of the system's receive time"));
    line.AddFlag({QStringLiteral("l")},
                 QStringLiteral("write the log format to corvane-YYYY-MM-DD_HHMMSS.log"));
    line.AddValue({QStringLiteral("f")}, QStringLiteral("FILE"), QStringLiteral("write the log format to FILE"));
    line.AddValue({QStringLiteral("n")}, QStringLiteral("COUNT"), QStringLiteral("end after COUNT frames"));
    line.AddValue({QStringLiteral("T")}, QStringLiteral("MS"), QStringLiteral("end after MS ms without a frame"));
    line.AddValue({QStringLiteral("dbc")}, QStringLiteral("[CHANNEL=]FILE"),
                  QStringLiteral("decode the frames on the screen by the DBC file, as decode does, "
                                 "for CHANNEL (can0) or every channel; once per channel; a log "
                                 "written with -l or -f stays plain candump"));
    if (!line.ParseToRun(arguments))
        return 0;
    Interfaces interfaces = ReadInterfaces(line);
    const GatewayAddress &gateway = interfaces.gateway;
    const DumpTime time = TimeOption(line);
    const long long count = line.Number(QStringLiteral("n"), 1, 1000000000000000LL).value_or(0);
    const long long quietMs = line.Number(QStringLiteral("T"), 1, 1000000000).value_or(0);

    const DbcFiles decoding = DbcFiles::Load(line.Values(QStringLiteral("dbc")), Who);
    const Descriptor signalFd(SignalDescriptor());
    const Descriptor done(::eventfd(0, EFD_CLOEXEC));
    const std::shared_ptr<platform::UdpSocket> socket = OpenReceiveSocket(gateway);
    const Output output = OpenOutput(line);
    const Descriptor file(output.file ? output.fd : -1);
    if (output.file)
        PrintDiagnostic(Who, QStringLiteral("logging to %1").arg(output.name));

    RecordQueue queue(QueueLimitBytes);
    const protocol::candump::LengthCode code =
        line.IsSet(QStringLiteral("8")) ? protocol::candump::LengthCode::Raw : protocol::candump::LengthCode::AsLength;
    DumpWriter writer(queue, output.fd, DumpFormat(output.file || line.IsSet(QStringLiteral("L")), time, code),
                      std::move(interfaces.selection), count, [&done] {
                          const std::uint64_t one = 1;
                          [[maybe_unused]] const ssize_t ignored = ::write(done.Get(), &one, sizeof one);
                      },
                      line.IsSet(QStringLiteral("dbc")) && !output.file ? &decoding : nullptr);
    traffic::GatewayReceiver receiver(
        socket, gateway.Channel(0),
        [&queue](const traffic::RecordRun *runs, std::size_t runCount) { queue.Push(runs, runCount); });
    const auto report = [&] { Report(writer, *socket, receiver, gateway); };
    WaitForEnd(signalFd.Get(), done.Get(), quietMs, writer, report);
    socket->Release();
    receiver.Wait();
    queue.Close();
    writer.Wait();
    report();
    const QString failure = writer.Failure();
    if (!failure.isEmpty())
        throw RunError(QStringLiteral("writing to %1 failed: %2").arg(output.name, failure));
    return 0;
}

} // namespace cli
