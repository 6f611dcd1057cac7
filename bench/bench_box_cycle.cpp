// How long the box cycle takes for one box on a plant with a history: from the reading handed to the
// reading thread to the box's production record written, with the real window and thread on line 3
// of the demo plant and N boxes of past days in the plant database (first argument; with the second
// argument 1 they are all boxes of line 3 made today instead, a long day). Readings come from a
// queue instead of the line equipment, so no equipment wait is in the figures. Most boxes are
// accepted; one in twenty has an unknown pre-label and one in twenty is too heavy.
//
// Counters: p50_ms, p99_ms and max_ms of the measured boxes' cycles; cpu_p50_ms and cpu_p99_ms, the
// processor time the reading thread spent on them (the rest is waiting, mostly for the disk);
// commits_per_box, transactions committed per box; boxes, accepted; history_build_s (filling the
// plant with its history); history_scans (statements of a box whose plan scans a history table).
// The benchmark's time is the mean cycle. After the measured boxes, three more (accepted, unknown,
// too heavy) run with the connection traced; the statements they ran, with the refresh of the
// window's grid, are explained, and the ones that scan a history table are printed with their plan,
// as are the heaviest and the longest ones.
//
// The plant database is built next to the program, not in the temporary folder: a commit's sync to
// disk is part of the cycle, and a temporary folder in memory would hide it.
// STATION_BENCH_KEEP_DB=1 keeps the file (its folder is printed).
#include "db/plant_schema.h"
#include "module/database_services.h"
#include "offscreen_benchmark_main.h"
#include "plant_history.h"
#include "queued_station.h"
#include "station/error_codes.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <numeric>
#include <sqlite3.h>

namespace {

using namespace bench;

constexpr int kLinha = 3;
constexpr int kAquecimento = 10; // boxes before the measured ones: statements prepared, pages read
constexpr int kMedidas = 500;
constexpr int kDiasDeHistorico = 365;
// Pre-labels: the benchmark's boxes from kPrimeiraPreEtiqueta on; the past boxes' from here on
// (above the sequence's start, which is advanced past them).
constexpr qint64 kPrimeiraPassada = 2000001;

// ---------------------------------------------------------------------------------------------
// The plant
// ---------------------------------------------------------------------------------------------

// The past boxes, in the order they were made: box i of :n on day d (:dias days ago first,
// yesterday last), line l (1 to 4), the first or the second item k of that line's order of the day.
// `origem` is a common table of the boxes' numbers i.
QString caixasPassadas(const QString& origem) {
    return QStringLiteral("with recursive ") + origem +
           QStringLiteral(
               ",\n"
               "c0 as (select origem.*, :dias - cast(i * :dias / :n as integer) d, 1 + i % 4 l,\n"
               "              case when i % 8 < 4 then 1 else 2 end k\n"
               "         from origem),\n"
               "c as (select c0.*,\n"
               "             case l * 10 + k when 11 then 1 when 12 then 2 when 21 then 3 when 22 then 4\n"
               "                             when 31 then 5 when 32 then 1 when 41 then 2\n"
               "                             else 6 end produto,\n"
               "             100000 + d * 10 + l ordem, (100000 + d * 10 + l) * 10 + k item,\n"
               "             case l * 10 + k when 31 then 2 when 32 then 1 when 22 then 3 end ordem_venda,\n"
               "             case l * 10 + k when 31 then 16 else 14 end idioma,\n"
               "             :hoje - d dia,\n"
               "             :hoje - d + 0.2083 + 0.7 * (i * :dias % :n) / :n hora,\n"
               "             1 + i % 30 pecas, 15800 + i * 7919 % 15001 gramas\n"
               "        from c0)\n");
}

// One order per line and day, concluded but for one day in fifty, with the two items of the line's
// products (as in the demo plant's orders of today).
const QString kOrdensPassadas = QStringLiteral(
    "insert into zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, prioridade, situacao,\n"
    "       id_linha_producao, data_programacao, operacao, data_criacao, usuario_criacao)\n"
    "with recursive dias(d) as (select 1 union all select d + 1 from dias where d < :dias),\n"
    "linhas(l) as (select 1 union all select l + 1 from linhas where l < 4)\n"
    "select 100000 + d * 10 + l, 1, 'OP DO DIA - LINHA 0' || l, 1,\n"
    "       case when d % 50 = 0 then 'A' else 'C' end, l, :hoje - d, 'P', :hoje - d - 1, user\n"
    "  from dias, linhas");

const QString kOrigemCaixas =
    QStringLiteral("origem(i) as (select 0 union all select i + 1 from origem where i < :n - 1)");
// One rejected reading for every twenty boxes, of the day of the box it came before or after.
const QString kOrigemErros = QStringLiteral(
    "erros(j) as (select 0 union all select j + 1 from erros where j < cast(:n / 20 as integer) - 1),\n"
    "origem(j, i) as (select j, 20 * j + 3 from erros)");

QString preEtiquetasPassadas() {
    return QStringLiteral("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras,\n"
                          "       id_linha_producao, sequencial_produto, data_emissao, amostra,\n"
                          "       amostra_automatica, ultima_etiqueta_lote)\n") +
           caixasPassadas(kOrigemCaixas) +
           QStringLiteral("select :primeira + i, cast(:primeira + i as text),\n"
                          "       printf('%09d%010d', 1000 + produto, :primeira + i), l, produto,\n"
                          "       dia - 0.1, 'N', 0, 0\n"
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
               "select 1 + i, printf('%08d%03d', 1 + i, l), dia, produto, (gramas - 800) * 0.001,\n"
               "       1, 'PRD', 1, dia + 365, pecas, 1, 0.8, 0, 0.8,\n"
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
    QStringLiteral("printf('%09d%010dR10%02d%%%dg', 1000 + produto, :primeira + i, pecas, gramas)");

QString registrosPassados() {
    return kColunasRegistro + caixasPassadas(kOrigemCaixas) +
           QStringLiteral("select :base + 1 + i, l, :primeira + i, 1 + i, ordem, dia, hora, user,\n") +
           kLeituraPassada +
           QStringLiteral(", 'Gerado Lote Entrada', 1\n"
                          "  from c");
}

// Too heavy before its box was weighed again, an unknown pre-label, a pre-label read again after
// its box was stored.
QString errosPassados() {
    return kColunasRegistro + caixasPassadas(kOrigemErros) +
           QStringLiteral(
               "select :base + :n + 1 + j, l, case when j % 3 = 1 then null else :primeira + i end, null,\n"
               "       ordem, dia, hora + case when j % 3 = 2 then 0.0005 else -0.0005 end, user,\n") +
           kLeituraPassada +
           QStringLiteral(",\n"
                          "       case j % 3 when 0 then :erro9 when 1 then :erro4 else :erro5 end, 1\n"
                          "  from c");
}

class PlantaComHistorico {
public:
    PlantaComHistorico(qint64 caixasPassadas, int caixasDoDia, bool historicoDeHoje)
        : m_dir(QCoreApplication::applicationDirPath() + QStringLiteral("/box-cycle-XXXXXX")) {
        if (qEnvironmentVariableIntValue("STATION_BENCH_KEEP_DB") == 1) {
            m_dir.setAutoRemove(false);
            std::fprintf(stderr, "plant database kept in %s\n", qPrintable(m_dir.path()));
        }
        m_host.openSqliteFile(m_dir.filePath(QStringLiteral("plant.db")));
        db::createPlantSchema(m_host);
        db::loadDemoPlant(m_host, QStringLiteral("BENCH"));
        m_hoje = m_host.execute(QStringLiteral("select trunc(sysdate) hoje from dual"))
                     .rows.at(0)
                     .at(0)
                     .asInteger();
        prepararLinha(caixasDoDia);
        QElapsedTimer relogio;
        relogio.start();
        m_host.runBlock([&] {
            gerarHistorico(caixasPassadas);
            if (historicoDeHoje)
                trazerParaHoje();
        });
        segundosDoHistorico = static_cast<double>(relogio.elapsed()) / 1000;
    }

    db::TDatabase& host() { return m_host; }
    double segundosDoHistorico = 0;

private:
    void executar(const QString& sql, const std::vector<db::BoundParameter>& parametros = {}) {
        m_host.execute(sql, parametros);
    }

    void prepararLinha(int caixasDoDia) {
        // The production day is the calendar day at whatever hour the benchmark runs, so that the
        // boxes find the demo's order of today; its item of product 1005 is never concluded by them.
        executar(QStringLiteral("update zolta_pcp.parametros set hora_inicio_dia = '00:00'"));
        executar(QStringLiteral("update zolta_pcp.item_tabela_pcp set quantidade_produzir = 1000000000 "
                                "where id_item_tabela_pcp = 401"));
        // The item's destination groups its boxes into 500 kg lots; samples would turn boxes into
        // rejections, so none are pulled here (the lot work itself is measured).
        executar(QStringLiteral("update zolta_pec.destino_abate set utiliza_coleta_lote = 0 "
                                "where id_destino_abate = 2"));
        executar(QStringLiteral(
                     "insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, codigo_barras,\n"
                     "       id_linha_producao, sequencial_produto, data_emissao, amostra,\n"
                     "       amostra_automatica, ultima_etiqueta_lote)\n"
                     "with recursive m(i) as (select 0 union all select i + 1 from m where i < :m - 1)\n"
                     "select :primeira + i, printf('A%d', :primeira + i),\n"
                     "       printf('%09d%010d', 1005, :primeira + i), :linha, 5, :hoje - 1, 'N', 0, 0\n"
                     "  from m"),
                 {{QStringLiteral("m"), caixasDoDia},
                  {QStringLiteral("primeira"), kPrimeiraPreEtiqueta},
                  {QStringLiteral("linha"), kLinha},
                  {QStringLiteral("hoje"), m_hoje}});
    }

    void gerarHistorico(qint64 caixas) {
        const qint64 base = ultimoValor(QStringLiteral("zolta_pcp.sq_producao_automatica"));
        const std::vector<db::BoundParameter> parametros{{QStringLiteral("n"), caixas},
                                                         {QStringLiteral("hoje"), m_hoje},
                                                         {QStringLiteral("dias"), kDiasDeHistorico},
                                                         {QStringLiteral("primeira"), kPrimeiraPassada},
                                                         {QStringLiteral("base"), base},
                                                         {QStringLiteral("erro4"), station::ERROR_0004},
                                                         {QStringLiteral("erro5"), station::ERROR_0005},
                                                         {QStringLiteral("erro9"), station::ERROR_0009}};
        executar(kOrdensPassadas, parametros);
        executar(kItensPassados);
        executar(preEtiquetasPassadas(), parametros);
        executar(estoquePassado(), parametros);
        executar(registrosPassados(), parametros);
        executar(errosPassados(), parametros);
        // The station's next keys come after the history's.
        avancar(QStringLiteral("zolta_pcp.sq_lote_entrada"), caixas);
        avancar(QStringLiteral("zolta_pcp.sq_numero_caixa"), caixas);
        avancar(QStringLiteral("zolta_pcp.sq_producao_automatica"), base + caixas + caixas / 20);
        avancar(QStringLiteral("zolta_pcp.sq_pre_etiqueta"), kPrimeiraPassada + caixas - 1);
    }

    // The history becomes today's boxes of line 3, made since 05:00: the station's grid and the
    // day's lookups then see a day as long as the history.
    void trazerParaHoje() {
        const std::vector<db::BoundParameter> hoje{{QStringLiteral("hoje"), m_hoje}};
        executar(QStringLiteral("update zolta_pcp.producao_automatica\n"
                                "   set id_linha_producao = 3,\n"
                                "       data_criacao = :hoje + 0.2083 + id_producao_automatica * 1.0e-9"),
                 hoje);
        executar(
            QStringLiteral("update zolta_pcp.lote_entrada set id_linha_producao = 3, data_producao = :hoje,\n"
                           "       data_etiqueta = :hoje + 0.2083"),
            hoje);
        executar(QStringLiteral("update zolta_pcp.pre_etiqueta set id_linha_producao = 3\n"
                                " where id_pre_etiqueta >= :primeira"),
                 {{QStringLiteral("primeira"), kPrimeiraPassada}});
    }

    qint64 ultimoValor(const QString& sequencia) {
        return m_host
            .execute(QStringLiteral("select last_value from db_sequence where name = :nome"),
                     {{QStringLiteral("nome"), sequencia}})
            .rows.at(0)
            .at(0)
            .asInteger();
    }
    void avancar(const QString& sequencia, qint64 valor) {
        executar(
            QStringLiteral("update db_sequence set last_value = max(last_value, :valor) where name = :nome"),
            {{QStringLiteral("valor"), valor}, {QStringLiteral("nome"), sequencia}});
    }

    QTemporaryDir m_dir;
    db::TDatabase m_host{QStringLiteral("Host")};
    qint64 m_hoje = 0;
};

// ---------------------------------------------------------------------------------------------
// Statements of a box and their plans
// ---------------------------------------------------------------------------------------------

// Every statement run on the connection while traced, with the most work one run of it did.
struct Rastro {
    struct Trabalho {
        int passos = 0;    // virtual-machine steps
        int varredura = 0; // steps of full scans
        double ms = 0;     // the longest run
    };
    std::mutex mutex;
    std::map<std::string, Trabalho> comandos;

    static int aoTerminar(unsigned tipo, void* contexto, void* comando, void* nanossegundos) {
        if (tipo != SQLITE_TRACE_PROFILE)
            return 0;
        auto* stmt = static_cast<sqlite3_stmt*>(comando);
        const char* sql = sqlite3_sql(stmt);
        if (!sql)
            return 0;
        auto* rastro = static_cast<Rastro*>(contexto);
        const int passos = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        const int varredura = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        std::lock_guard lock(rastro->mutex);
        Trabalho& trabalho = rastro->comandos[sql];
        trabalho.passos = std::max(trabalho.passos, passos);
        trabalho.varredura = std::max(trabalho.varredura, varredura);
        trabalho.ms =
            std::max(trabalho.ms, static_cast<double>(*static_cast<sqlite3_int64*>(nanossegundos)) / 1e6);
        return 0;
    }
    void iniciar(sqlite3* banco) {
        // The counters of the statements prepared so far hold their earlier runs.
        for (sqlite3_stmt* stmt = sqlite3_next_stmt(banco, nullptr); stmt;
             stmt = sqlite3_next_stmt(banco, stmt)) {
            sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
            sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        }
        sqlite3_trace_v2(banco, SQLITE_TRACE_PROFILE, &Rastro::aoTerminar, this);
    }
    static void parar(sqlite3* banco) { sqlite3_trace_v2(banco, 0, nullptr, nullptr); }
};

QStringList planoDe(sqlite3* banco, const std::string& sql) {
    QStringList linhas;
    sqlite3_stmt* explicacao = nullptr;
    const std::string texto = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(banco, texto.c_str(), -1, &explicacao, nullptr) != SQLITE_OK)
        return {QStringLiteral("(no plan: %1)").arg(QString::fromUtf8(sqlite3_errmsg(banco)))};
    while (sqlite3_step(explicacao) == SQLITE_ROW)
        linhas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(explicacao, 3)));
    sqlite3_finalize(explicacao);
    return linhas;
}

// The history table a line of a plan reads whole ("SCAN alias ..."), if any.
QString historicoVarrido(const QString& linhaDoPlano, const QString& sql) {
    static const QStringList historico{
        QStringLiteral("zolta_pcp__lote_entrada"), QStringLiteral("zolta_pcp__producao_automatica"),
        QStringLiteral("zolta_pcp__pre_etiqueta"), QStringLiteral("zolta_pcp__tabela_pcp"),
        QStringLiteral("zolta_pcp__item_tabela_pcp")};
    static const QRegularExpression varredura(QStringLiteral("^SCAN (\\w+)"));
    const QRegularExpressionMatch achado = varredura.match(linhaDoPlano);
    if (!achado.hasMatch())
        return QString();
    const QString alvo = achado.captured(1);
    for (const QString& tabela : historico) {
        if (alvo.compare(tabela, Qt::CaseInsensitive) == 0)
            return tabela;
        const QRegularExpression apelido(QStringLiteral("\\b%1\\s+(as\\s+)?%2\\b").arg(tabela, alvo),
                                         QRegularExpression::CaseInsensitiveOption);
        if (apelido.match(sql).hasMatch())
            return tabela;
    }
    return QString();
}

// Prints the statements that scan a history table, with their plans, and the heaviest ones;
// returns how many scan one.
int examinar(sqlite3* banco, const Rastro& rastro, const QString& titulo) {
    struct Exame {
        QString sql;
        Rastro::Trabalho trabalho;
        QStringList plano, varridas;
    };
    std::vector<Exame> exames;
    for (const auto& [sql, trabalho] : rastro.comandos) {
        Exame exame{QString::fromStdString(sql).simplified(), trabalho, planoDe(banco, sql), {}};
        for (const QString& linha : std::as_const(exame.plano))
            if (const QString tabela = historicoVarrido(linha, exame.sql); !tabela.isEmpty())
                exame.varridas << tabela;
        exames.push_back(std::move(exame));
    }
    std::sort(exames.begin(), exames.end(),
              [](const Exame& a, const Exame& b) { return a.trabalho.passos > b.trabalho.passos; });
    const auto varre = [](const Exame& exame) { return !exame.varridas.isEmpty(); };
    const int varrem = static_cast<int>(std::count_if(exames.begin(), exames.end(), varre));
    std::fprintf(stderr, "%s: %zu statements, %d scanning a history table\n", qPrintable(titulo),
                 exames.size(), varrem);
    for (const Exame& exame : exames) {
        if (!varre(exame))
            continue;
        std::fprintf(stderr, "  SCAN of %s (%d steps, %d full-scan steps, %.2f ms): %s\n",
                     qPrintable(exame.varridas.join(QStringLiteral(", "))), exame.trabalho.passos,
                     exame.trabalho.varredura, exame.trabalho.ms, qPrintable(exame.sql));
        for (const QString& linha : exame.plano)
            std::fprintf(stderr, "      %s\n", qPrintable(linha));
    }
    const auto listar = [&exames](const char* titulo) {
        std::fprintf(stderr, "  %s:\n", titulo);
        for (std::size_t i = 0; i < std::min<std::size_t>(exames.size(), 5); ++i)
            std::fprintf(stderr, "    %7d steps %6d full-scan steps %7.2f ms  %s\n",
                         exames[i].trabalho.passos, exames[i].trabalho.varredura, exames[i].trabalho.ms,
                         qPrintable(exames[i].sql.left(110)));
    };
    listar("the most virtual-machine steps");
    std::sort(exames.begin(), exames.end(),
              [](const Exame& a, const Exame& b) { return a.trabalho.ms > b.trabalho.ms; });
    listar("the longest runs");
    return varrem;
}

// ---------------------------------------------------------------------------------------------
// The benchmark
// ---------------------------------------------------------------------------------------------

int contarTransacao(void* contador) {
    ++*static_cast<std::atomic<int>*>(contador);
    return 0; // the commit goes on
}

void BM_BoxCycle(benchmark::State& state) {
    const qint64 historico = state.range(0);
    const bool historicoDeHoje = state.range(1) == 1;
    constexpr int kRastreadas = 3;
    PlantaComHistorico planta(historico, kAquecimento + kMedidas + kRastreadas, historicoDeHoje);
    const auto linha = std::make_shared<LinhaNaFila>();
    Estacao estacao(planta.host(), linha, kLinha);
    if (!estacao.emExecucao()) {
        state.SkipWithError("the station did not start");
        return;
    }

    std::vector<Caixa> caixas;
    const auto passar = [&](int n, Tipo tipo) {
        caixas.push_back(caixa(n, tipo));
        return estacao.passar(caixas.back().leitura);
    };
    std::vector<double> ciclos;
    bool parou = false;
    // Transactions committed during the measured boxes: each durable one syncs the disk several times.
    sqlite3* banco = static_cast<sqlite3*>(planta.host().hostConnection().handle);
    std::atomic<int> transacoes{0};
    for (auto _ : state) {
        int n = 0;
        for (; n < kAquecimento && !parou; ++n)
            parou = !passar(n, tipoDaVez(n));
        sqlite3_commit_hook(banco, &contarTransacao, &transacoes);
        for (; n < kAquecimento + kMedidas && !parou; ++n)
            parou = !passar(n, tipoDaVez(n));
        sqlite3_commit_hook(banco, nullptr, nullptr);
        ciclos.assign(linha->ciclosMs.begin() +
                          std::min<std::ptrdiff_t>(kAquecimento, std::ssize(linha->ciclosMs)),
                      linha->ciclosMs.end());
        state.SetIterationTime(ciclos.empty() ? 0
                                              : std::accumulate(ciclos.begin(), ciclos.end(), 0.0) /
                                                    static_cast<double>(ciclos.size()) / 1000);
    }
    if (parou || ciclos.size() != kMedidas) {
        state.SkipWithError("the station stopped before the last box");
        return;
    }

    // The same kinds of boxes once more, traced: the statements a box runs and their plans.
    Rastro rastro;
    {
        std::lock_guard lock(shell::Data_Base().mutex());
        rastro.iniciar(banco);
    }
    const int proxima = kAquecimento + kMedidas;
    for (const auto& [n, tipo] :
         {std::pair{proxima, Tipo::Aceita}, std::pair{proxima + 1, Tipo::Desconhecida},
          std::pair{proxima + 2, Tipo::Pesada}})
        parou = parou || !passar(n, tipo);
    int varreduras = 0;
    {
        std::lock_guard lock(shell::Data_Base().mutex());
        Rastro::parar(banco);
        varreduras = examinar(
            banco, rastro, QStringLiteral("BM_BoxCycle/%1/%2").arg(historico).arg(historicoDeHoje ? 1 : 0));
    }

    // Every box got the answer its kind calls for.
    std::string falha;
    {
        std::lock_guard lock(linha->mutex);
        for (std::size_t i = 0; i < caixas.size() && falha.empty(); ++i)
            if (i >= linha->respostas.size() || linha->respostas[i] != caixas[i].resposta)
                falha =
                    QStringLiteral("box %1 (%2) answered \"%3\", not \"%4\"")
                        .arg(i)
                        .arg(caixas[i].leitura,
                             i < linha->respostas.size() ? linha->respostas[i] : QStringLiteral("nothing"),
                             caixas[i].resposta)
                        .toStdString();
    }
    if (parou || !falha.empty()) {
        state.SkipWithError(parou ? "the station stopped before the last box" : falha.c_str());
        return;
    }

    const auto aceitas =
        std::count_if(caixas.begin() + kAquecimento, caixas.begin() + kAquecimento + kMedidas,
                      [](const Caixa& c) { return c.resposta == kAceita; });
    state.counters["p50_ms"] = percentil(ciclos, 0.50);
    state.counters["p99_ms"] = percentil(ciclos, 0.99);
    state.counters["max_ms"] = *std::max_element(ciclos.begin(), ciclos.end());
    const std::vector<double> cpu(linha->cpuMs.begin() + kAquecimento,
                                  linha->cpuMs.begin() + kAquecimento + kMedidas);
    state.counters["cpu_p50_ms"] = percentil(cpu, 0.50);
    state.counters["cpu_p99_ms"] = percentil(cpu, 0.99);
    state.counters["commits_per_box"] = static_cast<double>(transacoes) / kMedidas;
    state.counters["boxes"] = static_cast<double>(ciclos.size());
    state.counters["accepted"] = static_cast<double>(aceitas);
    state.counters["history_build_s"] = planta.segundosDoHistorico;
    state.counters["history_scans"] = varreduras;
}
BENCHMARK(BM_BoxCycle)
    ->Args({10000, 0})
    ->Args({1000000, 0})
    ->Args({10000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
