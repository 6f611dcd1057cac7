#pragma once
// A text exchanged between the equipment's event handlers (user-interface thread) and the reading
// thread. Every read, write and clear takes the whole text at once under the slot's own lock.

#include <QLoggingCategory>
#include <QString>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace station {

class TTextoRecebido {
public:
    void gravar(const QString& texto) {
        std::lock_guard lock(m_mutex);
        m_texto = texto;
    }
    QString ler() const {
        std::lock_guard lock(m_mutex);
        return m_texto;
    }
    void limpar() { gravar(QString()); }
    // Reads and clears in one step, so a packet arriving in between is never lost.
    QString retirar() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_texto, QString());
    }
    // Appends a piece of a stream; past `limite` characters only the newest are kept.
    void acrescentar(const QString& pedaco, qsizetype limite) {
        std::lock_guard lock(m_mutex);
        m_texto.append(pedaco);
        if (m_texto.size() > limite)
            m_texto.remove(0, m_texto.size() - limite);
    }

private:
    mutable std::mutex m_mutex;
    QString m_texto;
};

// The messages line equipment sent over a connection, in order, until the reading thread takes
// them: a burst of messages loses none. Bounded: past kMaximo messages nobody takes, the oldest go,
// each one reported (a warning, and the listener's log when one is set): a box's reading never
// vanishes without a trace.
class TFilaMensagens {
public:
    static constexpr std::size_t kMaximo = 256;
    // Told of every message dropped, on the thread that adds messages.
    using TAvisoDescarte = std::function<void(const QString& mensagem)>;

    void setAvisoDescarte(TAvisoDescarte aviso) {
        std::lock_guard lock(m_mutex);
        m_avisoDescarte = std::move(aviso);
    }
    void acrescentar(const QString& mensagem) {
        std::optional<QString> descartada;
        TAvisoDescarte aviso;
        {
            std::lock_guard lock(m_mutex);
            m_mensagens.push_back(mensagem);
            if (m_mensagens.size() > kMaximo) {
                descartada = std::move(m_mensagens.front());
                m_mensagens.pop_front();
                aviso = m_avisoDescarte;
            }
        }
        if (!descartada)
            return;
        // Reported outside the lock: the reading thread never waits for the listener.
        qCWarning(lcFilaMensagens) << "equipment message dropped, queue full:" << *descartada;
        if (aviso)
            aviso(*descartada);
    }
    // The oldest message, taken out; none when empty.
    std::optional<QString> retirar() {
        std::lock_guard lock(m_mutex);
        if (m_mensagens.empty())
            return std::nullopt;
        QString mensagem = std::move(m_mensagens.front());
        m_mensagens.pop_front();
        return mensagem;
    }

private:
    static const QLoggingCategory& lcFilaMensagens() {
        static const QLoggingCategory categoria("station.equipment");
        return categoria;
    }

    std::mutex m_mutex;
    std::deque<QString> m_mensagens;
    TAvisoDescarte m_avisoDescarte;
};

// The received-text slots of a station window and the last equipment message consumed. Window and
// reading threads share it, so a thread that outlives its window never reaches freed memory.
struct TRetornosEquipamento {
    TTextoRecebido vRetornoComPortLeitor;
    TTextoRecebido vRetornoComPortBalanca;
    TTextoRecebido vRetornossClientBalanca;
    TFilaMensagens vRetornossClientAutomatizacao;
    TFilaMensagens vRetornossServerAutomatizacao;
    TTextoRecebido vControleValor;
};

} // namespace station
