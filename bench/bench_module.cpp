// Costs of the module shell on a demo plant file: the host-session handover (two attaches and the
// session rows) and the database services the station calls per box.
#include "db/plant_schema.h"
#include "db/query.h"
#include "module/data_module.h"
#include "module/database_services.h"
#include "module/module_library.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times calls into the shell library against one SQLite demo plant that all the benchmarks share.
// Whichever benchmark runs first builds the plant, loads the module and attaches it to the host's
// connection; later ones find it ready, along with whatever earlier runs changed in it. Set-up
// stays outside the timed region throughout.
struct BenchPlant {
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first, before the folder holding its file is removed.
    db::TDatabase host{QStringLiteral("Host")};
    BenchPlant() {
        host.openSqliteFile(dir.filePath(QStringLiteral("plant.db")));
        db::createPlantSchema(host);
        db::loadDemoPlant(host, QStringLiteral("BENCH"));
        shell::CarregarModulo();
        shell::Data_Base().attachHandle(host.hostConnection());
    }
    void leaveSessionRows() {
        host.execute(QStringLiteral("insert into zolta.zolta_session (name, c_value, n_value) values "
                                    "('*BDE*LANGUAGE', '1', 1), ('*BDE*DEFAULT COMPANY', '1', 2)"));
    }
};

BenchPlant& plant() {
    // Built on the first call rather than during static initialisation, then kept until the
    // process exits.
    static BenchPlant instance;
    return instance;
}

void SessionHandover(benchmark::State& state) {
    BenchPlant& p = plant();
    for (auto _ : state) {
        // The insert is host work, so the clock stops for it; each handover then starts with
        // freshly written rows.
        state.PauseTiming();
        p.leaveSessionRows();
        state.ResumeTiming();
        shell::DataModule_Library->SincronizarSessao(p.host.hostConnection());
    }
}
BENCHMARK(SessionHandover)->Unit(benchmark::kMicrosecond);

void ServerClock(benchmark::State& state) {
    // Called only for its effect: the plant exists before the loop starts timing.
    plant();
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::DataHoraServidor());
}
BENCHMARK(ServerClock);

void ValueByKey(benchmark::State& state) {
    plant();
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::BuscaValorCampo(QStringLiteral("ZOLTA_PCP.LINHA_PRODUCAO"),
                                                        QStringLiteral("CODIGO_EMPRESA"),
                                                        QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(2)));
}
BENCHMARK(ValueByKey);

void CurrentCompany(benchmark::State& state) {
    plant();
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::EmpresaAtual());
}
BENCHMARK(CurrentCompany);

void NextSequenceValue(benchmark::State& state) {
    plant();
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::ProximoSequencial(QStringLiteral("ZOLTA_PCP.SQ_NUMERO_CAIXA")));
}
BENCHMARK(NextSequenceValue)->Unit(benchmark::kMicrosecond);

// An IN-clause list of n keys, cleared and filled as the order search does.
void InClauseList(benchmark::State& state) {
    plant();
    for (auto _ : state) {
        // Clearing first keeps every pass at n keys instead of adding to the previous pass's list.
        shell::LimpaClausulaIn(9);
        for (int i = 0; i < state.range(0); ++i)
            shell::InsereClausulaIn(9, db::Value(double(i)));
    }
    // Counts keys, not passes, so the rates for 10 and 100 keys compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(InClauseList)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

#include "offscreen_benchmark_main.h"
