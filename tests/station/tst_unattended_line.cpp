// The line with nobody at the keyboard: a label printer that is down and comes back, and a plant
// database another program keeps locked. The station runs on demo line 03 with its line equipment
// simulated over a real loopback socket; the plant database (a real file, or a real server) is locked
// by a second connection.
#include "../labels/raw_listener.h"
#include "labels/label_generator.h"
#include "line_three_station.h"
#include "module/module_library.h"
#include "station/main_table_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using namespace station;

namespace {

// A second connection to the plant that holds it locked, as another program's long write: the file
// locked whole; on the server every table of the plant, in one open transaction (the cluster's login
// may lock them all).
class TravaDoBanco {
public:
    TravaDoBanco(const QString& planta, bool servidor) : m_banco(QStringLiteral("Trava")) {
        m_banco.open(planta);
        if (!servidor) {
            m_banco.execute(QStringLiteral("begin exclusive"));
            return;
        }
        m_banco.execute(QStringLiteral("begin"));
        m_banco.execute(QStringLiteral(
            "do $$ declare t record; begin "
            "for t in select schemaname, tablename from pg_tables where schemaname like 'zolta%' loop "
            "execute format('lock table %I.%I in access exclusive mode', t.schemaname, t.tablename); "
            "end loop; end $$"));
    }
    ~TravaDoBanco() { soltar(); }
    void soltar() {
        if (m_travado)
            m_banco.execute(QStringLiteral("commit"));
        m_travado = false;
    }

private:
    db::TDatabase m_banco;
    bool m_travado = true;
};

} // namespace

class TestUnattendedLine : public TesteNaLinhaTres {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("ClientName", "ESTACAO-TESTE");
        // A statement gives up on a lock after 200 ms, so that a box meets the stall at once.
        qputenv("STATION_DB_BUSY_TIMEOUT_MS", "200");
        shell::CarregarModulo();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }
    void init() { abrirPlanta(); }
    void cleanup() {
        fecharPlanta();
        qunsetenv("STATION_DB_STALL_SECONDS");
    }

    // With the label printer down every box is still stocked and answered as the line expects,
    // and its label is recorded as not printed: in the day's list, in the window's count, with
    // the printer's failure. Once the printer is back, each label comes out again by its box number
    // (and the box the line sends again prints its own), and nothing stays pending.
    void labelsOfAPrinterThatIsDownArePrintedOnceItIsBack() {
        const quint16 portaImpressora = portaLivre();
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = "
                                "'tcp://127.0.0.1:%1'")
                     .arg(portaImpressora));
        iniciarNaLinhaTres();
        TF_ProducaoAutomatizada& janela = *m_estacao->janela;
        const QStringList leituras{leitura("1001", "100037", "12", "20800"),
                                   leitura("1001", "100038", "12", "20900"),
                                   leitura("1001", "100039", "12", "21000")};
        QStringList caixas;
        for (const QString& texto : leituras) {
            QCOMPARE(enviar(texto), QStringLiteral("200: Transação OK"));
            QCOMPARE(ultimo().mensagem, kAceita);
            caixas << ultimo().numeroCaixa.asString();
        }
        const db::ResultSet pendentes = m_estacao->host().execute(
            QStringLiteral("select numero_caixa, tentativas, motivo from zolta_pcp.etiqueta_caixa_pendente "
                           "order by id_lote_entrada"));
        QCOMPARE(pendentes.rows.size(), size_t(3));
        for (size_t i = 0; i < 3; ++i) {
            QCOMPARE(pendentes.rows[i][0].asString(), caixas.at(int(i)));
            QCOMPARE(pendentes.rows[i][1].asInteger(), 1);
            QVERIFY2(pendentes.rows[i][2].asString().contains(QString::number(portaImpressora)),
                     qPrintable(pendentes.rows[i][2].asString()));
        }
        // The day's list marks each box, and the window counts them.
        janela.btnatualizarClick();
        const TMainTableModel& lista = *janela.cxGrid1DBTableView1;
        int marcadas = 0;
        for (int linha = 0; linha < lista.rowCount(); ++linha)
            if (!lista.valor(linha, QStringLiteral("ETIQUETA_PENDENTE")).isNull()) {
                ++marcadas;
                QCOMPARE(lista.data(lista.index(linha, 0), Qt::BackgroundRole).value<QColor>(),
                         TMainTableModel::corEtiquetaPendente());
            }
        QCOMPARE(marcadas, 3);
        QCOMPARE(janela.lblEtiquetasPendentes->text(), QStringLiteral("Etiquetas pendentes: 3"));

        // Still down: a reprint fails, counted, and the label stays pending.
        const auto reimprimir = [&](const QString& caixa) {
            janela.edtCaixaReimpressao->setText(caixa);
            janela.btnReimprimir->click();
            if (!QTest::qWaitFor([&] { return !janela.reimprimindo(); }, 20000))
                return QStringLiteral("(still printing)");
            return janela.lblReimpressao->text();
        };
        QVERIFY(reimprimir(caixas.at(0))
                    .startsWith(QStringLiteral("Etiqueta da caixa %1 não impressa: ").arg(caixas.at(0))));
        QCOMPARE(valor(QStringLiteral("select tentativas from zolta_pcp.etiqueta_caixa_pendente "
                                      "where numero_caixa = '%1'")
                           .arg(caixas.at(0)))
                     .asInteger(),
                 2);
        QCOMPARE(reimprimir(QStringLiteral("999999")),
                 QStringLiteral("A caixa 999999 não tem etiqueta pendente"));

        // A label another printing holds (the station's own, or another window's) is not printed
        // twice at once; a hold that ran out (its station died) is free again.
        executar(QStringLiteral("update zolta_pcp.etiqueta_caixa_pendente set reservada_ate = sysdate + 1 "
                                "where numero_caixa = '%1'")
                     .arg(caixas.at(1)));
        QCOMPARE(reimprimir(caixas.at(1)),
                 QStringLiteral("A etiqueta da caixa %1 já está sendo impressa").arg(caixas.at(1)));
        executar(QStringLiteral("update zolta_pcp.etiqueta_caixa_pendente set reservada_ate = sysdate - 1 "
                                "where numero_caixa = '%1'")
                     .arg(caixas.at(1)));

        // The printer is back where it was.
        RawListener impressora(portaImpressora);
        QCOMPARE(reimprimir(caixas.at(0)),
                 QStringLiteral("Etiqueta da caixa %1 reimpressa").arg(caixas.at(0)));
        QCOMPARE(reimprimir(caixas.at(1)),
                 QStringLiteral("Etiqueta da caixa %1 reimpressa").arg(caixas.at(1)));
        QCOMPARE(contar(QStringLiteral("zolta_pcp.etiqueta_caixa_pendente")), 1);
        QTRY_COMPARE(janela.lblEtiquetasPendentes->text(), QStringLiteral("Etiquetas pendentes: 1"));
        // After a restart the line sends the last box again (its answer was lost): its label is
        // printed now.
        pararEsperando();
        m_equipamento.reset();
        iniciarNaLinhaTres();
        QCOMPARE(enviar(leituras.at(2)), QStringLiteral("200: Transação OK"));
        QVERIFY(impressora.waitFor(3));
        for (int i = 0; i < 3; ++i) {
            const QString rotulo = QString::fromUtf8(impressora.payloads().at(size_t(i)));
            QVERIFY2(rotulo.startsWith(QStringLiteral("^XA")) && rotulo.contains(caixas.at(i)),
                     qPrintable(rotulo));
        }
        QCOMPARE(contar(QStringLiteral("zolta_pcp.etiqueta_caixa_pendente")), 0);
        QCOMPARE(contar(QStringLiteral("zolta_pcp.lote_entrada")), 3);
        QTRY_COMPARE(m_estacao->janela->lblEtiquetasPendentes->text(),
                     QStringLiteral("Etiquetas pendentes: 0"));
    }

    // A plant database made before pending labels were kept: its boxes are stocked and labelled as
    // before, the log telling that the label could not be kept as pending.
    // After an outage one action prints every pending label of the workstation, each once: not a
    // label another printing holds, nor another workstation's. While the printer is still down the
    // first failure leaves the rest pending, untried.
    void everyPendingLabelOfTheWorkstationIsReprintedInOneAction() {
        const quint16 portaImpressora = portaLivre();
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = "
                                "'tcp://127.0.0.1:%1'")
                     .arg(portaImpressora));
        iniciarNaLinhaTres();
        TF_ProducaoAutomatizada& janela = *m_estacao->janela;
        QStringList caixas;
        for (const char* preEtiqueta : {"100037", "100038", "100039", "100040"}) {
            QCOMPARE(enviar(leitura("1001", QString::fromLatin1(preEtiqueta), "12", "20800")),
                     QStringLiteral("200: Transação OK"));
            caixas << ultimo().numeroCaixa.asString();
        }
        janela.btnatualizarClick();
        QCOMPARE(janela.btnReimprimirPendentes->text(), QStringLiteral("Reimprimir pendentes (4)"));
        const auto reimprimirTodas = [&] {
            janela.btnReimprimirPendentes->click();
            if (!QTest::qWaitFor([&] { return !janela.reimprimindo(); }, 30000))
                return QStringLiteral("(still printing)");
            return janela.lblReimpressao->text();
        };
        const QString aindaFora = reimprimirTodas();
        QVERIFY2(aindaFora.startsWith(
                     QStringLiteral("Etiquetas pendentes reimpressas: 0; continuam pendentes: 4 (Etiqueta da "
                                    "caixa %1 não impressa: ")
                         .arg(caixas.at(0))),
                 qPrintable(aindaFora));
        QCOMPARE(valor(QStringLiteral("select sum(tentativas) from zolta_pcp.etiqueta_caixa_pendente"))
                     .asInteger(),
                 5);

        // The second box's label is being printed elsewhere; the fourth is another workstation's.
        executar(QStringLiteral("update zolta_pcp.etiqueta_caixa_pendente set reservada_ate = sysdate + 1 "
                                "where numero_caixa = '%1'")
                     .arg(caixas.at(1)));
        executar(QStringLiteral("update zolta_pcp.etiqueta_caixa_pendente set nome_terminal = 'OUTRA' "
                                "where numero_caixa = '%1'")
                     .arg(caixas.at(3)));
        RawListener impressora(portaImpressora);
        QCOMPARE(reimprimirTodas(), QStringLiteral("Etiquetas pendentes reimpressas: 2"));
        QVERIFY(impressora.waitFor(2));
        QTRY_COMPARE(janela.btnReimprimirPendentes->text(), QStringLiteral("Reimprimir pendentes (1)"));
        // The hold ran out: printed now, and nothing twice.
        executar(QStringLiteral("update zolta_pcp.etiqueta_caixa_pendente set reservada_ate = null "
                                "where numero_caixa = '%1'")
                     .arg(caixas.at(1)));
        QCOMPARE(reimprimirTodas(), QStringLiteral("Etiquetas pendentes reimpressas: 1"));
        QVERIFY(impressora.waitFor(3));
        QCOMPARE(impressora.payloads().size(), size_t(3));
        for (int i = 0; i < 3; ++i)
            QVERIFY(QString::fromUtf8(impressora.payloads().at(size_t(i)))
                        .contains(caixas.at(i == 0   ? 0
                                            : i == 1 ? 2
                                                     : 1)));
        QCOMPARE(
            valor(QStringLiteral("select numero_caixa from zolta_pcp.etiqueta_caixa_pendente")).asString(),
            caixas.at(3));
        QTRY_COMPARE(janela.btnReimprimirPendentes->text(), QStringLiteral("Reimprimir pendentes (0)"));
    }

    void aPlantWithoutThePendingLabelTableStillPrints() {
        RawListener impressora;
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = '%1'")
                     .arg(impressora.url()));
        m_estacao->dono().execute(QStringLiteral("drop table zolta_pcp.etiqueta_caixa_pendente"));
        iniciarNaLinhaTres();
        QCOMPARE(enviar(leitura("1001", "100037", "12", "20800")), QStringLiteral("200: Transação OK"));
        QCOMPARE(ultimo().mensagem, kAceita);
        QVERIFY(impressora.waitFor(1));
        QVERIFY(QString::fromUtf8(impressora.payloads().at(0)).contains(ultimo().numeroCaixa.asString()));
        QCOMPARE(contar(QStringLiteral("zolta_pcp.producao_automatica")), 1);
    }

    // A database locked for a while: the box waits, says so, and is stocked once the lock goes; a
    // lock that outlasts the stall bound gives the box up (answered, its record kept and written
    // when the database is back) and the line goes on by itself.
    void aLockedDatabaseMakesTheBoxWaitThenGivesItUp() {
        qputenv("STATION_DB_STALL_SECONDS", "30");
        iniciarNaLinhaTres();
        TF_ProducaoAutomatizada& janela = *m_estacao->janela;

        {
            TravaDoBanco trava(m_estacao->planta(), m_plant.server());
            m_equipamento->enviar(leitura("1001", "100037", "12", "20800").toLatin1());
            QTRY_VERIFY_WITH_TIMEOUT(
                janela.edtprogresso->text().startsWith(QStringLiteral("Banco de dados indisponível")), 10000);
            QTest::qWait(1500);
            QVERIFY(m_equipamento->respostas().isEmpty());
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_equipamento->respostas().size(), qsizetype(1), 10000);
        QCOMPARE(m_equipamento->respostas().constLast(), QStringLiteral("200: Transação OK"));
        QCOMPARE(ultimo().mensagem, kAceita);

        // Past the bound (restarted with one second of it).
        pararEsperando();
        m_equipamento.reset();
        qputenv("STATION_DB_STALL_SECONDS", "1");
        iniciarNaLinhaTres();
        const QString abandonada = leitura("1001", "100038", "12", "20900");
        {
            TravaDoBanco trava(m_estacao->planta(), m_plant.server());
            const QString resposta = enviar(abandonada);
            QVERIFY2(
                resposta.startsWith(QStringLiteral("400: Banco de dados indisponível: caixa não gravada")),
                qPrintable(resposta));
            QVERIFY(m_estacao->janela->emExecucao());
            QVERIFY(m_estacao->janela->threadAtual());
        }
        // The database is back: the next box is stocked, and the given-up box's record follows it.
        QCOMPARE(enviar(leitura("1001", "100039", "12", "21000")), QStringLiteral("200: Transação OK"));
        QTRY_COMPARE(valor(QStringLiteral("select count(*) from zolta_pcp.producao_automatica "
                                          "where string_plc = '%1' and id_lote_entrada is null "
                                          "and mensagem_erro like 'Banco de dados indisponível%'")
                               .arg(abandonada))
                         .asInteger(),
                     1);
        QCOMPARE(contar(QStringLiteral("zolta_pcp.lote_entrada")), 2);
        // The same box sent again is weighed as new: nothing of it was kept.
        QCOMPARE(enviar(abandonada), QStringLiteral("200: Transação OK"));
        QCOMPARE(contar(QStringLiteral("zolta_pcp.lote_entrada")), 3);
    }

    // Releasing the module while a label run waits for its printer: the release waits for the run
    // and frees its generator, and the host's event loop runs on afterwards with nothing of the run
    // left queued.
    void releaseWaitsForALabelRunAndFreesIt() {
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = "
                                "'tcp://127.0.0.1:%1'")
                     .arg(portaLivre()));
        std::unique_lock impressoraOcupada(labels::SecaoCriticaImpressao());
        labels::TEtiqueta etiqueta;
        etiqueta.imprimeTesteira = true;
        etiqueta.qtdEtiquetas = 1;
        etiqueta.numeroCaixa = QStringLiteral("0000");
        etiqueta.idLayoutImpressao = 1;
        const auto conclusao =
            labels::TGeraEtiquetaTesteira::CriarEtq(etiqueta, false, labels::TAvisosGeracao::SemEspera);
        QTest::qWait(200);
        QVERIFY(!conclusao->FprocessoTerminado());
        QCOMPARE(labels::GeradoresVivos(), 1);
        // The printer frees itself a moment into the release.
        QTimer::singleShot(300, [&] { impressoraOcupada.unlock(); });
        shell::LiberarModulo();
        QVERIFY(conclusao->FprocessoTerminado());
        QVERIFY(conclusao->terminoSolicitado());
        QCOMPARE(labels::GeradoresVivos(), 0);
        QTest::qWait(200);
        shell::CarregarModulo();
    }
};

QTEST_MAIN(TestUnattendedLine)
#include "tst_unattended_line.moc"
