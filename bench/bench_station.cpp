// Costs of the station window on a plant with a history: the grid refresh the reading thread queues
// after every box (the newest rows of the day of the selected line, or of all lines), the next rows
// the grid loads as the user scrolls down the day, and opening the window.
//
// Arguments: boxes of history (spread over the past year), boxes of today, line index (0 = line 1,
// 4 = "TODAS"). Counters: rows, the grid's rows after the refresh; heap_kb, the heap the window
// holds after its refreshes (the grid's rows with it). The plans of a grid load, for one line and
// for every line, are printed once the first plant is built.
#include "db/plant_schema.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "offscreen_benchmark_main.h"
#include "station/main_table_model.h"
#include "station/station_queries.h"
#include "station/station_window.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <utility>

namespace {

constexpr int kDiasDeHistorico = 365;

double heapEmUsoKb() {
    return static_cast<double>(mallinfo2().uordblks) / 1024;
}

struct BenchStation {
    QTemporaryDir dir;
    db::TDatabase host{QStringLiteral("Host")};
    std::pair<qint64, qint64> carga{-1, -1};
    BenchStation() {
        host.openSqliteFile(dir.filePath(QStringLiteral("plant.db")));
        db::createPlantSchema(host);
        db::loadDemoPlant(host, QStringLiteral("BENCH"));
        shell::CarregarModulo();
        shell::Data_Base().attachHandle(host.hostConnection());
    }
    // `historico` records over the past year, older ones first, then `doDia` records of today, each
    // day's between 06:00 and 18:00, spread over lines 1 to 4, half of them with a pre-label.
    void preencher(qint64 historico, qint64 doDia) {
        if (carga == std::pair{historico, doDia})
            return;
        const QString registros = QStringLiteral(
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < :total - 1)\n"
            "insert into zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao,\n"
            "       id_pre_etiqueta, data_criacao, mensagem_erro)\n"
            "select :primeiro + i, 1 + i % 4, case when i % 2 = 0 then 100001 + i % 52 end,\n"
            "       trunc(sysdate) + :primeiro_dia + cast(i * :dias / :total as integer)\n"
            "         + 0.25 + 0.5 * (i * :dias % :total) / :total,\n"
            "       'ERROR_0002: Não leitura de peso na balança'\n"
            "  from n");
        host.runBlock([&] {
            host.execute(QStringLiteral("delete from zolta_pcp.producao_automatica"));
            if (historico > 0)
                host.execute(registros, {{QStringLiteral("total"), historico},
                                         {QStringLiteral("primeiro"), 1},
                                         {QStringLiteral("primeiro_dia"), -kDiasDeHistorico},
                                         {QStringLiteral("dias"), kDiasDeHistorico}});
            if (doDia > 0)
                host.execute(registros, {{QStringLiteral("total"), doDia},
                                         {QStringLiteral("primeiro"), historico + 1},
                                         {QStringLiteral("primeiro_dia"), 0},
                                         {QStringLiteral("dias"), 1}});
        });
        carga = {historico, doDia};
        static bool planosImpressos = false;
        if (!std::exchange(planosImpressos, true))
            for (bool todasAsLinhas : {false, true})
                imprimirPlano(todasAsLinhas);
    }
    void imprimirPlano(bool todasAsLinhas) {
        const db::ResultSet plano =
            host.execute(QStringLiteral("explain query plan ") + station::sql::MainTable(todasAsLinhas),
                         {{QStringLiteral("data_criacao"), db::Value(db::DateTime{0})},
                          {QStringLiteral("id_linha_producao"), todasAsLinhas ? 0 : 1},
                          {QStringLiteral("id_limite"), std::numeric_limits<qint64>::max()},
                          {QStringLiteral("linhas"), station::TMainTableModel::kLinhasPorCarga + 1}});
        std::fprintf(stderr, "plan of a grid load, %s:\n", todasAsLinhas ? "every line" : "one line");
        for (const auto& linha : plano.rows)
            std::fprintf(stderr, "  %s\n", qPrintable(linha.back().asString()));
    }
};

BenchStation& estacao() {
    static BenchStation instance;
    return instance;
}

void GridRefresh(benchmark::State& state) {
    estacao().preencher(state.range(0), state.range(1));
    const double heapAntes = heapEmUsoKb();
    {
        station::TF_ProducaoAutomatizada janela;
        janela.show();
        janela.DBLookupComboBox1->setCurrentIndex(static_cast<int>(state.range(2)));
        for (auto _ : state)
            janela.btnatualizarClick();
        state.counters["rows"] = janela.cxGrid1DBTableView1->rowCount();
        state.counters["heap_kb"] = heapEmUsoKb() - heapAntes;
    }
}

// Scrolling from the newest rows down to the end of the day, 28 rows at a time, after a refresh (not
// timed). Counter: loads, the loads of one scroll (the time of a load is the time over it).
void GridScroll(benchmark::State& state) {
    estacao().preencher(state.range(0), state.range(1));
    station::TF_ProducaoAutomatizada janela;
    janela.show();
    janela.DBLookupComboBox1->setCurrentIndex(static_cast<int>(state.range(2)));
    auto* grade = janela.cxGrid1DBTableView1;
    int cargas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        janela.btnatualizarClick();
        state.ResumeTiming();
        for (cargas = 0; grade->canFetchMore({}); ++cargas)
            grade->fetchMore({});
    }
    state.counters["loads"] = cargas;
}

// (boxes of history, boxes of today, line index); grouped by plant so that each is built once.
void argumentos(benchmark::internal::Benchmark* bench) {
    for (const auto& [historico, doDia] :
         {std::pair<qint64, qint64>{10'000, 100}, {10'000, 10'000}, {1'000'000, 100}, {1'000'000, 10'000}})
        for (int linha : {0, 4})
            bench->Args({historico, doDia, linha});
}
BENCHMARK(GridRefresh)->Apply(argumentos)->Unit(benchmark::kMillisecond);
BENCHMARK(GridScroll)->Apply(argumentos)->Unit(benchmark::kMillisecond);

void OpenWindow(benchmark::State& state) {
    estacao().preencher(1'000'000, 2'000);
    for (auto _ : state) {
        station::TF_ProducaoAutomatizada janela;
        janela.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond);

} // namespace
