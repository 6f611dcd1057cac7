// Setting up the equipment of a reading thread, on the user-interface thread: the final supplier
// mode, the thread's own equipment objects with the window's event handlers, the workstation's
// peripheral parameters and the connections the acquisition reads.
#include "station/equipment_acquisition.h"

#include "module/database_services.h"
#include "peripherals/line_server.h"
#include "peripherals/message_assembler.h"
#include "peripherals/packet_splitter.h"
#include "peripherals/serial_ports.h"
#include "station/station_queries.h"
#include "station/station_window.h"
#include "station/supplier_modes.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace station {

namespace {

// Texts of the acquisition are filed under its class in the translation files.
QString tr(const char* texto) {
    return QCoreApplication::translate("station::TAquisicaoEquipamentos", texto);
}

// Messages the reading thread did not take in time are dropped by their queue: each one goes to the
// window's log, where the operator sees what the line sent and the station never took.
void registrarDescartes(TFilaMensagens& fila, TF_ProducaoAutomatizada& janela) {
    // The handler holds the window through a QPointer, which turns null when the window is
    // destroyed, so a queue that outlives the window drops the message without logging it.
    fila.setAvisoDescarte([janela = QPointer<TF_ProducaoAutomatizada>(&janela)](const QString& mensagem) {
        if (janela)
            janela->Monitoragem(QStringLiteral("Mensagem do equipamento descartada (fila cheia): ") +
                                mensagem);
    });
}

// The packet delimiter a scale parameter names by character code; none for the null character.
QString delimitador(int codigo) {
    // A code of 13 gives a one-character string holding the carriage return, and 0 gives an empty
    // string. The cast keeps the low 16 bits of the code.
    return codigo == 0 ? QString() : QString(QChar(static_cast<char16_t>(codigo)));
}

} // namespace

// Dereferences thread.retornos, so the thread must have its return queues before this object is
// built. The equipment itself is created later, by VerificarPerifericos.
TAquisicaoEquipamentos::TAquisicaoEquipamentos(TThreadLeitura& thread)
    : m_thread(thread), m_retornos(*thread.retornos) {}

// Deletes what criar registered, in creation order. The list holds QPointers, so an object already
// deleted elsewhere has become null and is not deleted twice.
TAquisicaoEquipamentos::~TAquisicaoEquipamentos() {
    // Set before anything is closed: a socket that drops to the unconnected state from here on
    // must not start its reconnection timer.
    m_encerrando = true;
    // No event of an equipment object may reach the window once the objects start going.
    for (const QPointer<QObject>& objeto : std::as_const(m_objetos))
        if (objeto)
            QObject::disconnect(objeto, nullptr, nullptr, nullptr);
    // A second loop, because all objects have to be disconnected before the first is deleted;
    // deleting one can still make it, or another that depends on it, emit signals.
    for (const QPointer<QObject>& objeto : std::as_const(m_objetos))
        delete objeto.data();
}

void TAquisicaoEquipamentos::avisarFalhaAbertura(const QString& erro) {
    peripherals::Advertencia(tr("Não foi possível abrir a porta de comunicação") + QStringLiteral(" \"") +
                             erro);
}

// Registers an object for deletion by the destructor and hands it back with its own type, so
// creation and assignment fit in one expression. Whatever this class creates with new goes through
// here, since no parent is given that would delete it.
template <typename T> T* TAquisicaoEquipamentos::criar(T* objeto) {
    m_objetos << objeto;
    return objeto;
}

// Chooses one of three setups by vEsteira: client of the packing machine, server for the line
// equipment, or scale with barcode reader. False means that the scale setup stopped because no
// scale is registered or the terminal has no serial port. True does not promise an open
// connection: a failed opening is shown to the operator and the result is still true.
bool TAquisicaoEquipamentos::VerificarPerifericos() {
    TThreadLeitura& t = m_thread;
    TF_ProducaoAutomatizada& janela = t.janela();
    const auto linhaSelecionada = [&t](const char* coluna) {
        return t.linhaSelecionada.valor(QLatin1String(coluna));
    };

    // The line's row is read again for the current selection. Both automation setups below take
    // host and port from this query, so it has to be open before they run.
    t.Q_LinhaProducao->close();
    t.Q_LinhaProducao->paramByName(QStringLiteral("id_linha_producao"))
        .setAsInteger(linhaSelecionada("ID_LINHA_PRODUCAO").asInteger());
    t.Q_LinhaProducao->open();

    t.vHabilitado_UE = t.parametros.valor(QStringLiteral("HABILITADO_UE")).asInteger() == 1;

    // Has to come before the tests of vEsteira, because it can change the route. With "TODAS"
    // selected but the window's query closed or empty, vEsteira keeps the value it had.
    if (linhaSelecionada("DESCRICAO").asString() == QLatin1String("TODAS") &&
        janela.Q_ValidaTodasLinhasAplipack.active() && !janela.Q_ValidaTodasLinhasAplipack.isEmpty())
        t.vEsteira = kAplipack;

    // The two automation routes return before the scale section, so they leave the reader, the
    // scale objects and parametroPeriferico without setup.
    if (t.vEsteira == kAplipack) {
        ConfigurarEmbaladora();
        return true;
    }
    if (t.vEsteira == kTorfresma) {
        ConfigurarServidorEquipamento();
        return true;
    }

    // Scale and barcode reader.
    ComPortLeitor = criar(new QSerialPort);
    DataPacketLeitor = criar(new peripherals::TSeparadorPacotes);
    // The window is the context object of the connection, so the connection ends with the window
    // and the captured reference is not used after that. The other handlers connected to the
    // window follow the same pattern.
    QObject::connect(DataPacketLeitor, &peripherals::TSeparadorPacotes::pacote, &janela,
                     [&janela](const QString& pacote) { janela.DataPacketLeitorPacket(pacote); });

    const std::int64_t empresa = linhaSelecionada("CODIGO_EMPRESA").asInteger();
    // The scale is looked up by workstation and company together; the row found also supplies the
    // item id and the INDICE used further down.
    t.Q_Balanca->close();
    t.Q_Balanca->paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(shell::NomeEstacao());
    t.Q_Balanca->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    t.Q_Balanca->open();
    if (t.Q_Balanca->isEmpty()) {
        peripherals::MostrarAviso(tr("Aviso"),
                                  tr("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        return false;
    }

    // A port to start with: for a serial scale SetarConfiguracaoBalanca replaces the pointer with
    // the port from the list. This object stays registered through criar, so it is still deleted
    // at the end.
    ComPortBalanca = criar(new QSerialPort);
    DataPacketBalanca = criar(new peripherals::TSeparadorPacotes);
    QObject::connect(DataPacketBalanca, &peripherals::TSeparadorPacotes::pacote, &janela,
                     [&janela](const QString& pacote) { janela.DataPacketBalancaPacket(pacote); });
    // Port and socket are both created whatever the kind of scale, because
    // SetarConfiguracaoBalanca disconnects the one it does not use.
    ssClientBalanca = criar(new QTcpSocket);
    // The socket pointer is captured by value, so the handler keeps reading from the socket that
    // raised the signal even if the member is changed later.
    QObject::connect(ssClientBalanca, &QTcpSocket::readyRead, &janela,
                     [&janela, cliente = ssClientBalanca] { janela.ssClientBalancaRead(cliente); });
    QObject::connect(
        ssClientBalanca, &QTcpSocket::errorOccurred, &janela,
        [&janela, cliente = ssClientBalanca] { janela.ssClientBalancaError(cliente->errorString()); });
    objBalanca = std::make_unique<peripherals::TBalanca>();

    t.parametrizado = true;
    // Loads the full parameters of the default scale, taken from the current row of Q_Balanca. The
    // configuration methods called below read them from the member, so none of them may run
    // earlier.
    parametroPeriferico = peripherals::CarregarParametrizacaoPeriferico(
        static_cast<int>(empresa), shell::NomeEstacao(),
        static_cast<int>(t.Q_Balanca->fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger()));
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        peripherals::MostrarAviso(tr("Aviso"),
                                  tr("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique."));
        return false;
    }

    // The list comes first because SetarConfiguracaoBalanca picks the serial port out of it by
    // INDICE. The generic layout is set before the scale is connected, so that the first data
    // finds it in place.
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
        SetarConfiguracaoBalancaGenerica();
    t.pesagemAtiva = false;
    SetarConfiguracaoBalanca();
    return true;
}

// Connects the station as a client of the packing machine. The discard handler is installed before
// the socket exists, so no message can be dropped unlogged. Expects Q_LinhaProducao to be open
// already.
void TAquisicaoEquipamentos::ConfigurarEmbaladora() {
    TF_ProducaoAutomatizada& janela = m_thread.janela();
    registrarDescartes(m_retornos.vRetornossClientAutomatizacao, janela);
    ssClientAutomatizacao = criar(new QTcpSocket);
    // The assembler reads the socket and emits messages, so the window's handler receives a
    // message text rather than whatever bytes arrived together.
    auto* montador = criar(new peripherals::TMontadorMensagens(ssClientAutomatizacao));
    QObject::connect(montador, &peripherals::TMontadorMensagens::mensagem, &janela,
                     [&janela](const QString& mensagem) { janela.ssClientAutomatizacaoRead(mensagem); });
    QObject::connect(ssClientAutomatizacao, &QTcpSocket::errorOccurred, &janela,
                     [&janela, cliente = ssClientAutomatizacao] {
                         janela.ssClientAutomatizacaoError(cliente->errorString());
                     });

    if (ssClientAutomatizacao->state() != QAbstractSocket::ConnectedState) {
        // "TODAS" runs the user's first packing-machine line.
        const bool todas =
            m_thread.linhaSelecionada.valor(QStringLiteral("DESCRICAO")).asString() == QLatin1String("TODAS");
        const db::TQuery& linha = todas ? janela.Q_ValidaTodasLinhasAplipack : *m_thread.Q_LinhaProducao;
        // A query without rows gives an empty host and port 0 instead of a read from a row that
        // does not exist.
        const QString host =
            linha.isEmpty() ? QString() : linha.fieldByName(QStringLiteral("host_automatizacao")).asString();
        const std::int64_t porta =
            linha.isEmpty() ? 0 : linha.fieldByName(QStringLiteral("port_automatizacao")).asInteger();
        QString erro;
        // Reconnection is arranged only when the opening call succeeds. When it fails the operator
        // sees the error, and no timer exists to try again.
        if (peripherals::AbrirConexaoCliente(ssClientAutomatizacao, host, porta, &erro))
            manterConectado(ssClientAutomatizacao, host, porta);
        else
            avisarFalhaAbertura(erro);
    }
    peripherals::VerificarConexaoSocket(ssClientAutomatizacao);
}

// Here the roles are reversed: the station listens and the equipment connects to it. Failures are
// collected in one text, so the operator gets at most one warning per setup.
void TAquisicaoEquipamentos::ConfigurarServidorEquipamento() {
    TF_ProducaoAutomatizada& janela = m_thread.janela();
    registrarDescartes(m_retornos.vRetornossServerAutomatizacao, janela);
    ssServerAutomatizacao = criar(new peripherals::TServidorEquipamento);
    // The sending socket is ignored, so messages from different clients reach the same handler
    // without a mark of their origin.
    QObject::connect(ssServerAutomatizacao, &peripherals::TServidorEquipamento::mensagemRecebida, &janela,
                     [&janela](QTcpSocket*, const QString& mensagem) {
                         janela.ssServerAutomatizacaoClientRead(mensagem);
                     });
    QObject::connect(ssServerAutomatizacao, &peripherals::TServidorEquipamento::erroCliente, &janela,
                     [&janela](QTcpSocket*, const QString& mensagem) {
                         janela.ssServerAutomatizacaoClientError(mensagem);
                     });
    QObject::connect(ssServerAutomatizacao, &peripherals::TServidorEquipamento::conexaoRecusada, &janela,
                     [&janela](const QString& endereco) {
                         janela.Monitoragem(QStringLiteral("Conexão recusada de ") + endereco);
                     });
    if (ssServerAutomatizacao->isListening())
        return;
    peripherals::DesconectarPeriferico(ssServerAutomatizacao);
    QThread::msleep(250); // lets the equipment see the old listener go
    const db::TQuery& linha = *m_thread.Q_LinhaProducao;
    // Without a row the port is 0, which the range check below turns into the invalid port
    // message, and listen is not called.
    const std::int64_t porta =
        linha.isEmpty() ? 0 : linha.fieldByName(QStringLiteral("port_automatizacao")).asInteger();
    const QString host =
        linha.isEmpty() ? QString() : linha.fieldByName(QStringLiteral("host_automatizacao")).asString();
    // Each step of the chain runs only if the ones before it passed, and a text left here means
    // failure. The range is tested before the cast to 16 bits, which would turn 65537 into port 1.
    // The permitted host is set before listening, so no connection arrives ahead of the filter.
    QString erro;
    if (porta <= 0 || porta > 65535)
        erro = tr("Porta TCP inválida.");
    // Only the line's own equipment may deliver readings when the line names its host.
    else if (!ssServerAutomatizacao->setHostPermitido(host, &erro))
        erro = host + QStringLiteral(": ") + erro;
    else if (!ssServerAutomatizacao->listen(QHostAddress::Any, static_cast<quint16>(porta)))
        erro = ssServerAutomatizacao->errorString();
    if (!erro.isEmpty())
        avisarFalhaAbertura(erro);
}

// Builds the list of scale connections once; later calls return at once and keep the existing
// objects. Position i of the list belongs to row i of Q_ListaBalanca, so the row order of that
// query decides what an INDICE refers to.
void TAquisicaoEquipamentos::CriaListaBalanca() {
    if (FListaDeBalanca)
        return;
    FListaDeBalanca = std::make_unique<QList<QObject*>>();
    TThreadLeitura& t = m_thread;
    const std::int64_t empresa = t.linhaSelecionada.valor(QStringLiteral("CODIGO_EMPRESA")).asInteger();
    t.Q_ListaBalanca->close();
    t.Q_ListaBalanca->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    t.Q_ListaBalanca->paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(shell::NomeEstacao());
    t.Q_ListaBalanca->open();
    const int item = t.Q_ListaBalanca->columnIndex(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"));
    // Three rows of kinds "S", some other kind and "I" give the list port, null, socket, so
    // ListaBalanca(2) returns the socket.
    for (const auto& linha : t.Q_ListaBalanca->result().rows) {
        const peripherals::TParametrizacaoPeriferico parametros =
            peripherals::CarregarParametrizacaoPeriferico(static_cast<int>(empresa), shell::NomeEstacao(),
                                                          static_cast<int>(linha[item].asInteger()));
        // A scale of another kind has no connection, but keeps its place: the default scale's
        // INDICE counts every port of the workstation.
        if (parametros.balancaComunicacao == QLatin1String("S"))
            FListaDeBalanca->append(criar(new QSerialPort));
        else if (parametros.balancaComunicacao == QLatin1String("I"))
            FListaDeBalanca->append(criar(new QTcpSocket));
        else
            FListaDeBalanca->append(nullptr);
    }
}

// Null has several meanings here: the list is not built, the index is out of range (with three
// entries, anything but 0 to 2), or the scale at that place has no connection. Callers have to
// test the result. The list keeps only plain pointers; deletion stays with criar's register.
QObject* TAquisicaoEquipamentos::ListaBalanca(int indice) const {
    if (!FListaDeBalanca || indice < 0 || indice >= FListaDeBalanca->size())
        return nullptr;
    return FListaDeBalanca->at(indice);
}

// Needs the reader's port and splitter created and parametroPeriferico loaded, which
// VerificarPerifericos does first.
void TAquisicaoEquipamentos::SetarConfiguracaoLeitor() {
    peripherals::ConectarLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
}

// Copies the configured string layout into objBalanca, which must exist by now. It is called only
// for routine type "G". The numeric settings are narrowed to 16 bits, so a value above 32767 would
// not arrive unchanged.
void TAquisicaoEquipamentos::SetarConfiguracaoBalancaGenerica() {
    const peripherals::TParametrizacaoPeriferico& p = parametroPeriferico;
    peripherals::TBalanca& balanca = *objBalanca;
    balanca.setPosicaoCaracterEstabilizacao(static_cast<qint16>(p.PosicoesInicioEstab));
    balanca.setCaracterPesoEstavel(p.CaracterEstab);
    balanca.setPosicaoInicioPeso(static_cast<qint16>(p.PosicoesInicioPeso));
    balanca.setTamanhoPeso(static_cast<qint16>(p.TamanhoString));
    balanca.setCasasDecimaisPeso(static_cast<qint16>(p.NumeroDecimais));
    balanca.setUtilizaEstabilizacaoBalanca(static_cast<qint16>(p.UtilizaEstabilizacaoBalanca));
    balanca.setQuantidadeVerificacoesPeso(static_cast<qint16>(p.QuantidadeVerificacaoPeso));
    balanca.setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
    balanca.setTamanhoBuffer(static_cast<qint16>(p.TamanhoBuffer));
    balanca.setCaracterInicioString(p.CaracterInicio);
}

// Connects the default scale by its kind of communication: "S" uses a serial port, "I" a TCP
// socket, and any other value leaves everything as it is.
void TAquisicaoEquipamentos::SetarConfiguracaoBalanca() {
    TThreadLeitura& t = m_thread;
    if (parametroPeriferico.balancaComunicacao == QLatin1String("S")) {
        // The unused socket is released first, so that only one route can deliver weights.
        peripherals::DesconectarPeriferico(ssClientBalanca);
        // The default scale's port is its entry in the list of the workstation's scale ports.
        auto* porta = qobject_cast<QSerialPort*>(
            ListaBalanca(static_cast<int>(t.Q_Balanca->fieldByName(QStringLiteral("INDICE")).asInteger())));
        // The cast also gives null when the entry at INDICE is a socket or an empty place. The
        // method then stops with ComPortBalanca and its splitter unchanged.
        if (!porta) {
            peripherals::AvisarPortaIndisponivel(parametroPeriferico.PortaComunicacao);
            return;
        }
        ComPortBalanca = porta;
        // The splitter is moved to the new port and given its delimiters before the port is
        // connected, so the first bytes are already split by the right rules.
        DataPacketBalanca->setDispositivo(ComPortBalanca);
        DataPacketBalanca->setStringInicio(delimitador(parametroPeriferico.CaracterInicio));
        DataPacketBalanca->setStringFim(delimitador(parametroPeriferico.CaracterFim));
        // A QSerialPort that is already open refuses a second open, so it is closed before being
        // connected with the current parameters.
        if (ComPortBalanca->isOpen())
            ComPortBalanca->close();
        peripherals::ConectarPeriferico(ComPortBalanca, parametroPeriferico);
        // The item id has to be in the parameters before the port detection below receives them.
        parametroPeriferico.id_parametro_balanca_item =
            t.Q_Balanca->fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).value();
        peripherals::DetectarPortaSerialBalanca(parametroPeriferico, ComPortBalanca);
    } else if (parametroPeriferico.balancaComunicacao == QLatin1String("I") &&
               ssClientBalanca->state() != QAbstractSocket::ConnectedState) {
        peripherals::DesconectarPeriferico(ComPortBalanca);
        peripherals::ConectarPeriferico(ssClientBalanca, parametroPeriferico);
        // An attempt that has already fallen back to unconnected gets no reconnection timer; one
        // still connecting does, because its later failure will raise stateChanged.
        if (ssClientBalanca->state() != QAbstractSocket::UnconnectedState)
            manterConectado(ssClientBalanca, parametroPeriferico.balancaIP,
                            parametroPeriferico.balancaIpPorta);
        peripherals::VerificarConexaoSocket(ssClientBalanca);
    }
}

// Runs a cycle without a limit of attempts: the socket becomes unconnected, the timer waits
// kIntervaloReconexaoMs, connectToHost is called, and a failed attempt makes the socket
// unconnected again, which restarts the timer. Call it after the first connection attempt, since
// it only reacts to later state changes.
void TAquisicaoEquipamentos::manterConectado(QTcpSocket* cliente, const QString& host, qint64 porta) {
    // Equipment that restarts, or is switched on after the station, is connected to again while
    // the station runs; a stop ends the attempts.
    auto* tentativa = criar(new QTimer);
    tentativa->setSingleShot(true);
    tentativa->setInterval(kIntervaloReconexaoMs);
    QObject::connect(cliente, &QAbstractSocket::stateChanged, tentativa,
                     [this, tentativa](QAbstractSocket::SocketState estado) {
                         // A deliberate disconnection ends in the same state as a lost one; the
                         // flag tells them apart.
                         if (estado == QAbstractSocket::UnconnectedState && !m_encerrando)
                             tentativa->start();
                     });
    QObject::connect(tentativa, &QTimer::timeout, cliente, [this, cliente, host, porta] {
        // Tested again because a stop or a new connection may have come while the timer was
        // waiting.
        if (m_encerrando || cliente->state() != QAbstractSocket::UnconnectedState)
            return;
        m_thread.Monitoragem(QStringLiteral("Reconectando a %1:%2").arg(host).arg(porta));
        cliente->connectToHost(host, static_cast<quint16>(porta));
    });
}

// Closes only the connections of the route chosen by vEsteira. The flag is raised first, otherwise
// closing a socket would schedule its reconnection.
void TAquisicaoEquipamentos::desconectarThread() {
    m_encerrando = true;
    if (m_thread.vEsteira == kAplipack) {
        peripherals::DesconectarPeriferico(ssClientAutomatizacao);
    } else if (m_thread.vEsteira == kTorfresma) {
        peripherals::DesconectarPeriferico(ssServerAutomatizacao);
    } else {
        peripherals::DesconectarPeriferico(ComPortLeitor);
        peripherals::DesconectarPeriferico(ComPortBalanca);
        peripherals::DesconectarPeriferico(ssClientBalanca);
    }
}

// Unlike desconectarThread, this does not look at vEsteira: all five connections are handed over,
// including those the chosen route did not create.
void TAquisicaoEquipamentos::desconectarPerifericos() {
    m_encerrando = true;
    // Closing steps of the run, on the reading thread: each close is queued to the device's thread.
    peripherals::DesconectarPeriferico(ComPortLeitor);
    peripherals::DesconectarPeriferico(ComPortBalanca);
    peripherals::DesconectarPeriferico(ssClientBalanca);
    peripherals::DesconectarPeriferico(ssClientAutomatizacao);
    peripherals::DesconectarPeriferico(ssServerAutomatizacao);
}

} // namespace station
