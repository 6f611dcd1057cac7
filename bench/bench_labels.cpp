// Labels from request to bytes at the printer: one generator run per label, on the demo plant's box
// layout (ZPL, 203 dpi), printed to a file port and to a network label printer on loopback. Each
// iteration starts a run and waits until the port has the label. The network printer is asked for
// its status before each label: what that costs is measured against a printer that answers (and,
// for the query alone, straight through EnviaPorta); a printer that never answers costs the whole
// wait (STATION_PRINTER_STATUS_MS, 1500 ms) on every label.
#include "db/database.h"
#include "db/plant_schema.h"
#include "labels/label_generator.h"
#include "labels/printer_output.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "offscreen_benchmark_main.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// The status setting for a benchmark's span; what was there before comes back after.
class TempoStatus {
public:
    explicit TempoStatus(const QByteArray& valor)
        : m_havia(qEnvironmentVariableIsSet(kNome)), m_anterior(qgetenv(kNome)) {
        if (valor.isNull())
            qunsetenv(kNome);
        else
            qputenv(kNome, valor);
    }
    ~TempoStatus() {
        if (m_havia)
            qputenv(kNome, m_anterior);
        else
            qunsetenv(kNome);
    }
    TempoStatus(const TempoStatus&) = delete;
    TempoStatus& operator=(const TempoStatus&) = delete;

private:
    static constexpr const char* kNome = "STATION_PRINTER_STATUS_MS";
    bool m_havia;
    QByteArray m_anterior;
};

// The status answer of a printer with nothing wrong (STX is \002, ETX \003).
const QByteArray kStatusPronta = QByteArrayLiteral("\002030,0,0,1218,000,0,0,0,000,0,0,0\003\r\n"
                                                   "\002000,0,0,0,1,2,6,0,00000000,1,000\003\r\n"
                                                   "\0021234,0\003\r\n");

// A network label printer: takes connections and counts the labels (^XZ) it receives. One that
// answers the status query does so as soon as a connection opens with it.
class ImpressoraDeRede {
public:
    explicit ImpressoraDeRede(bool respondeStatus = false) {
        m_thread = std::thread([this, respondeStatus] {
            QTcpServer servidor;
            servidor.listen(QHostAddress::LocalHost, 0);
            m_porta.store(servidor.serverPort());
            while (!m_parar.load()) {
                if (!servidor.waitForNewConnection(20))
                    continue;
                std::unique_ptr<QTcpSocket> conexao(servidor.nextPendingConnection());
                QByteArray dados;
                bool respondida = !respondeStatus;
                while (conexao->state() == QAbstractSocket::ConnectedState || conexao->bytesAvailable()) {
                    if (!conexao->waitForReadyRead(50) && conexao->state() != QAbstractSocket::ConnectedState)
                        break;
                    dados += conexao->readAll();
                    if (!respondida && dados.startsWith("~HS")) {
                        conexao->write(kStatusPronta);
                        conexao->flush();
                        respondida = true;
                    }
                }
                dados += conexao->readAll();
                m_etiquetas.fetch_add(dados.count("^XZ"));
            }
        });
        while (m_porta.load() == 0)
            std::this_thread::yield();
    }
    ~ImpressoraDeRede() {
        m_parar.store(true);
        m_thread.join();
    }
    QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_porta.load()); }
    long etiquetas() const { return m_etiquetas.load(); }

private:
    std::thread m_thread;
    std::atomic<quint16> m_porta{0};
    std::atomic<bool> m_parar{false};
    std::atomic<long> m_etiquetas{0};
};

// The demo plant with one stored box whose label the runs print.
class Planta {
public:
    Planta() {
        m_host.openSqliteFile(m_dir.filePath(QStringLiteral("plant.db")));
        db::createPlantSchema(m_host);
        db::loadDemoPlant(m_host, QStringLiteral("BENCH"));
        m_host.execute(QStringLiteral(
            "insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, "
            "sequencial_produto, peso, tara_total, quantidade, id_linha_producao, id_tabela_pcp, "
            "data_validade) "
            "values (1, '00000001003', trunc(sysdate), 1, 19.5, 0.8, 12, 3, 4, trunc(sysdate) + 365)"));
        shell::CarregarModulo();
        shell::Data_Base().attachHandle(m_host.hostConnection());
    }
    ~Planta() {
        shell::Data_Base().close();
        shell::LiberarModulo();
    }
    QString arquivo(const QString& nome) const { return m_dir.filePath(nome); }

private:
    QTemporaryDir m_dir;
    db::TDatabase m_host{QStringLiteral("Host")};
};

labels::TEtiqueta pedido(const QString& porta) {
    labels::TEtiqueta etiqueta;
    etiqueta.imprimeTesteira = true;
    etiqueta.qtdEtiquetas = 1;
    etiqueta.numeroCaixa = QStringLiteral("00000001003");
    etiqueta.idLayoutImpressao = 1;
    etiqueta.idIdioma = db::Value(14);
    etiqueta.portaImpressora = porta;
    return etiqueta;
}

void imprimir(benchmark::State& state, const QString& porta) {
    const labels::TEtiqueta etiqueta = pedido(porta);
    long impressas = 0;
    for (auto _ : state) {
        const auto conclusao = labels::TGeraEtiquetaTesteira::CriarEtq(etiqueta, false);
        while (!conclusao->FprocessoTerminado())
            QThread::usleep(100);
        if (!conclusao->retornoValidacaoTesteira())
            state.SkipWithError("label not printed");
        ++impressas;
        // Ended generators are deleted on this (the main) thread.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(impressas);
}

void BM_LabelToFile(benchmark::State& state) {
    Planta planta;
    const QString arquivo = planta.arquivo(QStringLiteral("etiqueta.prn"));
    imprimir(state, arquivo);
    QFile saida(arquivo);
    if (!saida.open(QIODevice::ReadOnly) || !saida.readAll().endsWith("^XZ\r\n"))
        state.SkipWithError("the port has no label");
}
BENCHMARK(BM_LabelToFile)->Unit(benchmark::kMillisecond)->MinTime(3);

// Without the status query, as before it existed.
void BM_LabelToNetworkPrinter(benchmark::State& state) {
    const TempoStatus semConsulta("0");
    Planta planta;
    ImpressoraDeRede impressora;
    imprimir(state, impressora.url());
    state.counters["labels_received"] = static_cast<double>(impressora.etiquetas());
}
BENCHMARK(BM_LabelToNetworkPrinter)->Unit(benchmark::kMillisecond)->MinTime(3);

// The status query first, answered by the printer (the default wait).
void BM_LabelToNetworkPrinterWithStatus(benchmark::State& state) {
    const TempoStatus padrao{QByteArray()};
    Planta planta;
    ImpressoraDeRede impressora(true);
    imprimir(state, impressora.url());
    state.counters["labels_received"] = static_cast<double>(impressora.etiquetas());
}
BENCHMARK(BM_LabelToNetworkPrinterWithStatus)->Unit(benchmark::kMillisecond)->MinTime(3);

// A printer that never answers: every label waits the whole default wait first.
void BM_LabelToSilentNetworkPrinter(benchmark::State& state) {
    const TempoStatus padrao{QByteArray()};
    Planta planta;
    ImpressoraDeRede impressora;
    imprimir(state, impressora.url());
    state.counters["labels_received"] = static_cast<double>(impressora.etiquetas());
}
BENCHMARK(BM_LabelToSilentNetworkPrinter)->Unit(benchmark::kMillisecond)->Iterations(4);

// The way to the printer alone (connect, query when asked, send, close, until the printer has the
// label), without the label run: argument 0 sends no query, 1 asks a printer that answers.
void BM_EnviaPortaRede(benchmark::State& state) {
    const bool consulta = state.range(0) == 1;
    const TempoStatus tempo(consulta ? QByteArray() : QByteArray("0"));
    ImpressoraDeRede impressora(consulta);
    const QString texto = QStringLiteral("^XA^FO50,50^A0N,40,40^FDCAIXA 00000001003^FS^XZ");
    long enviadas = 0;
    for (auto _ : state) {
        labels::EnviaPorta(texto, impressora.url());
        ++enviadas;
        // Until the printer has it: a station that ran ahead would only fill the printer's backlog.
        while (impressora.etiquetas() < enviadas)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(enviadas);
}
BENCHMARK(BM_EnviaPortaRede)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(3);

} // namespace
