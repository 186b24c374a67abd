// SPDX-License-Identifier: GPL-3.0-or-later
// What corvane-gateway is configured by: a datagram on its configuration
// port, and its command line. The datagram alone, without the command
// line's text, is fuzz_config_datagrams.

#include "Check.h"
#include "ConfigCommandCheck.h"
#include "Options.h"

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string bytes = input.ConsumeRandomLengthString(128);
    const QByteArray datagram(bytes.data(), qsizetype(bytes.size()));

    CheckConfigCommand(datagram);

    QStringList arguments;
    while (input.remaining_bytes() > 0)
        arguments << QString::fromStdString(input.ConsumeRandomLengthString(24));
    platform::CommandLine line = emulator::GatewayCommandLine();
    try {
        if (line.Parse(arguments) == platform::CommandLine::Request::Run) {
            const emulator::GatewayOptions options = emulator::ReadOptions(line);
            FUZZ_CHECK(options.configPort != 0);
            FUZZ_CHECK(options.batchRecords >= 1 && options.batchRecords <= 1000);
            FUZZ_CHECK(options.batchWaitMs >= 0 && options.batchWaitMs <= 1000);
            for (const emulator::GeneratorChoice &generator : options.generators)
                FUZZ_CHECK(generator.rate > 0 && generator.rate <= 100000);
        }
    } catch (const platform::UsageError &error) {
        FUZZ_CHECK(!error.Message.isEmpty());
    }
    return 0;
}
