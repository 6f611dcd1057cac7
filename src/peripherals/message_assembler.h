#pragma once
// Cuts the text line equipment sends over a connection into its messages. TCP keeps no message
// boundaries: one message may come in several reads and several messages in one. A message ends at
// a line break (carriage return or line feed); equipment that ends its messages with nothing is
// understood by its pauses: text followed by kSilencioMs without more is a whole message, and so is
// text followed by the end of what the device delivers (the peer closing its end, or the device
// being closed), which no pause would follow. Bytes are read in code page 1252.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QIODevice;

namespace peripherals {

class TMontadorMensagens : public QObject {
    Q_OBJECT
public:
    static constexpr int kSilencioMs = 50;
    // A message that never ends is handed on at this size, so a peer cannot make memory grow.
    static constexpr qsizetype kTamanhoMaximo = 65536;

    // Reads from the device (its readyRead) for as long as both live; a child of the device.
    explicit TMontadorMensagens(QIODevice* dispositivo);

    // Hands received bytes to the assembler (what the device's reads do).
    void receber(const QByteArray& dados);

signals:
    // A whole message, without its line break; never empty.
    void mensagem(const QString& texto);

private:
    void entregarPendente();
    // The device delivers nothing more: what it still holds and what is pending make the last message.
    void concluir();

    QPointer<QIODevice> m_dispositivo;
    QString m_pendente;
    QTimer m_silencio;
};

} // namespace peripherals
