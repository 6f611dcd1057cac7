// The text helpers of the peripherals: digits of a text, tolerant number reading in both decimal
// conventions, the work directory.
#include "common/conventions.h"
#include "peripherals/text_helpers.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace peripherals;

class TestTextHelpers : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { common::setFormatSettings(common::FormatSettings{}); }

    void onlyDigits() {
        QCOMPARE(SomenteNumeros(QStringLiteral("a1-2.3 ,4x\x02"
                                               "5")),
                 QStringLiteral("12345"));
        QCOMPARE(SomenteNumeros(QString::fromUtf8("²³١")), QString()); // other scripts' digits are not 0-9
        QCOMPARE(SomenteNumeros(QString()), QString());
    }

    void textToNumber_data() {
        QTest::addColumn<QChar>("decimalSeparator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("comma: thousands dots dropped") << QChar(',') << "1.234,5" << 1234.5;
        QTest::newRow("comma: pre-label digits") << QChar(',') << "0000012345" << 12345.0;
        QTest::newRow("comma: letters") << QChar(',') << "12A4" << -1.0;
        QTest::newRow("comma: empty") << QChar(',') << "" << -1.0;
        QTest::newRow("dot: thousands commas dropped") << QChar('.') << "1,234.5" << 1234.5;
        QTest::newRow("dot: pre-label digits") << QChar('.') << "0000012345" << 12345.0;
        QTest::newRow("dot: letters") << QChar('.') << "abc" << -1.0;
    }
    void textToNumber() {
        QFETCH(QChar, decimalSeparator);
        QFETCH(QString, text);
        QFETCH(double, number);
        common::FormatSettings settings;
        settings.decimalSeparator = decimalSeparator;
        settings.thousandSeparator =
            decimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        common::setFormatSettings(settings);
        QCOMPARE(TextoParaNumero(text, -1), number);
    }

    void workDirectory() {
        QTemporaryDir temporary;
        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
        const QString first = DiretorioTrabalho();
        const QString second = DiretorioTrabalho(); // already there: the same, no failure
        if (previous.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previous);
        QCOMPARE(first, temporary.path() + QStringLiteral("/BRENVORA/"));
        QCOMPARE(second, first);
        QVERIFY(QFileInfo(first).isDir());
    }

    void oneBasedCopy_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside") << 2 << 3 << "bcd";
        QTest::newRow("runs past the end") << 5 << 9 << "e";
        QTest::newRow("before the first") << 0 << 2 << "ab";
        QTest::newRow("past the end") << 6 << 1 << "";
        QTest::newRow("no count") << 1 << 0 << "";
        QTest::newRow("negative count") << 1 << -3 << "";
    }
    void oneBasedCopy() {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(Copiar(QStringLiteral("abcde"), start, count), expected);
    }
};

QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_text_helpers.moc"
