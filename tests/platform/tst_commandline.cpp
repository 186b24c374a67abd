// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressText.h"
#include "CommandLine.h"

#include <QTest>

namespace {

// A command line with one option of each kind the readers read.
platform::CommandLine Sample()
{
    platform::CommandLine line(QStringLiteral("corvane-sample"), QStringLiteral("[OPTIONS] FILE"),
                               QStringLiteral("What the sample does."));
    line.AddFlag({QStringLiteral("L")}, QStringLiteral("a flag"));
    line.AddValue({QStringLiteral("n"), QStringLiteral("count")}, QStringLiteral("COUNT"),
                  QStringLiteral("a whole number, whose help fills its line up to the ends below"));
    // A line of the help column's width exactly, and one a character beyond
    // it, above.
    line.AddValue({QStringLiteral("t")}, QStringLiteral("a|d"),
                  QStringLiteral("a short option's value, with a help that fills its line then"));
    line.AddValue({QStringLiteral("P"), QStringLiteral("host-port")}, QStringLiteral("PORT"), QStringLiteral("a port"));
    line.AddValue({QStringLiteral("address")}, QStringLiteral("IPV4"), QStringLiteral("an address"));
    line.AddValue({QStringLiteral("mac")}, QStringLiteral("MAC"), QStringLiteral("a MAC address"));
    line.AddValue({QStringLiteral("size")}, QStringLiteral("SIZE"), QStringLiteral("a size"));
    line.AddValue({QStringLiteral("for")}, QStringLiteral("DURATION"), QStringLiteral("a duration"));
    line.AddValue({QStringLiteral("speed")}, QStringLiteral("FACTOR"), QStringLiteral("a decimal"));
    line.SetEpilogue(QStringLiteral("The end."));
    return line;
}

QStringList Words(const QString &text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void helpIsMadeFromTheOptions();
    void readsAsCanUtilsDoes_data();
    void readsAsCanUtilsDoes();
    void refused_data();
    void refused();
};

void TestCommandLine::helpIsMadeFromTheOptions()
{
    QCOMPARE(Sample().HelpText(),
             QStringLiteral("Usage: corvane-sample [OPTIONS] FILE\n"
                            "\n"
                            "What the sample does.\n"
                            "\n"
                            "Options:\n"
                            "  -L                      a flag\n"
                            "  -n, --count COUNT       a whole number, whose help fills its line up to the\n"
                            "                          ends below\n"
                            "  -t a|d                  a short option's value, with a help that fills its line\n"
                            "                          then\n"
                            "  -P, --host-port PORT    a port\n"
                            "  --address IPV4          an address\n"
                            "  --mac MAC               a MAC address\n"
                            "  --size SIZE             a size\n"
                            "  --for DURATION          a duration\n"
                            "  --speed FACTOR          a decimal\n"
                            "  -h, --help              show this text\n"
                            "  --version               show the version\n"
                            "\n"
                            "The end.\n"));
}

void TestCommandLine::readsAsCanUtilsDoes_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("read"); // the values, as the test writes them
    QTest::newRow("nothing") << "" << "L=0 n= t= P= address= mac= size= for= speed= files=";
    QTest::newRow("short value apart") << "-n 5 x" << "L=0 n=5 t= P= address= mac= size= for= speed= files=x";
    QTest::newRow("short value joined") << "-n5" << "L=0 n=5 t= P= address= mac= size= for= speed= files=";
    QTest::newRow("flag and option compacted") << "-Lt a" << "L=1 n= t=a P= address= mac= size= for= speed= files=";
    QTest::newRow("long value with =") << "--count=7" << "L=0 n=7 t= P= address= mac= size= for= speed= files=";
    QTest::newRow("options after the file") << "x -P 4800" << "L=0 n= t= P=4800 address= mac= size= for= speed= files=x";
    QTest::newRow("every reader")
        << "--address 10.0.0.1 --mac 02-00-00-00-00-01 --size 100M --for 1h --speed 0.5"
        << "L=0 n= t= P= address=10.0.0.1 mac=2:0:0:0:0:1 size=104857600 for=3600000 speed=0.5 files=";
}

void TestCommandLine::readsAsCanUtilsDoes()
{
    QFETCH(QString, arguments);
    QFETCH(QString, read);
    platform::CommandLine line = Sample();
    QCOMPARE(line.Parse(Words(arguments)), platform::CommandLine::Request::Run);
    const auto text = [](const auto &value) { return value ? QString::number(*value) : QString(); };
    QString mac;
    if (const std::optional<platform::MacAddress> bytes = line.Mac(QStringLiteral("mac"))) {
        QStringList parts;
        for (const std::uint8_t byte : *bytes)
            parts << QString::number(byte, 16);
        mac = parts.join(QLatin1Char(':'));
    }
    const std::optional<std::uint32_t> address = line.Ipv4(QStringLiteral("address"));
    const std::optional<std::chrono::milliseconds> duration = line.Duration(QStringLiteral("for"));
    QCOMPARE(QStringLiteral("L=%1 n=%2 t=%3 P=%4 address=%5 mac=%6 size=%7 for=%8 speed=%9 files=%10")
                 .arg(int(line.IsSet(QStringLiteral("L"))))
                 .arg(text(line.Number(QStringLiteral("count"), 1, 10)), line.Value(QStringLiteral("t")),
                      text(line.Port(QStringLiteral("P"))),
                      address ? platform::AddressText(*address) : QString(),
                      mac, text(line.Size(QStringLiteral("size"))),
                      duration ? QString::number(duration->count()) : QString(),
                      text(line.Decimal(QStringLiteral("speed"))))
                 .arg(line.Positional().join(QLatin1Char(','))),
             read);
}

void TestCommandLine::refused_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown short option") << "-Z" << "Unknown option 'Z'";
    QTest::newRow("unknown long option") << "--zap" << "Unknown option 'zap'";
    QTest::newRow("value missing") << "-n" << "Missing value after '-n'";
    QTest::newRow("value after a flag") << "--help=1" << "Unexpected value after '--help'";
    QTest::newRow("number beyond") << "-n 11" << "-n/--count takes a whole number from 1 to 10, not '11'";
    QTest::newRow("number with a sign") << "-n +5" << "-n/--count takes a whole number from 1 to 10, not '+5'";
    QTest::newRow("port 0") << "--host-port 0" << "-P/--host-port takes a port from 1 to 65535, not '0'";
    QTest::newRow("address") << "--address 010.0.0.1"
                             << "--address takes an IPv4 address such as 127.0.0.1, not '010.0.0.1'";
    QTest::newRow("mac") << "--mac 02:00" << "--mac takes six hex bytes such as 02:43:56:47:57:01, not '02:00'";
    QTest::newRow("size") << "--size 1.5M"
                          << "--size takes a size in bytes such as 4096, 64K or 100M (K, M, G, T: 1024 to the "
                             "power 1 to 4), not '1.5M'";
    QTest::newRow("duration") << "--for 30"
                              << "--for takes a duration with its unit, such as 500ms, 30s, 10m, 1h or 2d, not '30'";
    QTest::newRow("decimal") << "--speed -1" << "--speed takes a number of at least 0, not '-1'";
    QTest::newRow("decimal NaN") << "--speed nan" << "--speed takes a number of at least 0, not 'nan'";
}

// Each refusal names the option and the value as given, and says what the
// option takes.
void TestCommandLine::refused()
{
    QFETCH(QString, arguments);
    QFETCH(QString, message);
    platform::CommandLine line = Sample();
    try {
        line.Parse(Words(arguments));
        line.Number(QStringLiteral("count"), 1, 10);
        line.Port(QStringLiteral("host-port"));
        line.Ipv4(QStringLiteral("address"));
        line.Mac(QStringLiteral("mac"));
        line.Size(QStringLiteral("size"));
        line.Duration(QStringLiteral("for"));
        line.Decimal(QStringLiteral("speed"));
        QFAIL("taken");
    } catch (const platform::UsageError &error) {
        QCOMPARE(error.Message, message);
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
