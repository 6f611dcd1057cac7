// How long the box cycle takes on a plant database served by PostgreSQL, with one station and with
// four stations at once: each station a process of its own running its own line (3, 5, 6 and 7,
// the last three made like line 3), all weighing product 1005, whose destination groups the boxes
// into 500 kg separation lots, so the stations contend for the same lots. The plant database holds
// N boxes of past days (10,000 and 1,000,000 unless --history says otherwise).
//
// The program is its own driver: without --station it starts a private server, builds the plant
// with its history, then runs itself as the stations (--station LINE --url URL --boxes N --from K
// --sync FOLDER), first line 3 alone, then the four lines at once. Each station takes 10 boxes to
// warm up, tells the driver it is ready and waits for the word to go, so that the measured boxes of
// all the stations overlap; then it hands its boxes over from a queue as bench_box_cycle does (no
// equipment wait is in the figures), checks every answer, and prints one line:
//   RESULT line=L boxes=N accepted=A p50_ms=.. p99_ms=.. max_ms=.. cpu_p50_ms=.. seconds=..
// The driver prints a table of them, and the statements that took the most server time in each
// run, and the ones whose mean time grew the most from the smallest history to the largest.
//
// Driver options: --boxes N (measured boxes per station, 300), --history N[,N...].
#include "db/plant_schema.h"
#include "plant_history.h"
#include "postgresql_cluster.h"
#include "queued_station.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/prctl.h>
#include <vector>

namespace {

using namespace bench;

constexpr int kLinhas[] = {3, 5, 6, 7};
constexpr int kAquecimento = 10; // boxes before the measured ones: statements prepared, pages read
constexpr int kMedidasPadrao = 300;
constexpr int kDiasDeHistorico = 365;
// The past boxes' pre-labels from here on (above the sequence's start, which is advanced past them).
constexpr qint64 kPrimeiraPassada = 2000001;
// Each line's boxes serve two runs: alone (line 3 only) and with the other three.
constexpr int kRodadas = 2;

volatile std::sig_atomic_t g_interrompido = 0;

void aoInterromper(int) {
    g_interrompido = 1;
}

void verificarInterrupcao() {
    if (g_interrompido)
        throw std::runtime_error("interrupted");
}

// Each line's benchmark pre-labels: line 3's those of bench_box_cycle, the others' 10,000 apart.
qint64 primeiraDaLinha(int linha) {
    return kPrimeiraPreEtiqueta + (linha - 3) * 10000;
}

// The workstation of a line's station: the demo's for line 3, one copied from it for the others.
QString estacaoDaLinha(int linha) {
    return linha == 3 ? QStringLiteral("BENCH")
                      : QStringLiteral("BENCH-%1").arg(linha, 2, 10, QLatin1Char('0'));
}

QString argumento(const QStringList& argumentos, const QString& nome, const QString& padrao = QString()) {
    const qsizetype i = argumentos.indexOf(nome);
    return i >= 0 && i + 1 < argumentos.size() ? argumentos.at(i + 1) : padrao;
}

// ---------------------------------------------------------------------------------------------
// A station
// ---------------------------------------------------------------------------------------------

int rodarEstacao(const QStringList& argumentos) {
    // A station never outlives its driver.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int numeroDaLinha = argumento(argumentos, QStringLiteral("--station")).toInt();
    const int medidas = argumento(argumentos, QStringLiteral("--boxes")).toInt();
    const int desde = argumento(argumentos, QStringLiteral("--from")).toInt();
    const QDir sincronia(argumento(argumentos, QStringLiteral("--sync")));
    const qint64 primeira = primeiraDaLinha(numeroDaLinha);

    db::TDatabase host(QStringLiteral("Host"));
    host.open(argumento(argumentos, QStringLiteral("--url")));
    const auto linha = std::make_shared<LinhaNaFila>();
    std::vector<Caixa> caixas;
    bool parou = false;
    double segundos = 0;
    {
        Estacao estacao(host, linha, numeroDaLinha, estacaoDaLinha(numeroDaLinha).toLatin1());
        // The window logs its work only when asked; a failure's message then says what happened.
        estacao.janela()->cbMonitorar->click();
        if (!estacao.emExecucao()) {
            std::fprintf(stderr, "line %d: the station did not start\n", numeroDaLinha);
            return 2;
        }
        const auto passar = [&](int n) {
            caixas.push_back(caixa(n, tipoDaVez(n), primeira));
            return estacao.passar(caixas.back().leitura);
        };
        int n = desde;
        for (; n < desde + kAquecimento && !parou; ++n)
            parou = !passar(n);
        // Ready; the measured boxes start when the driver says so.
        QFile pronta(sincronia.filePath(QStringLiteral("pronta-%1").arg(numeroDaLinha)));
        if (parou || !pronta.open(QIODevice::WriteOnly)) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            std::fprintf(stderr,
                         "line %d: the station stopped while warming up (%zu boxes, %zu answers%s):\n%s\n",
                         numeroDaLinha, caixas.size(), linha->respostas.size(),
                         estacao.emExecucao() ? "" : ", not running", qPrintable(estacao.monitor()));
            return 2;
        }
        pronta.close();
        const QString vai = sincronia.filePath(QStringLiteral("vai"));
        QElapsedTimer espera;
        espera.start();
        while (!QFile::exists(vai)) {
            if (espera.elapsed() > 30 * 60 * 1000) {
                std::fprintf(stderr, "line %d: no word to go from the driver\n", numeroDaLinha);
                return 2;
            }
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        QElapsedTimer relogio;
        relogio.start();
        for (; n < desde + kAquecimento + medidas && !parou; ++n)
            parou = !passar(n);
        segundos = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
        if (parou)
            std::fprintf(stderr, "line %d:\n%s\n", numeroDaLinha, qPrintable(estacao.monitor()));
    }
    if (parou || std::ssize(linha->ciclosMs) != kAquecimento + medidas) {
        std::fprintf(stderr, "line %d: the station stopped before the last box\n", numeroDaLinha);
        return 2;
    }
    // Every box got the answer its kind calls for.
    for (std::size_t i = 0; i < caixas.size(); ++i)
        if (i >= linha->respostas.size() || linha->respostas[i] != caixas[i].resposta) {
            std::fprintf(
                stderr, "line %d: box %zu (%s) answered \"%s\", not \"%s\"\n", numeroDaLinha, i,
                qPrintable(caixas[i].leitura),
                qPrintable(i < linha->respostas.size() ? linha->respostas[i] : QStringLiteral("nothing")),
                qPrintable(caixas[i].resposta));
            return 3;
        }
    const std::vector<double> ciclos(linha->ciclosMs.begin() + kAquecimento, linha->ciclosMs.end());
    const std::vector<double> cpu(linha->cpuMs.begin() + kAquecimento, linha->cpuMs.end());
    const auto aceitas = std::count_if(caixas.begin() + kAquecimento, caixas.end(),
                                       [](const Caixa& c) { return c.resposta == kAceita; });
    std::printf("RESULT line=%d boxes=%zu accepted=%td p50_ms=%.3f p99_ms=%.3f max_ms=%.3f "
                "cpu_p50_ms=%.3f seconds=%.3f\n",
                numeroDaLinha, ciclos.size(), aceitas, percentil(ciclos, 0.50), percentil(ciclos, 0.99),
                *std::max_element(ciclos.begin(), ciclos.end()), percentil(cpu, 0.50), segundos);
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The plant
// ---------------------------------------------------------------------------------------------

// The statement with its {name} words replaced by the numbers given.
QString comNumeros(QString sql, const std::map<QString, qint64>& numeros) {
    for (const auto& [nome, valor] : numeros)
        sql.replace(QLatin1Char('{') + nome + QLatin1Char('}'), QString::number(valor));
    return sql;
}

// The past boxes, in the order they were made: box i of {n} on day d ({dias} days ago first,
// yesterday last), line l (1 to 4), the first or the second item k of that line's order of the day.
// `origem` is a common table of the boxes' numbers i.
QString caixasPassadas(const QString& origem) {
    return QStringLiteral("with ") + origem +
           QStringLiteral(
               ",\n"
               "c0 as (select origem.*, cast({dias} - i * {dias} / {n} as integer) d,\n"
               "              cast(1 + i % 4 as integer) l, case when i % 8 < 4 then 1 else 2 end k\n"
               "         from origem),\n"
               "c as (select c0.*,\n"
               "             case l * 10 + k when 11 then 1 when 12 then 2 when 21 then 3 when 22 then 4\n"
               "                             when 31 then 5 when 32 then 1 when 41 then 2\n"
               "                             else 6 end produto,\n"
               "             100000 + d * 10 + l ordem, (100000 + d * 10 + l) * 10 + k item,\n"
               "             case l * 10 + k when 31 then 2 when 32 then 1 when 22 then 3 end ordem_venda,\n"
               "             case l * 10 + k when 31 then 16 else 14 end idioma,\n"
               "             current_date - d dia,\n"
               "             current_date - d\n"
               "               + (18000 + 60480.0 * (i * {dias} % {n}) / {n}) * interval '1 second' hora,\n"
               "             1 + i % 30 pecas, 15800 + i * 7919 % 15001 gramas\n"
               "        from c0)\n");
}

const QString kOrigemCaixas =
    QStringLiteral("origem as (select i from generate_series(cast(0 as bigint), {n} - 1) i)");
// One rejected reading for every twenty boxes, of the day of the box it came before or after.
const QString kOrigemErros = QStringLiteral(
    "origem as (select j, 20 * j + 3 i from generate_series(cast(0 as bigint), {n} / 20 - 1) j)");

// One order per line and day, concluded but for one day in fifty, with the two items of the line's
// products (as in the demo plant's orders of today).
const QString kOrdensPassadas = QStringLiteral(
    "insert into zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, prioridade, situacao,\n"
    "       id_linha_producao, data_programacao, operacao, data_criacao, usuario_criacao)\n"
    "select 100000 + d * 10 + l, 1, 'OP DO DIA - LINHA 0' || l, 1,\n"
    "       case when d % 50 = 0 then 'A' else 'C' end, l, current_date - d, 'P', current_date - d - 1, "
    "user\n"
    "  from generate_series(1, {dias}) d, generate_series(1, 4) l");

const QString kCodigoDeBarras = QStringLiteral(
    "lpad(cast(1000 + produto as text), 9, '0') || lpad(cast({primeira} + i as text), 10, '0')");

QString preEtiquetasPassadas() {
    return QStringLiteral("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras,\n"
                          "       id_linha_producao, sequencial_produto, data_emissao, amostra,\n"
                          "       amostra_automatica, ultima_etiqueta_lote)\n") +
           caixasPassadas(kOrigemCaixas) +
           QStringLiteral("select {primeira} + i, cast({primeira} + i as text), ") + kCodigoDeBarras +
           QStringLiteral(", l, produto,\n"
                          "       dia - interval '144 minutes', 'N', 0, 0\n"
                          "  from c");
}

QString estoquePassado() {
    return QStringLiteral(
               "insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao,\n"
               "       sequencial_produto, peso, tipo_movimento, especie_movimento, id_parametro_lote,\n"
               "       data_validade, quantidade, tipo_embalagem, tara_total, tara_embalagem, tara_caixa,\n"
               "       producao, codigo_almoxarifado, data_etiqueta, usuario_criacao, id_idioma,\n"
               "       data_impressa, data_abate, origem, nome_terminal, id_tabela_pcp,\n"
               "       id_item_tabela_pcp, id_linha_producao, id_ordem_venda, codigo_sif, id_processo)\n") +
           caixasPassadas(kOrigemCaixas) +
           QStringLiteral(
               "select 1 + i, lpad(cast(1 + i as text), 8, '0') || lpad(cast(l as text), 3, '0'), dia,\n"
               "       produto, (gramas - 800) * 0.001, 1, 'PRD', 1, dia + 365, pecas, 1, 0.8, 0, 0.8,\n"
               "       1, 10, hora, user, idioma,\n"
               "       dia, dia - 1, 'P', 'BENCH', ordem,\n"
               "       item, l, ordem_venda, '9999', 1\n"
               "  from c");
}

const QString kColunasRegistro =
    QStringLiteral("insert into zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao,\n"
                   "       id_pre_etiqueta, id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,\n"
                   "       usuario_criacao, string_plc, mensagem_erro, origem_automatica)\n");

const QString kLeituraPassada =
    kCodigoDeBarras +
    QStringLiteral(" || 'R10' || lpad(cast(pecas as text), 2, '0') || '%' || gramas || 'g'");

QString registrosPassados() {
    return kColunasRegistro + caixasPassadas(kOrigemCaixas) +
           QStringLiteral("select {base} + 1 + i, l, {primeira} + i, 1 + i, ordem, dia, hora, user,\n") +
           kLeituraPassada +
           QStringLiteral(", 'Gerado Lote Entrada', 1\n"
                          "  from c");
}

// Too heavy before its box was weighed again, an unknown pre-label, a pre-label read again after
// its box was stored.
QString errosPassados() {
    return kColunasRegistro + caixasPassadas(kOrigemErros) +
           QStringLiteral("select {base} + {n} + 1 + j, l, case when j % 3 = 1 then null else {primeira} + i "
                          "end, null,\n"
                          "       ordem, dia,\n"
                          "       hora + case when j % 3 = 2 then interval '43 seconds' else interval '-43 "
                          "seconds' end,\n"
                          "       user,\n") +
           kLeituraPassada +
           QStringLiteral(",\n"
                          "       case j % 3 when 0 then :erro9 when 1 then :erro4 else :erro5 end, 1\n"
                          "  from c");
}

class Planta {
public:
    Planta(db::TDatabase& banco, const QDir& pasta, int caixasPorLinha) : m_banco(banco) {
        db::createPlantSchema(m_banco);
        db::loadDemoPlant(m_banco, estacaoDaLinha(3));
        prepararDia();
        for (const int linha : kLinhas)
            prepararLinha(linha, pasta, caixasPorLinha);
    }

    // Fills the plant with its history; the time it took, in seconds.
    double gerarHistorico(qint64 caixas) {
        QElapsedTimer relogio;
        relogio.start();
        const qint64 base = valor(
            QStringLiteral("select greatest((select last_value from zolta_pcp.sq_producao_automatica),\n"
                           "                (select coalesce(max(id_producao_automatica), 0) from "
                           "zolta_pcp.producao_automatica))"));
        const std::map<QString, qint64> numeros{{QStringLiteral("n"), caixas},
                                                {QStringLiteral("dias"), kDiasDeHistorico},
                                                {QStringLiteral("primeira"), kPrimeiraPassada},
                                                {QStringLiteral("base"), base}};
        const std::vector<db::BoundParameter> erros{{QStringLiteral("erro4"), station::ERROR_0004},
                                                    {QStringLiteral("erro5"), station::ERROR_0005},
                                                    {QStringLiteral("erro9"), station::ERROR_0009}};
        for (const QString& sql :
             {kOrdensPassadas, kItensPassados, preEtiquetasPassadas(), estoquePassado(), registrosPassados()})
            m_banco.execute(comNumeros(sql, numeros));
        m_banco.execute(comNumeros(errosPassados(), numeros), erros);
        // The station's next keys come after the history's.
        avancar(QStringLiteral("zolta_pcp.sq_lote_entrada"), caixas);
        avancar(QStringLiteral("zolta_pcp.sq_numero_caixa"), caixas);
        avancar(QStringLiteral("zolta_pcp.sq_producao_automatica"), base + caixas + caixas / 20);
        avancar(QStringLiteral("zolta_pcp.sq_pre_etiqueta"), kPrimeiraPassada + caixas - 1);
        return static_cast<double>(relogio.elapsed()) / 1000;
    }

private:
    qint64 valor(const QString& sql) { return m_banco.execute(sql).rows.at(0).at(0).asInteger(); }
    void avancar(const QString& sequencia, qint64 ate) {
        m_banco.execute(QStringLiteral("select setval('%1', greatest(%2, (select last_value from %1)))")
                            .arg(sequencia)
                            .arg(ate));
    }

    // As bench_box_cycle: the production day is the calendar day at whatever hour the benchmark
    // runs, so that the boxes find the demo's order of today; its item of product 1005 is never
    // concluded by them; its destination groups the boxes into 500 kg lots, and no samples are
    // pulled (they would turn boxes into rejections). The lines made from line 3 copy all of it.
    void prepararDia() {
        m_banco.execute(QStringLiteral("update zolta_pcp.parametros set hora_inicio_dia = '00:00'"));
        m_banco.execute(
            QStringLiteral("update zolta_pcp.item_tabela_pcp set quantidade_produzir = 1000000000 "
                           "where id_item_tabela_pcp = 401"));
        m_banco.execute(QStringLiteral("update zolta_pec.destino_abate set utiliza_coleta_lote = 0 "
                                       "where id_destino_abate = 2"));
    }

    // Rows of `tabela` chosen by `onde`, written again with the columns changed as `mudancas` say.
    void copiar(const QString& tabela, const QString& onde, const QString& mudancas) {
        m_banco.execute(
            QStringLiteral("create temp table copia as select * from %1 where %2").arg(tabela, onde));
        m_banco.execute(QStringLiteral("update copia set %1").arg(mudancas));
        m_banco.execute(QStringLiteral("insert into %1 select * from copia").arg(tabela));
        m_banco.execute(QStringLiteral("drop table copia"));
    }

    // Lines 05 to 07 as line 03 is, each with its order of the day for the same products as line
    // 03's and its station's workstation; every line with its printer file and its pre-labels.
    void prepararLinha(int linha, const QDir& pasta, int caixasPorLinha) {
        if (linha != 3) {
            copiar(QStringLiteral("zolta_pcp.linha_producao"), QStringLiteral("id_linha_producao = 3"),
                   QStringLiteral("id_linha_producao = %1, descricao = 'LINHA %2 - BENCH'")
                       .arg(linha)
                       .arg(linha, 2, 10, QLatin1Char('0')));
            for (const char* tabela : {"usuario_linha_producao", "linha_producao_processo"})
                copiar(QStringLiteral("zolta_pcp.") + QLatin1String(tabela),
                       QStringLiteral("id_linha_producao = 3"),
                       QStringLiteral("id_%1 = %2, id_linha_producao = %2")
                           .arg(QLatin1String(tabela))
                           .arg(linha));
            copiar(QStringLiteral("zolta_pcp.turno_linha_producao"), QStringLiteral("id_linha_producao = 3"),
                   QStringLiteral(
                       "id_turno_linha_producao = id_turno_linha_producao + %1, id_linha_producao = %2")
                       .arg((linha - 3) * 10)
                       .arg(linha));
            const int ordem = 10 + linha;
            copiar(QStringLiteral("zolta_pcp.tabela_pcp"), QStringLiteral("id_tabela_pcp = 4"),
                   QStringLiteral("id_tabela_pcp = %1, id_linha_producao = %2").arg(ordem).arg(linha));
            copiar(QStringLiteral("zolta_pcp.item_tabela_pcp"), QStringLiteral("id_tabela_pcp = 4"),
                   QStringLiteral("id_item_tabela_pcp = id_item_tabela_pcp - 400 + %1, id_tabela_pcp = %2")
                       .arg(ordem * 100)
                       .arg(ordem));
            copiar(QStringLiteral("zolta_pcp.historico_horas_tabela_pcp"),
                   QStringLiteral("id_tabela_pcp = 4"),
                   QStringLiteral("id_historico_horas_tabela_pcp = %1, id_tabela_pcp = %1").arg(ordem));
            copiar(QStringLiteral("zolta_pcp.parametro_balanca"),
                   QStringLiteral("estacao = '%1'").arg(estacaoDaLinha(3)),
                   QStringLiteral("id_parametro_balanca = %1, estacao = '%2'")
                       .arg(10 + linha)
                       .arg(estacaoDaLinha(linha)));
        }
        m_banco.execute(
            QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = :arquivo "
                           "where estacao = :estacao"),
            {{QStringLiteral("arquivo"), pasta.filePath(estacaoDaLinha(linha) + QStringLiteral(".prn"))},
             {QStringLiteral("estacao"), estacaoDaLinha(linha)}});
        m_banco.execute(comNumeros(
            QStringLiteral("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa,\n"
                           "       codigo_barras, id_linha_producao, sequencial_produto,\n"
                           "       data_emissao, amostra, amostra_automatica, ultima_etiqueta_lote)\n"
                           "select {primeira} + g, 'A' || ({primeira} + g),\n"
                           "       '000001005' || lpad(cast({primeira} + g as text), 10, '0'),\n"
                           "       {linha}, 5, trunc(sysdate) - 1, 'N', 0, 0\n"
                           "  from generate_series(0, {m} - 1) g"),
            {{QStringLiteral("primeira"), primeiraDaLinha(linha)},
             {QStringLiteral("linha"), linha},
             {QStringLiteral("m"), caixasPorLinha}}));
    }

    db::TDatabase& m_banco;
};

// ---------------------------------------------------------------------------------------------
// The runs
// ---------------------------------------------------------------------------------------------

struct Resultado {
    qint64 historico = 0;
    int estacoes = 0;
    int linha = 0;
    int caixas = 0, aceitas = 0;
    double p50 = 0, p99 = 0, max = 0, cpu50 = 0, segundos = 0;
};

// Mean server time of each statement of a run, by its text as the server normalised it.
using TemposDosComandos = std::map<QString, std::pair<qint64, double>>; // calls, mean ms

// The station processes of a run; any still running when the run ends early are killed.
class Estacoes {
public:
    ~Estacoes() {
        for (Processo& p : m_processos)
            if (p.processo->state() != QProcess::NotRunning) {
                p.processo->kill();
                p.processo->waitForFinished(10000);
            }
    }
    void iniciar(int linha, const QStringList& argumentos) {
        m_processos.push_back({linha, std::make_unique<QProcess>(), QString()});
        Processo& p = m_processos.back();
        p.processo->setProcessChannelMode(QProcess::MergedChannels);
        p.processo->start(QCoreApplication::applicationFilePath(), argumentos);
    }
    // Reads what the stations wrote (so that none blocks on a full pipe); whether any is running.
    bool rodando() {
        bool algum = false;
        for (Processo& p : m_processos) {
            p.saida += QString::fromUtf8(p.processo->readAll());
            algum = algum || p.processo->state() != QProcess::NotRunning;
        }
        return algum;
    }
    bool algumaTerminou() const {
        return std::any_of(m_processos.begin(), m_processos.end(),
                           [](const Processo& p) { return p.processo->state() == QProcess::NotRunning; });
    }
    void esperar(int milissegundos) {
        for (Processo& p : m_processos)
            if (p.processo->state() != QProcess::NotRunning) {
                p.processo->waitForReadyRead(milissegundos);
                return;
            }
    }
    std::vector<Resultado> resultados(qint64 historico) {
        static const QRegularExpression linhaDoResultado(
            QStringLiteral("^RESULT line=(\\d+) boxes=(\\d+) accepted=(\\d+) p50_ms=([\\d.]+) "
                           "p99_ms=([\\d.]+) max_ms=([\\d.]+) cpu_p50_ms=([\\d.]+) seconds=([\\d.]+)$"),
            QRegularExpression::MultilineOption);
        std::vector<Resultado> lidos;
        for (const Processo& p : m_processos) {
            const QRegularExpressionMatch m = linhaDoResultado.match(p.saida);
            if (p.processo->exitStatus() != QProcess::NormalExit || p.processo->exitCode() != 0 ||
                !m.hasMatch())
                throw std::runtime_error(QStringLiteral("the station of line %1 failed (exit %2):\n%3")
                                             .arg(p.linha)
                                             .arg(p.processo->exitCode())
                                             .arg(p.saida.right(4000))
                                             .toStdString());
            lidos.push_back({historico, static_cast<int>(m_processos.size()), m.captured(1).toInt(),
                             m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toDouble(),
                             m.captured(5).toDouble(), m.captured(6).toDouble(), m.captured(7).toDouble(),
                             m.captured(8).toDouble()});
        }
        return lidos;
    }

private:
    struct Processo {
        int linha;
        std::unique_ptr<QProcess> processo;
        QString saida;
    };
    std::vector<Processo> m_processos;
};

class Bancada {
public:
    Bancada(int medidas, QStringList* avisos) : m_medidas(medidas), m_avisos(avisos) {}

    // One plant with the given history: line 3 alone, then the four lines at once.
    std::vector<Resultado> medir(qint64 historico, double* segundosDoHistorico,
                                 std::map<int, TemposDosComandos>* tempos) {
        QString erro;
        if (!m_cluster.start(&erro))
            throw std::runtime_error("the server did not start: " + erro.toStdString());
        // Statement statistics, when the server has them (they need a restart to load).
        {
            db::TDatabase administrador(QStringLiteral("Administrador"));
            administrador.open(m_cluster.url());
            administrador.execute(
                QStringLiteral("alter system set shared_preload_libraries = 'pg_stat_statements'"));
        }
        if (!m_cluster.restart(&erro))
            throw std::runtime_error("the server did not restart: " + erro.toStdString());
        db::TDatabase banco(QStringLiteral("Bancada"));
        banco.open(m_cluster.url());
        try {
            banco.execute(QStringLiteral("create extension if not exists pg_stat_statements"));
            m_estatisticas = true;
        } catch (const std::exception& e) {
            m_avisos->append(QStringLiteral("no statement statistics: %1").arg(QString::fromUtf8(e.what())));
        }

        Planta planta(banco, QDir(m_pasta.path()), kRodadas * (kAquecimento + m_medidas));
        std::fprintf(stderr, "history of %lld boxes...\n", static_cast<long long>(historico));
        *segundosDoHistorico = planta.gerarHistorico(historico);
        QElapsedTimer relogio;
        relogio.start();
        banco.execute(QStringLiteral("analyze"));
        std::fprintf(stderr, "history loaded in %.1f s, analysed in %.1f s\n", *segundosDoHistorico,
                     static_cast<double>(relogio.elapsed()) / 1000);

        std::vector<Resultado> resultados;
        int rodada = 0;
        for (const std::vector<int>& linhas :
             {std::vector<int>{3}, std::vector<int>(std::begin(kLinhas), std::end(kLinhas))}) {
            std::fprintf(stderr, "%zu station(s)...\n", linhas.size());
            const std::vector<Resultado> daRodada = rodar(
                banco, historico, linhas, rodada * (kAquecimento + m_medidas), &(*tempos)[linhas.size()]);
            resultados.insert(resultados.end(), daRodada.begin(), daRodada.end());
            ++rodada;
        }
        banco.close();
        m_cluster.stop();
        return resultados;
    }

private:
    std::vector<Resultado> rodar(db::TDatabase& banco, qint64 historico, const std::vector<int>& linhas,
                                 int desde, TemposDosComandos* tempos) {
        const QDir sincronia(
            m_pasta.filePath(QStringLiteral("sync-%1-%2").arg(historico).arg(linhas.size())));
        sincronia.mkpath(QStringLiteral("."));
        Estacoes estacoes;
        for (const int linha : linhas)
            estacoes.iniciar(linha, {QStringLiteral("--station"), QString::number(linha),
                                     QStringLiteral("--url"), m_cluster.url(), QStringLiteral("--boxes"),
                                     QString::number(m_medidas), QStringLiteral("--from"),
                                     QString::number(desde), QStringLiteral("--sync"), sincronia.path()});
        // Every station warmed up, then all go at once.
        const auto prontas = [&] {
            return std::all_of(linhas.begin(), linhas.end(), [&](int linha) {
                return QFile::exists(sincronia.filePath(QStringLiteral("pronta-%1").arg(linha)));
            });
        };
        while (!prontas()) {
            verificarInterrupcao();
            estacoes.rodando();
            if (estacoes.algumaTerminou())
                return estacoes.resultados(historico); // throws with the station's output
            estacoes.esperar(20);
        }
        if (m_estatisticas)
            banco.execute(QStringLiteral("select pg_stat_statements_reset()"));
        QFile vai(sincronia.filePath(QStringLiteral("vai")));
        if (!vai.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the word to go");
        vai.close();
        while (estacoes.rodando()) {
            verificarInterrupcao();
            estacoes.esperar(20);
        }
        const std::vector<Resultado> resultados = estacoes.resultados(historico);
        if (m_estatisticas)
            lerTempos(banco, tempos);
        return resultados;
    }

    // The statements of the stations by server time, the heaviest printed.
    static void lerTempos(db::TDatabase& banco, TemposDosComandos* tempos) {
        const db::ResultSet linhas = banco.execute(
            QStringLiteral("select query, calls, mean_exec_time, total_exec_time from pg_stat_statements\n"
                           " where dbid = (select oid from pg_database where datname = current_database())\n"
                           "   and query not like '%pg_stat_statements%'\n"
                           " order by total_exec_time desc"));
        int impressos = 0;
        for (const auto& linha : linhas.rows) {
            const QString sql = linha.at(0).asString().simplified();
            const qint64 chamadas = linha.at(1).asInteger();
            const double media = linha.at(2).asFloat();
            (*tempos)[sql] = {chamadas, media};
            if (impressos++ < 6)
                std::fprintf(stderr, "    %8.1f ms total %7lld calls %8.3f ms mean  %s\n",
                             linha.at(3).asFloat(), static_cast<long long>(chamadas), media,
                             qPrintable(sql.left(150)));
        }
    }

    int m_medidas;
    QStringList* m_avisos;
    QTemporaryDir m_pasta{QDir::tempPath() + QStringLiteral("/server-stations-XXXXXX")};
    PostgresqlCluster m_cluster;
    bool m_estatisticas = false;
};

int rodarBancada(const QStringList& argumentos) {
    const int medidas =
        argumento(argumentos, QStringLiteral("--boxes"), QString::number(kMedidasPadrao)).toInt();
    std::vector<qint64> historicos;
    for (const QString& h :
         argumento(argumentos, QStringLiteral("--history"), QStringLiteral("10000,1000000"))
             .split(QLatin1Char(',')))
        historicos.push_back(h.toLongLong());
    if (medidas <= 0 || medidas > 4000 ||
        std::any_of(historicos.begin(), historicos.end(), [](qint64 h) { return h < 20; }))
        throw std::runtime_error("usage: bench_server_stations [--boxes N] [--history N[,N...]]");

    QStringList avisos;
    std::vector<Resultado> resultados;
    std::map<qint64, double> carga;
    std::map<qint64, std::map<int, TemposDosComandos>> tempos;
    for (const qint64 historico : historicos) {
        Bancada bancada(medidas, &avisos);
        const std::vector<Resultado> daPlanta =
            bancada.medir(historico, &carga[historico], &tempos[historico]);
        resultados.insert(resultados.end(), daPlanta.begin(), daPlanta.end());
    }

    std::printf("\nBox cycle on a PostgreSQL server (ms; %d warm-up boxes, then the measured ones)\n",
                kAquecimento);
    std::printf("%10s %8s %5s %9s %9s %9s %10s %6s %8s %8s\n", "history", "stations", "line", "p50_ms",
                "p99_ms", "max_ms", "cpu_p50_ms", "boxes", "accepted", "boxes/s");
    for (const Resultado& r : resultados)
        std::printf("%10lld %8d %5d %9.2f %9.2f %9.2f %10.2f %6d %8d %8.1f\n",
                    static_cast<long long>(r.historico), r.estacoes, r.linha, r.p50, r.p99, r.max, r.cpu50,
                    r.caixas, r.aceitas, r.segundos > 0 ? r.caixas / r.segundos : 0.0);
    for (const auto& [historico, segundos] : carga)
        std::printf("history of %lld boxes loaded in %.1f s\n", static_cast<long long>(historico), segundos);

    // The statements whose mean time grew the most from the smallest history to the largest.
    if (tempos.size() > 1) {
        const TemposDosComandos& antes = tempos.begin()->second[1];
        const TemposDosComandos& depois = tempos.rbegin()->second[1];
        std::vector<std::pair<double, QString>> crescimento;
        for (const auto& [sql, depoisDele] : depois)
            if (const auto a = antes.find(sql); a != antes.end())
                crescimento.emplace_back(depoisDele.second - a->second.second, sql);
        std::sort(crescimento.rbegin(), crescimento.rend());
        std::printf("\nStatements of one station whose mean time grew the most, history %lld -> %lld:\n",
                    static_cast<long long>(tempos.begin()->first),
                    static_cast<long long>(tempos.rbegin()->first));
        for (std::size_t i = 0; i < std::min<std::size_t>(crescimento.size(), 8); ++i) {
            const QString& sql = crescimento[i].second;
            std::printf("  %8.3f -> %8.3f ms mean (%lld calls)  %s\n", antes.at(sql).second,
                        depois.at(sql).second, static_cast<long long>(depois.at(sql).first),
                        qPrintable(sql.left(160)));
        }
    }
    for (const QString& aviso : avisos)
        std::printf("%s\n", qPrintable(aviso));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::signal(SIGINT, aoInterromper);
    std::signal(SIGTERM, aoInterromper);
    const QStringList argumentos = QCoreApplication::arguments();
    try {
        if (argumentos.contains(QStringLiteral("--station")))
            return rodarEstacao(argumentos);
        return rodarBancada(argumentos);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_server_stations: %s\n", e.what());
        return 1;
    }
}
