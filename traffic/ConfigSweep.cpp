// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigSweep.h"

#include "AddressText.h"
#include "PaceSchedule.h"
#include "SystemError.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <unordered_set>

namespace traffic {
namespace {

using Clock = std::chrono::steady_clock;

// Room for any datagram, so that one longer than a reply is counted, not cut.
constexpr std::size_t MaxDatagram = 65536;

class Sweep {
public:
    explicit Sweep(const ConfigSweepOptions &options)
        : options(options), socket(BindHostEnd({options.bindIp, options.hostPort}, options.portTaken)),
          buffer(MaxDatagram)
    {
    }

    SweepResult Run()
    {
        std::vector<std::uint32_t> left = options.addresses;
        for (int round = 0; round < options.rounds && !left.empty(); ++round) {
            Ask(left);
            Gather(Clock::now() + options.wait);
            left.erase(std::remove_if(left.begin(), left.end(),
                                      [this](std::uint32_t ip) { return answered.count(ip) != 0; }),
                       left.end());
        }
        return std::move(result);
    }

private:
    void Ask(const std::vector<std::uint32_t> &addresses)
    {
        const QByteArray request = protocol::ReadRequest();
        PaceSchedule pace(Clock::now() - options.interval, options.interval);
        for (const std::uint32_t ip : addresses) {
            Gather(pace.Deadline());
            const platform::SocketAddress to{ip, options.configPort};
            if (!socket->SendTo(request.constData(), std::size_t(request.size()), to))
                throw ConfigError(QStringLiteral("cannot send to %1: %2")
                                      .arg(platform::AddressText(to), platform::SystemErrorText(errno)));
            ++result.requests;
            pace.Advance(Clock::now());
        }
    }

    // Takes every datagram that arrives until then.
    void Gather(Clock::time_point until)
    {
        // The clock, not the datagrams, ends it: traffic that floods the host
        // port must not hold the next request back.
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                return;
            if (!socket->WaitForDatagram(int(left.count())))
                continue;
            platform::SocketAddress from;
            const platform::Received got = socket->ReceiveFrom(buffer.data(), buffer.size(), from);
            if (got.status == platform::Received::Failed)
                throw ConfigError(QStringLiteral("cannot receive at port %1: %2")
                                      .arg(socket->LocalPort())
                                      .arg(platform::SystemErrorText(errno)));
            Take(got, from);
        }
    }

    void Take(const platform::Received &got, const platform::SocketAddress &from)
    {
        std::optional<protocol::TConfigReply> reply;
        // CAN traffic of four records or more is as long as a reply: only the
        // configuration port's datagrams are read.
        if (got.status == platform::Received::Datagram && from.port == options.configPort)
            reply = protocol::ParseReply(buffer.data(), int(got.length));
        if (!reply) {
            ++result.ignored;
            return;
        }
        answered.insert(from.ip);
        const auto same = std::find_if(result.answers.begin(), result.answers.end(), [&](const SweepAnswer &answer) {
            return answer.from == from.ip && answer.reply.Mac == reply->Mac;
        });
        if (same != result.answers.end())
            same->reply = *reply;
        else
            result.answers.push_back({from.ip, *reply});
    }

    const ConfigSweepOptions &options;
    std::shared_ptr<platform::UdpSocket> socket;
    std::vector<char> buffer;
    std::unordered_set<std::uint32_t> answered;
    SweepResult result;
};

} // namespace

SweepResult SweepConfig(const ConfigSweepOptions &options)
{
    return Sweep(options).Run();
}

} // namespace traffic
