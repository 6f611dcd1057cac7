#pragma once
// A text exchanged between the equipment's event handlers (user-interface thread) and the reading
// thread. Every read, write and clear takes the whole text at once under the slot's own lock.

#include <QString>
#include <mutex>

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
    // Clears the slot only while it still holds this text: a newer one that arrived meanwhile stays.
    void limparSeIgual(const QString& texto) {
        std::lock_guard lock(m_mutex);
        if (m_texto == texto)
            m_texto.clear();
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

// The received-text slots of a station window and the last equipment message consumed. Window and
// reading threads share it, so a thread that outlives its window never reaches freed memory.
struct TRetornosEquipamento {
    TTextoRecebido vRetornoComPortLeitor;
    TTextoRecebido vRetornoComPortBalanca;
    TTextoRecebido vRetornossClientBalanca;
    TTextoRecebido vRetornossClientAutomatizacao;
    TTextoRecebido vRetornossServerAutomatizacao;
    TTextoRecebido vControleValor;
};

} // namespace station
