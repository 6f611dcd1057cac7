// Costs of the peripherals: scale frames decoded per second (positional frames with a stability
// character, and a network stream cut into frames first), and the time a scale port detection
// takes when it has to go through the whole probe order (no scale anywhere: 21 probes).
#include "peripherals/scale_decoder.h"
#include "peripherals/serial_ports.h"
#include "pty_pair.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using peripherals::TBalanca;

namespace {

TBalanca stxScale() {
    TBalanca b;
    b.setPosicaoInicioPeso(3);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    b.setUtilizaEstabilizacaoBalanca(1);
    b.setPosicaoCaracterEstabilizacao(2);
    b.setCaracterPesoEstavel(QStringLiteral("S"));
    return b;
}

QStringList someFrames() {
    QStringList frames;
    for (int i = 0; i < 64; ++i)
        frames << QStringLiteral("\x02%1%2\r\n")
                      .arg(i % 3 ? QLatin1Char('S') : QLatin1Char('M'))
                      .arg(10000 + i * 7, 6, 10, QLatin1Char('0'));
    return frames;
}

void DecodePositionalFrames(benchmark::State& state) {
    TBalanca b = stxScale();
    const QStringList frames = someFrames();
    qsizetype i = 0;
    for (auto _ : state) {
        b.processarString(frames[i++ % frames.size()]);
        benchmark::DoNotOptimize(b.Peso());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DecodePositionalFrames);

// A network scale's stream in 7-character pieces: cut into frames, then decoded.
void DecodeNetworkStream(benchmark::State& state) {
    TBalanca b = stxScale();
    b.setPosicaoInicioPeso(2);
    b.setPosicaoCaracterEstabilizacao(1);
    b.setTamanhoBuffer(9);
    b.setCaracterInicioString(2);
    const QString stream = someFrames().join(QString());
    QStringList pieces;
    for (qsizetype i = 0; i < stream.size(); i += 7)
        pieces << stream.mid(i, 7);
    std::int64_t frames = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        const QString frame = b.geraStringLeitura(pieces[i++ % pieces.size()]);
        if (!frame.isEmpty()) {
            b.processarString(frame);
            ++frames;
        }
        benchmark::DoNotOptimize(b.Peso());
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(DecodeNetworkStream);

void DetectionOverTheWholeProbeOrder(benchmark::State& state) {
    std::vector<std::unique_ptr<PtyPair>> devices;
    QStringList order;
    for (int i = 0; i < peripherals::kPortasSondadas + 1; ++i) {
        devices.push_back(std::make_unique<PtyPair>());
        if (i > 0)
            order << devices.back()->path();
    }
    qputenv("STATION_SERIAL_DEVICES", order.join(QLatin1Char(':')).toLocal8Bit());
    peripherals::TParametrizacaoPeriferico p;
    p.detectar_porta_serial = 1;
    QSerialPort port;
    for (auto _ : state) {
        port.setPortName(devices.front()->path());
        peripherals::DetectarPortaSerialBalanca(p, &port);
    }
    qunsetenv("STATION_SERIAL_DEVICES");
}
BENCHMARK(DetectionOverTheWholeProbeOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // no windows: the "scale not found" warning goes to the log
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
