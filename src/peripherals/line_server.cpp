/*
 * Accepts equipment connections, filters them by peer address and sends on the oldest one. Each
 * accepted socket gets its own TMontadorMensagens, whose messages are passed on as
 * mensagemRecebida. The list holds QPointers, because sockets delete themselves after
 * disconnecting and their entries then turn null. Setting the host affects later connections only;
 * those already open are not checked again.
 */
#include "peripherals/line_server.h"

#include "peripherals/message_assembler.h"

#include <QHostInfo>
#include <QTcpSocket>

namespace peripherals {

namespace {

// An IPv4 peer reaches a dual-stack listener as an IPv4-mapped address; it is shown as IPv4.
QString textoDoEndereco(const QHostAddress& endereco) {
    // The flag tells whether the conversion worked, since the number alone cannot: 0 is also a
    // valid IPv4 value.
    bool ipv4 = false;
    const quint32 numero = endereco.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(numero).toString() : endereco.toString();
}

} // namespace

TServidorEquipamento::TServidorEquipamento(QObject* parent) : QTcpServer(parent) {
    connect(this, &QTcpServer::newConnection, this, &TServidorEquipamento::aceitarPendentes);
}

bool TServidorEquipamento::setHostPermitido(const QString& host, QString* erro) {
    m_host = host.trimmed();
    m_enderecosPermitidos.clear();
    // Kept apart from the address list: after a failed lookup the list is empty but this stays
    // true, so permitido() refuses every peer instead of accepting all.
    m_restrito = !m_host.isEmpty();
    if (!m_restrito)
        return true;
    if (QHostAddress endereco; endereco.setAddress(m_host)) {
        m_enderecosPermitidos << endereco;
        return true;
    }
    const QHostInfo busca = QHostInfo::fromName(m_host);
    // A name may resolve to several addresses; a peer matching one of them is accepted.
    m_enderecosPermitidos = busca.addresses();
    if (busca.error() == QHostInfo::NoError && !m_enderecosPermitidos.isEmpty())
        return true;
    if (erro)
        *erro = busca.errorString();
    return false;
}

bool TServidorEquipamento::permitido(const QHostAddress& endereco) const {
    if (!m_restrito)
        return true;
    for (const QHostAddress& aceito : m_enderecosPermitidos)
        if (aceito.isEqual(endereco, QHostAddress::TolerantConversion))
            return true;
    return false;
}

void TServidorEquipamento::aceitarPendentes() {
    m_conexoes.removeIf([](const QPointer<QTcpSocket>& conexao) { return conexao.isNull(); });
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket* conexao = nextPendingConnection()) {
        if (!permitido(conexao->peerAddress())) {
            // Read before abort(), because a socket that is no longer connected reports a null
            // peer address.
            const QString endereco = textoDoEndereco(conexao->peerAddress());
            conexao->abort();
            conexao->deleteLater();
            emit conexaoRecusada(endereco);
            continue;
        }
        // The new socket is not in the list yet, so it cannot abort itself. The aborted ones are
        // taken out in a second pass, which leaves the list unchanged while it is walked.
        for (const QPointer<QTcpSocket>& anterior : std::as_const(m_conexoes))
            if (anterior &&
                anterior->peerAddress().isEqual(conexao->peerAddress(), QHostAddress::TolerantConversion))
                anterior->abort();
        m_conexoes.removeIf([](const QPointer<QTcpSocket>& anterior) {
            return anterior.isNull() || anterior->state() != QAbstractSocket::ConnectedState;
        });
        m_conexoes << conexao;
        // A child of the socket, so it is deleted together with it.
        auto* montador = new TMontadorMensagens(conexao);
        connect(montador, &TMontadorMensagens::mensagem, this,
                [this, conexao](const QString& mensagem) { emit mensagemRecebida(conexao, mensagem); });
        connect(conexao, &QTcpSocket::errorOccurred, this,
                [this, conexao](QAbstractSocket::SocketError erro) {
                    // The peer closing its end is how equipment leaves, not a failure.
                    if (erro != QAbstractSocket::RemoteHostClosedError)
                        emit erroCliente(conexao, conexao->errorString());
                });
        connect(conexao, &QTcpSocket::disconnected, conexao, &QObject::deleteLater);
    }
}

// The state is tested as well as the pointer, because a disconnected socket exists until its
// deferred deletion runs.
QList<QTcpSocket*> TServidorEquipamento::conexoes() const {
    QList<QTcpSocket*> abertas;
    for (const QPointer<QTcpSocket>& conexao : m_conexoes)
        if (conexao && conexao->state() == QAbstractSocket::ConnectedState)
            abertas << conexao.data();
    return abertas;
}

bool TServidorEquipamento::enviarAoPrimeiroCliente(const QByteArray& bytes) {
    const QList<QTcpSocket*> abertas = conexoes();
    if (abertas.isEmpty())
        return false;
    QTcpSocket* primeira = abertas.first();
    // Success means the socket took all the bytes into its buffer, not that the peer received
    // them. An empty array writes 0 of 0 bytes and counts as sent.
    if (primeira->write(bytes) != bytes.size())
        return false;
    primeira->flush();
    return true;
}

} // namespace peripherals
