// SPDX-License-Identifier: GPL-3.0-or-later
#include "CanFrame.h"

#include <QFile>
#include <QTest>

using namespace protocol;

Q_DECLARE_METATYPE(std::uint32_t)

namespace {

QByteArray Bytes(const TCanFrame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size()));
}

const std::uint8_t *Raw(const QByteArray &bytes)
{
    return reinterpret_cast<const std::uint8_t *>(bytes.constData());
}

// The frame, its fields and the record's head (FrameInfo, FrameID, the data
// given), from the vector file that the python-can interface's tests read
// too: the rows for both directions and those for this one.
void AddVectors(const QString &direction)
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("head");
    QFile file(QStringLiteral(CAN_RECORD_VECTORS));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    int rows = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromLatin1(file.readLine()).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#'))
            || text.startsWith(QLatin1String("use,")))
            continue;
        const QStringList f = text.split(QLatin1Char(','));
        QCOMPARE(f.size(), 7);
        if (f[0] != QLatin1String("both") && f[0] != direction)
            continue;
        QTest::newRow(qPrintable(f[1]))
            << f[2].toInt() << f[3].toInt() << f[4].toUInt(nullptr, 16)
            << QByteArray::fromHex(f[5].toLatin1()) << QByteArray::fromHex(f[6].toLatin1());
        ++rows;
    }
    QVERIFY(rows > 0);
}

} // namespace

class TestCanFrame : public QObject {
    Q_OBJECT
private slots:
    void encode_data();
    void encode();
    void encodeKeepsBytesBeyondTheLength();
    void decode_data();
    void decode();
    void split_data();
    void split();
    void channelPorts();
};

// Writing does not mask: the identifier and length go out as given.
void TestCanFrame::encode_data() { AddVectors(QStringLiteral("encode")); }

void TestCanFrame::encode()
{
    QFETCH(int, type);
    QFETCH(int, format);
    QFETCH(quint32, id);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, head);
    TCanFrame frame{};
    EncodeFrame(frame, type, format, id, Raw(data), int(data.size()));
    QCOMPARE(Bytes(frame).left(int(head.size())), head);
}

void TestCanFrame::encodeKeepsBytesBeyondTheLength()
{
    TCanFrame frame{};
    const QByteArray eight = QByteArray::fromHex("0102030405060708");
    EncodeFrame(frame, 0, 0, 1, Raw(eight), 8);
    const QByteArray two = QByteArray::fromHex("AABB");
    EncodeFrame(frame, 1, 0, 2, Raw(two), 2);
    QCOMPARE(Bytes(frame), QByteArray::fromHex("8200000002AABB030405060708"));
}

// Reading normalises: lengths clamp to 8, identifiers are masked by type,
// bits 5 and 4 of FrameInfo are ignored.
void TestCanFrame::decode_data() { AddVectors(QStringLiteral("decode")); }

void TestCanFrame::decode()
{
    QFETCH(int, type);
    QFETCH(int, format);
    QFETCH(quint32, id);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, head);
    QByteArray record = head;
    record.resize(int(FrameSize), '\x5A');
    const DecodedFrame frame = DecodeFrame(Raw(record));
    QCOMPARE(frame.FrameType, type);
    QCOMPARE(frame.FrameFormat, format);
    QCOMPARE(frame.FrameID, id);
    QCOMPARE(frame.DataLength, int(data.size()));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(frame.FrameData.data()), frame.DataLength),
             data);
}

void TestCanFrame::split_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("records");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("12") << 12 << 0;
    QTest::newRow("13") << 13 << 1;
    QTest::newRow("14") << 14 << 0;
    QTest::newRow("26") << 26 << 2;
    QTest::newRow("27") << 27 << 0;
    QTest::newRow("13000") << 13000 << 1000;
    QTest::newRow("13001") << 13001 << 0;
    QTest::newRow("13013") << 13013 << 0;
}

void TestCanFrame::split()
{
    QFETCH(int, length);
    QFETCH(int, records);
    QByteArray payload(length, '\0');
    for (int i = 0; i < length; ++i)
        payload[i] = char(i / 13);
    const FrameRun run = SplitDatagram(Raw(payload), std::size_t(length));
    QCOMPARE(int(run.count), records);
    if (records > 1)
        QCOMPARE(int(run.Record(std::size_t(records - 1))[0]), (records - 1) & 0xFF);
}

void TestCanFrame::channelPorts()
{
    QCOMPARE(ChannelPort(4000, 0), std::uint16_t(4000));
    QCOMPARE(ChannelPort(4000, 1), std::uint16_t(4001));
    QCOMPARE(ChannelPort(65535, 1), std::uint16_t(0));
    QCOMPARE(ChannelOfPort(4000, 4000), 0);
    QCOMPARE(ChannelOfPort(4001, 4000), 1);
    QCOMPARE(ChannelOfPort(4002, 4000), -1);
    QCOMPARE(ChannelOfPort(3999, 4000), -1);
    QCOMPARE(ChannelOfPort(0, 65535), 1);
}

QTEST_APPLESS_MAIN(TestCanFrame)
#include "tst_canframe.moc"
