// SPDX-License-Identifier: GPL-3.0-or-later
// Settings text as corvane-cli's config load takes it, parsed alone: without
// showing and loading every record again, as fuzz_config_keys does, this
// runs the parser many times faster.

#include "Check.h"
#include "ConfigKeys.h"
#include "Errors.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    cli::ConfigEdit edit;
    try {
        edit = cli::ParseConfigText(text, QStringLiteral("input"));
    } catch (const cli::RunError &error) {
        FUZZ_CHECK(error.Message.startsWith(QStringLiteral("input:")));
        return 0;
    }
    // An edit sets the bytes of the fields it names, the same whatever the
    // record held, and leaves every other byte as it was.
    protocol::TGatewayConfig::Bytes zeros{};
    protocol::TGatewayConfig::Bytes ones{};
    ones.fill(0xFF);
    protocol::TGatewayConfig fromZeros = protocol::TGatewayConfig::FromBytes(zeros);
    protocol::TGatewayConfig fromOnes = protocol::TGatewayConfig::FromBytes(ones);
    edit.ApplyTo(fromZeros);
    edit.ApplyTo(fromOnes);
    const protocol::TGatewayConfig::Bytes a = fromZeros.ToBytes();
    const protocol::TGatewayConfig::Bytes b = fromOnes.ToBytes();
    for (std::size_t i = 0; i < a.size(); ++i)
        FUZZ_CHECK(a[i] == b[i] || (a[i] == 0x00 && b[i] == 0xFF));
    protocol::TGatewayConfig twice = fromZeros;
    edit.ApplyTo(twice);
    FUZZ_CHECK(twice.ToBytes() == a);
    return 0;
}
