// The station killed (SIGKILL) at many moments of a stream of boxes on a real plant database (a file,
// or a PostgreSQL server), and started again on the same database each time, while the line
// equipment sends again the reading whose answer it lost, as real equipment does after a restart.
// Wherever a kill falls, the plant must stay whole: every stock entry with its one production record,
// no pre-label stocked twice, every separation lot weighing what its pre-labels weigh, every sample
// with its record, and every answer the line got true to what the plant holds.
#include "common/code_page.h"
#include "db/database.h"
#include "demo_plant.h"
#include "free_port.h"
#include "simulated_equipment.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <cmath>

namespace {

const QString kEstacao = QStringLiteral("ESTACAO-TESTE");
const QString kRespostaAceita = QStringLiteral("200: Transação OK");
constexpr quint32 kSemente = 20261215;
// The whole stream, restarts included; far above what it takes, so that only a station that stops
// answering reaches it.
constexpr int kPrazoFluxoMs = 150000;
constexpr int kEsperaRespostaMs = 10000;
constexpr int kEsperaEscutaMs = 20000;
// The station answers with one write and no terminator: the answer is what came until the line
// stays quiet this long.
constexpr int kSilencioMs = 25;

// station_host on the plant file, line 03 started, as a child process; its output is appended to a
// log the failures quote.
class Estacao {
public:
    Estacao(const QString& planta, const QString& log) : m_log(log) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_host.setProcessEnvironment(ambiente);
        m_host.setStandardOutputFile(log, QIODevice::Append);
        m_host.setStandardErrorFile(log, QIODevice::Append);
        m_host.setProgram(QStringLiteral(STATION_HOST_FILE));
        m_host.setArguments(
            {"--database", planta, "--workstation", kEstacao, "--line", "3", "--start", "--run-for", "3600"});
    }
    ~Estacao() { matar(); }
    bool iniciar() {
        m_host.start();
        return m_host.waitForStarted(10000);
    }
    // QProcess::kill() is SIGKILL: nothing of the station runs after it.
    void matar() {
        if (m_host.state() == QProcess::NotRunning)
            return;
        m_host.kill();
        m_host.waitForFinished(10000);
    }
    QString finalDoLog() const {
        QFile arquivo(m_log);
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll().right(2000))
                                                 : QString();
    }

private:
    QProcess m_host;
    QString m_log;
};

// The line equipment: a client of the station's server that sends one reading and waits for its
// answer.
class Equipamento {
public:
    explicit Equipamento(quint16 porta) : m_porta(porta) {}
    // Connects once the (restarted) station listens.
    bool conectar() {
        const QDeadlineTimer prazo(kEsperaEscutaMs);
        do {
            m_socket.abort();
            m_socket.connectToHost(QHostAddress::LocalHost, m_porta);
            if (m_socket.waitForConnected(250))
                return true;
            QTest::qWait(50);
        } while (!prazo.hasExpired());
        return false;
    }
    void enviar(const QString& leitura) {
        m_socket.write(common::toCodePage1252(leitura));
        m_socket.waitForBytesWritten(1000);
    }
    // The answer that came within `esperaMs`; empty when none did.
    QString resposta(int esperaMs) {
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(esperaMs))
            return QString();
        QByteArray bytes = m_socket.readAll();
        while (m_socket.waitForReadyRead(kSilencioMs))
            bytes += m_socket.readAll();
        return common::fromCodePage1252(bytes);
    }
    // Waits up to `ms` for the first bytes of an answer, without taking them.
    void aguardarResposta(int ms) {
        if (m_socket.bytesAvailable() == 0)
            m_socket.waitForReadyRead(ms);
    }
    // Everything the station wrote before it went away (the connection ends with it).
    QString restante() {
        QByteArray bytes = m_socket.readAll();
        while (m_socket.waitForReadyRead(200))
            bytes += m_socket.readAll();
        return common::fromCodePage1252(bytes);
    }

private:
    QTcpSocket m_socket;
    quint16 m_porta;
};

// One box of the stream: its reading and its pre-label's number.
struct Caixa {
    QString leitura;
    qint64 preEtiqueta;
};

using Linhas = std::vector<std::vector<db::Value>>;

// A row for a message: its values joined by "/".
QString descrever(const std::vector<db::Value>& linha) {
    QStringList valores;
    for (const db::Value& valor : linha)
        valores << valor.debugText();
    return valores.join(QLatin1Char('/'));
}

// The rows of a statement, for a message.
QStringList linhas(db::TDatabase& banco, const QString& sql) {
    QStringList resultado;
    for (const auto& linha : banco.execute(sql).rows)
        resultado << descrever(linha);
    return resultado;
}

bool diferentes(const db::Value& a, const db::Value& b) {
    return a.isNull() || b.isNull() || std::abs(a.asFloat() - b.asFloat()) > 1e-6;
}

void conferir(QStringList& problemas, const QString& regra, const QStringList& ofensores) {
    if (!ofensores.isEmpty())
        problemas << QStringLiteral("%1: %2 (%3)")
                         .arg(regra)
                         .arg(ofensores.size())
                         .arg(ofensores.mid(0, 10).join(QStringLiteral("; ")));
}

} // namespace

class TestCrashRecovery : public QObject {
    Q_OBJECT

    DemoPlant m_plant{kEstacao};

    // Line 03 on a free port, labels to a file, and 150 more unused pre-labels of product 1005 (its
    // destination groups boxes into separation lots and pulls samples) and 6 of product 1001, as the
    // demo's own line-03 pre-labels are written.
    static void prepararPlanta(const QString& caminho, quint16 porta, const QString& etiquetas) {
        db::TDatabase banco(QStringLiteral("Preparo"));
        banco.open(caminho);
        banco.execute(QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = :porta "
                                     "where id_linha_producao = 3"),
                      {{QStringLiteral("porta"), db::Value(static_cast<int>(porta))}});
        banco.execute(
            QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = :porta "
                           "where upper(estacao) = :estacao"),
            {{QStringLiteral("porta"), db::Value(etiquetas)}, {QStringLiteral("estacao"), kEstacao}});
        banco.runBlock([&] {
            for (int numero = 100083; numero <= 100238; ++numero) {
                const bool contraFile = numero <= 100232;
                const QString produto = contraFile ? QStringLiteral("1005") : QStringLiteral("1001");
                banco.execute(
                    QStringLiteral(
                        "insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras, "
                        "id_linha_producao, sequencial_produto, data_emissao, amostra, "
                        "amostra_automatica, ultima_etiqueta_lote) values (:numero, :alfa, :barras, "
                        "3, :sequencial, trunc(sysdate) - 1, 'N', 0, 0)"),
                    {{QStringLiteral("numero"), db::Value(numero)},
                     {QStringLiteral("alfa"), db::Value(QStringLiteral("A%1").arg(numero))},
                     {QStringLiteral("barras"), db::Value(produto.rightJustified(9, u'0') +
                                                          QString::number(numero).rightJustified(10, u'0'))},
                     {QStringLiteral("sequencial"), db::Value(contraFile ? 5 : 1)}});
            }
        });
    }

    // The unused pre-labels of line 03 as the line simulator plays them, with a few faulty readings:
    // a box far too heavy for its order now and then, and a pre-label nobody printed.
    static QList<Caixa> fluxo(const QString& caminho, QString* erro) {
        const QList<linesim::Caixa> doBanco = linesim::cenarioDoBanco(caminho, 1000, 0, {}, erro, 3);
        QList<Caixa> caixas;
        for (qsizetype i = 0; i < doBanco.size(); ++i) {
            linesim::Caixa caixa = doBanco[i];
            if (i % 20 == 7)
                caixa.pesoKg = 38.5;
            caixas.append({linesim::leituraDaCaixa(caixa), caixa.preEtiqueta});
            if (i % 40 == 13) {
                linesim::Caixa desconhecida = doBanco[i];
                desconhecida.preEtiqueta = 990000 + i;
                caixas.append({linesim::leituraDaCaixa(desconhecida), desconhecida.preEtiqueta});
            }
        }
        return caixas;
    }

    // What the plant must hold whatever moment the kills fell on; `respostas` is the last answer the
    // line got to each box.
    static QStringList conferirPlanta(const QString& caminho, bool servidor, const QList<Caixa>& caixas,
                                      const QHash<QString, QString>& respostas) {
        db::TDatabase banco(QStringLiteral("Conferencia"));
        banco.open(caminho, db::TDatabase::OpenMode::ReadOnly);
        QStringList problemas;

        // The file itself must be whole after any kill. A server's storage is the server's own
        // (a killed client only ends its session): what it must keep whole are the boxes, which the
        // plant's invariants below check on either engine.
        if (!servidor) {
            const Linhas integridade = banco.execute(QStringLiteral("pragma integrity_check")).rows;
            if (integridade.size() != 1 || integridade[0][0].asString() != u"ok")
                return {QStringLiteral("integrity_check: ") +
                        linhas(banco, QStringLiteral("pragma integrity_check")).join(QStringLiteral("; "))};
        }

        conferir(problemas,
                 QStringLiteral("stock entries without exactly one record, 'Gerado Lote Entrada' "
                                "(entry/records/accepted records)"),
                 linhas(banco, QStringLiteral(
                                   "select le.id_lote_entrada, count(pa.id_producao_automatica),\n"
                                   "       sum(decode(pa.mensagem_erro, 'Gerado Lote Entrada', 1, 0))\n"
                                   "  from zolta_pcp.lote_entrada le\n"
                                   "  left join zolta_pcp.producao_automatica pa\n"
                                   "         on pa.id_lote_entrada = le.id_lote_entrada\n"
                                   " group by le.id_lote_entrada\n"
                                   "having count(pa.id_producao_automatica) <> 1\n"
                                   "    or sum(decode(pa.mensagem_erro, 'Gerado Lote Entrada', 1, 0)) <> 1\n"
                                   " order by 1")));
        conferir(problemas, QStringLiteral("accepted records without their stock entry (record/pre-label)"),
                 linhas(banco,
                        QStringLiteral("select pa.id_producao_automatica, pa.id_pre_etiqueta\n"
                                       "  from zolta_pcp.producao_automatica pa\n"
                                       " where pa.mensagem_erro = 'Gerado Lote Entrada'\n"
                                       "   and not exists (select 1 from zolta_pcp.lote_entrada le\n"
                                       "                    where le.id_lote_entrada = pa.id_lote_entrada)\n"
                                       " order by 1")));
        conferir(problemas, QStringLiteral("pre-labels stocked more than once (pre-label/records)"),
                 linhas(banco, QStringLiteral("select id_pre_etiqueta, count(*)\n"
                                              "  from zolta_pcp.producao_automatica\n"
                                              " where id_lote_entrada is not null\n"
                                              " group by id_pre_etiqueta having count(*) > 1 order by 1")));
        // Boxes whose destination separates lots: the pre-label keeps the box's lot and net weight.
        const Linhas nosLotes =
            banco
                .execute(QStringLiteral(
                    "select pa.id_pre_etiqueta, le.peso, pe.id_lote_separacao, pe.peso_liquido, pe.amostra\n"
                    "  from zolta_pcp.producao_automatica pa\n"
                    "  join zolta_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada\n"
                    "  join zolta_ven.ordem_venda ov on ov.id_ordem_venda = le.id_ordem_venda\n"
                    "  join zolta_pec.destino_abate d on d.id_destino_abate = ov.id_destino_abate\n"
                    "  left join zolta_pcp.pre_etiqueta pe on pe.id_pre_etiqueta = pa.id_pre_etiqueta\n"
                    " where pa.mensagem_erro = 'Gerado Lote Entrada' and d.utiliza_separacao_lote = 1\n"
                    " order by 1"))
                .rows;
        QStringList foraDoLote;
        for (const auto& linha : nosLotes)
            if (linha[2].isNull() || diferentes(linha[1], linha[3]) || linha[4].asString() != u"N")
                foraDoLote << descrever(linha);
        if (nosLotes.size() < 50)
            problemas
                << QStringLiteral("only %1 stocked boxes went into separation lots").arg(nosLotes.size());
        conferir(problemas,
                 QStringLiteral("stocked boxes whose pre-label is not in a lot with the box's net weight, "
                                "amostra 'N' (pre-label/stock weight/lot/pre-label weight/amostra)"),
                 foraDoLote);
        QStringList lotesErrados;
        for (const auto& linha :
             banco
                 .execute(QStringLiteral("select ls.id_lote_separacao, ls.peso_produzido,\n"
                                         "       (select nvl(sum(pe.peso_liquido), 0)\n"
                                         "          from zolta_pcp.pre_etiqueta pe\n"
                                         "         where pe.id_lote_separacao = ls.id_lote_separacao)\n"
                                         "  from zolta_pcp.lote_separacao ls order by 1"))
                 .rows)
            if (diferentes(linha[1], linha[2]))
                lotesErrados << descrever(linha);
        conferir(problemas,
                 QStringLiteral("lots whose produced weight is not the sum of their pre-labels "
                                "(lot/produced/sum)"),
                 lotesErrados);
        conferir(
            problemas, QStringLiteral("samples without an ERROR_0020 record (pre-label)"),
            linhas(banco, QStringLiteral("select pe.id_pre_etiqueta from zolta_pcp.pre_etiqueta pe\n"
                                         " where pe.amostra = 'S' and pe.amostra_automatica = 1\n"
                                         "   and not exists (select 1 from zolta_pcp.producao_automatica pa\n"
                                         "                    where pa.id_pre_etiqueta = pe.id_pre_etiqueta\n"
                                         "                      and pa.mensagem_erro like 'ERROR_0020%')\n"
                                         " order by 1")));
        conferir(problemas, QStringLiteral("box numbers given twice (number/entries)"),
                 linhas(banco, QStringLiteral("select numero_caixa, count(*) from zolta_pcp.lote_entrada\n"
                                              " where numero_caixa is not null\n"
                                              " group by numero_caixa having count(*) > 1 order by 1")));
        conferir(problemas, QStringLiteral("stock entries without a box number (entry)"),
                 linhas(banco, QStringLiteral("select id_lote_entrada from zolta_pcp.lote_entrada\n"
                                              " where numero_caixa is null or trim(numero_caixa) is null\n"
                                              "    or trim(numero_caixa) = '' order by 1")));

        // The line's last answer to each box against the plant.
        QStringList aceitasSemEstoque, rejeitadasEmEstoque, rejeitadasSemRegistro, jaUsadas, estranhas;
        for (const Caixa& caixa : caixas) {
            const QString resposta = respostas.value(caixa.leitura);
            if (resposta.isEmpty())
                continue; // the stream did not reach it (reported on its own)
            const std::vector<db::BoundParameter> params{
                {QStringLiteral("leitura"), db::Value(caixa.leitura)},
                {QStringLiteral("numero"), db::Value(caixa.preEtiqueta)}};
            const qint64 emEstoque =
                banco
                    .execute(
                        QStringLiteral(
                            "select count(*) from zolta_pcp.producao_automatica pa\n"
                            "  join zolta_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada\n"
                            " where (pa.id_pre_etiqueta = :numero or pa.string_plc = :leitura)\n"
                            "   and pa.mensagem_erro = 'Gerado Lote Entrada'"),
                        params)
                    .rows[0][0]
                    .asInteger();
            const QString item = QStringLiteral("%1 \"%2\"").arg(caixa.preEtiqueta).arg(resposta);
            if (resposta.startsWith(QLatin1String("400: ERROR_0005")))
                jaUsadas << item;
            if (resposta == kRespostaAceita) {
                if (emEstoque == 0)
                    aceitasSemEstoque << item;
            } else if (resposta.startsWith(QLatin1String("400: "))) {
                if (emEstoque > 0)
                    rejeitadasEmEstoque << item;
                std::vector<db::BoundParameter> comMensagem = params;
                comMensagem.push_back({QStringLiteral("mensagem"), db::Value(resposta.mid(5))});
                if (banco
                        .execute(QStringLiteral("select count(*) from zolta_pcp.producao_automatica\n"
                                                " where string_plc = :leitura and mensagem_erro = :mensagem"),
                                 comMensagem)
                        .rows[0][0]
                        .asInteger() == 0)
                    rejeitadasSemRegistro << item;
            } else {
                estranhas << item;
            }
        }
        conferir(problemas, QStringLiteral("answered 200 but not in stock"), aceitasSemEstoque);
        conferir(problemas, QStringLiteral("answered 400 but in stock"), rejeitadasEmEstoque);
        conferir(problemas, QStringLiteral("answered 400 without a record of that error"),
                 rejeitadasSemRegistro);
        conferir(problemas, QStringLiteral("answered ERROR_0005 (a resent box met as used)"), jaUsadas);
        conferir(problemas, QStringLiteral("answers that are neither 200 nor 400"), estranhas);
        return problemas;
    }

private slots:
    void everyKillLeavesAWholePlant() {
        const QString caminho = m_plant.freshCopy();
        const quint16 porta = portaLivre();
        QVERIFY(porta != 0);
        prepararPlanta(caminho, porta, m_plant.folder() + QStringLiteral("/etiquetas.zpl"));
        QString erro;
        const QList<Caixa> caixas = fluxo(caminho, &erro);
        QVERIFY2(caixas.size() >= 150 && caixas.size() <= 250,
                 qPrintable(QStringLiteral("%1 boxes %2").arg(caixas.size()).arg(erro)));

        Estacao estacao(caminho, m_plant.folder() + QStringLiteral("/station_host.log"));
        Equipamento equipamento(porta);
        const auto reiniciar = [&] {
            estacao.matar();
            return estacao.iniciar() && equipamento.conectar();
        };
        QVERIFY(estacao.iniciar());
        QVERIFY2(equipamento.conectar(), qPrintable(estacao.finalDoLog()));

        // A kill every 3 to 9 sends (resends count), at random with a fixed seed; one in six while the
        // line is idle, the others at a time after the send drawn over the time a box takes, measured
        // as the stream goes: a quarter anywhere, the rest mostly late in it, where the box's checks,
        // writes and label are (it begins with the pause that ends the reading).
        QRandomGenerator sorte(kSemente);
        int envios = sorte.bounded(3, 10);
        double demoraMs = 100;
        int mortes = 0, perdidas = 0, semResposta = 0;
        QHash<QString, QString> respostas;
        QStringList problemas;
        const QDeadlineTimer prazo(kPrazoFluxoMs);
        QElapsedTimer duracao;
        duracao.start();
        qsizetype proxima = 0;
        while (proxima < caixas.size() && !prazo.hasExpired()) {
            const Caixa& caixa = caixas[proxima];
            bool matar = --envios == 0;
            if (matar) {
                envios = sorte.bounded(3, 10);
                if (sorte.bounded(6) == 0) {
                    QVERIFY2(reiniciar(), qPrintable(estacao.finalDoLog()));
                    ++mortes;
                    matar = false;
                }
            }
            QElapsedTimer relogio;
            relogio.start();
            equipamento.enviar(caixa.leitura);
            QString resposta;
            if (matar) {
                const double parte = sorte.bounded(4) == 0 ? sorte.bounded(1.0) : 0.4 + sorte.bounded(0.7);
                equipamento.aguardarResposta(static_cast<int>(demoraMs * parte));
                estacao.matar();
                ++mortes;
                resposta = equipamento.restante();
                QVERIFY2(estacao.iniciar() && equipamento.conectar(), qPrintable(estacao.finalDoLog()));
                // No answer: it was lost with the station, and the line sends the same reading again.
                perdidas += resposta.isEmpty() ? 1 : 0;
            } else {
                resposta = equipamento.resposta(kEsperaRespostaMs);
                if (resposta.isEmpty()) {
                    // A station that stopped reading: noted, started again and the box sent again.
                    problemas << QStringLiteral("no answer to %1").arg(caixa.leitura);
                    QVERIFY2(++semResposta <= 3,
                             qPrintable(problemas.join(u'\n') + u'\n' + estacao.finalDoLog()));
                    QVERIFY2(reiniciar(), qPrintable(estacao.finalDoLog()));
                } else {
                    demoraMs = 0.8 * demoraMs + 0.2 * static_cast<double>(relogio.elapsed() - kSilencioMs);
                }
            }
            if (!resposta.isEmpty()) {
                respostas.insert(caixa.leitura, resposta);
                ++proxima;
            }
        }
        estacao.matar();
        QMap<QString, int> porResposta;
        for (const QString& resposta : std::as_const(respostas))
            ++porResposta[resposta.left(15)];
        QStringList contagem;
        for (auto it = porResposta.cbegin(); it != porResposta.cend(); ++it)
            contagem << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        qInfo("%lld boxes (%s), %d kills (%d answers lost and resent), %lld ms, about %.0f ms a box",
              caixas.size(), qPrintable(contagem.join(QStringLiteral(", "))), mortes, perdidas,
              duracao.elapsed(), demoraMs);
        QVERIFY2(proxima == caixas.size(),
                 qPrintable(
                     QStringLiteral("the stream stopped at box %1 of %2\n").arg(proxima).arg(caixas.size()) +
                     estacao.finalDoLog()));
        QVERIFY2(mortes >= 25, qPrintable(QString::number(mortes)));
        problemas += conferirPlanta(caminho, m_plant.server(), caixas, respostas);
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(u'\n')));
    }
};

QTEST_MAIN(TestCrashRecovery)
#include "tst_crash_recovery.moc"
