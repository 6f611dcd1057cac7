// The line simulator: plays a line's equipment against a running station, box after box, over the
// real wire formats, from a scenario file or from the unused pre-labels of a plant database.
#include "simulated_equipment.h"

#include "common/stop_signals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>
#include <QTime>
#include <QUrl>
#include <csignal>
#include <limits>
#include <memory>
#include <utility>

using namespace linesim;

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

QString agora() {
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

void linha(const QString& texto) {
    // Qt::endl flushes, so each event shows up at once even when the output goes to a pipe or a
    // file. aviso writes to the error output instead, which keeps the two apart when the run is
    // recorded.
    out() << '[' << agora() << "] " << texto << Qt::endl;
}

void aviso(const QString& texto) {
    err() << "linesim: " << texto << Qt::endl;
}

// A text with its control characters written out, on one line.
QString visivel(const QString& texto) {
    QString resultado;
    // Byte 0x02 followed by "7" and CR LF comes out as "\x027\r\n", in quotes so that leading and
    // trailing spaces show. A backslash in the text is not doubled, so the result is for reading
    // and cannot be parsed back without doubt.
    for (const QChar c : texto) {
        if (c == QLatin1Char('\r'))
            resultado += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            resultado += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            resultado += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            resultado += c;
    }
    return QLatin1Char('"') + resultado + QLatin1Char('"');
}

QString visivel(const QByteArray& bytes) {
    // Latin-1 maps each byte to exactly one character, so no byte is lost or merged on the way to
    // the log, whatever its value.
    return visivel(QString::fromLatin1(bytes));
}

// ---- the modes ---------------------------------------------------------------------------------

// One mode of the simulator: the equipment it plays and how one box goes on the wire.
class Modo {
public:
    virtual ~Modo() = default;
    virtual QString nome() const = 0;
    // The faults this equipment can play; the rest are sent as good boxes.
    virtual QStringList falhas() const = 0;
    // Faults of a scenario drawn from a database when none are named: these, in turn.
    virtual QStringList falhasPadrao() const = 0;
    // False when the opening failed (the reason is on the error output).
    virtual bool iniciar() = 0;
    // Whether a box can be sent now, and what is awaited otherwise.
    virtual bool pronto() const = 0;
    // Execucao asks for this only while pronto() is false, and prints it once per wait, so any
    // state it includes is the state at the start of that wait.
    virtual QString aguardando() const = 0;
    // Sends one box; returns what went on the wire, for the box's line.
    virtual QString enviar(const Caixa& caixa) = 0;
    // Called every 100 ms: reports connections made and lost, and answers.
    virtual void observar() {}
    // What the summary adds after the answers (", 2 not taken").
    virtual QString resumo() const { return QString(); }
    // Raised by the modes and read by Execucao::resumo. What counts differs: a reply string from
    // the station, text the station wrote to the reader, or a box taken from the controller's
    // tags. The packing-machine mode never raises it, so its summary shows zero answers.
    int respostas = 0;
};

// Plays equipment that is the client: it connects to the station's server and counts as ready
// while that connection is up. After a loss, proxima holds back the next box until pronto() is
// true again.
class ModoTorfresma : public Modo {
public:
    ModoTorfresma(QString host, quint16 porta) : m_host(std::move(host)), m_porta(porta) {}
    QString nome() const override { return QStringLiteral("torfresma"); }
    QStringList falhas() const override {
        return {QStringLiteral("drop"),  QStringLiteral("garble"), QStringLiteral("silent"),
                QStringLiteral("twice"), QStringLiteral("erro1"),  QStringLiteral("erro2"),
                QStringLiteral("erro3"), QStringLiteral("erro4")};
    }
    QStringList falhasPadrao() const override {
        return {QStringLiteral("erro1"),  QStringLiteral("erro2"),  QStringLiteral("erro3"),
                QStringLiteral("erro4"),  QStringLiteral("garble"), QStringLiteral("twice"),
                QStringLiteral("silent"), QStringLiteral("drop")};
    }
    bool iniciar() override {
        // The lambda uses this without a context object. That holds because the sender is a member
        // of the mode, so the connection ends together with it.
        QObject::connect(&m_equipamento, &EquipamentoLinha::respostaRecebida,
                         [this](const QString& resposta) {
                             ++respostas;
                             linha(QStringLiteral("answer %1").arg(visivel(resposta)));
                         });
        linha(QStringLiteral("connecting to the station at %1:%2").arg(m_host).arg(m_porta));
        // Keeps trying in the background until the station's server is there.
        m_equipamento.conectar(m_host, m_porta, 0);
        return true;
    }
    bool pronto() const override { return m_equipamento.conectado(); }
    QString aguardando() const override {
        return QStringLiteral("waiting for the station's server at %1:%2").arg(m_host).arg(m_porta);
    }
    // The returned text is worked out from the box again, not read back from the socket. The
    // branches here must therefore follow what enviarCaixa does for each fault, or the log will
    // describe something that was not sent.
    QString enviar(const Caixa& caixa) override {
        m_equipamento.enviarCaixa(caixa);
        const QString leitura = leituraDaCaixa(caixa);
        if (caixa.falha == QLatin1String("silent"))
            return QStringLiteral("nothing sent");
        if (caixa.falha == QLatin1String("drop"))
            return QStringLiteral("connection closed instead");
        // The fault's name is also the report: "erro2" is logged as "ERRO2".
        if (caixa.falha.startsWith(QLatin1String("erro")))
            return QStringLiteral("sent %1").arg(visivel(caixa.falha.toUpper()));
        if (caixa.falha == QLatin1String("garble"))
            return QStringLiteral("sent %1").arg(visivel(embaralhar(leitura)));
        if (caixa.falha == QLatin1String("twice"))
            return QStringLiteral("sent %1 twice").arg(visivel(leitura));
        return QStringLiteral("sent %1").arg(visivel(leitura));
    }
    // Runs every 100 ms and before each box, so it prints only when the state differs from the
    // last one seen. Starting from false means that a station not there yet is not reported as a
    // lost connection.
    void observar() override {
        const bool conectado = m_equipamento.conectado();
        if (conectado == m_conectado)
            return;
        m_conectado = conectado;
        linha(conectado ? QStringLiteral("connected to the station at %1:%2").arg(m_host).arg(m_porta)
                        : QStringLiteral("connection to the station lost; connecting again"));
    }

private:
    EquipamentoLinha m_equipamento;
    QString m_host;
    quint16 m_porta;
    bool m_conectado = false;
};

// Plays a machine that is the server: it listens and the station connects to it. A box can go out
// as soon as there is at least one client.
class ModoAplipack : public Modo {
public:
    explicit ModoAplipack(quint16 porta) : m_porta(porta) {}
    QString nome() const override { return QStringLiteral("aplipack"); }
    QStringList falhas() const override {
        return {QStringLiteral("drop"), QStringLiteral("garble"), QStringLiteral("silent"),
                QStringLiteral("twice"), QStringLiteral("noleido")};
    }
    QStringList falhasPadrao() const override {
        return {QStringLiteral("noleido"), QStringLiteral("garble"), QStringLiteral("twice"),
                QStringLiteral("silent"), QStringLiteral("drop")};
    }
    bool iniciar() override {
        // A port already in use ends the program: the false goes back to main, which returns 1
        // without playing a box.
        if (!m_embaladora.escutar(m_porta)) {
            aviso(QStringLiteral("cannot listen on port %1").arg(m_porta));
            return false;
        }
        linha(QStringLiteral("packing machine listening on port %1; waiting for the station").arg(m_porta));
        return true;
    }
    bool pronto() const override { return m_embaladora.clientes() > 0; }
    QString aguardando() const override {
        return QStringLiteral("waiting for the station to connect to port %1").arg(m_porta);
    }
    QString enviar(const Caixa& caixa) override {
        m_embaladora.enviarCaixa(caixa);
        const QString mensagem = mensagemEmbaladora(caixa);
        if (caixa.falha == QLatin1String("silent"))
            return QStringLiteral("nothing sent");
        if (caixa.falha == QLatin1String("drop"))
            return QStringLiteral("station's connection closed instead");
        if (caixa.falha == QLatin1String("noleido"))
            return QStringLiteral("sent %1").arg(visivel(mensagemNaoLido()));
        if (caixa.falha == QLatin1String("garble"))
            return QStringLiteral("sent %1").arg(visivel(embaralhar(mensagem)));
        if (caixa.falha == QLatin1String("twice"))
            return QStringLiteral("sent %1 twice").arg(visivel(mensagem));
        return QStringLiteral("sent %1").arg(visivel(mensagem));
    }
    void observar() override {
        const int clientes = m_embaladora.clientes();
        if (clientes == m_clientes)
            return;
        // The old count is still needed to tell the direction, so m_clientes is updated after the
        // line is printed. Going from 0 to 1 says connected, from 2 to 1 disconnected; a client
        // that leaves and returns between two calls changes nothing here.
        linha(clientes > m_clientes
                  ? QStringLiteral("station connected (%1 connection(s))").arg(clientes)
                  : QStringLiteral("station disconnected (%1 connection(s))").arg(clientes));
        m_clientes = clientes;
    }

private:
    Embaladora m_embaladora;
    quint16 m_porta;
    int m_clientes = 0;
};

// Plays two devices at once: a scale, whose weight is set and later returned to zero, and a
// barcode reader, which sends a packet for each box. The scale is either a network server or a
// serial device; after a successful iniciar exactly one of m_balancaRede and m_balancaSerial is
// set, and the other methods choose their branch by that.
class ModoBalancaLeitor : public Modo {
public:
    ModoBalancaLeitor(quint16 portaBalanca, QString linkBalanca, QString linkLeitor, int intervaloMs)
        : m_portaBalanca(portaBalanca), m_linkBalanca(std::move(linkBalanca)),
          m_linkLeitor(std::move(linkLeitor)), m_intervaloMs(intervaloMs) {}
    QString nome() const override { return QStringLiteral("scale-reader"); }
    QStringList falhas() const override {
        return {QStringLiteral("drop"), QStringLiteral("garble"), QStringLiteral("silent"),
                QStringLiteral("twice"), QStringLiteral("short")};
    }
    QStringList falhasPadrao() const override {
        return {QStringLiteral("short"), QStringLiteral("garble"), QStringLiteral("twice"),
                QStringLiteral("silent"), QStringLiteral("drop")};
    }
    bool iniciar() override {
        // An empty link selects the network scale, which is what main passes when --scale-serial
        // is not given.
        if (m_linkBalanca.isEmpty()) {
            m_balancaRede = std::make_unique<BalancaRede>();
            if (!m_balancaRede->escutar(m_portaBalanca)) {
                aviso(QStringLiteral("cannot listen on port %1 for the scale").arg(m_portaBalanca));
                return false;
            }
            out() << "scale:  network scale on port " << m_portaBalanca
                  << " (scale item: communication I, ip 127.0.0.1, ip_porta " << m_portaBalanca << ")\n";
        } else if (!abrirBalancaSerial()) {
            return false;
        }
        m_leitor = std::make_unique<DispositivoSerial>(m_linkLeitor);
        if (!m_leitor->valido()) {
            aviso(QStringLiteral("cannot open the reader's pseudo-terminal at %1").arg(m_linkLeitor));
            return false;
        }
        out() << "reader: serial device " << m_linkLeitor << " -> " << QFileInfo(m_linkLeitor).symLinkTarget()
              << " (porta_leitor; the packet ends in \\r\\n)" << Qt::endl;
        // The station sees an empty scale until the first box, as it does between boxes.
        transmitirZero();
        return true;
    }
    // Only the network scale can tell whether the station is there. With a serial scale the boxes
    // start without waiting for anybody to open the device.
    bool pronto() const override { return !m_balancaRede || m_balancaRede->clientes() > 0; }
    QString aguardando() const override {
        return QStringLiteral("waiting for the station to connect to the scale on port %1")
            .arg(m_portaBalanca);
    }
    QString enviar(const Caixa& caixa) override {
        const QString& falha = caixa.falha;
        QString balanca;
        // Gives this box its own number, which the delayed zero below compares to find out whether
        // another box has come since.
        ++m_caixa;
        // A "drop" fault closed the serial end. If the delayed zero has not opened it again yet,
        // it must be opened before this box's weight can go out.
        if (m_balancaSerial && !m_balancaSerial->valido())
            abrirBalancaSerial();
        // The scale faults touch only the scale: with "silent" and "drop" the reader still sends
        // the label, so the station gets a barcode without a weight from this box.
        if (falha == QLatin1String("silent")) {
            pararBalanca();
            balanca = QStringLiteral("scale silent");
        } else if (falha == QLatin1String("drop")) {
            if (m_balancaRede) {
                // Transmission is stopped before the clients are cut off, so a station that
                // connects again gets no weight until the delayed zero starts the stream once
                // more.
                m_balancaRede->parar();
                m_balancaRede->derrubarClientes();
                balanca = QStringLiteral("scale's connection closed");
            } else {
                m_balancaSerial->fechar();
                balanca = QStringLiteral("scale's serial end closed");
            }
        } else {
            transmitir(caixa.pesoKg);
            balanca = QStringLiteral("scale %1").arg(visivel(quadroBalanca(caixa.pesoKg)));
        }

        // The reader's faults change the packet before the line ending is added. A garbled or
        // shortened one thus still ends in CR LF and reaches the station as a complete packet: 13
        // characters become 12 with "short", then the two ending bytes.
        QString pacote = pacoteLeitor(caixa);
        if (falha == QLatin1String("garble"))
            pacote = embaralhar(pacote);
        else if (falha == QLatin1String("short"))
            pacote.chop(1);
        const QByteArray bytes = pacote.toLatin1() + "\r\n";
        const int vezes = falha == QLatin1String("twice") ? 2 : 1;
        // The label passes the reader once the box is on the scale.
        const int caixaAtual = m_caixa;
        // The reader is the timer's context object, so a shot still pending when the mode is
        // destroyed is dropped and never uses a dead this. The bytes are captured by value because
        // the box is gone by then.
        QTimer::singleShot(kLeituraMs, m_leitor.get(), [this, bytes, vezes] {
            for (int i = 0; i < vezes; ++i)
                m_leitor->enviar(bytes);
        });
        // The box leaves the scale: zero until the next one (a silent scale stays silent).
        if (falha != QLatin1String("silent"))
            QTimer::singleShot(m_intervaloMs * 2 / 3, m_leitor.get(), [this, caixaAtual] {
                // A zero that fires late would wipe the next box's weight. At the default interval
                // of 7500 ms it is due after 5000, which leaves the scale empty for 2500 ms before
                // the next box.
                if (caixaAtual != m_caixa)
                    return;
                // After a "drop" this is where the serial scale comes back under the same link, so
                // the station can open it again before the next box.
                if (m_balancaSerial && !m_balancaSerial->valido())
                    abrirBalancaSerial();
                transmitirZero();
            });
        // The three values go into one arg call, which replaces the markers in a single pass. With
        // chained calls a "%2" inside the packet itself would be taken for a marker.
        return QStringLiteral("%1, reader %2%3")
            .arg(balanca, visivel(bytes), vezes == 2 ? QStringLiteral(" twice") : QString());
    }
    void observar() override {
        if (m_balancaRede) {
            const int clientes = m_balancaRede->clientes();
            if (clientes != m_clientes)
                linha(clientes > m_clientes ? QStringLiteral("station connected to the scale")
                                            : QStringLiteral("station's scale connection closed"));
            m_clientes = clientes;
        }
        // recebido() is treated as everything received so far, so only the part past
        // m_lidoDoLeitor is new: with 10 bytes already shown and 16 there now, the last 6 are
        // printed. However many bytes came since the last call, they count as one answer.
        const QByteArray recebido = m_leitor->recebido();
        if (recebido.size() > m_lidoDoLeitor) {
            ++respostas;
            linha(
                QStringLiteral("station wrote to the reader %1").arg(visivel(recebido.mid(m_lidoDoLeitor))));
            m_lidoDoLeitor = recebido.size();
        }
    }

private:
    // Has to stay below two thirds of the interval if the label is to be read while the weight is
    // still on the scale: 300 ms against 5000 at the default interval.
    static constexpr int kLeituraMs = 300;
    static constexpr int kRitmoBalancaMs = 100;

    bool abrirBalancaSerial() {
        // A new pair under the same name; the old one is dropped after, leaving the link to the new.
        auto nova = std::make_unique<DispositivoSerial>(m_linkBalanca);
        // A failed opening leaves m_balancaSerial as it was. At the start that makes iniciar fail;
        // later on it only gives a warning, and the next box tries again if the device is still
        // not valid.
        if (!nova->valido()) {
            aviso(QStringLiteral("cannot open the scale's pseudo-terminal at %1").arg(m_linkBalanca));
            return false;
        }
        m_balancaSerial = std::move(nova);
        out() << "scale:  serial device " << m_linkBalanca << " -> "
              << QFileInfo(m_linkBalanca).symLinkTarget() << " (scale item: communication S, porta "
              << m_linkBalanca << ")" << Qt::endl;
        return true;
    }
    void transmitir(double pesoKg) {
        if (m_balancaRede)
            m_balancaRede->transmitir(pesoKg, kRitmoBalancaMs);
        else if (m_balancaSerial)
            m_balancaSerial->transmitir(quadroBalanca(pesoKg), kRitmoBalancaMs);
    }
    void transmitirZero() { transmitir(0); }
    void pararBalanca() {
        if (m_balancaRede)
            m_balancaRede->parar();
        else if (m_balancaSerial)
            m_balancaSerial->parar();
    }

    quint16 m_portaBalanca;
    QString m_linkBalanca;
    QString m_linkLeitor;
    int m_intervaloMs;
    std::unique_ptr<BalancaRede> m_balancaRede;
    std::unique_ptr<DispositivoSerial> m_balancaSerial;
    std::unique_ptr<DispositivoSerial> m_leitor;
    int m_clientes = 0;
    qsizetype m_lidoDoLeitor = 0;
    // Number of the latest box, counted from 1. Timers keep a copy to recognise that they belong
    // to an earlier box.
    int m_caixa = 0;
};

// Plays the controller's side of a handshake over tags: the box's data is written, DTR is raised,
// and the station takes it or the waiting time runs out. The outcome arrives later through
// signals, so enviar can only say what was raised, not what became of it.
class ModoControlador : public Modo {
public:
    ModoControlador(QString endereco, QString prefixo, int esperaTomadaMs)
        : m_endereco(std::move(endereco)), m_prefixo(std::move(prefixo)) {
        m_controlador.setEsperaTomadaMs(esperaTomadaMs);
    }
    // This runs when main returns, after the event loop has ended. An interrupted run gets here as
    // well, because the signal handler in main quits the loop instead of ending the process.
    ~ModoControlador() override {
        // A box left up would keep the station from ever seeing the next run's first one.
        if (m_controlador.baixarDtr())
            linha(QStringLiteral("%1.DTR lowered on the way out").arg(m_prefixo));
    }
    QString nome() const override { return QStringLiteral("controller"); }
    QStringList falhas() const override {
        return {QStringLiteral("drop"), QStringLiteral("garble"), QStringLiteral("silent"),
                QStringLiteral("twice"), QStringLiteral("letter")};
    }
    QStringList falhasPadrao() const override {
        return {QStringLiteral("letter"), QStringLiteral("garble"), QStringLiteral("twice"),
                QStringLiteral("silent"), QStringLiteral("drop")};
    }
    bool iniciar() override {
        // Only a box the station took counts as an answer. One that timed out is counted apart,
        // for resumo, and a repeated one is just printed, since its own outcome is what gets
        // counted.
        QObject::connect(&m_controlador, &ControladorLinha::caixaTomada, [this] {
            ++respostas;
            linha(QStringLiteral("answer: taken by the station (DTR 0)"));
        });
        QObject::connect(&m_controlador, &ControladorLinha::caixaNaoTomada, [this](int esperouMs) {
            ++m_naoTomadas;
            linha(QStringLiteral("not taken in %1 ms; DTR lowered").arg(esperouMs));
        });
        QObject::connect(&m_controlador, &ControladorLinha::caixaRepetida,
                         [] { linha(QStringLiteral("the same data raised again (DTR 1)")); });
        linha(QStringLiteral("connecting to the line controller at %1, tags %2.DTR, %2.DSR, %2.Dados[0..%3]")
                  .arg(m_endereco, m_prefixo)
                  .arg(ControladorLinha::kTagsDados - 1));
        // Keeps trying once a second until the controller is there.
        m_controlador.conectar(m_endereco, m_prefixo);
        return true;
    }
    bool pronto() const override { return m_controlador.pronto(); }
    QString aguardando() const override {
        // Tested from the outside in: without a connection the tag values mean nothing, and with
        // an error they may not be readable. Only when both are in order is the station's side of
        // the handshake what is awaited.
        if (!m_controlador.conectado())
            return QStringLiteral("waiting for the line controller at %1").arg(m_endereco);
        if (!m_controlador.erro().isEmpty())
            return QStringLiteral("waiting: %1").arg(m_controlador.erro());
        return QStringLiteral("waiting for the station on %1 (DSR %2, DTR %3)")
            .arg(m_prefixo, visivel(m_controlador.dsr()), visivel(m_controlador.dtr()));
    }
    QString enviar(const Caixa& caixa) override {
        const QString& falha = caixa.falha;
        // Worked out for the log only; enviarCaixa gets the box with its fault and not this text.
        const QString leitura =
            falha == QLatin1String("garble") ? embaralhar(leituraDaCaixa(caixa)) : leituraDaCaixa(caixa);
        // A refused box is not tried again: proxima has already moved past it, and it counts among
        // the boxes played.
        if (!m_controlador.enviarCaixa(caixa))
            return QStringLiteral("not sent: %1").arg(m_controlador.erro());
        const QString dados = QStringLiteral("%1.Dados").arg(m_prefixo);
        if (falha == QLatin1String("silent"))
            return QStringLiteral("nothing sent");
        if (falha == QLatin1String("drop"))
            return QStringLiteral("DTR 1 over empty %1[0..%2] (the box's data lost)")
                .arg(dados)
                .arg(ControladorLinha::kTagsDados - 1);
        // The range follows the reading's length, one character to a tag: a reading of 24
        // characters is logged as [0..23].
        QString enviado =
            QStringLiteral("sent %1 on %2[0..%3]").arg(visivel(leitura), dados).arg(leitura.size() - 1);
        if (falha == QLatin1String("letter"))
            enviado +=
                QStringLiteral(", the text \"A\" in %1[%2]").arg(dados).arg(ControladorLinha::kIndiceLetra);
        enviado += QStringLiteral(", DTR 1");
        if (falha == QLatin1String("twice"))
            enviado += QStringLiteral(" (raised again once taken)");
        return enviado;
    }
    void observar() override {
        const bool conectado = m_controlador.conectado();
        if (conectado != m_conectado) {
            m_conectado = conectado;
            if (conectado)
                linha(QStringLiteral("connected to the line controller at %1").arg(m_endereco));
            else
                linha(QStringLiteral("connection to the line controller lost (%1); connecting again")
                          .arg(m_controlador.erro()));
        }
        // A tag the controller refuses (a wrong prefix, say) is said once, not every 100 ms.
        const QString erro = conectado ? m_controlador.erro() : QString();
        if (erro != m_erro && !erro.isEmpty())
            linha(QStringLiteral("controller: %1").arg(erro));
        m_erro = erro;
    }
    QString resumo() const override { return QStringLiteral(", %1 not taken").arg(m_naoTomadas); }

private:
    ControladorLinha m_controlador;
    QString m_endereco;
    QString m_prefixo;
    bool m_conectado = false;
    QString m_erro;
    int m_naoTomadas = 0;
};

// ---- the run -----------------------------------------------------------------------------------

// Plays the boxes one by one at the interval, waiting while the equipment cannot send, then waits
// for the last answers and ends.
class Execucao : public QObject {
public:
    // The mode is held by reference and must outlive this object. In main it does, because modo is
    // declared first and so destroyed last.
    Execucao(Modo& modo, QList<Caixa> caixas, int intervaloMs, int esperaFinalMs)
        : m_modo(modo), m_caixas(std::move(caixas)), m_intervaloMs(intervaloMs),
          m_esperaFinalMs(esperaFinalMs) {
        connect(&m_observacao, &QTimer::timeout, this, [this] { m_modo.observar(); });
    }
    // Once the equipment is up.
    void comecar(int atrasoMs) {
        // Observation starts before the first box, so connections made during the start delay are
        // reported when they happen.
        m_observacao.start(100);
        QTimer::singleShot(atrasoMs, this, [this] { proxima(); });
    }
    // Called at the normal end and from the stop handler, so it may run with boxes left over. Good
    // boxes are what remains after the faults: 10 played with 2 "twice" and 1 "drop" give 7 good
    // and 3 with faults. The map keeps its keys sorted, so the faults come out in alphabetical
    // order.
    void resumo() {
        QStringList falhas;
        int comFalha = 0;
        for (auto i = m_porFalha.cbegin(); i != m_porFalha.cend(); ++i) {
            falhas << QStringLiteral("%1 %2").arg(i.key()).arg(i.value());
            comFalha += i.value();
        }
        out() << "summary: " << m_enviadas << " of " << m_caixas.size() << " boxes played, "
              << m_enviadas - comFalha << " good, " << comFalha << " with faults";
        if (!falhas.isEmpty())
            out() << " (" << falhas.join(QStringLiteral(", ")) << ')';
        out() << "; " << m_modo.respostas << " answer(s)" << m_modo.resumo() << Qt::endl;
    }

private:
    // Each call does one step and schedules the next, so no more than one shot of it is pending at
    // a time. It either ends the run, tries again in 100 ms because the equipment is not ready, or
    // plays one box and comes back after the interval.
    void proxima() {
        if (m_enviadas >= m_caixas.size()) {
            linha(QStringLiteral("all boxes played; waiting %1 ms for answers").arg(m_esperaFinalMs));
            QTimer::singleShot(m_esperaFinalMs, this, [this] {
                // Picks up what arrived since the last tick, so that the summary counts it.
                m_modo.observar();
                resumo();
                QCoreApplication::quit();
            });
            return;
        }
        m_modo.observar();
        if (!m_modo.pronto()) {
            // The flag limits the message to one per wait, though this branch runs ten times a
            // second. It is cleared once a box can go, so a later wait is announced again.
            if (!m_aguardando)
                linha(m_modo.aguardando());
            m_aguardando = true;
            QTimer::singleShot(100, this, [this] { proxima(); });
            return;
        }
        m_aguardando = false;
        // A copy, as its fault may be cleared below. The increment makes m_enviadas the box's
        // number counted from 1: the box at index 0 is logged as box 1.
        Caixa caixa = m_caixas[m_enviadas++];
        // Clearing the fault makes the box good for everything that follows: the mode sends it
        // normally, and it is not counted in m_porFalha.
        if (!caixa.falha.isEmpty() && !m_modo.falhas().contains(caixa.falha)) {
            aviso(QStringLiteral("box %1: fault \"%2\" does not apply to %3; sent as a good box")
                      .arg(m_enviadas)
                      .arg(caixa.falha, m_modo.nome()));
            caixa.falha.clear();
        }
        if (!caixa.falha.isEmpty())
            ++m_porFalha[caixa.falha];
        const QString enviado = m_modo.enviar(caixa);
        // The text of what was sent is filled in last on purpose. Chained arg calls search the
        // whole string again each time, so a "%" with a digit in it would be taken for a marker by
        // any later call.
        linha(QStringLiteral("box %1/%2 pre-label %3 %4 product %5 pieces %6 %7 kg%8: %9")
                  .arg(m_enviadas)
                  .arg(m_caixas.size())
                  .arg(caixa.preEtiqueta)
                  .arg(caixa.idAlfa.isEmpty() ? QStringLiteral("-") : caixa.idAlfa)
                  .arg(caixa.codigoProduto)
                  .arg(caixa.pecas)
                  .arg(caixa.pesoKg, 0, 'f', 2)
                  .arg(caixa.falha.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(caixa.falha))
                  .arg(enviado));
        // Set after the box has gone out, so the interval runs from this box and not from a fixed
        // clock. Time spent waiting for the equipment moves all later boxes back instead of making
        // them catch up.
        QTimer::singleShot(m_intervaloMs, this, [this] { proxima(); });
    }

    Modo& m_modo;
    QList<Caixa> m_caixas;
    int m_intervaloMs;
    int m_esperaFinalMs;
    // Both the index of the next box and the number played so far.
    qsizetype m_enviadas = 0;
    bool m_aguardando = false;
    QMap<QString, int> m_porFalha;
    QTimer m_observacao;
};

// ---- options -----------------------------------------------------------------------------------

struct ErroUso {
    // Thrown by the option checks and caught in main, which prints it and returns 2.
    QString mensagem;
};

int inteiro(const QCommandLineParser& parser, const QString& opcao, int padrao, int minimo, int maximo) {
    if (!parser.isSet(opcao))
        return padrao;
    bool ok = false;
    const int valor = parser.value(opcao).toInt(&ok);
    if (!ok || valor < minimo || valor > maximo)
        throw ErroUso{QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                          .arg(opcao)
                          .arg(minimo)
                          .arg(maximo)
                          .arg(parser.value(opcao))};
    return valor;
}

quint16 porta(const QString& texto, const QString& opcao) {
    bool ok = false;
    const uint valor = texto.toUInt(&ok);
    // Port 0 is refused because to the system it means any free port. The upper bound keeps the
    // cast below from wrapping: 65537 would otherwise turn into port 1.
    if (!ok || valor == 0 || valor > 65535)
        throw ErroUso{QStringLiteral("--%1: \"%2\" is not a port (1 to 65535)").arg(opcao, texto)};
    return static_cast<quint16>(valor);
}

// Refuses an option that the chosen mode would ignore, so that a mistaken command line fails at
// once instead of running with other settings than the user thinks.
void somenteEm(const QCommandLineParser& parser, const QString& modo, const QString& permitido,
               const QStringList& opcoes) {
    for (const QString& opcao : opcoes)
        if (parser.isSet(opcao) && modo != permitido)
            throw ErroUso{QStringLiteral("--%1 is an option of %2 only").arg(opcao, permitido)};
}

// The list of faults repeats what the falhas() of the modes return, and nothing ties the two
// together: a fault added to a mode has to be added here by hand.
const char* const kDescricao =
    "Plays a production line's equipment against a running station, over the real wire formats.\n"
    "\n"
    "Modes:\n"
    "  torfresma     line equipment that connects to the station's server and sends each box's\n"
    "                reading string (or an ERROn report); every answer is printed\n"
    "  aplipack      a packing machine the station connects to; sends each box's message\n"
    "  scale-reader  a scale (network or serial) that streams the box's weight and a barcode reader\n"
    "                (serial, on a pseudo-terminal) that sends the pre-label's packet\n"
    "  controller    a line controller's side of its OPC UA tags: each box's character codes on\n"
    "                PREFIX.Dados[0..31], then PREFIX.DTR \"1\" once the station's PREFIX.DSR is \"1\"\n"
    "\n"
    "Boxes come from --scenario FILE (one box a line: preetiqueta=100025 alfa=A100025 produto=1005\n"
    "pecas=12 peso=19.87 falha=twice) or from the unused pre-labels of --from-database FILE (of one\n"
    "production line with --line N).\n"
    "Faults: drop garble silent twice erro1..erro4 (torfresma) noleido (aplipack) short\n"
    "(scale-reader) letter (controller).";

} // namespace

// Works in stages: read the options, build the mode, load the boxes, and only then open the
// equipment, so a wrong command line or an empty scenario leaves no port or link behind. Returns 2
// for a usage error, 1 when the equipment cannot be opened and otherwise what the event loop
// returns.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("linesim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescricao));
    const QCommandLineOption ajuda(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                   QStringLiteral("Shows this help."));
    parser.addOption(ajuda);
    parser.addPositionalArgument(QStringLiteral("mode"),
                                 QStringLiteral("torfresma, aplipack, scale-reader or controller"),
                                 QStringLiteral("torfresma|aplipack|scale-reader|controller"));
    // The defaults in these texts are only text. The values in force are those given further down
    // where each option is read, so both places have to change together.
    parser.addOptions({
        {QStringLiteral("connect"), QStringLiteral("torfresma: the station's server (127.0.0.1:47103)."),
         QStringLiteral("HOST:PORT")},
        {QStringLiteral("listen"), QStringLiteral("aplipack: the port to listen on (47102)."),
         QStringLiteral("PORT")},
        {QStringLiteral("scale-tcp"), QStringLiteral("scale-reader: a network scale on this port (47105)."),
         QStringLiteral("PORT")},
        {QStringLiteral("scale-serial"),
         QStringLiteral("scale-reader: a serial scale on a pseudo-terminal reachable as LINK."),
         QStringLiteral("LINK")},
        {QStringLiteral("reader-serial"),
         QStringLiteral("scale-reader: the reader's pseudo-terminal link (/tmp/zolta_demo_leitor)."),
         QStringLiteral("LINK")},
        {QStringLiteral("opc"),
         QStringLiteral("controller: the line controller's OPC UA server (opc.tcp://127.0.0.1:47101)."),
         QStringLiteral("URL")},
        {QStringLiteral("tags"), QStringLiteral("controller: the line's tag prefix (Linha01)."),
         QStringLiteral("PREFIX")},
        {QStringLiteral("take-timeout"),
         QStringLiteral("controller: how long a raised box waits for the station before DTR is lowered "
                        "(3000)."),
         QStringLiteral("MS")},
        {QStringLiteral("scenario"), QStringLiteral("The boxes, from a scenario file."),
         QStringLiteral("FILE")},
        {QStringLiteral("from-database"),
         QStringLiteral("The boxes, from the unused pre-labels of a plant database."),
         QStringLiteral("FILE")},
        {QStringLiteral("count"), QStringLiteral("--from-database: at most N boxes (all)."),
         QStringLiteral("N")},
        {QStringLiteral("line"),
         QStringLiteral("--from-database: only the pre-labels of production line N (every line)."),
         QStringLiteral("N")},
        {QStringLiteral("bad-every"), QStringLiteral("--from-database: every K-th box gets a fault (none)."),
         QStringLiteral("K")},
        {QStringLiteral("faults"),
         QStringLiteral("--from-database: the faults given in turn, comma-separated (the mode's own reports, "
                        "then garble, twice, silent, drop)."),
         QStringLiteral("LIST")},
        {QStringLiteral("interval"),
         QStringLiteral("Time between boxes (1000; 7500 for scale-reader, longer than the weighing window of "
                        "the pre-labels' lines, 7000 ms at most in the demo)."),
         QStringLiteral("MS")},
        {QStringLiteral("start-delay"), QStringLiteral("Wait before the first box (0)."),
         QStringLiteral("MS")},
        {QStringLiteral("linger"),
         QStringLiteral("Wait for answers after the last box, then end (2000; controller: the take timeout "
                        "and 1000 more)."),
         QStringLiteral("MS")},
    });

    std::unique_ptr<Modo> modo;
    QList<Caixa> caixas;
    int intervalo = 0;
    int atraso = 0;
    int esperaFinal = 0;
    QString origem;
    int linhaProducao = 0;
    try {
        // parse only reports errors, where process would print them and exit by itself; this way
        // they take the same path as the other usage errors. It also leaves --help to the test
        // below, ahead of the mode check, so help works without a mode.
        if (!parser.parse(app.arguments()))
            throw ErroUso{parser.errorText()};
        if (parser.isSet(ajuda)) {
            out() << parser.helpText();
            return 0;
        }
        const QStringList posicionais = parser.positionalArguments();
        if (posicionais.size() != 1)
            throw ErroUso{
                posicionais.isEmpty()
                    ? QStringLiteral("which mode? torfresma, aplipack, scale-reader or controller")
                    : QStringLiteral("one mode only, not \"%1\"").arg(posicionais.join(QLatin1Char(' ')))};
        const QString nomeModo = posicionais.first();
        // These checks use the mode's name before it is known to be valid. With an unknown mode,
        // an option that belongs to one of the modes is what gets reported first.
        somenteEm(parser, nomeModo, QStringLiteral("torfresma"), {QStringLiteral("connect")});
        somenteEm(parser, nomeModo, QStringLiteral("aplipack"), {QStringLiteral("listen")});
        somenteEm(
            parser, nomeModo, QStringLiteral("scale-reader"),
            {QStringLiteral("scale-tcp"), QStringLiteral("scale-serial"), QStringLiteral("reader-serial")});
        somenteEm(parser, nomeModo, QStringLiteral("controller"),
                  {QStringLiteral("opc"), QStringLiteral("tags"), QStringLiteral("take-timeout")});
        intervalo = inteiro(parser, QStringLiteral("interval"),
                            nomeModo == QLatin1String("scale-reader") ? 7500 : 1000, 1, 3600000);
        atraso = inteiro(parser, QStringLiteral("start-delay"), 0, 0, 3600000);
        // Read for every mode because the default of --linger is built from it; outside the
        // controller mode it can only have its default, as the check above refuses the option.
        // With --take-timeout 5000 the controller lingers for 6000 ms, so the last box can still
        // time out and be counted.
        const int esperaTomada = inteiro(parser, QStringLiteral("take-timeout"),
                                         ControladorLinha::kEsperaTomadaPadraoMs, 1, 3600000);
        // Long enough to see what became of the last box.
        esperaFinal =
            inteiro(parser, QStringLiteral("linger"),
                    nomeModo == QLatin1String("controller") ? esperaTomada + 1000 : 2000, 0, 3600000);

        if (nomeModo == QLatin1String("torfresma")) {
            QString host = QStringLiteral("127.0.0.1");
            quint16 portaServidor = 47103;
            if (parser.isSet(QStringLiteral("connect"))) {
                const QString destino = parser.value(QStringLiteral("connect"));
                // The last colon is the separator, so a host that has colons itself stays whole:
                // "::1:47103" gives host "::1" and port 47103. Position 0 is refused along with a
                // missing colon, since the host would be empty.
                const qsizetype doisPontos = destino.lastIndexOf(QLatin1Char(':'));
                if (doisPontos <= 0)
                    throw ErroUso{QStringLiteral("--connect takes HOST:PORT, not \"%1\"").arg(destino)};
                host = destino.left(doisPontos);
                portaServidor = porta(destino.mid(doisPontos + 1), QStringLiteral("connect"));
            }
            modo = std::make_unique<ModoTorfresma>(host, portaServidor);
        } else if (nomeModo == QLatin1String("aplipack")) {
            modo = std::make_unique<ModoAplipack>(
                parser.isSet(QStringLiteral("listen"))
                    ? porta(parser.value(QStringLiteral("listen")), QStringLiteral("listen"))
                    : quint16{47102});
        } else if (nomeModo == QLatin1String("scale-reader")) {
            if (parser.isSet(QStringLiteral("scale-tcp")) && parser.isSet(QStringLiteral("scale-serial")))
                throw ErroUso{QStringLiteral("--scale-tcp or --scale-serial, not both")};
            const quint16 portaBalanca =
                parser.isSet(QStringLiteral("scale-tcp"))
                    ? porta(parser.value(QStringLiteral("scale-tcp")), QStringLiteral("scale-tcp"))
                    : quint16{47105};
            const QString leitor = parser.isSet(QStringLiteral("reader-serial"))
                                       ? parser.value(QStringLiteral("reader-serial"))
                                       : QStringLiteral("/tmp/zolta_demo_leitor");
            // The interval goes to the mode as well as to Execucao, because the moment the weight
            // returns to zero is derived from it. value() gives an empty string when
            // --scale-serial is absent, which selects the network scale.
            modo = std::make_unique<ModoBalancaLeitor>(
                portaBalanca, parser.value(QStringLiteral("scale-serial")), leitor, intervalo);
        } else if (nomeModo == QLatin1String("controller")) {
            const QString endereco = parser.isSet(QStringLiteral("opc"))
                                         ? parser.value(QStringLiteral("opc"))
                                         : QStringLiteral("opc.tcp://127.0.0.1:47101");
            const QUrl url(endereco, QUrl::StrictMode);
            // QUrl::port() returns -1 when the address has none, so an address without a port is
            // refused instead of getting a default one.
            if (!url.isValid() || url.scheme() != QLatin1String("opc.tcp") || url.host().isEmpty() ||
                url.port() <= 0)
                throw ErroUso{QStringLiteral("--opc takes opc.tcp://HOST:PORT, not \"%1\"").arg(endereco)};
            const QString prefixo = parser.isSet(QStringLiteral("tags"))
                                        ? parser.value(QStringLiteral("tags"))
                                        : QStringLiteral("Linha01");
            if (prefixo.isEmpty() || prefixo.contains(QLatin1Char(' ')))
                throw ErroUso{QStringLiteral("--tags takes a line's tag prefix such as Linha01, not \"%1\"")
                                  .arg(prefixo)};
            modo = std::make_unique<ModoControlador>(endereco, prefixo, esperaTomada);
        } else {
            throw ErroUso{
                QStringLiteral("unknown mode \"%1\" (torfresma, aplipack, scale-reader or controller)")
                    .arg(nomeModo)};
        }

        const bool deArquivo = parser.isSet(QStringLiteral("scenario"));
        const bool doBanco = parser.isSet(QStringLiteral("from-database"));
        // Equal means both or neither was given; either way there is no single source for the
        // boxes.
        if (deArquivo == doBanco)
            throw ErroUso{
                QStringLiteral("the boxes come from --scenario FILE or --from-database FILE (one of them)")};
        for (const char* opcao : {"count", "line", "bad-every", "faults"})
            if (parser.isSet(QString::fromLatin1(opcao)) && !doBanco)
                throw ErroUso{
                    QStringLiteral("--%1 goes with --from-database").arg(QString::fromLatin1(opcao))};
        QString erro;
        if (deArquivo) {
            origem = parser.value(QStringLiteral("scenario"));
            caixas = lerArquivoCenario(origem, &erro);
        } else {
            origem = parser.value(QStringLiteral("from-database"));
            const int quantidade = inteiro(parser, QStringLiteral("count"), std::numeric_limits<int>::max(),
                                           1, std::numeric_limits<int>::max());
            linhaProducao = inteiro(parser, QStringLiteral("line"), 0, 1, std::numeric_limits<int>::max());
            const int aCadaRuim = inteiro(parser, QStringLiteral("bad-every"), 0, 0, 1000000);
            // The mode's own list stands unless --faults is given. "garble, twice,," becomes
            // "garble" and "twice": empty entries are skipped and spaces trimmed, so that the
            // names can match those in falhas().
            QStringList falhas = modo->falhasPadrao();
            if (parser.isSet(QStringLiteral("faults")))
                falhas = parser.value(QStringLiteral("faults")).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString& falha : falhas)
                falha = falha.trimmed();
            caixas = cenarioDoBanco(origem, quantidade, aCadaRuim, falhas, &erro, linhaProducao);
        }
        // Tested before the empty list, so that a failed read gives its own reason and not the
        // message that there is no box to play.
        if (!erro.isEmpty())
            throw ErroUso{erro};
        if (caixas.isEmpty())
            throw ErroUso{
                linhaProducao > 0
                    ? QStringLiteral("%1 holds no box to play on line %2").arg(origem).arg(linhaProducao)
                    : QStringLiteral("%1 holds no box to play").arg(origem)};
    } catch (const ErroUso& uso) {
        aviso(uso.mensagem);
        err() << "Try 'linesim --help'." << Qt::endl;
        return 2;
    }

    out() << "linesim " << modo->nome() << ": " << caixas.size() << " box(es) from " << origem;
    if (linhaProducao > 0)
        out() << " (line " << linhaProducao << ')';
    out() << ", one every " << intervalo << " ms" << Qt::endl;
    // Ended by a signal from here on, the links are removed on the way out; a closed output is
    // no reason to leave them behind either.
    std::signal(SIGPIPE, SIG_IGN);
    // Built before the equipment is opened, because the stop handler needs it for the summary and
    // has to be in place before there are links to remove.
    Execucao execucao(*modo, caixas, intervalo, esperaFinal);
    // Ctrl-C or SIGTERM: the summary so far, once, and the end.
    common::onStopSignals(&execucao, [&execucao, interrompido = false](int) mutable {
        // exchange returns the old value while setting the new one: the first signal sees false
        // and goes on, and any further one sees true and returns. The summary is thus not printed
        // again when Ctrl-C is pressed twice.
        if (std::exchange(interrompido, true))
            return;
        linha(QStringLiteral("interrupted"));
        execucao.resumo();
        QCoreApplication::quit();
    });
    // The mode has printed the reason by now. Boxes are scheduled only after this has succeeded,
    // since enviar uses devices that iniciar creates.
    if (!modo->iniciar())
        return 1;
    execucao.comecar(atraso);
    return app.exec();
}
