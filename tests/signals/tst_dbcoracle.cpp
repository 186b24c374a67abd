// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcFixtures.h"
#include "DbcReader.h"
#include "FrameDecoder.h"

#include <QtTest>

#include <cmath>
#include <random>

// Every message of every fixture, with the hand-worked frames and random
// ones, decoded by corvane and by canmatrix (an independent reader and
// decoder, from Debian's python3-canmatrix): the same signals, the same
// values.
class DbcOracleTest : public QObject {
    Q_OBJECT

private slots:
    void canmatrixDecodesTheSame_data();
    void canmatrixDecodesTheSame();
};

void DbcOracleTest::canmatrixDecodesTheSame_data()
{
    QTest::addColumn<int>("fixture");
    for (int i = 0; i < int(std::size(Fixtures)); ++i)
        QTest::newRow(Fixtures[i].name) << i;
}

void DbcOracleTest::canmatrixDecodesTheSame()
{
    QFETCH(int, fixture);
    const DbcFixture &file = Fixtures[fixture];
    const dbc::ReadResult read = dbc::ReadDbc(file.text);
    const dbc::FrameDecoder decoder(read.database);

    // The hand-worked frames of this fixture at full length, then random
    // frames of every message.
    struct Frame {
        const dbc::Message *message;
        QByteArray data;
    };
    std::vector<Frame> frames;
    for (const HandCase &hand : HandCases) {
        if (QByteArray(hand.fixture) != file.name)
            continue;
        const dbc::Message *message = decoder.Find(hand.id, hand.extended);
        const QByteArray data = QByteArray::fromHex(hand.data);
        if (message && data.size() >= message->size)
            frames.push_back({message, data});
    }
    std::mt19937 random(fixture + 1);
    for (const dbc::Message &message : read.database.messages)
        for (int i = 0; i < 200; ++i) {
            QByteArray data(message.size, '\0');
            for (char &byte : data)
                byte = char(random());
            // Small multiplexor values, so that each group is seen.
            if (message.name == "Simple")
                data[0] = char(random() % 3);
            frames.push_back({&message, data});
        }

    QTemporaryDir folder;
    QFile dbcFile(folder.filePath("fixture.dbc"));
    QVERIFY(dbcFile.open(QIODevice::WriteOnly));
    dbcFile.write(file.text);
    dbcFile.close();
    QByteArray input;
    for (const Frame &frame : frames)
        input += QByteArray::fromStdString(frame.message->name) + ' ' + frame.data.toHex() + '\n';
    QProcess canmatrix;
    canmatrix.start(CORVANE_PYTHON, {CANMATRIX_DECODE, dbcFile.fileName(), read.fromWindows1252 ? "cp1252" : "utf-8"});
    QVERIFY(canmatrix.waitForStarted());
    canmatrix.write(input);
    canmatrix.closeWriteChannel();
    QVERIFY(canmatrix.waitForFinished(60000));
    QVERIFY2(canmatrix.exitCode() == 0, canmatrix.readAllStandardError().constData());
    const QList<QByteArray> lines = canmatrix.readAllStandardOutput().split('\n');
    QVERIFY(lines.size() >= qsizetype(frames.size()));

    std::vector<dbc::DecodedSignal> ours;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame &frame = frames[i];
        decoder.Decode(*frame.message, reinterpret_cast<const std::uint8_t *>(frame.data.constData()),
                       int(frame.data.size()), ours);
        const QJsonDocument answer = QJsonDocument::fromJson(lines[qsizetype(i)]);
        const QString where = QString("%1 %2").arg(QString::fromStdString(frame.message->name), frame.data.toHex());
        // canmatrix drops a message whose 29-bit identifier lacks bit 31
        // (and every signal of it, with "error with line no"); the hand
        // table checks corvane's value of it (Level=42).
        if (answer.isNull() && frame.message->name == "Ext" && QByteArray(file.name) == "nobit31")
            continue;
        QVERIFY2(answer.isObject(), qPrintable(where + ": canmatrix read no such message"));
        const QJsonObject theirs = answer.object();
        QStringList ourNames;
        for (const dbc::DecodedSignal &decoded : ours) {
            const QString name = QString::fromStdString(decoded.signal->name);
            ourNames << name;
            QVERIFY2(theirs.contains(name), qPrintable(where + ": canmatrix lacks " + name));
            const double value = decoded.value.AsDouble();
            const double other = theirs[name].toDouble();
            QVERIFY2(std::fabs(value - other) <= std::fabs(value) * 1e-12 ||
                         (std::isnan(value) && std::isnan(other)),
                     qPrintable(QString("%1: %2 is %3, canmatrix says %4").arg(where, name).arg(value, 0, 'g', 17).arg(other, 0, 'g', 17)));
        }
        QStringList theirNames = theirs.keys();
        theirNames.sort();
        ourNames.sort();
        QCOMPARE(ourNames, theirNames);
    }
}

QTEST_GUILESS_MAIN(DbcOracleTest)
#include "tst_dbcoracle.moc"
