#pragma once
// The line equipment a station talks to, played over the real wire formats: line equipment that
// connects to the station's server, a packing machine and a network scale that the station connects
// to, serial devices (scale, barcode reader) on pseudo-terminal pairs, and a line controller's side
// of the OPC UA tags it shares with the station. Every piece lives on the thread that creates it
// and works from that thread's event loop; the command-line simulator and the station's tests use
// the same pieces.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace opcua {
class UaClient;
}

namespace linesim {

// One box of a scenario, as the equipment sees it.
struct Caixa {
    qint64 preEtiqueta = 0; // id_pre_etiqueta (the pre-label's number)
    QString idAlfa;         // the pre-label's 7-character id (packing machines read it)
    qint64 codigoProduto = 0;
    int pecas = 0;
    double pesoKg = 0;
    // How the equipment misbehaves with this box (empty = it behaves):
    //   "drop"     the connection is closed (a serial device: its end closed) instead of sending;
    //   "garble"   the message is sent with characters changed (digits turned into letters);
    //   "silent"   nothing is sent for this box;
    //   "twice"    the message is sent twice in a row;
    //   "erro1".."erro4"  line equipment reports "ERRO1".."ERRO4" instead of the reading;
    //   "noleido"  the packing machine reports that it could not read the pre-label;
    //   "short"    the barcode reader sends its packet one character short.
    // On a line controller's tags the same names mean: "drop" DTR raised over empty data tags (the
    // box's data lost on the way); "garble" the data tags hold the garbled reading; "silent" nothing
    // written; "twice" the same data raised again once the station took the box; and
    //   "letter"   the data tag of a pre-label digit holds the text "A" instead of a character code.
    QString falha;
};

// The wire formats.
// Reading string: product code (9 digits), pre-label (10 digits), "R1", "0", pieces (2 digits),
// "%", weight in grams written without decimals when whole (12.34 kg -> "12340"), "g".
QString leituraDaCaixa(const Caixa& caixa);
// Packing-machine message (positions from 1): 1-2 "01", 3-9 id (7 characters, blank-padded),
// 10 blank, 11-16 product code (6 digits), 17-19 pieces (3 digits), 20 blank, 21-25 weight in kg
// with "." and two decimals, 5 characters zero-padded ("12.34", "05.20"), 26-27 "\r\n".
QString mensagemEmbaladora(const Caixa& caixa);
// The packing machine's report for a pre-label it could not read (same frame, "NO LEIDO" at 3).
QString mensagemNaoLido();
// Barcode reader packet: positions 1-25 of the reading string (25 characters).
QString pacoteLeitor(const Caixa& caixa);
// Scale frame of the demo workstation: STX (0x02), "S" when stable or "M" when moving, blank,
// weight in grams as 7 digits (5.4 kg -> "0005400"), blank, "kg", ETX (0x03), "\r\n".
QByteArray quadroBalanca(double pesoKg, bool estavel = true);
// A message with the "garble" fault applied: every digit after the first character replaced by a
// letter, so it can no longer be read as any box.
QString embaralhar(const QString& mensagem);

// Scenarios. A scenario file has one box per line, fields as key=value separated by blanks:
//   preetiqueta=100001 alfa=A100001 produto=1001 pecas=12 peso=12.34 falha=twice
// Blank lines and lines starting with '#' are skipped. A missing field keeps its default. On a
// malformed line the result is empty and `erro` names the line and what is wrong.
QList<Caixa> lerCenario(const QString& texto, QString* erro);
QList<Caixa> lerArquivoCenario(const QString& caminho, QString* erro);
// Boxes for the unused pre-labels of a plant database (SQLite file): each pre-label's number, id
// and product, `pecas` pieces and a weight between the product's limits (or 10 to 20 kg); every
// `aCadaRuim`-th box (0 = none) gets a fault, in turn from `falhasRuins`. At most `quantidade` boxes;
// with `linhaProducao` (0 = every line), only the pre-labels of that production line.
QList<Caixa> cenarioDoBanco(const QString& arquivoBanco, int quantidade, int aCadaRuim,
                            const QStringList& falhasRuins, QString* erro, qint64 linhaProducao = 0);

// Line equipment: a TCP client of the station's server. It sends readings and keeps every answer.
// Its messages have no terminator, so it pauses between two messages ("twice").
class EquipamentoLinha : public QObject {
    Q_OBJECT
public:
    static constexpr int kPausaEntreMensagensMs = 100;
    explicit EquipamentoLinha(QObject* parent = nullptr);
    ~EquipamentoLinha() override;
    // Connects (and reconnects after a drop) to the station; true once connected within the time.
    bool conectar(const QString& host, quint16 porta, int esperaMs = 3000);
    bool conectado() const;
    void desconectar();
    // Sends one box as the equipment would (reading, "ERROn" report, or its fault).
    void enviarCaixa(const Caixa& caixa);
    // Sends raw bytes (for malformed input).
    void enviar(const QByteArray& bytes);
    // Every answer received so far, in order, one per read of the connection (code page 1252).
    QStringList respostas() const { return m_respostas; }
signals:
    void respostaRecebida(const QString& resposta);

private:
    void tentarConectar();

    QTcpSocket* m_socket;
    QStringList m_respostas;
    QString m_host;
    quint16 m_porta = 0;
    bool m_reconectar = false; // reconnects after a drop until desconectar()
    QTimer m_retentativa;
};

// Equipment the station connects to: a TCP server that sends the same bytes to every client.
class ServidorSimulado : public QObject {
    Q_OBJECT
public:
    explicit ServidorSimulado(QObject* parent = nullptr);
    ~ServidorSimulado() override;
    // 0 = any free port; the port actually listened on is `porta()`.
    bool escutar(quint16 porta = 0);
    quint16 porta() const;
    int clientes() const;
    // Sends raw bytes to every connected client (also for cut or garbled messages).
    void enviar(const QByteArray& bytes);
    // Closes every client connection (the station must connect again).
    void derrubarClientes();
signals:
    void clienteConectado();

private:
    // Closes every client without letting its signals reach this object.
    void fecharClientes(bool esperarFechamento);

    QTcpServer* m_servidor;
    QList<QPointer<QTcpSocket>> m_clientes;
};

// Packing machine: messages go to every connected client.
class Embaladora : public ServidorSimulado {
    Q_OBJECT
public:
    using ServidorSimulado::ServidorSimulado;
    void enviarCaixa(const Caixa& caixa);
};

// Network scale: streams the current weight's frame to every client at a pace; streaming goes on
// while clients are dropped.
class BalancaRede : public ServidorSimulado {
    Q_OBJECT
public:
    explicit BalancaRede(QObject* parent = nullptr);
    // Streams quadroBalanca(peso) every `intervaloMs` from now on; parar() stops streaming.
    void transmitir(double pesoKg, int intervaloMs = 50);
    void parar();

private:
    QTimer m_ritmo;
    QByteArray m_quadro;
};

// A serial device on a pseudo-terminal pair: the station opens `caminho()` as its serial port; this
// object plays the equipment on the other end. With a link path the device is also reachable under
// that name (a symbolic link, replaced if it exists and removed when the object goes).
class DispositivoSerial : public QObject {
    Q_OBJECT
public:
    explicit DispositivoSerial(const QString& link = QString(), QObject* parent = nullptr);
    ~DispositivoSerial() override;
    bool valido() const;
    QString caminho() const; // the link when one was asked for, else the device path
    void enviar(const QByteArray& bytes);
    // Streams the bytes again and again every `intervaloMs` (a serial scale); parar() stops.
    void transmitir(const QByteArray& bytes, int intervaloMs = 50);
    void parar();
    // Everything the station wrote so far.
    QByteArray recebido();
    // The cable is pulled out: the equipment end closes.
    void fechar();

private:
    void lerEquipamento();

    int m_equipamento = -1;
    int m_dispositivo = -1;
    QSocketNotifier* m_leitura = nullptr;
    QByteArray m_recebido;
    QString m_caminhoDispositivo;
    QString m_link;
    QTimer m_ritmo;
    QByteArray m_repetido;
};

// A line controller's side of the box handshake, on the controller's OPC UA tags PREFIX.DTR,
// PREFIX.DSR (texts "0"/"1") and PREFIX.Dados[0..31] (one character code each, as a number). A box
// goes as its data tags, then DTR "1"; the station takes it by writing DSR "0" and DTR "0", and
// DSR "1" once done with it. The tags are read every kRitmoMs. Calls block, each bounded by the
// timeout given to conectar(): on loopback they take well under a millisecond.
class ControladorLinha : public QObject {
    Q_OBJECT
public:
    static constexpr int kTagsDados = 32;
    static constexpr int kIndiceLetra = 10; // "letter": a digit of the pre-label
    static constexpr int kRitmoMs = 50;
    static constexpr int kIntervaloReconexaoMs = 1000;
    static constexpr int kEsperaTomadaPadraoMs = 3000;

    explicit ControladorLinha(QObject* parent = nullptr);
    // Lowers a DTR it raised that the station has not taken.
    ~ControladorLinha() override;
    // Talks to the controller at `endereco` (opc.tcp://HOST:PORT) on the tags of `prefixo`;
    // connects now (true when it did) and, after a failed call, again at most once a second.
    bool conectar(const QString& endereco, const QString& prefixo, int timeoutMs = 2000);
    void desconectar();
    bool conectado() const { return m_conectado; }
    // Why the last call failed (empty after one that worked).
    QString erro() const { return m_erro; }
    QString prefixo() const { return m_prefixo; }
    // How long a raised box may wait for the station before DTR is lowered.
    void setEsperaTomadaMs(int ms) { m_esperaTomadaMs = ms; }
    int esperaTomadaMs() const { return m_esperaTomadaMs; }
    // DSR and DTR as last read ("" when unknown).
    QString dsr() const { return m_dsr; }
    QString dtr() const { return m_dtr; }
    // The station is available (DSR "1"), took the previous box (DTR not "1") and nothing of this
    // side's is under way.
    bool pronto() const;
    // Writes the box as its fault asks and raises DTR; false, with erro(), when it could not (not
    // connected, a failed call, or a reading longer than the data tags).
    bool enviarCaixa(const Caixa& caixa);
    // DTR := "0" now, if this side raised it and the station has not taken it; true when it did.
    bool baixarDtr();

signals:
    void conexaoMudou(bool conectado);
    // DTR raised here went back to "0": the station took the box (or failed it).
    void caixaTomada();
    // The station did not take the box in esperaTomadaMs(); DTR was lowered here.
    void caixaNaoTomada(int esperouMs);
    // "twice": the data was raised again after the station took it.
    void caixaRepetida();

private:
    enum class Estado { Livre, Levantado, AntesDaRepeticao };
    void acompanhar();
    bool tentarConectar();
    bool lerSinais();
    bool escreverDtr(const QString& valor);
    // Records a failed call; a call that lost the connection ends it (connects again later).
    void falhou(const QString& erro);

    std::unique_ptr<opcua::UaClient> m_cliente;
    QString m_prefixo;
    bool m_conectado = false;
    QString m_erro;
    QString m_dsr;
    QString m_dtr;
    Estado m_estado = Estado::Livre;
    bool m_repetir = false;
    int m_esperaTomadaMs = kEsperaTomadaPadraoMs;
    QElapsedTimer m_levantado;
    QElapsedTimer m_ultimaTentativa;
    QTimer m_ritmo;
};

} // namespace linesim
