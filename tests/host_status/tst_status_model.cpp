// The status model's sums: outcome and code of a box, today against since start across midnight,
// the hours of today, the cycle time percentiles and their one-hour window.

#include "status_model.h"

#include <QTest>

#include <memory>
#include <thread>

using station_status::StatusModel;
using station_status::StatusSnapshot;

namespace {

// A clock the test moves by hand.
struct ManualClock {
    // Shared with the function that clock() hands out, so moving the time after the model is built
    // changes what the model reads next.
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(QDate(2026, 3, 10), QTime(8, 0));
    StatusModel::Clock clock() const {
        return [now = now] { return *now; };
    }
    // const holds for the pointer, not for the time it points to, so a const clock can still be
    // moved.
    void set(const QDateTime& t) const { *now = t; }
    void advanceMs(qint64 ms) const { *now = now->addMSecs(ms); }
};

QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

} // namespace

class TestStatusModel : public QObject {
    Q_OBJECT

private slots:
    // A message is accepted only if the whole of it, without outer spaces, is the accepted text.
    // Otherwise the part before the first colon is the code if it looks like one, and anything
    // else is counted as OTHER.
    void classifiesBoxByMessage_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("code");
        QTest::newRow("accepted") << "Gerado Lote Entrada" << true << "";
        QTest::newRow("accepted, stray spaces") << " Gerado Lote Entrada " << true << "";
        QTest::newRow("coded") << "ERROR_0020: Peso fora da faixa" << false << "ERROR_0020";
        QTest::newRow("coded, colon in text")
            << "ERROR_0031: leitura: tempo esgotado" << false << "ERROR_0031";
        QTest::newRow("coded, space before colon") << "ERROR_0007 : sem etiqueta" << false << "ERROR_0007";
        // Starting with the accepted text is not enough, and that text before a colon is no code
        // either.
        QTest::newRow("accepted text with code after") << "Gerado Lote Entrada: x" << false << "OTHER";
        QTest::newRow("no colon") << "Falha ao gravar" << false << "OTHER";
        QTest::newRow("sentence before colon") << "Falha na balança: sem resposta" << false << "OTHER";
        QTest::newRow("empty") << "" << false << "OTHER";
        QTest::newRow("empty code") << ": texto" << false << "OTHER";
        QTest::newRow("markup as code") << "<b>x</b>: y" << false << "OTHER";
    }
    void classifiesBoxByMessage() {
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        QFETCH(QString, code);
        ManualClock clock;
        StatusModel model(clock.clock());
        model.boxDone(at(10, 8), QStringLiteral("B1"), 12.5, message, 1000);
        const StatusSnapshot s = model.snapshot();
        QVERIFY(s.lastBox.has_value());
        QCOMPARE(s.lastBox->accepted, accepted);
        QCOMPARE(s.lastBox->code, code);
        QCOMPARE(s.acceptedToday, accepted ? 1 : 0);
        QCOMPARE(s.rejectedToday, accepted ? 0 : 1);
        QCOMPARE(s.acceptedTotal, s.acceptedToday);
        QCOMPARE(s.rejectedTotal, s.rejectedToday);
        if (!accepted) {
            // The outer parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(s.rejectedTodayByCode, (QMap<QString, qint64>{{code, 1}}));
            QCOMPARE(s.rejectedTotalByCode, (QMap<QString, qint64>{{code, 1}}));
        } else {
            QVERIFY(s.rejectedTotalByCode.isEmpty());
        }
    }

    // Today's counts start over at local midnight, whether the first thing after it is a box or a
    // reader; the counts since start go on.
    void dayRollsOverAtMidnight_data() {
        QTest::addColumn<bool>("boxAfterMidnight");
        QTest::newRow("reader first") << false;
        QTest::newRow("box first") << true;
    }
    void dayRollsOverAtMidnight() {
        QFETCH(bool, boxAfterMidnight);
        ManualClock clock;
        StatusModel model(clock.clock());
        const QString bad = QStringLiteral("ERROR_0020: peso");
        const QString good = QStringLiteral("Gerado Lote Entrada");
        clock.set(at(10, 23, 58));
        model.boxDone(at(10, 23, 58), QStringLiteral("1"), 10, good, 900);
        model.boxDone(at(10, 23, 59), QStringLiteral("2"), 10, bad, 900);
        // Shows that the counts were there, so the zeros after midnight come from the change of
        // day.
        StatusSnapshot before = model.snapshot();
        QCOMPARE(before.today, QDate(2026, 3, 10));
        QCOMPARE(before.perHourToday[23].accepted, 1);
        QCOMPARE(before.perHourToday[23].rejected, 1);

        // Only the clock moves here; nothing tells the model of the new day. In the reader-first
        // case snapshot() itself must notice it.
        clock.set(at(11, 0, 1));
        if (boxAfterMidnight)
            model.boxDone(at(11, 0, 1), QStringLiteral("3"), 10, bad, 900);
        const StatusSnapshot s = model.snapshot();
        QCOMPARE(s.today, QDate(2026, 3, 11));
        QCOMPARE(s.acceptedToday, 0);
        QCOMPARE(s.rejectedToday, boxAfterMidnight ? 1 : 0);
        // value() gives 0 for a missing key, so the check holds whether the map is emptied or the
        // count is set to 0.
        QCOMPARE(s.rejectedTodayByCode.value(QStringLiteral("ERROR_0020")), boxAfterMidnight ? 1 : 0);
        QCOMPARE(s.perHourToday[23].accepted, 0);
        QCOMPARE(s.perHourToday[23].rejected, 0);
        QCOMPARE(s.perHourToday[0].rejected, boxAfterMidnight ? 1 : 0);
        // The accepted box of 23:58 stays in the total; the rejected total is 1 from 23:59, and 2
        // with the box at 00:01.
        QCOMPARE(s.acceptedTotal, 1);
        QCOMPARE(s.rejectedTotal, boxAfterMidnight ? 2 : 1);
        QCOMPARE(s.rejectedTotalByCode.value(QStringLiteral("ERROR_0020")), boxAfterMidnight ? 2 : 1);
    }

    // A box reported late, stamped with the day before, counts since start but not today.
    void boxOfEarlierDayCountsOnlySinceStart() {
        // Five seconds past midnight, so the stamp of 23:59 belongs to yesterday although it is
        // only about a minute old.
        ManualClock clock;
        clock.set(QDateTime(QDate(2026, 3, 11), QTime(0, 0, 5)));
        StatusModel model(clock.clock());
        model.boxDone(at(10, 23, 59), QStringLiteral("1"), 10, QStringLiteral("Gerado Lote Entrada"), 900);
        const StatusSnapshot s = model.snapshot();
        QCOMPARE(s.acceptedTotal, 1);
        QCOMPARE(s.acceptedToday, 0);
        for (const auto& h : s.perHourToday)
            QCOMPARE(h.accepted, 0);
    }

    void bucketsBoxesByLocalHour() {
        ManualClock clock;
        // The box at 23:59 lies ahead of this clock and is still counted, since it has the same
        // date.
        clock.set(at(10, 23, 30));
        StatusModel model(clock.clock());
        const QString good = QStringLiteral("Gerado Lote Entrada");
        const QString bad = QStringLiteral("ERROR_0003: etiqueta");
        // 00:00 and 00:59 are the two ends of hour 0, and 01:00 must already fall into hour 1.
        const QList<std::tuple<int, int, bool>> boxes = {{0, 0, true},  {0, 59, true},  {1, 0, false},
                                                         {7, 30, true}, {7, 31, false}, {7, 32, false},
                                                         {23, 59, true}};
        for (const auto& [hour, minute, ok] : boxes)
            model.boxDone(at(10, hour, minute), QString(), 1, ok ? good : bad, 1);
        // The same instant given in UTC lands in the same local hour.
        model.boxDone(at(10, 12).toUTC(), QString(), 1, good, 1);

        const StatusSnapshot s = model.snapshot();
        std::array<std::pair<qint64, qint64>, 24> expected{};
        expected[0] = {2, 0};
        expected[1] = {0, 1};
        expected[7] = {1, 2};
        expected[12] = {1, 0};
        expected[23] = {1, 0};
        for (int hour = 0; hour < 24; ++hour) {
            const auto& h = s.perHourToday[static_cast<std::size_t>(hour)];
            QVERIFY2(h.accepted == expected[hour].first && h.rejected == expected[hour].second,
                     qPrintable(QStringLiteral("hour %1: %2/%3").arg(hour).arg(h.accepted).arg(h.rejected)));
        }
        // Accepted are 00:00, 00:59, 07:30, 23:59 and the noon box given in UTC; rejected are
        // 01:00, 07:31 and 07:32.
        QCOMPARE(s.acceptedToday, 5);
        QCOMPARE(s.rejectedToday, 3);
    }

    // Nearest rank takes the sample at position ceil(p / 100 * n) of the sorted list and never a
    // value in between. For 900 and 100, p50 is position 1, so 100, and p99 is position ceil(1.98)
    // = 2, so 900.
    void cyclePercentilesAreNearestRank_data() {
        QTest::addColumn<QList<double>>("samples");
        QTest::addColumn<double>("p50");
        QTest::addColumn<double>("p99");
        QTest::newRow("one") << QList<double>{700} << 700.0 << 700.0;
        QTest::newRow("two") << QList<double>{900, 100} << 100.0 << 900.0;
        QTest::newRow("odd, unsorted") << QList<double>{5, 1, 4, 2, 3} << 3.0 << 5.0;
        QList<double> hundred;
        for (int i = 100; i >= 1; --i)
            hundred << i;
        QTest::newRow("1..100") << hundred << 50.0 << 99.0;
        // With 200 samples p99 is position 198, which is still 1000, so one slow box does not
        // show.
        QList<double> spike(199, 1000.0);
        spike << 60000;
        QTest::newRow("one slow box in 200") << spike << 1000.0 << 1000.0;
        QList<double> slow(98, 1000.0);
        slow << 50000 << 60000;
        QTest::newRow("two slow boxes in 100") << slow << 1000.0 << 50000.0;
        // The infinite sample is dropped as well, which leaves 10 and 20: p50 is position 1 and
        // p99 position 2.
        QTest::newRow("not a number and negative skipped")
            << QList<double>{qQNaN(), -5, 10, 20, qInf()} << 10.0 << 20.0;
    }
    void cyclePercentilesAreNearestRank() {
        QFETCH(QList<double>, samples);
        QFETCH(double, p50);
        QFETCH(double, p99);
        ManualClock clock;
        StatusModel model(clock.clock());
        for (double ms : samples)
            model.boxDone(*clock.now, QString(), 1, QStringLiteral("Gerado Lote Entrada"), ms);
        const StatusSnapshot s = model.snapshot();
        QVERIFY(s.cycleP50Ms && s.cycleP99Ms);
        QCOMPARE(*s.cycleP50Ms, p50);
        QCOMPARE(*s.cycleP99Ms, p99);
    }

    void cycleSamplesKeepToLastHourAndCap() {
        ManualClock clock;
        StatusModel model(clock.clock());
        const QString good = QStringLiteral("Gerado Lote Entrada");
        QVERIFY(!model.snapshot().cycleP50Ms.has_value());

        // Slow boxes early, fast ones 40 minutes later: an hour after the slow ones only the fast count.
        for (int i = 0; i < 10; ++i)
            model.boxDone(*clock.now, QString(), 1, good, 9000);
        clock.advanceMs(40 * 60 * 1000);
        for (int i = 0; i < 10; ++i)
            model.boxDone(*clock.now, QString(), 1, good, 1000);
        QCOMPARE(model.snapshot().cycleSamples, 20);
        QCOMPARE(*model.snapshot().cycleP99Ms, 9000.0);
        // 40 minutes plus 20 minutes and 1 ms puts the slow boxes just outside the hour, while the
        // fast ones are 20 minutes old.
        clock.advanceMs(20 * 60 * 1000 + 1);
        StatusSnapshot s = model.snapshot();
        QCOMPARE(s.cycleSamples, 10);
        QCOMPARE(*s.cycleP99Ms, 1000.0);
        // Now the fast boxes are 60 minutes and 1 ms old. With no samples left, the percentiles
        // are empty, not 0.
        clock.advanceMs(40 * 60 * 1000);
        s = model.snapshot();
        QCOMPARE(s.cycleSamples, 0);
        QVERIFY(!s.cycleP50Ms && !s.cycleP99Ms);

        // Within the hour, only the newest samples are kept.
        const int extra = 500;
        // The first 500 samples are the slow ones and the total exceeds the limit by exactly that
        // number, so dropping the oldest removes all of them and p99 falls to 100.
        for (int i = 0; i < int(StatusModel::kMaxCycleSamples) + extra; ++i)
            model.boxDone(*clock.now, QString(), 1, good, i < extra ? 1e6 : 100);
        s = model.snapshot();
        QCOMPARE(s.cycleSamples, int(StatusModel::kMaxCycleSamples));
        QCOMPARE(*s.cycleP99Ms, 100.0);
    }

    void keepsFactsAndLastBox() {
        ManualClock clock;
        StatusModel model(clock.clock());
        model.setLine(QStringLiteral("L3"), QStringLiteral("Linha 3 — desossa"));
        model.setSupplierMode(QStringLiteral("integrado"));
        model.setWorkstation(QStringLiteral("EST-07"));
        model.setEquipment(true, QStringLiteral("COM3 ligado"));
        model.setPrinter(false, QStringLiteral("sem resposta"));
        model.setDatabaseRoundTrip(12.5, at(10, 8, 1));
        // The times passed in are kept as given: this one is earlier than the model's start.
        model.setLastError(QStringLiteral("ERROR_0020: peso"), at(10, 7, 59));
        model.boxDone(at(10, 8), QStringLiteral("000123"), 18.25, QStringLiteral("ERROR_0020: peso"), 1500);
        // Replaces the earlier box as lastBox, and its time is the given 08:01 though the clock
        // still reads 08:00.
        model.boxDone(at(10, 8, 1), QStringLiteral("000124"), 19.5, QStringLiteral("Gerado Lote Entrada"),
                      1400);
        const StatusSnapshot s = model.snapshot();
        QCOMPARE(s.lineId, QStringLiteral("L3"));
        QCOMPARE(s.lineName, QStringLiteral("Linha 3 — desossa"));
        QCOMPARE(s.supplierMode, QStringLiteral("integrado"));
        QCOMPARE(s.workstation, QStringLiteral("EST-07"));
        QVERIFY(s.equipmentConnected);
        QCOMPARE(s.equipmentText, QStringLiteral("COM3 ligado"));
        QVERIFY(!s.printerReachable);
        QCOMPARE(s.printerText, QStringLiteral("sem resposta"));
        QCOMPARE(s.databaseRoundTripMs.value_or(-1), 12.5);
        QCOMPARE(s.databaseMeasuredAt, at(10, 8, 1));
        QCOMPARE(s.lastError, QStringLiteral("ERROR_0020: peso"));
        QCOMPARE(s.lastErrorAt, at(10, 7, 59));
        QVERIFY(s.lastBox);
        QCOMPARE(s.lastBox->boxNumber, QStringLiteral("000124"));
        QCOMPARE(s.lastBox->netKg, 19.5);
        QCOMPARE(s.lastBox->at, at(10, 8, 1));
        QCOMPARE(s.lastBox->cycleMs, 1400.0);
        QVERIFY(s.lastBox->accepted);
        QCOMPARE(s.startedAt, at(10, 8));
        QCOMPARE(s.generatedAt, at(10, 8));
    }

    // Fed from one thread while another takes snapshots: nothing is lost or torn.
    void feedAndReadFromTwoThreads() {
        StatusModel model;
        const int boxes = 20000;
        std::thread feeder([&] {
            // Every fourth box, from i = 0, is rejected: 5000 of 20000, with 15000 accepted.
            for (int i = 0; i < boxes; ++i)
                model.boxDone(QDateTime::currentDateTime(), QString::number(i), 1,
                              i % 4 ? QStringLiteral("Gerado Lote Entrada") : QStringLiteral("ERROR_0001: x"),
                              i % 100);
        });
        qint64 seen = 0;
        // The results are gathered in flags because a failed QVERIFY would return while the feeder
        // is still running, and destroying a joinable std::thread ends the program.
        bool monotonic = true, consistent = true;
        while (seen < boxes) {
            const StatusSnapshot s = model.snapshot();
            // Counts must not fall between snapshots; seen still holds the sum of the one before.
            monotonic = monotonic && s.acceptedTotal + s.rejectedTotal >= seen;
            // All rejections here carry one code, so a snapshot taken halfway through boxDone
            // could show the total and the count by code one apart.
            consistent =
                consistent && s.rejectedTotal == s.rejectedTotalByCode.value(QStringLiteral("ERROR_0001"));
            seen = s.acceptedTotal + s.rejectedTotal;
        }
        feeder.join();
        QVERIFY(monotonic);
        QVERIFY(consistent);
        const StatusSnapshot s = model.snapshot();
        // Totals are compared rather than today's counts, so a run across midnight does not
        // matter.
        QCOMPARE(s.acceptedTotal, qint64(boxes * 3 / 4));
        QCOMPARE(s.rejectedTotal, qint64(boxes / 4));
    }
};

// The model needs no windows, so the guiless main with a QCoreApplication is enough and no display
// is required.
QTEST_GUILESS_MAIN(TestStatusModel)
#include "tst_status_model.moc"
