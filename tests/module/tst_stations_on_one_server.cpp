// Four stations, each a process of its own running its own line, against one PostgreSQL server: the
// lines weigh the same products on the same production date, so their boxes go into the same
// separation lots, and the server restarts while the boxes flow. Afterwards statements check what
// the plant database holds: every box once, box numbers, lot numbers and lot positions unique, each
// lot weighing what its boxes weigh, every label out.
#include "../db/postgresql_cluster.h"
#include "db/errors.h"
#include "db/plant_schema.h"
#include "db/query.h"
#include "free_port.h"
#include "program_group.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

namespace {

// Line 03 of the demo plant and three lines made like it, each with its station's workstation.
constexpr int kLinhas[] = {3, 5, 6, 7};
constexpr int kCaixasPorLinhaNova = 70;
constexpr int kSegundosDasEstacoes = 150;

QString estacao(int linha) {
    return QStringLiteral("ESTACAO-%1").arg(linha, 2, 10, QLatin1Char('0'));
}

struct Resultado {
    int jogadas = 0;
    int aceitas = 0;
    int rejeitadas = 0;
};

// What the simulator said: boxes played, and the answers "200" and "400" it was given (counted in
// the text, since two answers may come in one read).
Resultado lerSimulador(const QString& saida) {
    Resultado r;
    const QRegularExpression resumo(QStringLiteral("summary: (\\d+) of \\d+ boxes played"));
    if (const auto m = resumo.match(saida); m.hasMatch())
        r.jogadas = m.captured(1).toInt();
    r.aceitas = static_cast<int>(saida.count(QStringLiteral("200: Transação OK")));
    r.rejeitadas = static_cast<int>(saida.count(QStringLiteral("400: ERROR_")));
    return r;
}

} // namespace

class TestStationsOnOneServer : public QObject {
    Q_OBJECT

    PostgresqlCluster m_cluster;
    std::unique_ptr<db::TDatabase> m_db;
    QTemporaryDir m_pasta;
    QMap<int, quint16> m_portas;

    GrupoDeProgramas m_estacoes, m_simuladores;

    // Keeps the programs' output for a failed run (the folder then stays).
    void guardarSaidas() {
        m_pasta.setAutoRemove(false);
        gravarSaidas(QDir(m_pasta.path()), {&m_estacoes, &m_simuladores});
        qWarning("the programs' output is in %s", qPrintable(m_pasta.path()));
    }

    qint64 contar(const QString& sql) { return m_db->execute(sql).rows.at(0).at(0).asInteger(); }

    // Rows of `tabela` chosen by `onde`, written again with the columns changed as `mudancas` say.
    void copiar(const QString& tabela, const QString& onde, const QString& mudancas) {
        m_db->execute(
            QStringLiteral("create temp table copia as select * from %1 where %2").arg(tabela, onde));
        m_db->execute(QStringLiteral("update copia set %1").arg(mudancas));
        m_db->execute(QStringLiteral("insert into %1 select * from copia").arg(tabela));
        m_db->execute(QStringLiteral("drop table copia"));
    }

    // Lines 05 to 07 as line 03 is (line equipment that connects over TCP), each with its order of
    // the day for the same products as line 03's, its pre-labels, and its station's workstation.
    void prepararLinhas() {
        for (const int linha : kLinhas) {
            m_portas[linha] = portaLivre();
            if (linha != 3) {
                copiar(QStringLiteral("zolta_pcp.linha_producao"), QStringLiteral("id_linha_producao = 3"),
                       QStringLiteral(
                           "id_linha_producao = %1, descricao = 'LINHA %2 - ESTEIRA COM SERVIDOR TCP'")
                           .arg(linha)
                           .arg(linha, 2, 10, QLatin1Char('0')));
                for (const char* tabela : {"usuario_linha_producao", "linha_producao_processo"})
                    copiar(QStringLiteral("zolta_pcp.") + QLatin1String(tabela),
                           QStringLiteral("id_linha_producao = 3"),
                           QStringLiteral("id_%1 = %2, id_linha_producao = %2")
                               .arg(QLatin1String(tabela))
                               .arg(linha));
                copiar(QStringLiteral("zolta_pcp.turno_linha_producao"),
                       QStringLiteral("id_linha_producao = 3"),
                       QStringLiteral("id_turno_linha_producao = id_turno_linha_producao + %1, "
                                      "id_linha_producao = %2")
                           .arg((linha - 3) * 10)
                           .arg(linha));
                const int ordem = 10 + linha;
                copiar(QStringLiteral("zolta_pcp.tabela_pcp"), QStringLiteral("id_tabela_pcp = 4"),
                       QStringLiteral("id_tabela_pcp = %1, id_linha_producao = %2").arg(ordem).arg(linha));
                copiar(
                    QStringLiteral("zolta_pcp.item_tabela_pcp"), QStringLiteral("id_tabela_pcp = 4"),
                    QStringLiteral("id_item_tabela_pcp = id_item_tabela_pcp - 400 + %1, id_tabela_pcp = %2")
                        .arg(ordem * 100)
                        .arg(ordem));
                copiar(QStringLiteral("zolta_pcp.historico_horas_tabela_pcp"),
                       QStringLiteral("id_tabela_pcp = 4"),
                       QStringLiteral("id_historico_horas_tabela_pcp = %1, id_tabela_pcp = %1").arg(ordem));
                // Mostly boxes of the product whose destination separates lots, one in five of a
                // product without lots.
                m_db->execute(
                    QStringLiteral(
                        "insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, "
                        "  id_linha_producao, sequencial_produto, data_emissao, amostra, amostra_automatica, "
                        "  ultima_etiqueta_lote) "
                        "select n, 'A' || n, lpad(cast(p.codigo_produto as varchar(9)), 9, '0') || "
                        "       lpad(cast(n as varchar(10)), 10, '0'), :linha, "
                        "       p.sequencial_produto, trunc(sysdate) - 1, 'N', 0, 0 "
                        "  from (select :base + g n, case when mod(g, 5) = 0 then 1 else 5 end produto "
                        "          from generate_series(1, :caixas) g) s "
                        "  join zolta_ven.produto p on p.sequencial_produto = s.produto"),
                    {{QStringLiteral("linha"), db::Value(linha)},
                     {QStringLiteral("base"), db::Value(200000 + linha * 1000)},
                     {QStringLiteral("caixas"), db::Value(kCaixasPorLinhaNova)}});
                copiar(QStringLiteral("zolta_pcp.parametro_balanca"),
                       QStringLiteral("estacao = '%1'").arg(estacao(3)),
                       QStringLiteral("id_parametro_balanca = %1, estacao = '%2'")
                           .arg(10 + linha)
                           .arg(estacao(linha)));
            }
            m_db->execute(QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = :porta "
                                         "where id_linha_producao = :linha"),
                          {{QStringLiteral("porta"), db::Value(m_portas[linha])},
                           {QStringLiteral("linha"), db::Value(linha)}});
            m_db->execute(
                QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = :arquivo "
                               "where estacao = :estacao"),
                {{QStringLiteral("arquivo"), db::Value(m_pasta.filePath(estacao(linha) + ".prn"))},
                 {QStringLiteral("estacao"), db::Value(estacao(linha))}});
        }
    }

    // The test's own statements, which meet the restart too.
    qint64 contarMesmoSeIndisponivel(const QString& sql) {
        try {
            return contar(sql);
        } catch (const db::DatabaseUnavailableError&) {
            return -1;
        }
    }

private slots:
    void initTestCase() {
        QString erro;
        QVERIFY2(m_cluster.start(&erro), qPrintable(erro));
        m_db = std::make_unique<db::TDatabase>(QStringLiteral("Teste"));
        m_db->open(m_cluster.url());
        db::createPlantSchema(*m_db);
        db::loadDemoPlant(*m_db, estacao(3));
        prepararLinhas();
    }
    void cleanup() {
        if (QTest::currentTestFailed())
            guardarSaidas();
    }
    void cleanupTestCase() {
        for (auto* grupo : {&m_simuladores, &m_estacoes})
            for (ProgramaDoTeste& p : *grupo)
                if (p.processo->state() != QProcess::NotRunning) {
                    p.processo->kill();
                    p.processo->waitForFinished(10000);
                }
        m_db.reset();
        m_cluster.stop();
    }

    void fourLinesWeighIntoTheSameLotsAndTheServerRestarts() {
        // The run's production records are those after the demo's own.
        const qint64 ultimoAntes =
            contar(QStringLiteral("select max(id_producao_automatica) from zolta_pcp.producao_automatica"));
        const QString registrosDaCorrida =
            QStringLiteral(
                "select count(*) from zolta_pcp.producao_automatica where id_producao_automatica > %1")
                .arg(ultimoAntes);
        const qint64 caixasDaCorrida = contar(QStringLiteral(
            "select count(*) from zolta_pcp.pre_etiqueta pe where pe.id_linha_producao in (3, 5, 6, 7) "
            "and pe.data_criacao is null and not exists (select 1 from zolta_pcp.producao_automatica pa "
            "where pa.id_pre_etiqueta = pe.id_pre_etiqueta)"));
        QVERIFY(caixasDaCorrida >= 3 * kCaixasPorLinhaNova);

        for (const int linha : kLinhas)
            iniciarPrograma(m_estacoes, estacao(linha), QStringLiteral(STATION_HOST_FILE),
                            {QStringLiteral("--database"), m_cluster.url(), QStringLiteral("--workstation"),
                             estacao(linha), QStringLiteral("--line"), QString::number(linha),
                             QStringLiteral("--start"), QStringLiteral("--run-for"),
                             QString::number(kSegundosDasEstacoes), QStringLiteral("--summary")});
        // The simulators wait up to a minute for the last answers: a loaded machine answers late.
        for (const int linha : kLinhas)
            iniciarPrograma(m_simuladores, QStringLiteral("linesim-%1").arg(linha),
                            QStringLiteral(LINESIM_FILE),
                            {QStringLiteral("torfresma"), QStringLiteral("--connect"),
                             QStringLiteral("127.0.0.1:%1").arg(m_portas[linha]),
                             QStringLiteral("--from-database"), m_cluster.url(), QStringLiteral("--line"),
                             QString::number(linha), QStringLiteral("--interval"), QStringLiteral("150"),
                             QStringLiteral("--linger"), QStringLiteral("60000")});

        // Once about a third of the boxes are in, the server restarts under the stations.
        QDeadlineTimer prazo(30000);
        qint64 feitos = 0;
        while (feitos < caixasDaCorrida / 3 && !prazo.hasExpired()) {
            QTest::qWait(100);
            feitos = contarMesmoSeIndisponivel(registrosDaCorrida);
        }
        QVERIFY2(feitos >= caixasDaCorrida / 3,
                 qPrintable(QStringLiteral("the stations took %1 boxes before the restart").arg(feitos)));
        QString erro;
        QVERIFY2(m_cluster.restart(&erro), qPrintable(erro));

        QVERIFY2(aguardarProgramas(m_simuladores, kSegundosDasEstacoes * 1000), "see the programs' output");
        QVERIFY2(aguardarProgramas(m_estacoes, (kSegundosDasEstacoes + 30) * 1000),
                 "see the programs' output");
        for (const ProgramaDoTeste& estacao : m_estacoes)
            QVERIFY2(estacao.processo->exitStatus() == QProcess::NormalExit &&
                         estacao.processo->exitCode() == 0,
                     "see the programs' output");
        contarMesmoSeIndisponivel(QStringLiteral("select 1 from dual")); // the test's session reconnects

        // Every box played was answered, the one in flight at the restart included.
        int jogadas = 0, aceitas = 0, rejeitadas = 0;
        for (const ProgramaDoTeste& simulador : m_simuladores) {
            const Resultado r = lerSimulador(simulador.saida);
            QVERIFY2(r.jogadas > 0 && r.aceitas + r.rejeitadas == r.jogadas, "see the programs' output");
            jogadas += r.jogadas;
            aceitas += r.aceitas;
            rejeitadas += r.rejeitadas;
        }
        QCOMPARE(jogadas, int(caixasDaCorrida));

        // Every box once: one production record per pre-label played, a stock entry for each "200",
        // an error record for each "400".
        QCOMPARE(contar(registrosDaCorrida), qint64(jogadas));
        QCOMPARE(contar(registrosDaCorrida + QStringLiteral(" and id_lote_entrada is not null")),
                 qint64(aceitas));
        QCOMPARE(contar(registrosDaCorrida + QStringLiteral(" and id_lote_entrada is null")),
                 qint64(rejeitadas));
        QCOMPARE(contar(QStringLiteral("select count(*) from (select id_pre_etiqueta from "
                                       "zolta_pcp.producao_automatica where id_lote_entrada is not null "
                                       "group by id_pre_etiqueta having count(*) > 1) d")),
                 0);
        QCOMPARE(contar(QStringLiteral("select count(*) from zolta_pcp.lote_entrada le where not exists "
                                       "(select 1 from zolta_pcp.producao_automatica pa "
                                       "where pa.id_lote_entrada = le.id_lote_entrada)")),
                 0);
        // Box numbers unique; lot numbers unique in the date, positions in their lot.
        QCOMPARE(
            contar(QStringLiteral("select count(*) from (select numero_caixa from zolta_pcp.lote_entrada "
                                  "group by numero_caixa having count(*) > 1) d")),
            0);
        QVERIFY(contar(QStringLiteral("select count(distinct id_lote_separacao) from zolta_pcp.pre_etiqueta "
                                      "where id_linha_producao <> 3 and sequencial_produto = 5")) >= 3);
        QCOMPARE(contar(QStringLiteral("select count(*) from (select data_lote, sequencia_lote from "
                                       "zolta_pcp.lote_separacao group by data_lote, sequencia_lote "
                                       "having count(*) > 1) d")),
                 0);
        QCOMPARE(
            contar(QStringLiteral("select count(*) from (select id_lote_separacao, sequencia_etiqueta from "
                                  "zolta_pcp.pre_etiqueta where id_lote_separacao is not null "
                                  "group by id_lote_separacao, sequencia_etiqueta having count(*) > 1) d")),
            0);
        // Lots filled from several lines at once weigh what their boxes weigh.
        QCOMPARE(contar(QStringLiteral(
                     "select count(*) from zolta_pcp.lote_separacao l where abs(l.peso_produzido - "
                     "(select nvl(sum(pe.peso_liquido), 0) from zolta_pcp.pre_etiqueta pe "
                     "where pe.id_lote_separacao = l.id_lote_separacao)) > 0.0005")),
                 0);
        QVERIFY(contar(QStringLiteral(
                    "select count(*) from (select pe.id_lote_separacao from zolta_pcp.pre_etiqueta "
                    "pe where pe.id_lote_separacao is not null group by pe.id_lote_separacao "
                    "having count(distinct pe.id_linha_producao) > 1) d")) > 0);
        // Every label came out: a label whose printing met the restart (its statements run after the
        // box's commit) is kept pending, and is printed by its box number at its line's workstation.
        const db::ResultSet pendentes = m_db->execute(
            QStringLiteral("select ep.numero_caixa, ep.id_linha_producao, ep.motivo "
                           "from zolta_pcp.etiqueta_caixa_pendente ep "
                           "join zolta_pcp.producao_automatica pa on pa.id_lote_entrada = ep.id_lote_entrada "
                           "where pa.id_producao_automatica > :ultimo"),
            {{QStringLiteral("ultimo"), db::Value(ultimoAntes)}});
        QCOMPARE(qint64(pendentes.rows.size()),
                 contar(QStringLiteral("select count(*) from zolta_pcp.etiqueta_caixa_pendente")));
        for (const auto& pendente : pendentes.rows) {
            QProcess reimpressao;
            prepararProcesso(reimpressao);
            reimpressao.start(QStringLiteral(STATION_HOST_FILE),
                              {QStringLiteral("--database"), m_cluster.url(), QStringLiteral("--workstation"),
                               estacao(static_cast<int>(pendente[1].asInteger())),
                               QStringLiteral("--reprint"), pendente[0].asString()});
            QVERIFY(reimpressao.waitForFinished(60000));
            QVERIFY2(reimpressao.exitCode() == 0, qPrintable(pendente[2].asString() + QLatin1Char('\n') +
                                                             QString::fromUtf8(reimpressao.readAll())));
        }
        QCOMPARE(contar(QStringLiteral("select count(*) from zolta_pcp.etiqueta_caixa_pendente")), 0);
    }
};

QTEST_GUILESS_MAIN(TestStationsOnOneServer)
#include "tst_stations_on_one_server.moc"
