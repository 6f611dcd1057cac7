// Database layer costs on a plant database: a statement's round trip (query object reused, rebuilt,
// or with a text never seen before), drawing a sequence, and the per-box pre-label lookup as the
// plant's history grows. On the embedded file by default; with STATION_BENCH_ENGINE=server, the same
// statements on a private PostgreSQL server started for the run (on this machine: loopback).
#include "db/plant_schema.h"
#include "db/query.h"
#include "postgresql_cluster.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

bool noServidor() {
    return qgetenv("STATION_BENCH_ENGINE") == "server";
}

// A fresh database of the engine under measure: a file in a folder of its own, or a database of the
// private server made from its template (which holds the compatibility functions).
QString bancoNovo(const QTemporaryDir& pasta) {
    if (!noServidor())
        return pasta.filePath(QStringLiteral("bench.db"));
    static PostgresqlCluster servidor;
    static const bool iniciado = [] {
        QString erro;
        if (!servidor.start(&erro)) {
            std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(erro));
            std::exit(1);
        }
        return true;
    }();
    static int bancos = 0;
    const QString nome = QStringLiteral("bench_%1").arg(++bancos);
    db::TDatabase administracao(QStringLiteral("Administracao"));
    administracao.open(servidor.url(QStringLiteral("postgres")));
    administracao.execute(QStringLiteral("create database %1 template plant").arg(nome));
    return iniciado ? servidor.url(nome) : QString();
}

struct BenchDatabase {
    QTemporaryDir dir;
    db::TDatabase database;
    BenchDatabase() {
        database.open(bancoNovo(dir));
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
                           "select i, lpad(cast(i as varchar(7)), 7, '0'), 1 + mod(i, 4), "
                           "1 + mod(i, 50), trunc(sysdate) - mod(i, 365) from n"),
            {{QStringLiteral("rows"), db::Value(static_cast<std::int64_t>(rows))}});
        plant.database.execute(
            QStringLiteral(
                "insert into zolta_pcp.producao_automatica (id_producao_automatica, id_linha_producao, "
                "id_pre_etiqueta, id_lote_entrada, data_criacao, mensagem_erro) "
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < :rows) "
                "select i, 1 + mod(i, 4), i, i, trunc(sysdate) - mod(i, 365), 'Gerado Lote Entrada' from n"),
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
            .setAsString(QStringLiteral("%1").arg(key, 7, 10, QLatin1Char('0')));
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
