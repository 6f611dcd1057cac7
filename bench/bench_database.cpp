// Database layer costs on a plant database file: a statement's round trip (query object reused,
// rebuilt, or with a text never seen before), drawing a sequence, and the per-box pre-label lookup
// as the plant's history grows.
#include "db/plant_schema.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct BenchDatabase {
    QTemporaryDir dir;
    db::TDatabase database;
    BenchDatabase() {
        database.openSqliteFile(dir.filePath(QStringLiteral("bench.db")));
        db::createPlantSchema(database);
    }
};

BenchDatabase& small() {
    static BenchDatabase instance;
    return instance;
}

const QString kLookup =
    QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.sequencial_produto, pe.data_criacao "
                   "from zolta_pcp.pre_etiqueta pe where pe.id_pre_etiqueta = :id_pre_etiqueta");

void RoundTripReusedQuery(benchmark::State& state) {
    db::TQuery query(&small().database, kLookup);
    for (auto _ : state) {
        query.paramByName(QStringLiteral("id_pre_etiqueta")).setAsInteger(1);
        query.open();
        benchmark::DoNotOptimize(query.recordCount());
    }
}
BENCHMARK(RoundTripReusedQuery);

void RoundTripRebuiltQuery(benchmark::State& state) {
    for (auto _ : state) {
        db::TQuery query(&small().database, kLookup);
        query.paramByName(QStringLiteral("id_pre_etiqueta")).setAsInteger(1);
        query.open();
        benchmark::DoNotOptimize(query.recordCount());
    }
}
BENCHMARK(RoundTripRebuiltQuery);

// A text the engine has not prepared before: rewrite, prepare and run every time.
void RoundTripNewText(benchmark::State& state) {
    long long n = 0;
    for (auto _ : state) {
        db::TQuery query(&small().database, kLookup + QStringLiteral(" /* %1 */").arg(++n));
        query.paramByName(QStringLiteral("id_pre_etiqueta")).setAsInteger(1);
        query.open();
        benchmark::DoNotOptimize(query.recordCount());
    }
}
BENCHMARK(RoundTripNewText);

void NextVal(benchmark::State& state) {
    db::TQuery query(&small().database,
                     QStringLiteral("select zolta_pcp.sq_producao_automatica.nextval id from dual"));
    for (auto _ : state) {
        query.open();
        benchmark::DoNotOptimize(query.fieldByName(QStringLiteral("id")).asInteger());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NextVal);

// The lookups the station makes per box: the pre-label by key and by its alphanumeric id, and
// whether a production record already exists for it; with n pre-labels and n production records.
void PreLabelLookup(benchmark::State& state) {
    const long long rows = state.range(0);
    BenchDatabase plant;
    plant.database.runBlock([&] {
        plant.database.execute(
            QStringLiteral("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, "
                           "sequencial_produto, data_emissao) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < :rows) "
                           "select i, printf('A%06d', i), 1 + i % 4, 1 + i % 50, 46000 + i / 3000.0 from n"),
            {{QStringLiteral("rows"), db::Value(static_cast<std::int64_t>(rows))}});
        plant.database.execute(
            QStringLiteral(
                "insert into zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
                "id_pre_etiqueta, id_lote_entrada, data_criacao, mensagem_erro) "
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < :rows) "
                "select i, 1 + i % 4, i, i, 46000 + i / 3000.0, 'Gerado Lote Entrada' from n"),
            {{QStringLiteral("rows"), db::Value(static_cast<std::int64_t>(rows))}});
    });
    db::TQuery byKey(&plant.database, kLookup);
    db::TQuery byAlfa(&plant.database,
                      QStringLiteral("select pe.id_pre_etiqueta from zolta_pcp.pre_etiqueta pe "
                                     "where pe.id_alfa = :id_alfa"));
    db::TQuery produced(
        &plant.database,
        QStringLiteral("select count(1) qtd from zolta_pcp.producao_automatica pa "
                       "where pa.id_pre_etiqueta = :id_pre_etiqueta and pa.id_lote_entrada is not null"));
    long long key = 0;
    for (auto _ : state) {
        key = key * 7919 % rows + 1;
        byKey.paramByName(QStringLiteral("id_pre_etiqueta")).setAsInteger(key);
        byKey.open();
        byAlfa.paramByName(QStringLiteral("id_alfa"))
            .setAsString(QStringLiteral("A%1").arg(key, 6, 10, QLatin1Char('0')));
        byAlfa.open();
        produced.paramByName(QStringLiteral("id_pre_etiqueta")).setAsInteger(key);
        produced.open();
        if (byKey.recordCount() != 1 || byAlfa.recordCount() != 1 ||
            produced.fieldByName(QStringLiteral("qtd")).asInteger() != 1)
            state.SkipWithError("lookup found the wrong rows");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PreLabelLookup)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
