// The demo's controller line as the demo runs it: the controller's OPC UA server (node-opcua), the
// host launcher running the station on line 01, and the line simulator playing the line's unused
// pre-labels through the controller's tags, good and bad. Every box played ends as exactly one
// production record, each good one as a stock entry with its label.
#include "../labels/raw_listener.h"
#include "../opc/opc_server_process.h"
#include "db/database.h"
#include "demo_plant.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TestControllerLinePrograms : public QObject {
    Q_OBJECT

    DemoPlant m_plant;

    static void executar(const QString& caminho, const QString& sql) {
        db::TDatabase banco(QStringLiteral("Preparo"));
        banco.open(caminho);
        banco.execute(sql);
    }
    static qint64 contar(const QString& caminho, const QString& sql) {
        db::TDatabase banco(QStringLiteral("Conferencia"));
        banco.open(caminho, db::TDatabase::OpenMode::ReadOnly);
        return banco.execute(sql).rows.at(0).at(0).asInteger();
    }
    static void iniciar(QProcess& processo, const QString& programa, const QStringList& argumentos) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        processo.setProcessEnvironment(ambiente);
        processo.start(programa, argumentos);
    }

private slots:
    void boxesOfTheDemoControllerLineEndToEnd() {
        opctest::ServidorOpc servidor{QStringLiteral(OPC_TEST_DIR)};
        const QString falta = servidor.faltando();
        QVERIFY2(falta.isEmpty(), qPrintable(falta));
        QVERIFY(servidor.iniciar());
        RawListener impressora;
        const QString caminho = m_plant.freshCopy();
        executar(caminho, QStringLiteral("update zolta_pcp.parametro_balanca set plc_tag_server = '%1', "
                                         "porta_impressora_1 = '%2'")
                              .arg(servidor.endereco(), impressora.url()));
        const qint64 registrosAntes =
            contar(caminho, QStringLiteral("select count(*) from zolta_pcp.producao_automatica"));
        const qint64 estoqueAntes =
            contar(caminho, QStringLiteral("select count(*) from zolta_pcp.lote_entrada"));

        QProcess estacao;
        iniciar(estacao, QStringLiteral(STATION_HOST_FILE),
                {"--database", caminho, "--workstation", "ESTACAO-TESTE", "--line", "1", "--start",
                 "--run-for", "25", "--summary"});
        // Every third box bad: a data tag holding a letter, or the same data raised twice.
        QProcess simulador;
        iniciar(simulador, QStringLiteral(LINESIM_FILE),
                {"controller", "--opc", servidor.endereco(), "--tags", "Linha01", "--from-database", caminho,
                 "--line", "1", "--bad-every", "3", "--faults", "letter,twice", "--interval", "100",
                 "--take-timeout", "1500"});
        QVERIFY(QTest::qWaitFor([&] { return simulador.state() == QProcess::NotRunning; }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return estacao.state() == QProcess::NotRunning; }, 60000));
        const QString saidaSimulador = QString::fromUtf8(simulador.readAllStandardOutput());
        const QString saidaEstacao = QString::fromUtf8(estacao.readAllStandardOutput());
        QVERIFY2(estacao.exitCode() == 0, qPrintable(QString::fromUtf8(estacao.readAllStandardError())));

        // "summary: 10 of 10 boxes played, 7 good, 3 with faults (letter 2, twice 1); 10 answer(s), 1 not
        // taken"
        static const QRegularExpression resumo(
            QStringLiteral("summary: (\\d+) of (\\d+) boxes played, (\\d+) good, \\d+ with faults \\(letter "
                           "(\\d+), twice (\\d+)\\); "
                           "(\\d+) answer\\(s\\), (\\d+) not taken"));
        const QRegularExpressionMatch numeros = resumo.match(saidaSimulador);
        QVERIFY2(numeros.hasMatch(), qPrintable(saidaSimulador));
        const int jogadas = numeros.captured(1).toInt();
        const int boas = numeros.captured(3).toInt();
        const int letras = numeros.captured(4).toInt();
        const int repetidas = numeros.captured(5).toInt();
        QCOMPARE(numeros.captured(2).toInt(), jogadas);
        QVERIFY(jogadas >= 6 && letras >= 1 && repetidas >= 1);
        // Each box taken once; the data raised again was left for the simulator to lower.
        QCOMPARE(numeros.captured(6).toInt(), jogadas);
        QCOMPARE(numeros.captured(7).toInt(), repetidas);

        // One record per box; the letters failed with ERROR_9997, the rest stocked with a label.
        QCOMPARE(contar(caminho, QStringLiteral("select count(*) from zolta_pcp.producao_automatica")) -
                     registrosAntes,
                 qint64(jogadas));
        QCOMPARE(contar(caminho, QStringLiteral("select count(*) from zolta_pcp.producao_automatica "
                                                "where mensagem_erro like 'ERROR_9997%'")),
                 qint64(letras));
        const qint64 estocadas =
            contar(caminho, QStringLiteral("select count(*) from zolta_pcp.lote_entrada")) - estoqueAntes;
        QCOMPARE(estocadas, qint64(boas + repetidas));
        QCOMPARE(
            contar(caminho, QStringLiteral("select count(*) from zolta_pcp.producao_automatica "
                                           "where id_lote_entrada is not null and id_linha_producao = 1")),
            estocadas);
        QVERIFY(QTest::qWaitFor([&] { return impressora.payloads().size() >= size_t(estocadas); }, 10000));
        QVERIFY2(saidaEstacao.contains(QStringLiteral("Caixas lidas: %1\n").arg(jogadas)),
                 qPrintable(saidaEstacao));
    }
};

QTEST_GUILESS_MAIN(TestControllerLinePrograms)
#include "tst_controller_line_programs.moc"
