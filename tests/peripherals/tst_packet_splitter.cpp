// The packet splitter on streams as devices deliver them: pieces cut anywhere, noise around packets,
// start and stop texts kept or dropped.
#include "peripherals/packet_splitter.h"

#include <QBuffer>
#include <QtTest>

using peripherals::TSeparadorPacotes;

// Configures a TSeparadorPacotes with a start text, a stop text and whether to keep them, feeds it
// pieces, and checks both the packets it emits and the text left in pendente(). The table covers
// the combinations of markers, the next two tests the kMaximoPendente bound and recovery after it,
// and the last one reading from an attached QIODevice. Settings are made before the first piece
// arrives, and packets come out during receber, so no test waits for an event loop.
class TestPacketSplitter : public QObject {
    Q_OBJECT

private slots:
    void packets_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("include");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<QString>("pending");
        // "000123" is complete only when the third piece brings the "\n" of its stop text; "56"
        // has no stop text yet and stays pending.
        QTest::newRow("stop only, pieces cut anywhere")
            << ""
            << "\r\n"
            << false << QStringList{"0001", "23\r", "\n0004\r\n56"} << QStringList{"000123", "0004"} << "56";
        // The literals are split after \x02 because a hex escape takes in every hex digit that
        // follows, so "\x02A1" would be read as one code.
        QTest::newRow("start and stop, noise dropped") << "\x02"
                                                       << "\x03" << false
                                                       << QStringList{"noise\x02"
                                                                      "A1\x03zz\x02"
                                                                      "B",
                                                                      "2\x03"}
                                                       << QStringList{"A1", "B2"} << "";
        // The last \x02 already opens the next packet, so it stays pending while the "x" before
        // the first one is dropped.
        QTest::newRow("start and stop kept in the packet")
            << "\x02"
            << "\r" << true << QStringList{"x\x02S012345\r\x02"} << QStringList{"\x02S012345\r"} << "\x02";
        // Both markers straddle a cut: the "<" that ends "ab<" has to be kept as a possible start
        // although the text before it is noise.
        QTest::newRow("start text cut in two")
            << "<<"
            << ">>" << false << QStringList{"ab<", "<12>", ">"} << QStringList{"12"} << "";
        // "#34" comes out only when the "#" of the second piece arrives, and "#5" stays pending
        // because nothing has followed it.
        QTest::newRow("start only: a packet ends where the next begins")
            << "#"
            << "" << true << QStringList{"#12#34", "#5"} << QStringList{"#12", "#34"} << "#5";
        QTest::newRow("neither: each piece is a packet")
            << ""
            << "" << false << QStringList{"ab", "c"} << QStringList{"ab", "c"} << "";
        // The lengths are given because the text begins with a NUL, which would otherwise end it
        // at once.
        QTest::newRow("bytes keep their codes")
            << ""
            << "\n"
            << false << QStringList{QString::fromLatin1("\x00\xe7\xff\n", 4)}
            << QStringList{QString::fromLatin1("\x00\xe7\xff", 3)} << "";
    }
    void packets() {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(bool, include);
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, packets);
        QFETCH(QString, pending);
        TSeparadorPacotes splitter;
        splitter.setStringInicio(start);
        splitter.setStringFim(stop);
        splitter.setIncluirStrings(include);
        QStringList seen;
        connect(&splitter, &TSeparadorPacotes::pacote, this, [&seen](const QString& p) { seen << p; });
        for (const QString& piece : pieces)
            splitter.receber(piece.toLatin1());
        QCOMPARE(seen, packets);
        QCOMPARE(splitter.pendente(), pending);
    }

    // A device that never sends the stop text cannot make the pending text grow without end.
    void endlessPacketIsDropped() {
        TSeparadorPacotes splitter;
        splitter.setStringInicio(QStringLiteral("\x02"));
        splitter.setStringFim(QStringLiteral("\x03"));
        QSignalSpy packets(&splitter, &TSeparadorPacotes::pacote);
        splitter.receber("\x02");
        for (int i = 0; i < 100; ++i)
            splitter.receber(QByteArray(100, 'x'));
        QVERIFY(splitter.pendente().size() <= TSeparadorPacotes::kMaximoPendente);
        // A new start text must work after the drop; the single packet "ok" also shows that none
        // of the 10,000 fill characters came out.
        splitter.receber("\x02ok\x03");
        QCOMPARE(packets.count(), 1);
        QCOMPARE(packets.at(0).at(0).toString(), QStringLiteral("ok"));
    }

    void theTailOfAnEndlessPacketIsNoPacket() {
        TSeparadorPacotes splitter; // stop text only: nothing marks where a packet begins
        splitter.setStringFim(QStringLiteral("\r\n"));
        QSignalSpy packets(&splitter, &TSeparadorPacotes::pacote);
        splitter.receber(QByteArray(TSeparadorPacotes::kMaximoPendente + 1, '9'));
        // This still belongs to the dropped packet, whose stop text comes cut in two. Only after
        // that "\n" is the splitter at a known boundary, so "12345" must not pass for a packet.
        splitter.receber("12345\r");
        splitter.receber("\nREAL\r\n");
        QCOMPARE(packets.count(), 1);
        QCOMPARE(packets.at(0).at(0).toString(), QStringLiteral("REAL"));
    }

    void readsFromItsDevice() {
        QBuffer device;
        device.open(QIODevice::ReadWrite);
        TSeparadorPacotes splitter;
        splitter.setStringFim(QStringLiteral(";"));
        splitter.setDispositivo(&device);
        QSignalSpy packets(&splitter, &TSeparadorPacotes::pacote);
        device.write("A;B");
        device.seek(0);
        emit device.readyRead();
        QCOMPARE(packets.count(), 1);
        QCOMPARE(packets.at(0).at(0).toString(), QStringLiteral("A"));
        splitter.setDispositivo(nullptr); // detached: the device is no longer read
        device.write(";C;");
        // The first three bytes were read before, so the new ones start at 3. Were the device
        // still attached, "B" and "C" would now come out and the count would be 3.
        device.seek(3);
        emit device.readyRead();
        QCOMPARE(packets.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPacketSplitter)
#include "tst_packet_splitter.moc"
