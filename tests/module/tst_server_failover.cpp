// Two stations, each a process of its own on its own line, write the plant database on a primary
// server that a synchronous standby follows; their URL names both servers. Mid-run the primary dies
// (an immediate stop, as in a crash) and, a moment later, the standby is promoted. The box each
// station had in flight waits and is tried again, the stations open their connections again through
// the servers the URL names, and the lines are answered again by themselves. Afterwards, on the new
// primary: every box a line was answered "200" for is a stock entry, every box played has its one
// record, nothing is doubled. How long the lines stood still is measured and printed.
#include "../db/replicated_cluster.h"
#include "db/database.h"
#include "free_port.h"
#include "program_group.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTime>
#include <QtTest>
#include <algorithm>
#include <map>

namespace {

// Demo line 03 as it is, and line 02 made line equipment that connects over TCP like it; each plays
// its pre-labels over about the same time, so that the failover falls in the middle of both.
struct Linha {
    int id;
    int intervaloMs;
    // The URL's options: line 02's station takes any server that answers, so the standby before its
    // promotion answers it (and must count as unavailable); line 03's names none (the engine asks for
    // a writable one).
    QString opcoesDaUrl;
    int caixasAntesDaQueda;
};
const Linha kLinhas[] = {{3, 300, QString(), 15}, {2, 1200, QStringLiteral("target_session_attrs=any"), 4}};
// Between the primary's death and the promotion, as a failover manager takes to decide.
constexpr int kEsperaAntesDaPromocaoMs = 2000;

QString estacao(int linha) {
    return QStringLiteral("ESTACAO-%1").arg(linha, 2, 10, QLatin1Char('0'));
}

// Milliseconds of the day of a line's "[hh:mm:ss.zzz]" stamp, as the simulator prints it.
int instante(const QString& carimbo) {
    return QTime::fromString(carimbo, QStringLiteral("hh:mm:ss.zzz")).msecsSinceStartOfDay();
}

int agora() {
    return QTime::currentTime().msecsSinceStartOfDay();
}

// One box the simulator played, and the answer the station gave it (answers come in the order of the
// boxes: the station takes one reading at a time).
struct Caixa {
    qint64 preEtiqueta = 0;
    int enviadaEm = 0;
    QString resposta; // "200", "400", or empty while unanswered
    int respondidaEm = 0;
};

// The simulator's output read back: its boxes with their answers.
std::vector<Caixa> lerSimulador(const QString& saida) {
    static const QRegularExpression caixa(QStringLiteral("^\\[([0-9:.]+)\\] box \\d+/\\d+ pre-label (\\d+) "),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression resposta(QStringLiteral("^\\[([0-9:.]+)\\] answer (.*)$"),
                                             QRegularExpression::MultilineOption);
    // Two answers may come in one read.
    static const QRegularExpression umaResposta(QStringLiteral("(200|400): "));
    std::vector<Caixa> caixas;
    for (auto m = caixa.globalMatch(saida); m.hasNext();) {
        const QRegularExpressionMatch linha = m.next();
        caixas.push_back({linha.captured(2).toLongLong(), instante(linha.captured(1)), QString(), 0});
    }
    std::size_t proxima = 0;
    for (auto m = resposta.globalMatch(saida); m.hasNext();) {
        const QRegularExpressionMatch linha = m.next();
        for (auto r = umaResposta.globalMatch(linha.captured(2)); r.hasNext() && proxima < caixas.size();) {
            caixas[proxima].resposta = r.next().captured(1);
            caixas[proxima++].respondidaEm = instante(linha.captured(1));
        }
    }
    return caixas;
}

} // namespace

class TestServerFailover : public QObject {
    Q_OBJECT

    ReplicatedCluster m_servidores;
    QTemporaryDir m_pasta;
    std::map<int, quint16> m_portas;

    GrupoDeProgramas m_estacoes, m_simuladores;

    // The programs' and servers' output, kept in a folder that outlives the test, for a failure's
    // message (only then: QVERIFY2 would read its message also when the check holds).
    QString guardarSaidas() {
        m_pasta.setAutoRemove(false);
        gravarSaidas(QDir(m_pasta.path()), {&m_estacoes, &m_simuladores});
        QFile servidores(m_pasta.filePath(QStringLiteral("servers.log")));
        if (servidores.open(QIODevice::WriteOnly))
            servidores.write(m_servidores.log().toUtf8());
        return QStringLiteral("the programs' output is in %1").arg(m_pasta.path());
    }

    // The plant tool, as an administrator runs it.
    static QString plantdb(const QStringList& argumentos) {
        QProcess processo;
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(QStringLiteral(PLANTDB_FILE), argumentos);
        if (!processo.waitForFinished(120000) || processo.exitCode() != 0)
            return QString::fromUtf8(processo.readAll()) + QStringLiteral(" (plantdb failed)");
        return QString();
    }

    // Line 02 as line equipment that connects to its station over TCP, each line on a free port and
    // its station's workstation printing into a file of the test.
    void prepararLinhas(db::TDatabase& banco) {
        banco.execute(
            QStringLiteral("create temp table estacao_copia as select * from zolta_pcp.parametro_balanca "
                           "where estacao = :estacao"),
            {{QStringLiteral("estacao"), db::Value(estacao(3))}});
        banco.execute(
            QStringLiteral("update estacao_copia set id_parametro_balanca = id_parametro_balanca + 100, "
                           "estacao = :estacao"),
            {{QStringLiteral("estacao"), db::Value(estacao(2))}});
        banco.execute(QStringLiteral("insert into zolta_pcp.parametro_balanca select * from estacao_copia"));
        banco.execute(QStringLiteral("update zolta_pcp.linha_producao set fornecedor_esteira_automat = "
                                     "'Torfresma' where id_linha_producao = 2"));
        for (const Linha& linha : kLinhas) {
            m_portas[linha.id] = portaLivre();
            banco.execute(QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = :porta "
                                         "where id_linha_producao = :linha"),
                          {{QStringLiteral("porta"), db::Value(m_portas[linha.id])},
                           {QStringLiteral("linha"), db::Value(linha.id)}});
            banco.execute(
                QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = :arquivo "
                               "where estacao = :estacao"),
                {{QStringLiteral("arquivo"), db::Value(m_pasta.filePath(estacao(linha.id) + ".prn"))},
                 {QStringLiteral("estacao"), db::Value(estacao(linha.id))}});
        }
        // The production day starts at midnight, so that the demo's orders of today are open at any
        // hour the test runs.
        banco.execute(QStringLiteral("update zolta_pcp.parametros set hora_inicio_dia = '00:00'"));
    }

private slots:
    void initTestCase() {
        QString erro;
        QVERIFY2(m_servidores.start(&erro), qPrintable(erro));
        // A new server database: the plant tool creates the compatibility extension itself.
        QCOMPARE(plantdb({QStringLiteral("create"), m_servidores.primaryUrl()}), QString());
        QCOMPARE(plantdb({QStringLiteral("demo"), m_servidores.primaryUrl(), estacao(3)}), QString());
        db::TDatabase banco(QStringLiteral("Preparo"));
        banco.open(m_servidores.primaryUrl());
        prepararLinhas(banco);
    }
    void cleanupTestCase() {
        for (auto* grupo : {&m_simuladores, &m_estacoes})
            for (ProgramaDoTeste& p : *grupo)
                if (p.processo->state() != QProcess::NotRunning) {
                    p.processo->kill();
                    p.processo->waitForFinished(10000);
                }
    }

    void theStandbyTakesOverAndNoBoxIsLostOrDoubled() {
        db::TDatabase primario(QStringLiteral("Primario"));
        primario.open(m_servidores.primaryUrl());
        const qint64 ultimoAntes =
            primario
                .execute(
                    QStringLiteral("select max(id_producao_automatica) from zolta_pcp.producao_automatica"))
                .rows.at(0)
                .at(0)
                .asInteger();

        for (const Linha& linha : kLinhas)
            iniciarPrograma(m_estacoes, estacao(linha.id), QStringLiteral(STATION_HOST_FILE),
                            {QStringLiteral("--database"),
                             m_servidores.url(QStringLiteral("plant"), linha.opcoesDaUrl),
                             QStringLiteral("--workstation"), estacao(linha.id), QStringLiteral("--line"),
                             QString::number(linha.id), QStringLiteral("--start"),
                             QStringLiteral("--service"), QStringLiteral("--summary")});
        for (const Linha& linha : kLinhas)
            iniciarPrograma(
                m_simuladores, QStringLiteral("linesim-%1").arg(linha.id), QStringLiteral(LINESIM_FILE),
                {QStringLiteral("torfresma"), QStringLiteral("--connect"),
                 QStringLiteral("127.0.0.1:%1").arg(m_portas[linha.id]), QStringLiteral("--from-database"),
                 m_servidores.primaryUrl(), QStringLiteral("--line"), QString::number(linha.id),
                 QStringLiteral("--interval"), QString::number(linha.intervaloMs), QStringLiteral("--linger"),
                 QStringLiteral("10000")});

        // Once each line has about a third of its boxes in, the primary dies.
        const auto registrosDaLinha = [&](int linha) {
            return primario
                .execute(
                    QStringLiteral("select count(*) from zolta_pcp.producao_automatica "
                                   "where id_producao_automatica > :ultimo and id_linha_producao = :linha"),
                    {{QStringLiteral("ultimo"), db::Value(ultimoAntes)},
                     {QStringLiteral("linha"), db::Value(linha)}})
                .rows.at(0)
                .at(0)
                .asInteger();
        };
        const auto todasAdiantadas = [&] {
            return std::all_of(std::begin(kLinhas), std::end(kLinhas), [&](const Linha& l) {
                return registrosDaLinha(l.id) >= l.caixasAntesDaQueda;
            });
        };
        const auto estacoesRodando = [&] {
            return std::all_of(m_estacoes.begin(), m_estacoes.end(), [](const ProgramaDoTeste& p) {
                return p.processo->state() != QProcess::NotRunning;
            });
        };
        const QDeadlineTimer prazo(60000);
        while (estacoesRodando() && !todasAdiantadas() && !prazo.hasExpired())
            QTest::qWait(100);
        if (!estacoesRodando() || !todasAdiantadas())
            QFAIL(qPrintable(QStringLiteral("the lines were not a third through before the primary died; ") +
                             guardarSaidas()));
        primario.close();

        QString erro;
        const int queda = agora();
        QVERIFY2(m_servidores.killPrimary(&erro), qPrintable(erro));
        QTest::qWait(kEsperaAntesDaPromocaoMs);
        const int inicioDaPromocao = agora();
        QVERIFY2(m_servidores.promoteStandby(&erro), qPrintable(erro));
        const int promovido = agora();

        if (!aguardarProgramas(m_simuladores, 60000))
            QFAIL(qPrintable(
                QStringLiteral("a simulator did not end: its station no longer takes its boxes; ") +
                guardarSaidas()));
        for (ProgramaDoTeste& estacao : m_estacoes)
            estacao.processo->terminate(); // stops after the box in progress
        if (!aguardarProgramas(m_estacoes, 60000))
            QFAIL(qPrintable(QStringLiteral("a station did not stop; ") + guardarSaidas()));
        for (const ProgramaDoTeste& estacao : m_estacoes)
            if (estacao.processo->exitStatus() != QProcess::NormalExit || estacao.processo->exitCode() != 0)
                QFAIL(qPrintable(estacao.nome + QStringLiteral(" failed; ") + guardarSaidas()));

        // What the new primary holds of each pre-label the run played: its records, and those with
        // a stock entry that exists.
        db::TDatabase novoPrimario(QStringLiteral("NovoPrimario"));
        novoPrimario.open(m_servidores.standbyUrl());
        const auto contar = [&](const QString& sql) {
            return novoPrimario.execute(sql).rows.at(0).at(0).asInteger();
        };
        struct Gravado {
            qint64 registros = 0;
            qint64 estocados = 0;
        };
        std::map<qint64, Gravado> gravados;
        const db::ResultSet linhas = novoPrimario.execute(
            QStringLiteral("select pa.id_pre_etiqueta, count(*), count(le.id_lote_entrada) "
                           "from zolta_pcp.producao_automatica pa left join zolta_pcp.lote_entrada le "
                           "on le.id_lote_entrada = pa.id_lote_entrada "
                           "where pa.id_producao_automatica > :ultimo group by pa.id_pre_etiqueta"),
            {{QStringLiteral("ultimo"), db::Value(ultimoAntes)}});
        for (const auto& linha : linhas.rows)
            gravados[linha[0].asInteger()] = {linha[1].asInteger(), linha[2].asInteger()};

        QStringList medidas;
        qint64 jogadas = 0;
        for (std::size_t i = 0; i < std::size(kLinhas); ++i) {
            const int linha = kLinhas[i].id;
            const std::vector<Caixa> caixas = lerSimulador(m_simuladores[i].saida);
            if (caixas.empty())
                QFAIL(qPrintable(QStringLiteral("line %1 played nothing; ").arg(linha) + guardarSaidas()));
            jogadas += static_cast<qint64>(caixas.size());
            int aceitasAntes = 0, aceitasDepois = 0;
            int primeiraRespostaDepois = -1;
            for (const Caixa& caixa : caixas) {
                const QString qual = QStringLiteral("line %1, pre-label %2 answered \"%3\"; ")
                                         .arg(linha)
                                         .arg(caixa.preEtiqueta)
                                         .arg(caixa.resposta);
                // Every box played was answered: one record; a stock entry exactly when "200".
                if (caixa.resposta.isEmpty())
                    QFAIL(qPrintable(qual + guardarSaidas()));
                const Gravado gravado = gravados[caixa.preEtiqueta];
                if (gravado.registros != 1)
                    QFAIL(qPrintable(qual + QStringLiteral("%1 records; ").arg(gravado.registros) +
                                     guardarSaidas()));
                if (gravado.estocados != (caixa.resposta == QLatin1String("200") ? 1 : 0))
                    QFAIL(qPrintable(qual + QStringLiteral("%1 stock entries; ").arg(gravado.estocados) +
                                     guardarSaidas()));
                if (caixa.resposta == QLatin1String("200")) {
                    if (caixa.respondidaEm < queda)
                        ++aceitasAntes;
                    if (caixa.enviadaEm > promovido)
                        ++aceitasDepois;
                }
                if (caixa.respondidaEm >= queda && primeiraRespostaDepois < 0)
                    primeiraRespostaDepois = caixa.respondidaEm;
            }
            // The failover fell mid-run on this line, and the line went on by itself after it.
            if (aceitasAntes == 0 || aceitasDepois == 0)
                QFAIL(
                    qPrintable(QStringLiteral("line %1: %2 boxes accepted before the primary died, %3 played "
                                              "after the promotion; ")
                                   .arg(linha)
                                   .arg(aceitasAntes)
                                   .arg(aceitasDepois) +
                               guardarSaidas()));
            medidas << QStringLiteral(
                           "line %1 answered again %2 ms after the primary died (%3 ms after the promotion)")
                           .arg(linha, 2, 10, QLatin1Char('0'))
                           .arg(primeiraRespostaDepois - queda)
                           .arg(primeiraRespostaDepois - promovido);
        }
        // Nothing else was written, and nothing twice.
        QCOMPARE(contar(QStringLiteral("select count(*) from zolta_pcp.producao_automatica "
                                       "where id_producao_automatica > %1")
                            .arg(ultimoAntes)),
                 jogadas);
        QCOMPARE(contar(QStringLiteral("select count(*) from (select id_pre_etiqueta from "
                                       "zolta_pcp.producao_automatica where id_lote_entrada is not null "
                                       "group by id_pre_etiqueta having count(*) > 1) d")),
                 0);
        QCOMPARE(contar(QStringLiteral("select count(*) from zolta_pcp.lote_entrada le where not exists "
                                       "(select 1 from zolta_pcp.producao_automatica pa "
                                       "where pa.id_lote_entrada = le.id_lote_entrada)")),
                 0);
        QCOMPARE(
            contar(QStringLiteral("select count(*) from (select numero_caixa from zolta_pcp.lote_entrada "
                                  "group by numero_caixa having count(*) > 1) d")),
            0);
        qInfo().noquote() << QStringLiteral("Failover: the standby was promoted %1 ms after the primary died "
                                            "(pg_ctl promote took %2 ms); ")
                                     .arg(promovido - queda)
                                     .arg(promovido - inicioDaPromocao) +
                                 medidas.join(QStringLiteral("; "));
    }
};

QTEST_GUILESS_MAIN(TestServerFailover)
#include "tst_server_failover.moc"
