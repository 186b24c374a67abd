// SPDX-License-Identifier: GPL-3.0-or-later
// The README's table of the dissector's fields against the fields that the
// dissector registers in Wireshark (tshark -G fields): a filter written from
// the table works, and no field goes unexplained.
#include "Tshark.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The names in the first cell of each row of the README's field table
// (`ferrix.can.id`; `ferrix.config.canN.btr0` for both channels).
QStringList ReadmeFields()
{
    QFile readme(QStringLiteral(README));
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression name(QStringLiteral("`(ferrix\\.[a-z0-9_.N]+)`"));
    QStringList names;
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("| `ferrix.")))
            continue;
        const QString firstCell = line.section(QLatin1Char('|'), 1, 1);
        for (const QRegularExpressionMatch &match : name.globalMatch(firstCell)) {
            const QString field = match.captured(1);
            if (field.contains(QLatin1String(".canN")))
                names << QString(field).replace(QLatin1String(".canN"), QLatin1String(".can0"))
                      << QString(field).replace(QLatin1String(".canN"), QLatin1String(".can1"));
            else
                names << field;
        }
    }
    return names;
}

} // namespace

class TestDissectorFields : public QObject {
    Q_OBJECT
private slots:
    void readmeNamesEveryField();
};

void TestDissectorFields::readmeNamesEveryField()
{
    const QStringList documented = ReadmeFields();
    QVERIFY2(!documented.isEmpty(), "no field table found in " README);
    wiresharktest::Tshark tshark(wiresharktest::Tshark::ScriptOption);
    const QStringList registered = tshark.RegisteredFields(QStringLiteral("ferrix"));
    QVERIFY2(!registered.isEmpty(), qPrintable(tshark.Failure()));
    QStringList unknown;
    for (const QString &field : documented)
        if (!registered.contains(field))
            unknown << field;
    QStringList unexplained;
    for (const QString &field : registered)
        if (!documented.contains(field))
            unexplained << field;
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("the README names fields that do not exist: ")
                                               + unknown.join(QLatin1String(", "))));
    QVERIFY2(unexplained.isEmpty(), qPrintable(QStringLiteral("the README's table lacks: ")
                                                   + unexplained.join(QLatin1String(", "))));
}

QTEST_GUILESS_MAIN(TestDissectorFields)
#include "tst_dissector_fields.moc"
