#include "peripherals/message_assembler.h"

#include "common/code_page.h"

#include <QIODevice>

namespace peripherals {

TMontadorMensagens::TMontadorMensagens(QIODevice* dispositivo)
    : QObject(dispositivo), m_dispositivo(dispositivo) {
    m_silencio.setSingleShot(true);
    m_silencio.setInterval(kSilencioMs);
    connect(&m_silencio, &QTimer::timeout, this, &TMontadorMensagens::entregarPendente);
    connect(dispositivo, &QIODevice::readyRead, this, [this] {
        if (m_dispositivo)
            receber(m_dispositivo->readAll());
    });
    // A connection that closes goes soon after (the line server deletes it at once): its last
    // message cannot wait for the pause.
    connect(dispositivo, &QIODevice::readChannelFinished, this, &TMontadorMensagens::concluir);
    connect(dispositivo, &QIODevice::aboutToClose, this, &TMontadorMensagens::concluir);
}

void TMontadorMensagens::receber(const QByteArray& dados) {
    m_pendente.append(common::fromCodePage1252(dados));
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < m_pendente.size(); ++i) {
        const QChar c = m_pendente.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        if (i > inicio)
            emit mensagem(m_pendente.mid(inicio, i - inicio));
        inicio = i + 1;
    }
    m_pendente.remove(0, inicio);
    if (m_pendente.size() >= kTamanhoMaximo) {
        entregarPendente();
        return;
    }
    if (m_pendente.isEmpty())
        m_silencio.stop();
    else
        m_silencio.start();
}

void TMontadorMensagens::concluir() {
    // What a peer sent just before closing is still readable, as is what a device being closed
    // holds until it is closed.
    if (m_dispositivo && m_dispositivo->isOpen() && m_dispositivo->bytesAvailable() > 0)
        receber(m_dispositivo->readAll());
    entregarPendente();
}

void TMontadorMensagens::entregarPendente() {
    m_silencio.stop();
    if (m_pendente.isEmpty())
        return;
    emit mensagem(std::exchange(m_pendente, QString()));
}

} // namespace peripherals
