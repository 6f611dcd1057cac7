// One plant on two engines: the same line traffic played against the demo plant on a file and on a
// private PostgreSQL server must give the same station. Line 03 runs products 1005 (separation lots
// with samples), 1001 and 1007 (a record-and-field layout), with faulty boxes among them; the
// answers the line got, the production records, stock entries, lots, pre-labels, pending labels and
// the label bytes are compared between the two runs. Only what the clock puts into a run differs
// (creation times, the time of day printed on a label) and the session's user (the file has no
// logins); that is blanked on both sides.
#include "../db/postgresql_cluster.h"
#include "../labels/raw_listener.h"
#include "common/conventions.h"
#include "db/database.h"
#include "db/plant_schema.h"
#include "free_port.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>

namespace {

// What one run left: each part as lines of text, comparable between engines.
struct Run {
    QStringList answers;
    QMap<QString, QStringList> tables;
    QStringList labels;
};

// The tables a box writes, each in its key's order. Keys and box numbers come from sequences that
// start alike on both engines, so they are compared too.
const char* const kTables[][2] = {
    {"zolta_pcp.producao_automatica", "id_producao_automatica"},
    {"zolta_pcp.lote_entrada", "id_lote_entrada"},
    {"zolta_pcp.lote_separacao", "id_lote_separacao"},
    {"zolta_pcp.pre_etiqueta", "id_pre_etiqueta"},
    {"zolta_pcp.etiqueta_caixa_pendente", "id_lote_entrada"},
    {"zolta_pcp.item_tabela_pcp", "id_item_tabela_pcp"},
};

// The user a row names is the session's: on the file the name the host gives, on the server the
// login (the demo plant gives each its lines).
bool namesTheSessionUser(const QString& column) {
    return column.startsWith(QLatin1String("usuario_")) || column.startsWith(QLatin1String("user_"));
}

// A moment a row was written carries the clock's time of day, which two runs never share: its day
// is compared, its time blanked. Whole days (production, expiry, slaughter dates) are compared whole.
QString cellText(const QString& column, const db::Value& value) {
    if (value.isNull())
        return QStringLiteral("<null>");
    if (namesTheSessionUser(column))
        return QStringLiteral("<usuario>");
    if (value.kind() == db::ValueKind::DateTime) {
        const double days = value.dateTime().days;
        return common::shortDateText(days) +
               (days != std::floor(days) ? QStringLiteral("_<hora>") : QString());
    }
    return value.asString();
}

QStringList tableLines(db::TDatabase& database, const QString& table, const QString& key) {
    const db::ResultSet result =
        database.execute(QStringLiteral("select * from %1 order by %2").arg(table, key));
    QStringList lines;
    for (const auto& row : result.rows) {
        QStringList cells;
        for (std::size_t i = 0; i < row.size(); ++i)
            cells << result.columns[i].name.toLower() + QLatin1Char('=') +
                         cellText(result.columns[i].name.toLower(), row[i]);
        lines << cells.join(QLatin1Char(' '));
    }
    return lines;
}

// A label with the time of day it was printed blanked (the date is the run's day on both).
QString labelText(const QByteArray& bytes) {
    static const QRegularExpression timeOfDay(QStringLiteral("\\b\\d\\d:\\d\\d(:\\d\\d)?\\b"));
    return QString::fromLatin1(bytes).replace(timeOfDay, QStringLiteral("<hora>"));
}

void start(QProcess& process, const QString& program, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
}

} // namespace

class TestEnginesCompared : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    PostgresqlCluster m_cluster;

    // The demo plant on `location`, its line 03 on `stationPort`, its labels to `printer`.
    static void prepare(const QString& location, quint16 stationPort, const QString& printer) {
        db::TDatabase database(QStringLiteral("Preparo"));
        database.open(location);
        db::createPlantSchema(database);
        db::loadDemoPlant(database, QStringLiteral("ESTACAO-TESTE"));
        // The production day is the calendar day at any hour the test runs.
        database.execute(QStringLiteral("update zolta_pcp.parametros set hora_inicio_dia = '00:00'"));
        database.execute(QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = %1 "
                                        "where id_linha_producao = 3")
                             .arg(stationPort));
        database.execute(
            QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = '%1'").arg(printer));
        // The demo's pre-labels of 1007 count as used; the simulator plays them as new ones.
        database.execute(QStringLiteral("update zolta_pcp.pre_etiqueta set data_criacao = null "
                                        "where sequencial_produto = 7"));
    }

    // Plays line 03's unused pre-labels, every fourth with a fault, against a station on `location`.
    static bool play(const QString& location, Run& run, QString* failure) {
        RawListener printer;
        const quint16 stationPort = portaLivre();
        prepare(location, stationPort, printer.url());

        QProcess station;
        start(station, QStringLiteral(STATION_HOST_FILE),
              {"--database", location, "--workstation", "ESTACAO-TESTE", "--line", "3", "--start",
               "--service"});
        QProcess line;
        start(line, QStringLiteral(LINESIM_FILE),
              {"torfresma", "--connect", QStringLiteral("127.0.0.1:%1").arg(stationPort), "--from-database",
               location, "--line", "3", "--bad-every", "4", "--faults", "erro1,garble,erro3", "--interval",
               "150", "--start-delay", "3000", "--linger", "3000"});
        const bool played = line.waitForFinished(180000);
        ::kill(static_cast<pid_t>(station.processId()), SIGTERM);
        const bool stopped = station.waitForFinished(90000);
        const QString lineOutput = QString::fromUtf8(line.readAllStandardOutput());
        if (!played || !stopped || station.exitCode() != 0) {
            *failure = QStringLiteral("line %1, station %2 (%3): %4\n%5")
                           .arg(played)
                           .arg(stopped)
                           .arg(station.exitCode())
                           .arg(QString::fromUtf8(station.readAllStandardError()).right(3000), lineOutput);
            return false;
        }
        // The simulator prints each answer it got as "[time] answer TEXT".
        static const QRegularExpression answer(QStringLiteral("^\\[[^]]*\\] answer (.*)$"));
        for (const QString& text : lineOutput.split(QLatin1Char('\n')))
            if (const QRegularExpressionMatch match = answer.match(text); match.hasMatch())
                run.answers << match.captured(1);

        db::TDatabase database(QStringLiteral("Conferencia"));
        database.open(location, db::TDatabase::OpenMode::ReadOnly);
        for (const auto& table : kTables)
            run.tables[QString::fromLatin1(table[0])] =
                tableLines(database, QString::fromLatin1(table[0]), QString::fromLatin1(table[1]));
        const qint64 stocked = database.execute(QStringLiteral("select count(*) from zolta_pcp.lote_entrada"))
                                   .rows.at(0)
                                   .at(0)
                                   .asInteger();
        if (!QTest::qWaitFor([&] { return printer.payloads().size() >= std::size_t(stocked); }, 10000))
            qWarning("%lld boxes stocked, %zu labels printed", stocked, printer.payloads().size());
        for (const QByteArray& label : printer.payloads())
            run.labels << labelText(label);
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        QString error;
        QVERIFY2(m_cluster.start(&error), qPrintable(error));
    }

    void theSameLineGivesTheSameStationOnBothEngines() {
        Run onFile, onServer;
        QString failure;
        QVERIFY2(play(m_folder.filePath(QStringLiteral("plant.db")), onFile, &failure), qPrintable(failure));
        QVERIFY2(play(m_cluster.url(), onServer, &failure), qPrintable(failure));

        // The run did what it is meant to cover: accepted and rejected boxes, samples, every product.
        QVERIFY2(onFile.answers.size() >= 40, qPrintable(onFile.answers.join('\n')));
        QVERIFY(onFile.answers.filter(QStringLiteral("200")).size() >= 20);
        QVERIFY(onFile.answers.filter(QStringLiteral("ERROR_0020")).size() >= 2);
        const QStringList& stock = onFile.tables[QStringLiteral("zolta_pcp.lote_entrada")];
        for (const char* product :
             {"sequencial_produto=1 ", "sequencial_produto=5 ", "sequencial_produto=7 "})
            QVERIFY2(!stock.filter(QLatin1String(product)).isEmpty(), product);
        // Every label out, none pending (1007's record-and-field layout among them).
        QVERIFY(onFile.tables[QStringLiteral("zolta_pcp.etiqueta_caixa_pendente")].isEmpty());
        QCOMPARE(onFile.labels.size(), stock.size() + onFile.answers.filter(QStringLiteral("400")).size());

        QCOMPARE(onServer.answers, onFile.answers);
        for (auto table = onFile.tables.cbegin(); table != onFile.tables.cend(); ++table) {
            const QStringList& other = onServer.tables[table.key()];
            QCOMPARE(other.size(), table.value().size());
            for (int i = 0; i < other.size(); ++i) {
                // The cells that differ, when any.
                const QStringList fileCells = table.value()[i].split(QLatin1Char(' '));
                const QStringList serverCells = other[i].split(QLatin1Char(' '));
                QStringList differences;
                for (int c = 0; c < std::min(fileCells.size(), serverCells.size()); ++c)
                    if (fileCells[c] != serverCells[c])
                        differences << fileCells[c] + QStringLiteral(" | ") + serverCells[c];
                QVERIFY2(other[i] == table.value()[i],
                         qPrintable(QStringLiteral("%1, row %2 (file | server): %3")
                                        .arg(table.key())
                                        .arg(i)
                                        .arg(differences.join(QStringLiteral("; ")))));
            }
        }
        QCOMPARE(onServer.labels.size(), onFile.labels.size());
        for (int i = 0; i < onFile.labels.size(); ++i)
            QVERIFY2(onServer.labels[i] == onFile.labels[i],
                     qPrintable(QStringLiteral("label %1\n  file:   %2\n  server: %3")
                                    .arg(i)
                                    .arg(onFile.labels[i], onServer.labels[i])));
    }
};

QTEST_GUILESS_MAIN(TestEnginesCompared)
#include "tst_engines_compared.moc"
