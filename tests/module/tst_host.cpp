// The host launcher as a program: it opens the plant database, leaves its session rows, loads the
// module beside it, opens the station and releases everything; failures end it with their own code.
// The summary of a run, over the production records written meanwhile.
#include "../labels/raw_listener.h"
#include "common/conventions.h"
#include "db/query.h"
#include "demo_plant.h"
#include "free_port.h"
#include "run_summary.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTcpSocket>

class TestHost : public QObject {
    Q_OBJECT

    DemoPlant m_plant;

    struct Run {
        int exitCode = -1;
        QString out, err;
    };
    Run runHost(const QStringList& arguments, const QString& program = QStringLiteral(STATION_HOST_FILE),
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        QProcess host;
        QProcessEnvironment env = environment;
        env.insert("QT_QPA_PLATFORM", "offscreen");
        host.setProcessEnvironment(env);
        host.start(program, arguments);
        if (!host.waitForFinished(60000))
            host.kill();
        return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
                QString::fromUtf8(host.readAllStandardOutput()),
                QString::fromUtf8(host.readAllStandardError())};
    }
    static qint64 count(const QString& path, const QString& sql) {
        db::TDatabase database(QStringLiteral("Check"));
        database.open(path, db::TDatabase::OpenMode::ReadOnly);
        return database.execute(sql).rows.at(0).at(0).asInteger();
    }

    // Line 03's equipment connecting to the station's server once it listens.
    static bool connectEquipment(QTcpSocket& equipment, quint16 port) {
        const QDeadlineTimer deadline(20000);
        while (equipment.state() != QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            equipment.abort();
            equipment.connectToHost(QHostAddress::LocalHost, port);
            if (!equipment.waitForConnected(250))
                QTest::qWait(100);
        }
        return equipment.state() == QAbstractSocket::ConnectedState;
    }
    // One message, and the station's whole answer to it.
    static QByteArray send(QTcpSocket& equipment, const QByteArray& message) {
        equipment.write(message);
        QByteArray answer;
        while (!answer.contains(": ") && equipment.waitForReadyRead(10000))
            answer += equipment.readAll();
        while (equipment.waitForReadyRead(200))
            answer += equipment.readAll();
        return answer;
    }
    static void execute(const QString& path, const QString& sql) {
        db::TDatabase database(QStringLiteral("Prepare"));
        database.open(path);
        database.execute(sql);
    }
    // The host running line 03 for six seconds, its equipment served on `port`, with the summary.
    static void startOnLineThree(QProcess& host, const QString& path, quint16 port) {
        execute(path, QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = %1 "
                                     "where id_linha_producao = 3")
                          .arg(port));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(STATION_HOST_FILE),
                   {"--database", path, "--workstation", "ESTACAO-TESTE", "--line", "3", "--start",
                    "--run-for", "6", "--summary"});
    }

    // The station on line 03 stocks the boxes of these readings while its label printer (a network
    // printer on printerPort) is down. True when each was answered "200" and the host ended 0; its
    // output (or what went wrong) in `out`.
    bool stockWithThePrinterDown(const QString& path, quint16 printerPort, const QList<QByteArray>& readings,
                                 QString* out) {
        execute(path, QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = "
                                     "'tcp://127.0.0.1:%1'")
                          .arg(printerPort));
        const quint16 stationPort = portaLivre();
        QProcess host;
        startOnLineThree(host, path, stationPort);
        QTcpSocket equipment;
        if (!connectEquipment(equipment, stationPort)) {
            *out = QStringLiteral("the station's server did not answer");
            return false;
        }
        for (const QByteArray& reading : readings) {
            const QByteArray answer = send(equipment, reading);
            if (!answer.startsWith("200: ")) {
                *out = QString::fromUtf8(answer);
                return false;
            }
        }
        const bool ended = host.waitForFinished(60000);
        *out = QString::fromUtf8(host.readAllStandardOutput());
        return ended && host.exitCode() == 0;
    }

private slots:
    void initTestCase() { common::setFormatSettings(common::FormatSettings{}); }

    void runsTheStationAndReleasesTheModule() {
        const QString path = m_plant.freshCopy();
        const Run run = runHost({"--database", path, "--company", "1", "--language", "3", "--workstation",
                                 "ESTACAO-TESTE", "--run-for", "1"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QString::fromUtf8("Estação encerrada.")));
        QCOMPARE(count(path, "select count(*) from zolta.zolta_session"), 0); // the module took its rows
    }

    void choosesTheLineStartsTheStationAndSavesItsPicture() {
        // The line's reader and scale are not there: their warnings are answered and it runs on.
        const QString picture = m_plant.folder() + "/station.png";
        const Run run = runHost({"--database", m_plant.freshCopy(), "--workstation", "ESTACAO-TESTE",
                                 "--line", "4", "--start", "--run-for", "3", "--screenshot", picture});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(
            run.out.contains(QString::fromUtf8("Linha selecionada: LINHA 04 - BALANÇA E LEITOR DE CÓDIGO.")),
            qPrintable(run.out));
        QVERIFY2(run.out.contains(QString::fromUtf8("Situação da estação: ERP Disponível - Aguardando...")),
                 qPrintable(run.out));
        QImage image(picture);
        QVERIFY(!image.isNull() && image.width() > 0);

        // A line the user may not run, or no line number at all, is a bad option.
        QCOMPARE(runHost({"--database", m_plant.freshCopy(), "--line", "99", "--run-for", "1"}).exitCode, 4);
        QCOMPARE(runHost({"--database", m_plant.freshCopy(), "--line", "quatro", "--run-for", "1"}).exitCode,
                 4);
    }

    void summaryOfTheBoxesOfTheRun() {
        // Line 03's equipment connects to the station's server, here on a free port.
        const QString path = m_plant.freshCopy();
        const quint16 port = portaLivre();
        QVERIFY(port != 0);
        QProcess host;
        startOnLineThree(host, path, port);

        // The equipment reports a reader timeout once the station listens: one rejected box.
        QTcpSocket equipment;
        QVERIFY(connectEquipment(equipment, port));
        const QByteArray answer = send(equipment, "ERRO1");
        QVERIFY2(answer.startsWith("400: ERROR_0024"), answer.constData());

        QVERIFY(host.waitForFinished(60000));
        const QString out = QString::fromUtf8(host.readAllStandardOutput());
        QVERIFY2(host.exitCode() == 0, qPrintable(QString::fromUtf8(host.readAllStandardError())));
        // The demo's earlier records (one of them the same code) are not the run's.
        QVERIFY2(out.contains(QString::fromUtf8("Estação encerrada.\n\n"
                                                "== Resumo da execução ==\n"
                                                "Caixas lidas: 1\n"
                                                "Aceitas: 0 (caixas gravadas: 0, 0,000 kg)\n"
                                                "Rejeitadas: 1\n"
                                                "  ERROR_0024: Timeout do leitor (ERRO1) Torfresma ... 1\n")),
                 qPrintable(out));
    }

    // A box stocked while the label printer was down: the summary counts its label as not
    // printed, and the launcher prints it again by its box number once the printer is back.
    void aLabelNotPrintedIsReprintedByItsBoxNumber() {
        const QString path = m_plant.freshCopy();
        const quint16 printerPort = portaLivre();
        QString out;
        QVERIFY2(stockWithThePrinterDown(path, printerPort, {"0000010010000100037R1012%20800g"}, &out),
                 qPrintable(out));
        const QString box = [&] {
            db::TDatabase database(QStringLiteral("Check"));
            database.open(path, db::TDatabase::OpenMode::ReadOnly);
            return database
                .execute(QStringLiteral("select numero_caixa from zolta_pcp.etiqueta_caixa_pendente"))
                .rows.at(0)
                .at(0)
                .asString();
        }();
        QVERIFY2(out.contains(QStringLiteral("Etiquetas não impressas: 1 (pendentes para reimpressão, a "
                                             "primeira da caixa %1)")
                                  .arg(box)),
                 qPrintable(out));

        // Still down: the launcher says so and ends with its own code.
        Run run = runHost({"--database", path, "--workstation", "ESTACAO-TESTE", "--reprint", box});
        QCOMPARE(run.exitCode, 5);
        QVERIFY2(
            run.out.contains(QStringLiteral("Reimpressão: Etiqueta da caixa %1 não impressa: ").arg(box)),
            qPrintable(run.out));

        RawListener printer(printerPort);
        run = runHost({"--database", path, "--workstation", "ESTACAO-TESTE", "--reprint", box});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("Reimpressão: Etiqueta da caixa %1 reimpressa").arg(box)),
                 qPrintable(run.out));
        QVERIFY(printer.waitFor(1));
        QVERIFY(QString::fromUtf8(printer.payloads().at(0)).contains(box));
        QCOMPARE(count(path, QStringLiteral("select count(*) from zolta_pcp.etiqueta_caixa_pendente")), 0);
        run = runHost({"--database", path, "--workstation", "ESTACAO-TESTE", "--reprint", box});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(
            run.out.contains(QStringLiteral("Reimpressão: A caixa %1 não tem etiqueta pendente").arg(box)),
            qPrintable(run.out));
        QCOMPARE(printer.payloads().size(), size_t(1));
    }

    // After an outage every pending label of the workstation is printed again by one command, also
    // with the service's configuration (which starts a line): the reprint is a run of its own.
    void everyPendingLabelIsReprintedByOneCommand() {
        const QString path = m_plant.freshCopy();
        const quint16 printerPort = portaLivre();
        QString out;
        QVERIFY2(stockWithThePrinterDown(
                     path, printerPort,
                     {"0000010010000100037R1012%20800g", "0000010010000100038R1012%20900g"}, &out),
                 qPrintable(out));
        QCOMPARE(count(path, QStringLiteral("select count(*) from zolta_pcp.etiqueta_caixa_pendente")), 2);

        QTemporaryDir folder;
        const QString config = folder.filePath(QStringLiteral("station.conf"));
        {
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                QStringLiteral("[station]\ndatabase=%1\nworkstation=ESTACAO-TESTE\nline=3\nstart=true\n")
                    .arg(path)
                    .toUtf8());
        }
        // Still down: the first fails, the rest stay pending without each waiting for the printer.
        Run run = runHost({"--config", config, "--reprint-pending"});
        QCOMPARE(run.exitCode, 5);
        QVERIFY2(run.out.contains(QStringLiteral("Reimpressão: Etiquetas pendentes reimpressas: 0; continuam "
                                                 "pendentes: 2")),
                 qPrintable(run.out + run.err));
        QCOMPARE(count(path, QStringLiteral("select sum(tentativas) from zolta_pcp.etiqueta_caixa_pendente")),
                 3);

        RawListener printer(printerPort);
        run = runHost({"--config", config, "--reprint-pending"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("Reimpressão: Etiquetas pendentes reimpressas: 2")),
                 qPrintable(run.out + run.err));
        QVERIFY(printer.waitFor(2));
        QCOMPARE(count(path, QStringLiteral("select count(*) from zolta_pcp.etiqueta_caixa_pendente")), 0);
        // Nothing left: nothing printed twice.
        run = runHost({"--config", config, "--reprint-pending"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("Reimpressão: Etiquetas pendentes reimpressas: 0")),
                 qPrintable(run.out));
        QCOMPARE(printer.payloads().size(), size_t(2));
    }

    void summaryOfTheRecordsWrittenAfterTheStart_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("summary");
        QTest::newRow("nothing written") << QStringList()
                                         << QString::fromUtf8("== Resumo da execução ==\n"
                                                              "Caixas lidas: 0\n"
                                                              "Aceitas: 0 (caixas gravadas: 0, 0,000 kg)\n"
                                                              "Rejeitadas: 0\n");
        // Stock entry 503 belongs to a record of before the start; 501 is named by two of the run's.
        QTest::newRow("accepted, rejected and failed")
            << QStringList{"insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso) values "
                           "(501, '501', 18.5)",
                           "insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso) "
                           "values (502, '502', 1200.125)",
                           "insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso) values "
                           "(503, '503', 7)",
                           "update zolta_pcp.producao_automatica set id_lote_entrada = 503 where "
                           "id_producao_automatica = 1",
                           "insert into zolta_pcp.producao_automatica (id_producao_automatica, "
                           "mensagem_erro, id_lote_entrada) "
                           "values (1001, 'Gerado Lote Entrada', 501), "
                           "(1002, 'ERROR_0009: Peso acima do permitido', null), "
                           "(1003, 'Gerado Lote Entrada', 502), "
                           "(1004, 'ERROR_0024: Timeout do leitor (ERRO1) Torfresma', null), "
                           "(1005, 'ERROR_0024: Timeout do leitor (ERRO1) Torfresma, de novo', null), "
                           "(1006, null, null), "
                           "(1007, '', null), "
                           "(1008, 'Falha ao gravar: database is locked', 501)"}
            << QString::fromUtf8("== Resumo da execução ==\n"
                                 "Caixas lidas: 8\n"
                                 "Aceitas: 2 (caixas gravadas: 2, 1.218,625 kg)\n"
                                 "Rejeitadas: 3\n"
                                 "  ERROR_0024: Timeout do leitor (ERRO1) Torfresma ... 2\n"
                                 "  ERROR_0009: Peso acima do permitido ... 1\n"
                                 "Falhas: 3\n"
                                 "  (sem mensagem) ... 2\n"
                                 "  Falha ao gravar: database is locked ... 1\n");
        // Boxes weighed into two lots; one pulled as a sample in the run, one pulled before it (read
        // again in the run, it is no sample of the run).
        QTest::newRow("separation lots")
            << QStringList{"insert into zolta_pcp.lote_separacao (id_lote_separacao, data_lote, "
                           "sequencial_produto, sequencia_lote) values (1, trunc(sysdate), 5, 1), "
                           "(2, trunc(sysdate), 5, 2)",
                           "update zolta_pcp.pre_etiqueta set id_lote_separacao = 1, amostra = 'S', "
                           "amostra_automatica = 1 where id_pre_etiqueta in (100025, 100028)",
                           "update zolta_pcp.pre_etiqueta set id_lote_separacao = 1 where id_pre_etiqueta = "
                           "100026",
                           "update zolta_pcp.pre_etiqueta set id_lote_separacao = 2 where id_pre_etiqueta = "
                           "100027",
                           "insert into zolta_pcp.producao_automatica (id_producao_automatica, "
                           "id_pre_etiqueta, "
                           "mensagem_erro) values (1001, 100025, 'ERROR_0020: Caixa selecionada para "
                           "amostra.'), "
                           "(1002, 100026, 'Gerado Lote Entrada'), "
                           "(1003, 100027, 'ERROR_0018: Coleta de amostra não realizada!'), "
                           "(1004, 100028, 'ERROR_0018: Coleta de amostra não realizada!'), "
                           "(1005, 100029, 'ERROR_0009: Peso acima do permitido')"}
            << QString::fromUtf8("== Resumo da execução ==\n"
                                 "Caixas lidas: 5\n"
                                 "Aceitas: 1 (caixas gravadas: 0, 0,000 kg)\n"
                                 "Rejeitadas: 4\n"
                                 "  ERROR_0018: Coleta de amostra não realizada! ... 2\n"
                                 "  ERROR_0009: Peso acima do permitido ... 1\n"
                                 "  ERROR_0020: Caixa selecionada para amostra. ... 1\n"
                                 "Lotes de separação: 2 (amostras retiradas: 1)\n");
    }
    void summaryOfTheRecordsWrittenAfterTheStart() {
        QFETCH(QStringList, statements);
        QFETCH(QString, summary);
        db::TDatabase database(QStringLiteral("Summary"));
        database.open(m_plant.freshCopy());
        // The demo's own records (rejected boxes) are before the start and left out.
        const qint64 start = host::lastProductionRecord(database);
        QVERIFY(start > 0);
        for (const QString& statement : statements)
            database.execute(statement);
        QCOMPARE(host::runSummary(database, start), summary);
    }

    void theSummaryTellsWhereTheLabelsWent() {
        db::TDatabase database(QStringLiteral("Summary"));
        database.open(m_plant.freshCopy());
        const qint64 start = host::lastProductionRecord(database);
        database.execute(
            "update zolta_pcp.parametro_balanca set porta_impressora_1 = ' tcp://127.0.0.1:9100 '");
        QVERIFY(host::runSummary(database, start, QStringLiteral("estacao-teste"))
                    .endsWith(QString::fromUtf8("Etiquetas: impressora da estação ESTACAO-TESTE em "
                                                "tcp://127.0.0.1:9100\n")));
        QVERIFY(host::runSummary(database, start, QStringLiteral("outra"))
                    .endsWith(QString::fromUtf8("Etiquetas: impressora da estação OUTRA em (sem porta)\n")));
    }

    void failuresEndWithTheirOwnCode() {
        Run run = runHost({"--database", m_plant.folder() + "/nao-existe.db", "--run-for", "1"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QString::fromUtf8("Banco de dados indisponível")));

        // Headless with no end set, nobody could ever close the station.
        run = runHost({"--database", m_plant.freshCopy()});
        QCOMPARE(run.exitCode, 4);

        const QString path = m_plant.freshCopy();
        {
            db::TDatabase database(QStringLiteral("Prepare"));
            database.open(path);
            database.execute("create table zolta.zolta_session_antiga as select * from zolta.zolta_session");
            database.execute("drop table zolta.zolta_session");
            // A view that no engine writes through (a distinct one).
            database.execute(
                "create view zolta.zolta_session as select distinct * from zolta.zolta_session_antiga");
        }
        // The host writes its rows through the view and fails: no session table to write.
        run = runHost({"--database", path, "--run-for", "1"});
        QCOMPARE(run.exitCode, 2);

        // A host program without the module beside it.
        const QString lonely = m_plant.folder() + "/station_host";
        QVERIFY(QFile::copy(STATION_HOST_FILE, lonely));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_LIBRARY_PATH", QFileInfo(STATION_HOST_FILE).absolutePath());
        run = runHost({"--database", m_plant.freshCopy(), "--run-for", "1"}, lonely, env);
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.err.contains(QString::fromUtf8("Não foi possível carregar o módulo")));
    }

    void errorsTheModuleShowsAreAnsweredAndCounted() {
        // A language the host cannot give and a role the host routine refuses would need a server;
        // a session table the module cannot delete from shows the same path: the module reports,
        // the host answers the error window and ends with code 1.
        const QString path = m_plant.freshCopy();
        {
            db::TDatabase database(QStringLiteral("Prepare"));
            database.open(path);
            // Each engine raises the trigger's failure its own way.
            if (m_plant.server()) {
                database.execute("create function zolta.sessao_protegida() returns trigger language plpgsql "
                                 "as $$ begin raise exception 'sessão protegida'; end $$");
                database.execute("create trigger sessao_protegida before delete on zolta.zolta_session "
                                 "for each row execute function zolta.sessao_protegida()");
            } else {
                database.execute(
                    "create trigger zolta.sessao_protegida before delete on zolta__zolta_session "
                    "begin select raise(abort, 'sessão protegida'); end");
            }
        }
        const Run run = runHost({"--database", path, "--run-for", "1"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QString::fromUtf8("Erro: sessão protegida")), qPrintable(run.err));
    }
};

QTEST_MAIN(TestHost)
#include "tst_host.moc"
