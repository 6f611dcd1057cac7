#pragma once
// Cuts the byte stream of a serial device into packets: a packet begins at the start text and ends
// with the stop text, and is handed on whole through `pacote`. Devices send ASCII; bytes are read as
// Latin-1 so that every control character keeps its code.
//
// - start text set: whatever comes before it is discarded;
// - stop text set: the packet ends with it; without one, a packet ends where the next start text
//   begins;
// - neither: every piece received is a packet;
// - the start and stop texts are part of the packet when `incluirStrings` is set.
// A packet that never ends is dropped once the pending text passes `kMaximoPendente` characters,
// so a device that sends garbage cannot make the station's memory grow.

#include <QObject>
#include <QPointer>
#include <QString>

#include <QIODevice>

namespace peripherals {

class TSeparadorPacotes : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaximoPendente = 4096;

    explicit TSeparadorPacotes(QObject* parent = nullptr);

    QString stringInicio() const { return m_inicio; }
    void setStringInicio(const QString& texto);
    QString stringFim() const { return m_fim; }
    void setStringFim(const QString& texto);
    bool incluirStrings() const { return m_incluirStrings; }
    void setIncluirStrings(bool incluir) { m_incluirStrings = incluir; }

    // Reads from this device from now on (its readyRead); nullptr detaches. Pending text is dropped.
    void setDispositivo(QIODevice* dispositivo);
    QIODevice* dispositivo() const { return m_dispositivo; }

    // Hands received bytes to the splitter; `pacote` is emitted for every packet they complete.
    void receber(const QByteArray& dados);
    // Drops the text of a packet not yet complete.
    void limpar() { m_pendente.clear(); }
    QString pendente() const { return m_pendente; }

signals:
    void pacote(const QString& texto);

private:
    void emitir(QString texto);
    QString m_inicio;
    QString m_fim;
    bool m_incluirStrings = false;
    QString m_pendente;
    // After an endless packet was dropped without a start text to resynchronise on, the text up to
    // the next stop text is its tail, not a packet.
    bool m_descartandoAteFim = false;
    QPointer<QIODevice> m_dispositivo;
    QMetaObject::Connection m_leitura;
};

} // namespace peripherals
