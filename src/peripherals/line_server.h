#pragma once
// The station's listening socket for line equipment that connects to it. It keeps its client
// connections in the order they came (the first one still open is the one the station answers on),
// cuts what each sends into messages, and, when the line names its equipment's host, turns away
// every other peer. Equipment that connects again replaces its earlier connection: after a restart
// the old one may never report its end, and answers must reach the equipment that is there.

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

namespace peripherals {

class TServidorEquipamento : public QTcpServer {
    Q_OBJECT
public:
    explicit TServidorEquipamento(QObject* parent = nullptr);

    // The only peer accepted from now on: an address, or a name looked up here (blocking, on the
    // thread that sets it up). Blank accepts any peer. False when a name cannot be looked up: then
    // no peer is accepted and `erro` says why.
    bool setHostPermitido(const QString& host, QString* erro = nullptr);
    QString hostPermitido() const { return m_host; }

    // The client connections still open, oldest first.
    QList<QTcpSocket*> conexoes() const;
    // Writes the bytes on the oldest open connection; false when there is none or the write failed.
    bool enviarAoPrimeiroCliente(const QByteArray& bytes);

signals:
    // A whole message arrived on a client connection.
    void mensagemRecebida(QTcpSocket* conexao, const QString& mensagem);
    // A client connection failed; the connection is dropped.
    void erroCliente(QTcpSocket* conexao, const QString& mensagem);
    // A peer other than the permitted host was turned away.
    void conexaoRecusada(const QString& endereco);

private:
    void aceitarPendentes();
    bool permitido(const QHostAddress& endereco) const;

    QString m_host;
    QList<QHostAddress> m_enderecosPermitidos;
    bool m_restrito = false;
    QList<QPointer<QTcpSocket>> m_conexoes;
};

} // namespace peripherals
