// How long a box takes from the equipment's wire to the box cycle, with the real reading thread and
// the line simulator over loopback: a reading string from line equipment, an error report answered
// back (with its production record), and a packing-machine message (with its pre-label and line
// lookups), and a box of a controller line (DTR raised on a real OPC UA server, the identifier and
// the 32 data tags read through the OPC client library). The demo plant on the embedded engine.
#include "db/plant_schema.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "offscreen_benchmark_main.h"
#include "opc/ua/ua_client.h"
#include "opc_server_process.h"
#include "simulated_equipment.h"
#include "station/reading_thread.h"
#include "station/station_window.h"

#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

quint16 portaLivre() {
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    return sonda.serverPort();
}

// A station window running one line of a fresh demo plant; counts what its thread hands over.
struct Estacao {
    QTemporaryDir dir;
    db::TDatabase host{QStringLiteral("Host")};
    std::unique_ptr<station::TF_ProducaoAutomatizada> janela;
    int entregues = 0;

    explicit Estacao(const std::function<void(db::TDatabase&)>& preparar) {
        qputenv("ClientName", "BENCH");
        host.openSqliteFile(dir.filePath(QStringLiteral("plant.db")));
        db::createPlantSchema(host);
        db::loadDemoPlant(host, QStringLiteral("BENCH"));
        preparar(host);
        shell::CarregarModulo();
        shell::Data_Base().attachHandle(host.hostConnection());
    }
    ~Estacao() {
        janela.reset();
        shell::Data_Base().close();
        shell::LiberarModulo();
    }
    void iniciar(const QString& linha) {
        janela = std::make_unique<station::TF_ProducaoAutomatizada>();
        janela->show();
        janela->DBLookupComboBox1->setCurrentIndex(
            janela->DBLookupComboBox1->findText(linha, Qt::MatchStartsWith));
        janela->btnInicio->click();
        QObject::connect(janela->threadAtual(), &station::TThreadLeitura::leituraObtida, janela.get(),
                         [this] { ++entregues; });
    }
    // Runs events until the count reaches `alvo` (or a second passes: the figure is then wrong, and
    // the counter says so).
    static void esperar(const std::function<bool()>& pronto) {
        QEventLoop laco;
        QTimer passo;
        QObject::connect(&passo, &QTimer::timeout, &laco, [&] {
            if (pronto())
                laco.quit();
        });
        passo.start(0);
        QTimer::singleShot(1000, &laco, &QEventLoop::quit);
        laco.exec();
    }
};

linesim::Caixa caixa(qint64 preEtiqueta) {
    linesim::Caixa c;
    c.preEtiqueta = preEtiqueta;
    c.idAlfa = QStringLiteral("A%1").arg(preEtiqueta);
    c.codigoProduto = 1001;
    c.pecas = 12;
    c.pesoKg = 12.34;
    return c;
}

// A station running a line whose equipment is reached on that port.
std::unique_ptr<Estacao> estacaoNaPorta(int linha, quint16 porta) {
    auto estacao = std::make_unique<Estacao>([linha, porta](db::TDatabase& host) {
        host.execute(QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = %1 where "
                                    "id_linha_producao = %2")
                         .arg(porta)
                         .arg(linha));
    });
    estacao->iniciar(QStringLiteral("LINHA 0%1").arg(linha));
    return estacao;
}

// Sends two boxes in turn (the same message twice running would be one box) and waits for each to
// be handed to the box cycle.
template <typename Equipamento>
void medirEntregas(benchmark::State& state, Estacao& estacao, Equipamento& equipamento) {
    qint64 n = 0;
    for (auto _ : state) {
        equipamento.enviarCaixa(caixa(100001 + n % 2));
        const int alvo = static_cast<int>(++n);
        Estacao::esperar([&] { return estacao.entregues >= alvo; });
    }
    state.counters["handed_over"] = estacao.entregues;
}

void LineEquipmentReading(benchmark::State& state) {
    const quint16 porta = portaLivre();
    const std::unique_ptr<Estacao> estacao = estacaoNaPorta(3, porta);
    linesim::EquipamentoLinha equipamento;
    equipamento.conectar(QStringLiteral("127.0.0.1"), porta);
    medirEntregas(state, *estacao, equipamento);
}
BENCHMARK(LineEquipmentReading)->Unit(benchmark::kMillisecond);

void LineEquipmentErrorAnswered(benchmark::State& state) {
    const quint16 porta = portaLivre();
    const std::unique_ptr<Estacao> estacao = estacaoNaPorta(3, porta);
    linesim::EquipamentoLinha equipamento;
    equipamento.conectar(QStringLiteral("127.0.0.1"), porta);
    qint64 n = 0;
    for (auto _ : state) {
        linesim::Caixa falha = caixa(100001);
        falha.falha = n % 2 ? QStringLiteral("erro1") : QStringLiteral("erro2");
        equipamento.enviarCaixa(falha);
        const qsizetype alvo = ++n;
        Estacao::esperar([&] { return equipamento.respostas().size() >= alvo; });
    }
    state.counters["answers"] = static_cast<double>(equipamento.respostas().size());
}
BENCHMARK(LineEquipmentErrorAnswered)->Unit(benchmark::kMillisecond);

void PackingMachineMessage(benchmark::State& state) {
    linesim::Embaladora embaladora;
    embaladora.escutar();
    const std::unique_ptr<Estacao> estacao = estacaoNaPorta(2, embaladora.porta());
    medirEntregas(state, *estacao, embaladora);
}
BENCHMARK(PackingMachineMessage)->Unit(benchmark::kMillisecond);

// From DTR raised to the reading handed to the box cycle: the station's poll of the identifier tag
// and its 32 reads of the data tags. The controller's own writes of the data, and the box cycle and
// handshake after the handing, are outside the timing.
void ControllerReading(benchmark::State& state) {
    opctest::ServidorOpc servidor{QStringLiteral(OPC_TEST_DIR)};
    if (!servidor.faltando().isEmpty() || !servidor.iniciar()) {
        state.SkipWithError("the OPC UA test server could not start");
        return;
    }
    const auto estacao = std::make_unique<Estacao>([&servidor](db::TDatabase& host) {
        host.execute(QStringLiteral("update zolta_pcp.parametro_balanca set plc_tag_server = '%1'")
                         .arg(servidor.endereco()));
    });
    estacao->iniciar(QStringLiteral("LINHA 01"));
    opcua::UaClient controlador(opcua::ClientSettings{servidor.endereco().toStdString(), 3000});
    controlador.connect();
    const auto tag = [&](const char* nome) {
        opcua::Value valor;
        controlador.readTag(nome, valor);
        const std::string* texto = std::get_if<std::string>(&valor);
        return texto ? *texto : std::string();
    };
    const auto disponivel = [&] { return tag("Linha01.DSR") == "1" && tag("Linha01.DTR") != "1"; };
    Estacao::esperar(disponivel);
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Estacao::esperar(disponivel);
        const QString leitura = linesim::leituraDaCaixa(caixa(100001 + n % 2));
        for (int i = 0; i < 32; ++i)
            controlador.writeTag("Linha01.Dados[" + std::to_string(i) + "]",
                                 i < leitura.size() ? opcua::Value(int32_t(leitura.at(i).unicode()))
                                                    : opcua::Value(std::string()));
        const int alvo = static_cast<int>(++n);
        state.ResumeTiming();
        controlador.writeTag("Linha01.DTR", std::string("1"));
        Estacao::esperar([&] { return estacao->entregues >= alvo; });
    }
    state.counters["handed_over"] = estacao->entregues;
}
BENCHMARK(ControllerReading)->Unit(benchmark::kMillisecond);

} // namespace
