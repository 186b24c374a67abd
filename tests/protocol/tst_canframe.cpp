#include "CanFrame.h"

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
// given): a frame whose fields are in range is written as that head and read
// back as those fields.
void AddColumns()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("head");
}

void AddBothWays()
{
    QTest::newRow("extended data 3") << 1 << 0 << 0x12345678u << QByteArray("\x01\x02\x03")
                                     << QByteArray::fromHex("831234567801 0203");
    QTest::newRow("standard data 8") << 0 << 0 << 0x7FFu << QByteArray::fromHex("0102030405060708")
                                     << QByteArray::fromHex("08000007FF0102030405060708");
    QTest::newRow("standard remote 0") << 0 << 1 << 0x123u << QByteArray()
                                       << QByteArray::fromHex("4000000123");
    QTest::newRow("extended remote 0") << 1 << 1 << 0u << QByteArray()
                                       << QByteArray::fromHex("C000000000");
    QTest::newRow("extended id 29 bits") << 1 << 0 << 0x1FFFFFFFu << QByteArray()
                                         << QByteArray::fromHex("801FFFFFFF");
    QTest::newRow("remote carries data") << 0 << 1 << 1u << QByteArray("\xAA\xBB")
                                         << QByteArray::fromHex("4200000001AABB");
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
void TestCanFrame::encode_data()
{
    AddColumns();
    AddBothWays();
    QTest::newRow("standard id unmasked")
        << 0 << 0 << 0xFFFFFFFFu << QByteArray::fromHex("0102030405060708")
        << QByteArray::fromHex("08FFFFFFFF0102030405060708");
}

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
void TestCanFrame::decode_data()
{
    AddColumns();
    AddBothWays();
    const QByteArray eight = QByteArray::fromHex("0102030405060708");
    QTest::newRow("length 15 clamps to 8") << 0 << 0 << 1u << eight
                                           << QByteArray::fromHex("0F00000001") + eight;
    QTest::newRow("length 12 clamps to 8") << 0 << 0 << 1u << eight
                                           << QByteArray::fromHex("0C00000001") + eight;
    QTest::newRow("bits 5 and 4 ignored") << 0 << 0 << 1u << QByteArray()
                                          << QByteArray::fromHex("3000000001") + eight;
    QTest::newRow("standard masks to 11 bits") << 0 << 0 << 0x678u << eight.left(3)
                                               << QByteArray::fromHex("0312345678") + eight;
    QTest::newRow("extended masks to 29 bits") << 1 << 0 << 0x1FFFFFFFu << QByteArray()
                                               << QByteArray::fromHex("80FFFFFFFF") + eight;
    QTest::newRow("standard all ones") << 0 << 0 << 0x7FFu << QByteArray()
                                       << QByteArray::fromHex("00FFFFFFFF") + eight;
    QTest::newRow("extended remote 4") << 1 << 1 << 0x123u << eight.left(4)
                                       << QByteArray::fromHex("C400000123") + eight;
}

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
