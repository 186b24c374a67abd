// SPDX-License-Identifier: GPL-3.0-or-later
// Settings as corvane-cli's config set and load take them: key=value text
// parsed line by line. What is taken must show and load back to the same
// record, and whatever record a gateway reports must show as lines that load
// back to its bytes, or be refused only at a byte that means nothing to it.

#include "Check.h"
#include "ConfigKeys.h"
#include "Errors.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// A record the settings are applied to, then shown and loaded again.
void CheckReloads(const protocol::TConfigReply &reply)
{
    const QStringList lines = cli::ConfigLines(reply);
    const protocol::TGatewayConfig &record = reply.Config;
    cli::ConfigEdit edit;
    try {
        edit = cli::ParseConfigText(lines.join(QLatin1Char('\n')), QStringLiteral("shown"));
    } catch (const cli::RunError &error) {
        // Only a value no command could set stops it.
        const bool meaningless = record.HostUdpPort == 0 || record.DevUdpPort == 0 || record.DevUdpPort == 65535
            || record.DevUdpPort == 2999 || record.DevUdpPort == 3000 || record.Can0.FilterMode > 1
            || record.Can1.FilterMode > 1 || record.Can0.SelfTxRx > 1 || record.Can1.SelfTxRx > 1;
        FUZZ_CHECK(meaningless);
        FUZZ_CHECK(error.Message.startsWith(QStringLiteral("shown:")));
        return;
    }
    protocol::TGatewayConfig loaded;
    edit.ApplyTo(loaded);
    FUZZ_CHECK(loaded.ToBytes() == record.ToBytes());
    FUZZ_CHECK(edit.Mac() && *edit.Mac() == reply.Mac);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const cli::ConfigEdit edit = cli::ParseConfigText(text, QStringLiteral("input"));
        protocol::TConfigReply reply{protocol::DefaultConfig(), {}};
        edit.ApplyTo(reply.Config);
        if (edit.Mac())
            reply.Mac = *edit.Mac();
        CheckReloads(reply);
    } catch (const cli::RunError &error) {
        FUZZ_CHECK(error.Message.startsWith(QStringLiteral("input:")));
    }

    // The same bytes as a gateway's reply.
    if (size >= std::size_t(protocol::TConfigReply::Size)) {
        const std::optional<protocol::TConfigReply> reply =
            protocol::ParseReply(reinterpret_cast<const char *>(data), int(std::min<std::size_t>(size, 1 << 16)));
        FUZZ_CHECK(reply.has_value());
        CheckReloads(*reply);
    }
    return 0;
}
