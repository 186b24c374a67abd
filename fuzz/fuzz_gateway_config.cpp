// What corvane-gateway is configured by: a datagram on its configuration
// port, and its command line. A written record must read back as the
// configurator reads a reply.

#include "Check.h"
#include "ConfigDatagrams.h"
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

    const protocol::ConfigCommand command = protocol::ParseConfigCommand(datagram);
    switch (command.kind) {
    case protocol::ConfigCommand::Read:
        FUZZ_CHECK(datagram == protocol::ReadRequest());
        break;
    case protocol::ConfigCommand::Write: {
        FUZZ_CHECK(protocol::WriteDatagram(command.record) == datagram);
        const std::array<std::uint8_t, 6> mac{1, 2, 3, 4, 5, 6};
        const QByteArray reply = protocol::ReplyDatagram({command.record, mac});
        const auto read = protocol::ParseReply(reply.constData(), int(reply.size()));
        FUZZ_CHECK(read && read->Mac == mac);
        FUZZ_CHECK(read->Config.ToBytes() == command.record.ToBytes());
        break;
    }
    case protocol::ConfigCommand::Malformed:
        FUZZ_CHECK(datagram != protocol::ReadRequest());
        FUZZ_CHECK(datagram.size() != 46 || !datagram.startsWith("\xAA\xBB"));
        break;
    }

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
