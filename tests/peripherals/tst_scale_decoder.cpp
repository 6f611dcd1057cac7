// The scale decoder on the frames scales send: positional frames with a stability character,
// stability by repeated readings, bracketed frames, weighing sequence numbers, and frames cut out of
// a network stream.
#include "common/conventions.h"
#include "peripherals/scale_decoder.h"

#include <QtTest>

using peripherals::TBalanca;

namespace {

// A decoder reading a 6-digit weight with 3 decimals at position 1 (frames "012345" = 12.345 kg).
TBalanca positional(qint16 start = 1) {
    TBalanca b;
    b.setPosicaoInicioPeso(start);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    return b;
}

// "S" stable, "N" not, one letter per frame.
QString stabilityOf(TBalanca& b, const QStringList& frames) {
    QString seen;
    for (const QString& frame : frames) {
        b.processarString(frame);
        seen += b.PesoEstavel() ? QLatin1Char('S') : QLatin1Char('N');
    }
    return seen;
}

} // namespace

class TestScaleDecoder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::setFormatSettings(common::FormatSettings{}); } // decimal comma

    void freshDecoderIsEmpty() {
        TBalanca b;
        QCOMPARE(b.Peso(), 0.0);
        QVERIFY(!b.PesoEstavel());
        QVERIFY(!b.StringProcessada());
        QCOMPARE(b.TamanhoBuffer(), qint16(0));
        QCOMPARE(b.CaracterPesoEstavel(), QString());
    }

    void stability_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("repetitions");
        QTest::addColumn<bool>("everyWeightStable");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("expected");
        const QString ten = QStringLiteral("010000");
        QTest::newRow("three repetitions: count 0, 1, 2, 3")
            << 0 << 3 << false << QStringList{ten, ten, ten, ten} << "NNNS";
        QTest::newRow("a change starts the count again")
            << 0 << 2 << false << QStringList{ten, ten, ten, "011000", "011000", "011000"} << "NNSNNS";
        QTest::newRow("no repetitions asked: never stable")
            << 0 << 0 << false << QStringList{ten, ten, ten} << "NNN";
        QTest::newRow("no repetitions asked, every weight stable")
            << 0 << 0 << true << QStringList{ten, ten, ten} << "SSS";
        QTest::newRow("character decides")
            << 1 << 0 << false << QStringList{"010000S", "010000M", "011000S", "011000"} << "SNSN";
        QTest::newRow("character mode ignores the counter")
            << 1 << 1 << false << QStringList{"010000M", "010000M", "010000M"} << "NNN";
        QTest::newRow("unknown mode: never stable") << 2 << 0 << false << QStringList{ten, "010000S"} << "NN";
        QTest::newRow("unknown mode, every weight stable") << 2 << 0 << true << QStringList{ten} << "S";
    }
    void stability() {
        QFETCH(int, mode);
        QFETCH(int, repetitions);
        QFETCH(bool, everyWeightStable);
        QFETCH(QStringList, frames);
        QFETCH(QString, expected);
        TBalanca b = positional();
        b.setUtilizaEstabilizacaoBalanca(qint16(mode));
        b.setQuantidadeVerificacoesPeso(qint16(repetitions));
        b.setUtilizaProtocoloPrt1(everyWeightStable);
        b.setPosicaoCaracterEstabilizacao(7);
        b.setCaracterPesoEstavel(QStringLiteral("S"));
        QCOMPARE(stabilityOf(b, frames), expected);
    }

    void framesOfRealScales_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("weightAt");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("stable");
        // STX, status character, 6-digit weight, CR LF.
        QTest::newRow("STX status weight, stable")
            << QStringLiteral("\x02S012345\r\n") << 3 << 3 << 12.345 << true;
        QTest::newRow("STX status weight, moving")
            << QStringLiteral("\x02M012345\r\n") << 3 << 3 << 12.345 << false;
        QTest::newRow("line breaks inside do not count")
            << QStringLiteral("\x02S01\r\n2345") << 3 << 3 << 12.345 << true;
        QTest::newRow("blank padding") << QStringLiteral("\x02S  1234") << 3 << 3 << 1.234 << true;
        QTest::newRow("display marks: one comma and a dot")
            << QStringLiteral("\x02S1.23,4") << 3 << 0 << 1234.0 << true;
    }
    void framesOfRealScales() {
        QFETCH(QString, frame);
        QFETCH(int, weightAt);
        QFETCH(int, decimals);
        QFETCH(double, weight);
        QFETCH(bool, stable);
        TBalanca b = positional(qint16(weightAt));
        b.setCasasDecimaisPeso(qint16(decimals));
        b.setUtilizaEstabilizacaoBalanca(1);
        b.setPosicaoCaracterEstabilizacao(2);
        b.setCaracterPesoEstavel(QStringLiteral("S"));
        b.processarString(frame);
        QCOMPARE(b.Peso(), weight);
        QCOMPARE(b.PesoEstavel(), stable);
        QVERIFY(b.StringProcessada());
    }

    // A weight field that cannot be read keeps the previous weight, and counts as its repetition.
    void unreadableFieldKeepsThePreviousWeight_data() {
        QTest::addColumn<QString>("frame");
        QTest::newRow("minus sign") << QStringLiteral("-10000");
        QTest::newRow("letters") << QStringLiteral("01A000");
        QTest::newRow("two commas") << QStringLiteral("1,0,00");
        QTest::newRow("blanks only") << QStringLiteral("      ");
        QTest::newRow("empty") << QString();
        QTest::newRow("binary") << QString::fromLatin1("\x00\xff\x01\x7f\x80\x1b", 6);
        QTest::newRow("huge number") << QString(400, QLatin1Char('9'));
    }
    void unreadableFieldKeepsThePreviousWeight() {
        QFETCH(QString, frame);
        TBalanca b = positional();
        if (frame.size() > 6)
            b.setTamanhoPeso(qint16(frame.size()));
        b.setQuantidadeVerificacoesPeso(1);
        b.processarString(QStringLiteral("010000"));
        QVERIFY(!b.PesoEstavel());
        b.processarString(frame);
        QCOMPARE(b.Peso(), 10.0);
        QVERIFY(b.PesoEstavel()); // the repetition made it stable
    }

    void frameLengthIsCut() {
        TBalanca b = positional(10);
        b.setTamanhoBuffer(12);
        b.processarString(QStringLiteral("ABCDEFGHI012345")); // weight field cut to "012"
        QCOMPARE(b.Peso(), 0.012);
        QVERIFY(b.StringProcessada());
        b.processarString(QStringLiteral("ABCDEFGHI09")); // 11 characters: not a frame
        QCOMPARE(b.Peso(), 0.012);
        QVERIFY(!b.StringProcessada());
    }

    void weighingSequenceNumbers() {
        TBalanca b = positional();
        b.setFormaEnvioPeso(1);
        b.setPosicaoInicioIndicadorPesagem(1);
        b.setUtilizaEstabilizacaoBalanca(1); // mode 0 without repetitions would make nothing stable
        const struct {
            const char* frame;
            double weight;
        } steps[] = {
            {"0001 012345", 0.0},    // a new weighing begins at zero
            {"0001 012345", 12.345}, // the same weighing: its weight
            {"0001 X", 12.345},      // unreadable weight: kept
            {"00X1 012400", 12.4},   // unreadable number: still the same weighing
            {"0002 013000", 0.0},    // the next weighing
            {"0002 013000", 13.0},
        };
        for (const auto& step : steps) {
            b.processarString(QString::fromLatin1(step.frame));
            QCOMPARE(b.Peso(), step.weight);
            QVERIFY(b.PesoEstavel());
            QVERIFY(b.StringProcessada());
        }
        QCOMPARE(b.vSeqPesagemAnterior, 2.0);
        QCOMPARE(b.PosicaoInicioPeso(), qint16(6)); // right after the blank that ends the number
    }

    // Without the scale's own stability flag a bracketed weight is stable only once it repeated the
    // configured number of times (counted against the weight before the frame), never with 0 checks.
    void bracketedFramesStableByRepetition() {
        TBalanca b;
        b.setProtocoloCapturaPeso(2);
        b.setUtilizaEstabilizacaoBalanca(0);
        b.setQuantidadeVerificacoesPeso(2);
        const struct {
            double weight;
            bool stable;
            bool processed;
        } steps[] = {{0.0, false, false}, {0.0, false, false}, {5.0, false, true},
                     {5.0, false, true},  {5.0, false, true},  {5.0, true, true}};
        for (const auto& step : steps) {
            b.processarString(QStringLiteral("[5.000]"));
            QCOMPARE(b.Peso(), step.weight);
            QCOMPARE(b.PesoEstavel(), step.stable);
            QCOMPARE(b.StringProcessada(), step.processed);
        }
        b.setQuantidadeVerificacoesPeso(0);
        b.processarString(QStringLiteral("[5.000]"));
        QCOMPARE(b.Peso(), 5.0);
        QVERIFY(!b.PesoEstavel());
    }

    // Bracketed frames count once the same weight came three frames running; a leading "U" marks an
    // unstable weight.
    void bracketedFrames() {
        TBalanca b;
        b.setProtocoloCapturaPeso(2);
        b.setUtilizaEstabilizacaoBalanca(1);
        const struct {
            const char* frame;
            double weight;
            bool stable;
            bool processed;
        } steps[] = {
            {"[12.345]\r\n", 0.0, true, false},
            {"[12.345]\r\n", 0.0, true, false},
            {"[12.345]\r\n", 12.345, true, true},
            // What a frame that is no reading keeps is the weight before the confirmed one: this
            // layout's previous weight trails by a frame.
            {"[12.3.45]", 0.0, true, false},  // two dots: not a frame
            {"[[12.345]]", 0.0, true, false}, // brackets inside
            {"[12U.345]", 0.0, true, false},  // "U" not leading
            {"[]", 0.0, true, false},         // nothing inside
            {"", 0.0, true, false},
            {"[U12.400]", 0.0, false, false}, // moving weight: not yet confirmed
            {"[U12.400]", 0.0, false, false},
            {"[U12.400]", 12.4, false, true},
        };
        for (const auto& step : steps) {
            b.processarString(QString::fromLatin1(step.frame));
            QVERIFY2(b.Peso() == step.weight, step.frame);
            QVERIFY2(b.PesoEstavel() == step.stable, step.frame);
            QVERIFY2(b.StringProcessada() == step.processed, step.frame);
        }
    }

    void stream_data() {
        QTest::addColumn<int>("frameLength");
        QTest::addColumn<int>("startCode");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("left");
        QTest::newRow("start at code 2, frames of 10") << 10 << 2
                                                       << QStringList{"xx",
                                                                      "\x02"
                                                                      "1234",
                                                                      "567890AB"}
                                                       << QStringList{"", "", "1234567890"} << "AB";
        QTest::newRow("text before an incomplete frame is dropped")
            << 3 << int('A') << QStringList{"xA12", "3A45", "6"} << QStringList{"", "123", "456"} << "";
        QTest::newRow("no length set: frames of 25")
            << 0 << 2 << QStringList{"\x02" + QString(24, QLatin1Char('w')), "wz"}
            << QStringList{"", QString(25, QLatin1Char('w'))} << "z";
        QTest::newRow("frames longer than the usual cap of 200")
            << 250 << 2
            << QStringList{QString(150, QLatin1Char('x')), "\x02" + QString(150, QLatin1Char('a')),
                           QString(100, QLatin1Char('b')) + "c"}
            << QStringList{"", "", QString(150, QLatin1Char('a')) + QString(100, QLatin1Char('b'))} << "c";
        QTest::newRow("no start character in the stream")
            << 10 << 2 << QStringList{"0123456789", "0123456789"} << QStringList{"", ""}
            << "01234567890123456789";
    }
    void stream() {
        QFETCH(int, frameLength);
        QFETCH(int, startCode);
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, frames);
        QFETCH(QString, left);
        TBalanca b;
        b.setTamanhoBuffer(qint16(frameLength));
        b.setCaracterInicioString(startCode);
        QStringList seen;
        for (const QString& piece : pieces)
            seen << b.geraStringLeitura(piece);
        QCOMPARE(seen, frames);
        QCOMPARE(b.StringSerial(), left);
    }

    void streamWithoutFramesStopsGrowing() {
        TBalanca b; // start character 0: a stream without NUL characters never yields a frame
        QString tail;
        for (int i = 0; i < 50; ++i) {
            const QString piece = QStringLiteral("%1 kg\r\n").arg(i, 5, 10, QLatin1Char('0'));
            QCOMPARE(b.geraStringLeitura(piece), QString());
            tail = (tail + piece).right(TBalanca::kMaximoStringSerial);
        }
        QCOMPARE(b.StringSerial(), tail); // the newest 200 characters
        // An oversized piece is cut the same way.
        QCOMPARE(b.geraStringLeitura(QString(100000, QLatin1Char('x'))), QString());
        QCOMPARE(b.StringSerial().size(), TBalanca::kMaximoStringSerial);
    }

    // A network scale's stream cut into frames and decoded, as the reading loop does.
    void streamToWeights() {
        TBalanca b = positional(2);
        b.setTamanhoBuffer(8);
        b.setCaracterInicioString(2);
        b.setUtilizaEstabilizacaoBalanca(1);
        b.setPosicaoCaracterEstabilizacao(1);
        b.setCaracterPesoEstavel(QStringLiteral("S"));
        const QString stream = QStringLiteral("\x02M011000\r\x02S012500\r\x02S012500\r");
        QList<double> weights;
        for (qsizetype i = 0; i < stream.size(); i += 5) {
            const QString frame = b.geraStringLeitura(stream.mid(i, 5));
            if (frame.isEmpty())
                continue;
            b.processarString(frame);
            weights << (b.PesoEstavel() ? b.Peso() : -b.Peso());
        }
        QCOMPARE(weights, (QList<double>{-11.0, 12.5, 12.5}));
    }
};

QTEST_GUILESS_MAIN(TestScaleDecoder)
#include "tst_scale_decoder.moc"
