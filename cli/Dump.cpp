// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "AddressText.h"
#include "CommandLine.h"
#include "DbcChannels.h"
#include "DumpChannels.h"
#include "DumpLog.h"
#include "DumpWriter.h"
#include "Errors.h"
#include "GatewayOptions.h"
#include "GatewayReceiver.h"
#include "GatewaySocket.h"
#include "LogOptions.h"
#include "Messages.h"
#include "SteadyClock.h"
#include "SystemError.h"

#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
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

// Files of a cut log hold this much at least, so that their count stays
// within what their numbers sort.
constexpr std::uint64_t MinRotateBytes = 4096;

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

// Written by the writer when it is done, to end the wait for signals.
int DoneDescriptor()
{
    const int fd = ::eventfd(0, EFD_CLOEXEC);
    if (fd < 0)
        throw RunError(QStringLiteral("no event descriptor: %1").arg(platform::SystemErrorText(errno)));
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

// Where the lines go: standard output, or a log file (-l, -f), cut into
// files by --rotate-size and --rotate-time.
Rotation ReadRotation(const platform::CommandLine &line)
{
    const bool automatic = line.IsSet(QStringLiteral("l"));
    if (automatic && line.IsSet(QStringLiteral("f")))
        throw UsageError(QStringLiteral("-l and -f both name the log file: give one of them"));
    Rotation rotation;
    if (const std::optional<std::uint64_t> bytes = line.Size(QStringLiteral("rotate-size"))) {
        if (*bytes < MinRotateBytes)
            line.RefuseValue(QStringLiteral("rotate-size"), QStringLiteral("a size of 4K or more"));
        rotation.bytes = *bytes;
    }
    if (const std::optional<std::chrono::milliseconds> period = line.Duration(QStringLiteral("rotate-time"))) {
        if (*period < std::chrono::seconds(1))
            line.RefuseValue(QStringLiteral("rotate-time"), QStringLiteral("a time of 1s or more"));
        rotation.periodNs = std::chrono::nanoseconds(*period).count();
    }
    if (rotation.Cuts() && !automatic && !line.IsSet(QStringLiteral("f")))
        throw UsageError(QStringLiteral("%1 cuts a log file into several: give -l or -f")
                             .arg(line.Display(rotation.bytes ? QStringLiteral("rotate-size")
                                                              : QStringLiteral("rotate-time"))));
    return rotation;
}

// The format of the log file: --format's, or that of -f's extension, or
// candump's.
logs::LogFormat ReadLogFormat(const platform::CommandLine &line)
{
    const std::optional<logs::LogFormat> given = FormatOption(line, QStringLiteral("format"));
    if (given && !line.IsSet(QStringLiteral("l")) && !line.IsSet(QStringLiteral("f")))
        throw UsageError(QStringLiteral("%1 is the format of a log file: give -l or -f")
                             .arg(line.Display(QStringLiteral("format"))));
    if (given)
        return *given;
    if (line.IsSet(QStringLiteral("f")))
        return logs::FormatOfPath(line.Value(QStringLiteral("f")).toStdString()).value_or(logs::LogFormat::Candump);
    return logs::LogFormat::Candump;
}

std::unique_ptr<LogFiles> OpenOutput(const platform::CommandLine &line, const Rotation &rotation,
                                     logs::LogFormat format)
{
    const bool automatic = line.IsSet(QStringLiteral("l"));
    if (!automatic && !line.IsSet(QStringLiteral("f")))
        return std::make_unique<LogFiles>();
    const QString path = automatic ? QStringLiteral("corvane-%1%2")
                                         .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")),
                                              QLatin1String(logs::FormatExtension(format)))
                                   : line.Value(QStringLiteral("f"));
    const std::int64_t startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::make_unique<LogFiles>(path, rotation, startNs);
}

// What was written of each channel and what was lost; datagrams from other
// senders than the gateways' ports are said, since a wrong -a or -p shows as
// nothing else than 0 frames.
void Report(const DumpWriter &writer, const platform::UdpSocket &socket, const traffic::GatewayReceiver &receiver,
            const DumpChannels &channels)
{
    for (const std::size_t source : channels.asked)
        PrintDiagnostic(Who, QStringLiteral("%1 as %2: %3 frames")
                                 .arg(channels.ChannelText(source), QString::fromStdString(channels.names[source]))
                                 .arg(writer.Written(source)));
    QString text = QStringLiteral("%1 frames, %2 datagrams dropped by the system")
                       .arg(writer.Written())
                       .arg(socket.Drops());
    if (const std::optional<platform::SocketAddress> first = receiver.FirstStranger()) {
        const platform::GatewayAddress &gateway = channels.gateways[0];
        text += channels.gateways.size() == 1
            ? QStringLiteral("; %1 datagrams from other senders than the gateway's %2 and %3 ignored, "
                             "the first from %4 (see -a and -p)")
                  .arg(receiver.Strangers())
                  .arg(platform::AddressText(gateway.Channel(0)))
                  .arg(gateway.Channel(1).port)
                  .arg(platform::AddressText(*first))
            : QStringLiteral("; %1 datagrams from senders that are none of the gateways' channels ignored, "
                             "the first from %2")
                  .arg(receiver.Strangers())
                  .arg(platform::AddressText(*first));
    }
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

} // namespace

int RunDump(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli dump"), QStringLiteral("[OPTIONS] [INTERFACE[,FILTER]...]..."),
        QStringLiteral(
            "Lists every frame the gateways send, as candump does. INTERFACE is can0, can1\n"
            "or any (the default) of the gateway of -a, or ADDRESS[:DEVICE_PORT]/can0\n"
            "(/can1, /any) of any number of gateways that send to the one host port;\n"
            "filters after it, from the first comma on, choose its frames:\n"
            "  ID:MASK   frames whose identifier & MASK equals ID & MASK (can0,123:7FF)\n"
            "  ID~MASK   frames whose identifier & MASK differs\n"
            "  j         frames that pass every filter of the interface, not one\n"
            "An ID of 8 hex digits is an extended frame's (can1,12345678:1FFFFFFF).\n"
            "The lines of one gateway name its channels can0 and can1; of several,\n"
            "g<third octet>.<fourth octet>c<channel> (192.168.0.102/can1: g0.102c1), or\n"
            "g<fourth octet>p<device port>c<channel> where two gateways share those\n"
            "octets; --name gives names of its own. A channel named with its address is\n"
            "named once (an /any beside its /can0 is refused). Datagrams from other\n"
            "senders are counted and dropped.\n"
            "-l and -f write a candump log, or an ASC, BLF or TRC log by -f's extension\n"
            "(.asc, .blf, .trc) or by --format; a BLF log is written out a container at\n"
            "a time, at most half a second after its first frame, so that a reader of\n"
            "the live file sees the frames up to then. A log file's first channel is\n"
            "can0, its second can1; other names take the channels not taken, in the\n"
            "order they first come, and are named on standard error at the end.\n"
            "A long log is cut into files by --rotate-size or --rotate-time, each a\n"
            "whole log of its format with its own header; a file that cannot be written\n"
            "(a full disk) ends the dump with status 1, naming it, every file written up\n"
            "to its last whole line (BLF: container).\n"
            "SIGUSR1 reports the frames of each channel and the datagrams the system\n"
            "dropped, as the end does; SIGINT, SIGTERM and SIGHUP end the dump with every\n"
            "frame taken written."));
    AddGatewayOptions(line, GatewayUse::Traffic, true);
    line.AddFlag({QStringLiteral("L")}, QStringLiteral("candump's log format: (1702720000.123456) can0 123#0A0B0C"));
    line.AddFlag({QStringLiteral("8")},
                 QStringLiteral("show length codes 9 to F as candump -8 does: {C} for [8],\n"
                                "and _C after the data in the log format (which\n"
                                "python-can's reader refuses)"));
    line.AddValue({QStringLiteral("t")}, QStringLiteral("a|d|z"),
                  QStringLiteral("time stamps, absolute, delta or from zero, of the system's receive time"));
    line.AddFlag({QStringLiteral("l")},
                 QStringLiteral("write the log to corvane-YYYY-MM-DD_HHMMSS.log (.asc, .blf, .trc "
                                "with --format)"));
    line.AddValue({QStringLiteral("f")}, QStringLiteral("FILE"),
                  QStringLiteral("write the log to FILE, in the format of its extension: .asc, .blf, "
                                 ".trc, or candump's for any other"));
    line.AddValue({QStringLiteral("format")}, QStringLiteral("FORMAT"),
                  QStringLiteral("with -l or -f, write the log as FORMAT: candump, asc, blf or trc "
                                 "(-t and -8 shape candump's lines only)"));
    line.AddValue({QStringLiteral("rotate-size")}, QStringLiteral("SIZE"),
                  QStringLiteral("with -l or -f, start the next file before one would pass SIZE "
                                 "(4K or more: 64K, 100M, 2G); the files are FILE's name with "
                                 "-000001, -000002, ... before its extension, each a whole log"));
    line.AddValue({QStringLiteral("rotate-time")}, QStringLiteral("TIME"),
                  QStringLiteral("with -l or -f, start the next file every TIME from the start "
                                 "(1s or more: 30m, 1h, 1d), as --rotate-size names them"));
    line.AddValue({QStringLiteral("name")}, QStringLiteral("CHANNEL=NAME"),
                  QStringLiteral("name CHANNEL (192.168.0.102/can1=gw2can1) NAME in the lines: 1 "
                                 "to 15 letters, digits, '_', '-' or '.'; may be given again"));
    line.AddValue({QStringLiteral("n")}, QStringLiteral("COUNT"), QStringLiteral("end after COUNT frames"));
    line.AddValue({QStringLiteral("T")}, QStringLiteral("MS"), QStringLiteral("end after MS ms without a frame"));
    line.AddValue({QStringLiteral("dbc")}, QStringLiteral("[CHANNEL=]FILE"),
                  QStringLiteral("decode the frames on the screen by the DBC file, as decode does, "
                                 "for CHANNEL (can0) or every channel; once per channel; a log "
                                 "written with -l or -f holds the frames alone; CHANNEL is a name "
                                 "of the lines or ADDRESS/canN"));
    AddStrictDbcFlag(line);
    if (!line.ParseToRun(arguments))
        return 0;
    const DumpChannels channels = ReadDumpChannels(
        line.Positional(), line.Values(QStringLiteral("name")), ChannelRules(line, GatewayUse::Traffic, true));
    const GatewayAddress hostPort = ReadGateway(line, channels.gateways[0]);
    const DumpTime time = TimeOption(line);
    const long long count = line.Number(QStringLiteral("n"), 1, 1000000000000000LL).value_or(0);
    const long long quietMs = line.Number(QStringLiteral("T"), 1, 1000000000).value_or(0);
    const Rotation rotation = ReadRotation(line);
    const logs::LogFormat logFormat = ReadLogFormat(line);

    const DbcFiles decoding =
        DbcFiles::Load(line.Values(QStringLiteral("dbc")), Who, DbcPolicy(line), DumpDbcChannels(channels));
    const Descriptor signalFd(SignalDescriptor());
    const Descriptor done(DoneDescriptor());
    const std::shared_ptr<platform::UdpSocket> socket = OpenReceiveSocket(hostPort);
    const std::unique_ptr<LogFiles> output = OpenOutput(line, rotation, logFormat);
    const bool file = output->IsFile();
    if (file)
        PrintDiagnostic(Who, QStringLiteral("logging to %1").arg(output->Name()));
    // candump's lines keep the dump's own formatting, at its rate.
    const std::unique_ptr<DumpLog> log =
        file && logFormat != logs::LogFormat::Candump ? std::make_unique<DumpLog>(*output, logFormat) : nullptr;

    traffic::RecordQueue queue(QueueLimitBytes);
    const protocol::candump::LengthCode code =
        line.IsSet(QStringLiteral("8")) ? protocol::candump::LengthCode::Raw : protocol::candump::LengthCode::AsLength;
    std::size_t nameWidth = 0;
    for (const std::size_t source : channels.asked)
        nameWidth = std::max(nameWidth, channels.names[source].size());
    DumpWriter writer(queue, *output, DumpFormat(file || line.IsSet(QStringLiteral("L")), time, code, nameWidth),
                      channels.names, channels.selection, count,
                      [&done] {
                          const std::uint64_t one = 1;
                          [[maybe_unused]] const ssize_t ignored = ::write(done.Get(), &one, sizeof one);
                      },
                      line.IsSet(QStringLiteral("dbc")) && !file ? &decoding : nullptr, log.get());
    traffic::GatewayReceiver receiver(
        socket, channels.gateways,
        [&queue](const traffic::RecordRun *runs, std::size_t runCount) { queue.Push(runs, runCount); });
    const auto report = [&] { Report(writer, *socket, receiver, channels); };
    WaitForEnd(signalFd.Get(), done.Get(), quietMs, writer, report);
    socket->Release();
    receiver.Wait();
    queue.Close();
    writer.Wait();
    if (log)
        PrintChosen(Who, log->Chosen());
    report();
    const QString failure = writer.Failure();
    if (!failure.isEmpty())
        throw RunError(failure);
    return 0;
}

} // namespace cli
