// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelDatabases.h"
#include "DbcLoad.h"
#include "TestFiles.h"

#include <QtTest>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Reading DBC files from disk: what may be read, the policy that refuses a
// file, and the channels that files serve.
class DbcLoadTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readsThroughToTheEndOfWhatItIsGiven();
    void refusesWhatIsNoFile();
    void strictTakesEveryWarningAsAnError();
    void channelsComeBeforeTheirFiles_data();
    void channelsComeBeforeTheirFiles();
    void aChannelTakesOneFileOrTheNewOne();

private:
    QString Write(const QString &name, const QByteArray &text);

    std::unique_ptr<QTemporaryDir> folder;
};

namespace {

const char Good[] = "VERSION \"\"\nBO_ 100 M: 8 ECU\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" ECU\n";
// A signal that lies past its message's two bytes is a warning.
const char Warned[] = "VERSION \"\"\nBO_ 100 M: 2 ECU\n SG_ A : 16|8@1+ (1,0) [0|0] \"\" ECU\n";

QString Failure(const std::function<void()> &action)
{
    try {
        action();
    } catch (const dbc::LoadError &error) {
        return QString::fromStdString(error.what());
    }
    return QStringLiteral("(no error)");
}

} // namespace

void DbcLoadTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

QString DbcLoadTest::Write(const QString &name, const QByteArray &text)
{
    return testsupport::WriteFile(folder->path(), name, text);
}

// A pipe (--dbc <(zcat x.dbc.gz)) is read to its end; an endless one ends at
// the limit, named in the refusal.
void DbcLoadTest::readsThroughToTheEndOfWhatItIsGiven()
{
    const std::string fifo = folder->filePath(QStringLiteral("pipe")).toStdString();
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        QFile out(QString::fromStdString(fifo));
        if (out.open(QIODevice::WriteOnly))
            for (int i = 0; i < 3000; ++i)
                out.write(Good);
    });
    const std::string bytes = dbc::ReadFileBytes(fifo);
    writer.join();
    QCOMPARE(bytes.size(), std::size_t(3000 * (sizeof Good - 1)));

    QCOMPARE(Failure([] { dbc::ReadFileBytes("/dev/zero", 1 << 20); }),
             QStringLiteral("cannot read /dev/zero: it is larger than 1 MB"));
}

void DbcLoadTest::refusesWhatIsNoFile()
{
    const std::string path = folder->path().toStdString();
    QCOMPARE(Failure([&] { dbc::ReadFileBytes(path); }),
             QString::fromStdString("cannot read " + path + ": it is a directory"));
    QCOMPARE(Failure([&] { dbc::ReadFileBytes(path + "/none.dbc"); }),
             QString::fromStdString("cannot read " + path + "/none.dbc: No such file or directory"));
    try {
        dbc::ReadFileBytes("");
        QFAIL("an empty name was read");
    } catch (const dbc::LoadError &error) {
        QVERIFY(error.usage);
    }
}

void DbcLoadTest::strictTakesEveryWarningAsAnError()
{
    const std::string path = Write(QStringLiteral("warned.dbc"), Warned).toStdString();
    const dbc::ReadResult read = dbc::LoadDbc(path, {});
    QCOMPARE(read.warnings, 1);
    QCOMPARE(read.database.messages.at(0).signalList.size(), std::size_t(1));
    QCOMPARE(Failure([&] { dbc::LoadDbc(path, {true, false}); }),
             QString::fromStdString(path + ":3:2: error: signal A lies past the 2 bytes of message M; decoded from "
                                           "frames that are long enough\n" +
                                    path + " holds 1 error (--strict-dbc takes every warning as one): refused; "
                                           "'corvane-cli dbc " + path + "' shows what was read"));
}

void DbcLoadTest::channelsComeBeforeTheirFiles_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("path");
    QTest::newRow("every channel") << "engine.dbc" << "" << "engine.dbc";
    QTest::newRow("a log's interface") << "can0=engine.dbc" << "can0" << "engine.dbc";
    QTest::newRow("dump's name of a gateway's channel") << "g0.111c1=x.dbc" << "g0.111c1" << "x.dbc";
    QTest::newRow("a gateway's channel") << "127.0.0.111/can1=body.dbc" << "127.0.0.111/can1" << "body.dbc";
    QTest::newRow("with its port") << "127.0.0.111:4100/can0=a=b.dbc" << "127.0.0.111:4100/can0" << "a=b.dbc";
    QTest::newRow("a path with '=' after a folder") << "./a=b.dbc" << "" << "./a=b.dbc";
    QTest::newRow("a folder's path with '='") << "dbc/a=b.dbc" << "" << "dbc/a=b.dbc";
    QTest::newRow("no file") << "can0=" << "can0" << "";
}

void DbcLoadTest::channelsComeBeforeTheirFiles()
{
    QFETCH(QString, argument);
    QFETCH(QString, channel);
    QFETCH(QString, path);
    const dbc::ChannelFile file = dbc::SplitChannelFile(argument.toStdString());
    QCOMPARE(QString::fromStdString(file.channel), channel);
    QCOMPARE(QString::fromStdString(file.path), path);
}

void DbcLoadTest::aChannelTakesOneFileOrTheNewOne()
{
    const std::string good = Write(QStringLiteral("good.dbc"), Good).toStdString();
    const std::string warned = Write(QStringLiteral("warned.dbc"), Warned).toStdString();
    dbc::ChannelDatabases refusing;
    QCOMPARE(refusing.Load("can0=" + good, {}).warningCount, 0);
    try {
        refusing.Load("can0=" + warned, {});
        QFAIL("two files for one channel were taken");
    } catch (const dbc::LoadError &error) {
        QVERIFY(error.usage);
        QCOMPARE(QString::fromStdString(error.what()),
                 QString::fromStdString("two files for can0 (" + good + " and " + warned + ")"));
    }
    QCOMPARE(refusing.For("can0")->path, good);

    dbc::ChannelDatabases replacing;
    replacing.Load("can0=" + good, {false, true});
    const dbc::ChannelDatabases::Entry &entry = replacing.Load("can0=" + warned, {false, true});
    QCOMPARE(replacing.For("can0"), &entry);
    QCOMPARE(entry.warningCount, 1);
    QCOMPARE(entry.warnings.size(), std::size_t(1));
    QCOMPARE(replacing.Entries().size(), std::size_t(1));
    // A refused file leaves the one it would have replaced.
    const std::string refused = Write(QStringLiteral("refused.dbc"), "abc\n").toStdString();
    QVERIFY(Failure([&] { replacing.Load("can0=" + refused, {false, true}); }).contains("refused"));
    QCOMPARE(replacing.For("can0"), &entry);
}

QTEST_GUILESS_MAIN(DbcLoadTest)
#include "tst_dbcload.moc"
