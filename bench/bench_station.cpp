// Costs of the station window on a plant with a year of history: the grid refresh the reading
// thread queues after every box (the whole day of the selected line, or of all lines), and opening
// the window.
#include "db/plant_schema.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "offscreen_benchmark_main.h"
#include "station/main_table_model.h"
#include "station/station_window.h"

#include <QComboBox>
#include <QTemporaryDir>

namespace {

constexpr int kDiasDeHistorico = 365;

struct BenchStation {
    QTemporaryDir dir;
    db::TDatabase host{QStringLiteral("Host")};
    int linhasPorDia = 0;
    BenchStation() {
        host.openSqliteFile(dir.filePath(QStringLiteral("plant.db")));
        db::createPlantSchema(host);
        db::loadDemoPlant(host, QStringLiteral("BENCH"));
        shell::CarregarModulo();
        shell::Data_Base().attachHandle(host.hostConnection());
    }
    // A year of records at `porDia` a day spread over lines 1 to 4, half of them with a pre-label.
    void preencher(int porDia) {
        if (porDia == linhasPorDia)
            return;
        host.execute(QStringLiteral("delete from zolta_pcp.producao_automatica"));
        host.runBlock([&] {
            for (int dia = 0; dia < kDiasDeHistorico; ++dia)
                host.execute(
                    QStringLiteral(
                        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                        "insert into zolta_pcp__producao_automatica (id_producao_automatica, "
                        "id_linha_producao, id_pre_etiqueta, data_criacao, mensagem_erro) "
                        "select %2 * %1 + i, 1 + i % 4, case when i % 2 = 0 then 100001 + i % 52 end, "
                        "(julianday('now', 'localtime') - 2415018.5) - %2 + i / 100000.0, "
                        "'ERROR_0002: Não leitura de peso na balança' from n")
                        .arg(porDia)
                        .arg(dia));
        });
        linhasPorDia = porDia;
    }
};

BenchStation& estacao() {
    static BenchStation instance;
    return instance;
}

void GridRefresh(benchmark::State& state) {
    estacao().preencher(static_cast<int>(state.range(0)));
    station::TF_ProducaoAutomatizada janela;
    janela.show();
    janela.DBLookupComboBox1->setCurrentIndex(static_cast<int>(state.range(1)));
    for (auto _ : state)
        janela.btnatualizarClick();
    state.counters["rows"] = janela.cxGrid1DBTableView1->totalDeLinhas();
}
// (records a day, line index: 0 = one line, 4 = "TODAS")
BENCHMARK(GridRefresh)
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({2000, 4})
    ->Args({8000, 4})
    ->Unit(benchmark::kMillisecond);

void OpenWindow(benchmark::State& state) {
    estacao().preencher(2000);
    for (auto _ : state) {
        station::TF_ProducaoAutomatizada janela;
        janela.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond);

} // namespace
