// The pieces of equipment: line equipment (TCP client), packing machine and network scale (TCP
// servers), serial devices on pseudo-terminal pairs, and a line controller's side of its OPC UA tags.
#include "simulated_equipment.h"

#include "common/code_page.h"
#include "opc/ua/ua_client.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <variant>

namespace linesim {

namespace {

// How soon line equipment tries again after a refused connection or a drop.
constexpr int kIntervaloReconexaoMs = 250;

// The match is exact and case-sensitive, so "ERRO1" in a scenario is not the fault "erro1".
bool aplicaA(const QString& falha, std::initializer_list<const char*> falhas) {
    for (const char* f : falhas)
        if (falha == QLatin1String(f))
            return true;
    return false;
}

} // namespace

// ---- line equipment ----------------------------------------------------------------------------

EquipamentoLinha::EquipamentoLinha(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
    // One shot per failure: a refused attempt brings the socket back to the unconnected state, and
    // that starts the timer again, so attempts go on until one succeeds.
    m_retentativa.setSingleShot(true);
    m_retentativa.setInterval(kIntervaloReconexaoMs);
    connect(&m_retentativa, &QTimer::timeout, this, &EquipamentoLinha::tentarConectar);
    // A refusal and a drop both end in UnconnectedState, so this one handler covers them. Closing
    // on purpose must clear m_reconectar first, or the timer starts.
    connect(m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState estado) {
        if (estado == QAbstractSocket::UnconnectedState && m_reconectar)
            m_retentativa.start();
    });
    // TCP keeps no message boundaries: two answers that arrive together become one entry, and one
    // that arrives in pieces becomes several.
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = m_socket->readAll();
        if (bytes.isEmpty())
            return;
        const QString resposta = common::fromCodePage1252(bytes);
        m_respostas << resposta;
        emit respostaRecebida(resposta);
    });
}

// The flag goes down before abort(), which changes the socket's state at once and would otherwise
// start the timer of an object being destroyed.
EquipamentoLinha::~EquipamentoLinha() {
    m_reconectar = false;
    m_retentativa.stop();
    m_socket->abort();
}

// Both conditions are tested again because conectar() or desconectar() may have run since the
// timer was started.
void EquipamentoLinha::tentarConectar() {
    if (m_reconectar && m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->connectToHost(m_host, m_porta);
}

// With `esperaMs` 0 it only starts the attempt and normally returns false; the retries then go on
// from the caller's event loop. A live connection to the same host and port is kept.
bool EquipamentoLinha::conectar(const QString& host, quint16 porta, int esperaMs) {
    if (conectado() && host == m_host && porta == m_porta)
        return true;
    // Reconnection stays off while the old connection is aborted, so that its state change does
    // not schedule a retry against the new attempt.
    m_reconectar = false;
    m_retentativa.stop();
    m_socket->abort();
    m_host = host;
    m_porta = porta;
    m_reconectar = true;
    m_socket->connectToHost(m_host, m_porta);
    // The nested loop keeps the retry timer running, so the station may start listening late: with
    // 3000 ms to wait and a server up after 600 ms, the first attempts are refused and a later one
    // connects. Other events of this thread are handled meanwhile too.
    if (!conectado() && esperaMs > 0) {
        QEventLoop espera;
        QTimer limite;
        limite.setSingleShot(true);
        connect(&limite, &QTimer::timeout, &espera, &QEventLoop::quit);
        connect(m_socket, &QTcpSocket::connected, &espera, &QEventLoop::quit);
        limite.start(esperaMs);
        espera.exec();
    }
    // The socket's state decides, not which of the two signals ended the loop.
    return conectado();
}

bool EquipamentoLinha::conectado() const {
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void EquipamentoLinha::desconectar() {
    m_reconectar = false;
    m_retentativa.stop();
    m_socket->disconnectFromHost();
}

// Faults that replace the reading return early. A fault name not handled here, such as "noleido"
// or "letter", falls through and the normal reading is sent.
void EquipamentoLinha::enviarCaixa(const Caixa& caixa) {
    const QString& falha = caixa.falha;
    if (falha == QLatin1String("silent"))
        return;
    // m_reconectar stays true here, unlike in desconectar(), so the state handler starts the retry
    // timer once the socket has closed.
    if (falha == QLatin1String("drop")) {
        m_socket->disconnectFromHost(); // connects again by itself
        return;
    }
    if (aplicaA(falha, {"erro1", "erro2", "erro3", "erro4"})) {
        enviar(common::toCodePage1252(falha.toUpper()));
        return;
    }
    const QString leitura = leituraDaCaixa(caixa);
    if (falha == QLatin1String("garble")) {
        enviar(common::toCodePage1252(embaralhar(leitura)));
        return;
    }
    // For "twice" this is the first copy. The second is encoded now and sent 100 ms later through
    // enviar(), which discards it if the connection has gone by then; the timer is tied to this
    // object and dies with it.
    enviar(common::toCodePage1252(leitura));
    // Its messages have no terminator: the station tells them apart by the pause between them.
    if (falha == QLatin1String("twice"))
        QTimer::singleShot(kPausaEntreMensagensMs, this,
                           [this, bytes = common::toCodePage1252(leitura)] { enviar(bytes); });
}

// Nothing is queued for a later connection: bytes sent while disconnected are lost.
void EquipamentoLinha::enviar(const QByteArray& bytes) {
    if (conectado())
        m_socket->write(bytes);
}

// ---- equipment the station connects to -------------------------------------------------------

ServidorSimulado::ServidorSimulado(QObject* parent) : QObject(parent), m_servidor(new QTcpServer(this)) {
    // Each client is kept in the list until it disconnects; what clients write is read and dropped.
    connect(m_servidor, &QTcpServer::newConnection, this, [this] {
        // Takes every connection waiting, as several may have arrived before this runs.
        while (QTcpSocket* cliente = m_servidor->nextPendingConnection()) {
            m_clientes << QPointer<QTcpSocket>(cliente);
            // Reading keeps the socket's buffer from growing while a client writes. The socket is
            // the context object, so the connection ends with it.
            connect(cliente, &QTcpSocket::readyRead, cliente, [cliente] { cliente->readAll(); });
            connect(cliente, &QTcpSocket::disconnected, this, [this, cliente] {
                m_clientes.removeIf(
                    [cliente](const QPointer<QTcpSocket>& c) { return c.isNull() || c == cliente; });
                // Deletion is deferred because this runs inside a signal of the same socket.
                cliente->deleteLater();
            });
            emit clienteConectado();
        }
    });
}

// The listener closes first so that no client can join while the list is being emptied. The
// clients are then deleted at once, since the event loop may not run again to carry out a deferred
// deletion.
ServidorSimulado::~ServidorSimulado() {
    m_servidor->close();
    fecharClientes(false);
}

// A listening server cannot listen again, so it is closed first. Clients already accepted stay
// connected through the change of port.
bool ServidorSimulado::escutar(quint16 porta) {
    if (m_servidor->isListening())
        m_servidor->close();
    return m_servidor->listen(QHostAddress::Any, porta);
}

quint16 ServidorSimulado::porta() const {
    return m_servidor->serverPort();
}

// A client that is still closing is in the list but is not counted.
int ServidorSimulado::clientes() const {
    int n = 0;
    for (const QPointer<QTcpSocket>& cliente : m_clientes)
        if (cliente && cliente->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

void ServidorSimulado::enviar(const QByteArray& bytes) {
    for (const QPointer<QTcpSocket>& cliente : std::as_const(m_clientes))
        if (cliente && cliente->state() == QAbstractSocket::ConnectedState)
            cliente->write(bytes);
}

void ServidorSimulado::derrubarClientes() {
    fecharClientes(true);
}

void ServidorSimulado::fecharClientes(bool esperarFechamento) {
    // The list is emptied before any socket is touched, so code that runs during the closing sees
    // no clients, and the loop walks a copy of its own.
    const QList<QPointer<QTcpSocket>> todos = std::exchange(m_clientes, {});
    for (const QPointer<QTcpSocket>& cliente : todos) {
        if (!cliente)
            continue;
        // Out of the list already: its signals no longer reach this object (which may be going).
        QObject::disconnect(cliente, &QTcpSocket::disconnected, nullptr, nullptr);
        QObject::disconnect(cliente, &QTcpSocket::readyRead, nullptr, nullptr);
        if (esperarFechamento) {
            cliente->disconnectFromHost();
            cliente->deleteLater();
        } else {
            // The sockets are children of the server; deleting one here also takes it off its
            // parent, so it is not deleted twice.
            cliente->abort();
            delete cliente.data();
        }
    }
}

void Embaladora::enviarCaixa(const Caixa& caixa) {
    const QString& falha = caixa.falha;
    if (falha == QLatin1String("silent"))
        return;
    if (falha == QLatin1String("drop")) {
        // The listener stays open, so clients can connect again straight away.
        derrubarClientes();
        return;
    }
    if (falha == QLatin1String("noleido")) {
        enviar(common::toCodePage1252(mensagemNaoLido()));
        return;
    }
    const QString mensagem = mensagemEmbaladora(caixa);
    if (falha == QLatin1String("garble")) {
        enviar(common::toCodePage1252(embaralhar(mensagem)));
        return;
    }
    enviar(common::toCodePage1252(mensagem));
    // No pause is needed between the copies, unlike with line equipment: each message ends in
    // "\r\n", which separates them.
    if (falha == QLatin1String("twice"))
        enviar(common::toCodePage1252(mensagem));
}

BalancaRede::BalancaRede(QObject* parent) : ServidorSimulado(parent) {
    // The timer sends whatever m_quadro holds at that moment, so a new weight takes effect without
    // connecting anything again.
    connect(&m_ritmo, &QTimer::timeout, this, [this] { enviar(m_quadro); });
}

// The first frame goes out at once instead of after one interval. Calling it again while streaming
// replaces the frame and restarts the pace. An interval of 0 or less becomes 1 ms, as a zero timer
// would fire on every pass of the event loop.
void BalancaRede::transmitir(double pesoKg, int intervaloMs) {
    m_quadro = quadroBalanca(pesoKg);
    enviar(m_quadro);
    m_ritmo.start(std::max(1, intervaloMs));
}

void BalancaRede::parar() {
    m_ritmo.stop();
}

// ---- serial devices ----------------------------------------------------------------------------

DispositivoSerial::DispositivoSerial(const QString& link, QObject* parent) : QObject(parent) {
    connect(&m_ritmo, &QTimer::timeout, this, [this] { enviar(m_repetido); });

    // Raw at 9600 8N1, as a serial line: no echo, no line editing, every byte as it comes.
    termios modo{};
    // The mode is set before the pair exists, so it holds from the first byte. With echo on, the
    // equipment's own bytes would come back and end up in m_recebido.
    cfmakeraw(&modo);
    cfsetispeed(&modo, B9600);
    cfsetospeed(&modo, B9600);
    char nome[256] = {};
    // Both ends stay open here. Holding the device end too means the station can close and reopen
    // its port without the equipment end seeing a hang-up.
    if (openpty(&m_equipamento, &m_dispositivo, nome, &modo, nullptr) != 0) {
        qWarning("linesim: no pseudo-terminal: %s", std::strerror(errno));
        m_equipamento = m_dispositivo = -1;
        return;
    }
    // lerEquipamento() reads until nothing is left and enviar() may meet a full line; on a
    // blocking descriptor either would stall the event loop.
    fcntl(m_equipamento, F_SETFL, fcntl(m_equipamento, F_GETFL) | O_NONBLOCK);
    // A child process that inherited the descriptors would keep the ends open, and fechar() would
    // then not look like a pulled cable.
    fcntl(m_equipamento, F_SETFD, FD_CLOEXEC);
    fcntl(m_dispositivo, F_SETFD, FD_CLOEXEC);
    m_caminhoDispositivo = QString::fromLocal8Bit(nome);
    m_leitura = new QSocketNotifier(m_equipamento, QSocketNotifier::Read, this);
    connect(m_leitura, &QSocketNotifier::activated, this, &DispositivoSerial::lerEquipamento);

    if (link.isEmpty())
        return;
    const QFileInfo existente(link);
    // exists() follows links and is false for one whose target is gone, such as a leftover from an
    // earlier run; isSymLink() catches that case. Removing a link leaves its target alone.
    if ((existente.exists() || existente.isSymLink()) && !QFile::remove(link)) {
        qWarning("linesim: cannot replace %s", qPrintable(link));
        // Without the requested name the object counts as invalid, although the pair itself was
        // opened. m_link stays empty, so the destructor leaves the existing file in place.
        fechar();
        return;
    }
    if (::symlink(QFile::encodeName(m_caminhoDispositivo).constData(), QFile::encodeName(link).constData()) !=
        0) {
        qWarning("linesim: cannot create the link %s: %s", qPrintable(link), std::strerror(errno));
        fechar();
        return;
    }
    // Set only once the link exists: the destructor takes a non-empty m_link as a name this object
    // created.
    m_link = link;
}

DispositivoSerial::~DispositivoSerial() {
    fechar();
    if (m_dispositivo >= 0)
        ::close(m_dispositivo);
    // Only our own link: another device may have taken the name since.
    if (!m_link.isEmpty() && QFileInfo(m_link).isSymLink() &&
        QFileInfo(m_link).symLinkTarget() == m_caminhoDispositivo)
        QFile::remove(m_link);
}

// Also false after fechar(), not only when the constructor failed.
bool DispositivoSerial::valido() const {
    return m_equipamento >= 0;
}

QString DispositivoSerial::caminho() const {
    return m_link.isEmpty() ? m_caminhoDispositivo : m_link;
}

void DispositivoSerial::enviar(const QByteArray& bytes) {
    if (m_equipamento < 0 || bytes.isEmpty())
        return;
    // What the line cannot take now is lost, as a device's would be.
    ssize_t escrito;
    // Only an interrupted call is repeated, as it wrote nothing. After a partial write the rest is
    // not sent.
    do
        escrito = ::write(m_equipamento, bytes.constData(), static_cast<size_t>(bytes.size()));
    while (escrito < 0 && errno == EINTR);
}

void DispositivoSerial::transmitir(const QByteArray& bytes, int intervaloMs) {
    m_repetido = bytes;
    enviar(m_repetido);
    m_ritmo.start(std::max(1, intervaloMs));
}

void DispositivoSerial::parar() {
    m_ritmo.stop();
}

// Reads first, so bytes that arrived since the event loop last ran are included. The buffer is not
// emptied: each call returns everything from the beginning.
QByteArray DispositivoSerial::recebido() {
    lerEquipamento();
    return m_recebido;
}

// The notifier goes before the descriptor is closed, or it would watch a number the system may
// hand out again. A second call does nothing harmful: the pointer is null and the descriptor -1.
// The device end stays open until the destructor.
void DispositivoSerial::fechar() {
    m_ritmo.stop();
    delete m_leitura;
    m_leitura = nullptr;
    if (m_equipamento >= 0)
        ::close(m_equipamento);
    m_equipamento = -1;
}

void DispositivoSerial::lerEquipamento() {
    if (m_equipamento < 0)
        return;
    char bloco[1024];
    // Reads in blocks until the line is empty: 2500 waiting bytes come as 1024, 1024 and 452, and
    // the next read reports EAGAIN.
    for (;;) {
        const ssize_t lido = ::read(m_equipamento, bloco, sizeof bloco);
        if (lido > 0) {
            m_recebido.append(bloco, lido);
            continue;
        }
        if (lido < 0 && errno == EINTR)
            continue;
        // Nothing more now; a hang-up (no device end open) would keep the notifier firing.
        if (lido == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            if (m_leitura)
                m_leitura->setEnabled(false);
        return;
    }
}

// ---- a line controller's tags -----------------------------------------------------------------

namespace {

const QString kUm = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

// Brings the value types to one text form, so a tag holding the text "1", the number 1 or true
// compares equal to kUm. A tag without a value gives an empty string.
QString texto(const opcua::Value& valor) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QString();
            else if constexpr (std::is_same_v<T, std::string>)
                return QString::fromStdString(v);
            else if constexpr (std::is_same_v<T, bool>)
                return v ? kUm : kZero;
            else
                return QString::number(v);
        },
        valor);
}

} // namespace

ControladorLinha::ControladorLinha(QObject* parent) : QObject(parent) {
    m_ritmo.setInterval(kRitmoMs);
    connect(&m_ritmo, &QTimer::timeout, this, &ControladorLinha::acompanhar);
}

ControladorLinha::~ControladorLinha() {
    // Whoever listens may be on its way out too.
    blockSignals(true);
    // Otherwise a box would stay raised with nobody left to follow it. Before any conectar() this
    // returns at the m_conectado test and does not touch the null client.
    baixarDtr();
}

bool ControladorLinha::conectar(const QString& endereco, const QString& prefixo, int timeoutMs) {
    desconectar();
    m_prefixo = prefixo;
    opcua::ClientSettings ajustes;
    ajustes.endpointUrl = endereco.toStdString();
    ajustes.timeoutMs = timeoutMs;
    m_cliente = std::make_unique<opcua::UaClient>(std::move(ajustes));
    // Started before the first attempt, so that acompanhar() keeps trying if that one fails.
    m_ritmo.start();
    return tentarConectar();
}

void ControladorLinha::desconectar() {
    m_ritmo.stop();
    if (m_cliente) {
        // DTR can only be lowered while the session is still open. If this write loses the
        // connection, falhou() has already reported it, and the exchange below prevents a second
        // conexaoMudou(false).
        baixarDtr();
        m_cliente->disconnect();
    }
    m_estado = Estado::Livre;
    m_dsr.clear();
    m_dtr.clear();
    if (std::exchange(m_conectado, false))
        emit conexaoMudou(false);
}

bool ControladorLinha::tentarConectar() {
    // Counted from the start of the attempt, so the time connect() blocks is part of the interval.
    m_ultimaTentativa.start();
    const opcua::CallResult r = m_cliente->connect();
    if (!r) {
        m_erro = QString::fromStdString(r.error);
        return false;
    }
    m_erro.clear();
    m_conectado = true;
    emit conexaoMudou(true);
    lerSinais();
    // Not simply true: the first read may have lost the connection again. Tags that cannot be read
    // on a live connection still count as connected.
    return m_conectado;
}

// With the connection still up, only the reason is recorded and a raised box stays raised. When it
// is lost, all handshake state is reset before the signal goes out, so a slot sees the final
// state.
void ControladorLinha::falhou(const QString& erro) {
    m_erro = erro;
    if (m_cliente->isConnected())
        return;
    // A controller that restarts holds none of this side's box any more.
    m_cliente->disconnect();
    m_estado = Estado::Livre;
    m_dsr.clear();
    m_dtr.clear();
    if (std::exchange(m_conectado, false))
        emit conexaoMudou(false);
}

bool ControladorLinha::lerSinais() {
    opcua::NodeId dsr;
    opcua::NodeId dtr;
    m_cliente->nodeForTag((m_prefixo + QStringLiteral(".DSR")).toStdString(), dsr);
    m_cliente->nodeForTag((m_prefixo + QStringLiteral(".DTR")).toStdString(), dtr);
    std::vector<opcua::DataValue> valores;
    // Both signals come from one read call, so the handshake is judged on a matching pair.
    if (const opcua::CallResult r = m_cliente->read({dsr, dtr}, valores); !r) {
        falhou(QString::fromStdString(r.error));
        return false;
    }
    for (int i = 0; i < 2; ++i)
        if (opcua::isBad(valores[i].status)) {
            // A prefix the controller does not have: the line is never ready.
            m_dsr.clear();
            m_dtr.clear();
            m_erro = QStringLiteral("reading %1.%2: %3")
                         .arg(m_prefixo, i == 0 ? QStringLiteral("DSR") : QStringLiteral("DTR"),
                              QString::fromStdString(opcua::statusText(valores[i].status)));
            return false;
        }
    // Every good poll clears the reason, also one left by a failed enviarCaixa(); read erro()
    // right after the call that failed.
    m_erro.clear();
    m_dsr = texto(valores[0].value);
    m_dtr = texto(valores[1].value);
    return true;
}

bool ControladorLinha::escreverDtr(const QString& valor) {
    const opcua::CallResult r =
        m_cliente->writeTag((m_prefixo + QStringLiteral(".DTR")).toStdString(), valor.toStdString());
    if (!r) {
        falhou(QString::fromStdString(r.error));
        return false;
    }
    // Kept without waiting for the next read, so pronto() is false as soon as a box is raised.
    m_dtr = valor;
    return true;
}

// An unknown DTR alone would pass the last test, but lerSinais() clears both signals together, so
// DSR then fails.
bool ControladorLinha::pronto() const {
    return m_conectado && m_estado == Estado::Livre && m_dsr == kUm && m_dtr != kUm;
}

// pronto() is not tested here: a call while a box is waiting overwrites its data tags and restarts
// its wait.
bool ControladorLinha::enviarCaixa(const Caixa& caixa) {
    if (!m_conectado) {
        m_erro = QStringLiteral("not connected to the controller");
        return false;
    }
    const QString& falha = caixa.falha;
    if (falha == QLatin1String("silent"))
        return true;
    const QString leitura =
        falha == QLatin1String("garble") ? embaralhar(leituraDaCaixa(caixa)) : leituraDaCaixa(caixa);
    // Tested before anything is written. By the reading format, 12.34 kg gives 31 characters and
    // 100 kg gives 32, which just fits; one more character is refused.
    if (leitura.size() > kTagsDados) {
        m_erro = QStringLiteral("the reading \"%1\" has %2 characters, more than the %3 data tags")
                     .arg(leitura)
                     .arg(leitura.size())
                     .arg(kTagsDados);
        return false;
    }
    std::vector<std::pair<opcua::NodeId, opcua::Value>> dados;
    // All 32 tags are written each time, so a shorter reading leaves no characters of the previous
    // box behind it.
    for (int i = 0; i < kTagsDados; ++i) {
        opcua::NodeId no;
        m_cliente->nodeForTag(QStringLiteral("%1.Dados[%2]").arg(m_prefixo).arg(i).toStdString(), no);
        opcua::Value valor = std::string();
        // The product code fills indexes 0 to 8 and the pre-label 9 to 18, so index 10 is the
        // pre-label's second digit.
        if (falha == QLatin1String("letter") && i == kIndiceLetra)
            valor = std::string("A");
        else if (falha != QLatin1String("drop") && i < leitura.size())
            valor = static_cast<int32_t>(leitura[i].unicode());
        dados.emplace_back(no, std::move(valor));
    }
    std::vector<uint32_t> resultados;
    if (const opcua::CallResult r = m_cliente->write(dados, resultados); !r) {
        falhou(QString::fromStdString(r.error));
        return false;
    }
    // The call can succeed while single tags are refused. Returning here leaves DTR down, so
    // partly written data is not announced to the station.
    for (size_t i = 0; i < resultados.size(); ++i)
        if (opcua::isBad(resultados[i])) {
            m_erro = QStringLiteral("writing %1.Dados[%2]: %3")
                         .arg(m_prefixo)
                         .arg(i)
                         .arg(QString::fromStdString(opcua::statusText(resultados[i])));
            return false;
        }
    // DTR only after the data: the station reads the data tags as soon as it sees DTR "1".
    if (!escreverDtr(kUm))
        return false;
    m_estado = Estado::Levantado;
    m_repetir = falha == QLatin1String("twice");
    m_levantado.start();
    return true;
}

// If the write fails but the connection holds, the state stays Levantado and acompanhar() tries
// again on its next tick.
bool ControladorLinha::baixarDtr() {
    if (!m_conectado || m_estado != Estado::Levantado)
        return false;
    if (!escreverDtr(kZero))
        return false;
    m_estado = Estado::Livre;
    return true;
}

void ControladorLinha::acompanhar() {
    if (!m_conectado) {
        if (m_ultimaTentativa.elapsed() >= kIntervaloReconexaoMs)
            tentarConectar();
        return;
    }
    // A failed read skips the tick, so missing signals are not mistaken for a box that was taken.
    if (!lerSinais())
        return;
    switch (m_estado) {
    case Estado::Livre:
        break;
    case Estado::Levantado:
        if (m_dtr != kUm) {
            // The state changes before the signal, so a slot of caixaTomada() already finds this
            // side free and may send the next box.
            m_estado = m_repetir ? Estado::AntesDaRepeticao : Estado::Livre;
            emit caixaTomada();
        } else if (m_levantado.elapsed() >= m_esperaTomadaMs) {
            // Taken before DTR is lowered, so the time of that write is not counted. baixarDtr()
            // returns to Livre, so a "twice" box that timed out is not repeated.
            const int esperou = static_cast<int>(m_levantado.elapsed());
            if (baixarDtr())
                emit caixaNaoTomada(esperou);
        }
        break;
    // The data tags were not written again on this side, so raising DTR is enough to offer the
    // same box. Until then pronto() stays false and no new box should go out.
    case Estado::AntesDaRepeticao:
        // Once the station is done with the box and waits for the next one.
        if (m_dsr == kUm && m_dtr != kUm && escreverDtr(kUm)) {
            // Cleared so that the next taking ends in Livre; left set, the box would be raised
            // again without end.
            m_repetir = false;
            m_estado = Estado::Levantado;
            m_levantado.start();
            emit caixaRepetida();
        }
        break;
    }
}

} // namespace linesim
