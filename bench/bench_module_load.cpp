// The whole life of the module in a host, as the host lives it: load the library, hand over the
// connection and session, open a station window, release, unload. Reports the resident memory
// each cycle leaves behind once the first cycles have warmed up the process.
#include "db/plant_schema.h"
#include "db/query.h"
#include "module/station_module.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <dlfcn.h>

namespace {

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void ModuleLifeCycle(benchmark::State& state) {
    QTemporaryDir dir;
    db::TDatabase host(QStringLiteral("Host"));
    host.openSqliteFile(dir.filePath(QStringLiteral("plant.db")));
    db::createPlantSchema(host);
    db::loadDemoPlant(host, QStringLiteral("BENCH"));
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/libstation_module.so");
    long before = 0;
    int cycles = 0;
    for (auto _ : state) {
        void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            state.SkipWithError(dlerror());
            return;
        }
        auto dbSync = reinterpret_cast<StationDBSyncFunction>(dlsym(library, "DBSync"));
        auto open = reinterpret_cast<StationOpenStationFunction>(dlsym(library, "Ex_F_ProducaoAutomatizada"));
        auto libExit = reinterpret_cast<StationLibExitFunction>(dlsym(library, "LibExit"));
        host.execute(QStringLiteral("insert into zolta.zolta_session (name, c_value, n_value) values "
                                    "('*BDE*LANGUAGE', '3', 1), ('*BDE*DEFAULT COMPANY', '1', 2)"));
        const StationHostConnection connection = host.hostConnection();
        dbSync(nullptr, &connection, nullptr);
        open(nullptr, false);
        QCoreApplication::processEvents();
        libExit();
        dlclose(library);
        if (++cycles == 20)
            before = residentKiB();
    }
    if (cycles > 20)
        state.counters["KiB_left_per_cycle"] = double(residentKiB() - before) / (cycles - 20);
}
BENCHMARK(ModuleLifeCycle)->Iterations(220)->Unit(benchmark::kMillisecond);

} // namespace

#include "offscreen_benchmark_main.h"
