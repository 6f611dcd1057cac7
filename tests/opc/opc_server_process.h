#pragma once
// A line controller's OPC UA server for tests: tests/opc/opc_test_server.js on node-opcua, started
// on a free loopback port and stopped by the test. The tags of each line prefix are listed in the
// script. A machine without node or the package cannot run these tests: they fail, saying which.

#include <QByteArray>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <memory>

namespace opctest {

class ServidorOpc {
public:
    explicit ServidorOpc(QString pastaScript, QStringList prefixos = {})
        : m_pasta(std::move(pastaScript)), m_prefixos(std::move(prefixos)) {}
    ~ServidorOpc() { parar(); }

    // Empty when the machine has what the server needs; else what is missing.
    QString faltando() const {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            return QStringLiteral("node is not installed (scripts/install-deps.sh installs it)");
        if (!QFileInfo::exists(m_pasta + QStringLiteral("/node_modules/node-opcua")))
            return QStringLiteral("node-opcua is not installed in %1 (scripts/install-deps.sh)").arg(m_pasta);
        return QString();
    }

    // Starts the server on `porta` (0: a free one) and waits until it listens.
    bool iniciar(quint16 porta = 0) {
        if (porta == 0)
            porta = portaLivre();
        m_porta = porta;
        m_processo = std::make_unique<QProcess>();
        m_processo->setWorkingDirectory(m_pasta);
        m_processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_processo->start(QStringLiteral("node"), QStringList{m_pasta + QStringLiteral("/opc_test_server.js"),
                                                              QString::number(m_porta)} +
                                                      m_prefixos);
        if (!m_processo->waitForStarted(5000))
            return false;
        QByteArray saida;
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 60000 && m_processo->state() == QProcess::Running) {
            m_processo->waitForReadyRead(200);
            saida += m_processo->readAllStandardOutput();
            if (saida.contains("READY " + QByteArray::number(m_porta)))
                return true;
        }
        qWarning() << "the OPC UA test server did not start:" << saida;
        return false;
    }

    // Stops the server: at once (`matar`, a controller that dies) or by closing its input.
    void parar(bool matar = false) {
        if (!m_processo)
            return;
        if (matar) {
            m_processo->kill();
        } else {
            m_processo->closeWriteChannel();
            if (!m_processo->waitForFinished(5000))
                m_processo->kill();
        }
        m_processo->waitForFinished(5000);
        m_processo.reset();
    }

    quint16 porta() const { return m_porta; }
    QString endereco() const { return QStringLiteral("opc.tcp://127.0.0.1:%1").arg(m_porta); }

    static quint16 portaLivre() {
        QTcpServer sonda;
        if (!sonda.listen(QHostAddress::LocalHost, 0))
            return 0;
        return sonda.serverPort();
    }

private:
    QString m_pasta;
    QStringList m_prefixos;
    quint16 m_porta = 0;
    std::unique_ptr<QProcess> m_processo;
};

} // namespace opctest
