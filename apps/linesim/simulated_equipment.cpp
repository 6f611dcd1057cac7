// The pieces of equipment: line equipment (TCP client), packing machine and network scale (TCP
// servers), and serial devices on pseudo-terminal pairs.
#include "simulated_equipment.h"

#include "common/code_page.h"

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

namespace linesim {

namespace {

// How soon line equipment tries again after a refused connection or a drop.
constexpr int kIntervaloReconexaoMs = 250;

bool aplicaA(const QString& falha, std::initializer_list<const char*> falhas) {
    for (const char* f : falhas)
        if (falha == QLatin1String(f))
            return true;
    return false;
}

} // namespace

// ---- line equipment ----------------------------------------------------------------------------

EquipamentoLinha::EquipamentoLinha(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
    m_retentativa.setSingleShot(true);
    m_retentativa.setInterval(kIntervaloReconexaoMs);
    connect(&m_retentativa, &QTimer::timeout, this, &EquipamentoLinha::tentarConectar);
    connect(m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState estado) {
        if (estado == QAbstractSocket::UnconnectedState && m_reconectar)
            m_retentativa.start();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = m_socket->readAll();
        if (bytes.isEmpty())
            return;
        const QString resposta = common::fromCodePage1252(bytes);
        m_respostas << resposta;
        emit respostaRecebida(resposta);
    });
}

EquipamentoLinha::~EquipamentoLinha() {
    m_reconectar = false;
    m_retentativa.stop();
    m_socket->abort();
}

void EquipamentoLinha::tentarConectar() {
    if (m_reconectar && m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->connectToHost(m_host, m_porta);
}

bool EquipamentoLinha::conectar(const QString& host, quint16 porta, int esperaMs) {
    if (conectado() && host == m_host && porta == m_porta)
        return true;
    m_reconectar = false;
    m_retentativa.stop();
    m_socket->abort();
    m_host = host;
    m_porta = porta;
    m_reconectar = true;
    m_socket->connectToHost(m_host, m_porta);
    if (!conectado() && esperaMs > 0) {
        QEventLoop espera;
        QTimer limite;
        limite.setSingleShot(true);
        connect(&limite, &QTimer::timeout, &espera, &QEventLoop::quit);
        connect(m_socket, &QTcpSocket::connected, &espera, &QEventLoop::quit);
        limite.start(esperaMs);
        espera.exec();
    }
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

void EquipamentoLinha::enviarCaixa(const Caixa& caixa) {
    const QString& falha = caixa.falha;
    if (falha == QLatin1String("silent"))
        return;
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
    enviar(common::toCodePage1252(leitura));
    // Its messages have no terminator: the station tells them apart by the pause between them.
    if (falha == QLatin1String("twice"))
        QTimer::singleShot(kPausaEntreMensagensMs, this,
                           [this, bytes = common::toCodePage1252(leitura)] { enviar(bytes); });
}

void EquipamentoLinha::enviar(const QByteArray& bytes) {
    if (conectado())
        m_socket->write(bytes);
}

// ---- equipment the station connects to -------------------------------------------------------

ServidorSimulado::ServidorSimulado(QObject* parent) : QObject(parent), m_servidor(new QTcpServer(this)) {
    // Each client is kept in the list until it disconnects; what clients write is read and dropped.
    connect(m_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* cliente = m_servidor->nextPendingConnection()) {
            m_clientes << QPointer<QTcpSocket>(cliente);
            connect(cliente, &QTcpSocket::readyRead, cliente, [cliente] { cliente->readAll(); });
            connect(cliente, &QTcpSocket::disconnected, this, [this, cliente] {
                m_clientes.removeIf(
                    [cliente](const QPointer<QTcpSocket>& c) { return c.isNull() || c == cliente; });
                cliente->deleteLater();
            });
            emit clienteConectado();
        }
    });
}

ServidorSimulado::~ServidorSimulado() {
    m_servidor->close();
    fecharClientes(false);
}

bool ServidorSimulado::escutar(quint16 porta) {
    if (m_servidor->isListening())
        m_servidor->close();
    return m_servidor->listen(QHostAddress::Any, porta);
}

quint16 ServidorSimulado::porta() const {
    return m_servidor->serverPort();
}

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
    if (falha == QLatin1String("twice"))
        enviar(common::toCodePage1252(mensagem));
}

BalancaRede::BalancaRede(QObject* parent) : ServidorSimulado(parent) {
    connect(&m_ritmo, &QTimer::timeout, this, [this] { enviar(m_quadro); });
}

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
    cfmakeraw(&modo);
    cfsetispeed(&modo, B9600);
    cfsetospeed(&modo, B9600);
    char nome[256] = {};
    if (openpty(&m_equipamento, &m_dispositivo, nome, &modo, nullptr) != 0) {
        qWarning("linesim: no pseudo-terminal: %s", std::strerror(errno));
        m_equipamento = m_dispositivo = -1;
        return;
    }
    fcntl(m_equipamento, F_SETFL, fcntl(m_equipamento, F_GETFL) | O_NONBLOCK);
    fcntl(m_equipamento, F_SETFD, FD_CLOEXEC);
    fcntl(m_dispositivo, F_SETFD, FD_CLOEXEC);
    m_caminhoDispositivo = QString::fromLocal8Bit(nome);
    m_leitura = new QSocketNotifier(m_equipamento, QSocketNotifier::Read, this);
    connect(m_leitura, &QSocketNotifier::activated, this, &DispositivoSerial::lerEquipamento);

    if (link.isEmpty())
        return;
    const QFileInfo existente(link);
    if ((existente.exists() || existente.isSymLink()) && !QFile::remove(link)) {
        qWarning("linesim: cannot replace %s", qPrintable(link));
        fechar();
        return;
    }
    if (::symlink(QFile::encodeName(m_caminhoDispositivo).constData(), QFile::encodeName(link).constData()) !=
        0) {
        qWarning("linesim: cannot create the link %s: %s", qPrintable(link), std::strerror(errno));
        fechar();
        return;
    }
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

QByteArray DispositivoSerial::recebido() {
    lerEquipamento();
    return m_recebido;
}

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

} // namespace linesim
