/*
 * Collects received text in m_pendente and cuts every complete packet from its front. Bytes come
 * from the attached device or directly through receber(), and each packet goes through emitir(),
 * which strips the delimiters unless they are wanted. What remains waits for the next read, so a
 * packet may span several reads.
 */
#include "peripherals/packet_splitter.h"

#include <QIODevice>

namespace peripherals {

TSeparadorPacotes::TSeparadorPacotes(QObject* parent) : QObject(parent) {}

void TSeparadorPacotes::setStringInicio(const QString& texto) {
    m_inicio = texto;
    m_pendente.clear();
}

void TSeparadorPacotes::setStringFim(const QString& texto) {
    m_fim = texto;
    m_pendente.clear();
}

// The old connection is cut first, so that only one device feeds m_pendente.
void TSeparadorPacotes::setDispositivo(QIODevice* dispositivo) {
    disconnect(m_leitura);
    m_dispositivo = dispositivo;
    m_pendente.clear();
    m_descartandoAteFim = false;
    if (dispositivo)
        m_leitura = connect(dispositivo, &QIODevice::readyRead, this, [this] {
            if (m_dispositivo)
                receber(m_dispositivo->readAll());
        });
}

void TSeparadorPacotes::receber(const QByteArray& dados) {
    if (dados.isEmpty())
        return;
    m_pendente.append(QString::fromLatin1(dados));
    if (m_inicio.isEmpty() && m_fim.isEmpty()) {
        emitir(std::exchange(m_pendente, QString()));
        return;
    }
    if (m_descartandoAteFim) {
        const qsizetype fim = m_pendente.indexOf(m_fim);
        if (fim < 0) {
            m_pendente = m_pendente.right(m_fim.size() - 1); // a stop text cut in two may still come
            return;
        }
        m_pendente.remove(0, fim + m_fim.size());
        m_descartandoAteFim = false;
    }
    // One read can complete several packets. With start "<" and stop ">", "x<12><3" loses the "x",
    // yields "<12>" and leaves "<3" pending.
    for (;;) {
        qsizetype procurarFimDesde = 0;
        if (!m_inicio.isEmpty()) {
            const qsizetype inicio = m_pendente.indexOf(m_inicio);
            if (inicio < 0) {
                // Only a start text cut in two by the device may still matter.
                m_pendente = m_pendente.right(m_inicio.size() - 1);
                return;
            }
            m_pendente.remove(0, inicio);
            // The search begins after the start text, so equal start and stop texts do not match
            // the same characters: with "|" for both, "|5|" is one packet of 3.
            procurarFimDesde = m_inicio.size();
        }
        qsizetype tamanho = -1;
        if (!m_fim.isEmpty()) {
            const qsizetype fim = m_pendente.indexOf(m_fim, procurarFimDesde);
            if (fim >= 0)
                tamanho = fim + m_fim.size();
        } else {
            // The next start text is not counted in the length: with start "A", "A12A3" gives
            // "A12" and leaves "A3" to open the next packet.
            tamanho = m_pendente.indexOf(m_inicio, procurarFimDesde);
        }
        if (tamanho < 0)
            break;
        const QString texto = m_pendente.left(tamanho);
        // Removed before the signal, so a slot that reads pendente() or calls limpar() meets only
        // the text after this packet.
        m_pendente.remove(0, tamanho);
        emitir(texto);
    }
    if (m_pendente.size() > kMaximoPendente) {
        m_pendente.clear();
        // With a start text the next one marks a new packet, so nothing needs skipping. Without
        // it, the text up to the next stop text belongs to the dropped packet.
        m_descartandoAteFim = m_inicio.isEmpty();
    }
}

// The packet may become empty once its delimiters are stripped, and it is still emitted.
void TSeparadorPacotes::emitir(QString texto) {
    if (!m_incluirStrings) {
        if (!m_inicio.isEmpty() && texto.startsWith(m_inicio))
            texto.remove(0, m_inicio.size());
        if (!m_fim.isEmpty() && texto.endsWith(m_fim))
            texto.chop(m_fim.size());
    }
    emit pacote(texto);
}

} // namespace peripherals
