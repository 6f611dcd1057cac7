// The simulated equipment over real 127.0.0.1 sockets and real pseudo-terminals: what each piece
// puts on the wire for a box and its fault, answers, drops and reconnections, streaming scales,
// and serial devices the station opens by their path or link.
#include "simulated_equipment.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace linesim;

namespace {

// Drives simulated line equipment, packing machine, network scale and serial device from the
// station's side, and compares the bytes that cross the link with the frames the simulator's own
// functions build. Estacao plays the server for equipment that dials out, Cliente the station that
// dials in to a simulated server. TCP and the pseudo-terminal keep byte order, so tests send this
// marker after the traffic under test: once it arrives, what was sent before it has arrived too.
// That lets a silent box be checked without guessing how long to wait.
const QByteArray kFim("|FIM");

Caixa caixaTipica(const QString& falha = QString()) {
    Caixa c;
    c.preEtiqueta = 100025;
    c.idAlfa = QStringLiteral("A100025");
    c.codigoProduto = 1005;
    c.pecas = 12;
    c.pesoKg = 19.87;
    c.falha = falha;
    return c;
}

// The station's end of TCP links: a server on 127.0.0.1 that answers nothing by itself and keeps
// what each connection sent.
class Estacao : public QObject {
public:
    // Port 0 lets the system pick one, which porta() then reports. A test passes a number when the
    // equipment has to find the station at an address it already knows.
    bool escutar(quint16 porta = 0) {
        connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied rather than read once.
            while (QTcpSocket* conexao = m_servidor.nextPendingConnection()) {
                // The index is captured by value and both lists only grow, so a connection keeps
                // its slot after it closes. Tests rely on this: after a drop, recebido[0] still
                // holds the old connection's bytes and recebido[1] the new one's.
                const qsizetype i = conexoes.size();
                conexoes << conexao;
                recebido << QByteArray();
                connect(conexao, &QTcpSocket::readyRead, this,
                        [this, conexao, i] { recebido[i] += conexao->readAll(); });
            }
        });
        return m_servidor.listen(QHostAddress::LocalHost, porta);
    }
    quint16 porta() const { return m_servidor.serverPort(); }
    QTcpServer& servidor() { return m_servidor; }
    QList<QTcpSocket*> conexoes;
    QList<QByteArray> recebido;

private:
    // Owns the accepted sockets, so conexoes holds plain pointers that remain usable after a
    // disconnection, until this object is destroyed.
    QTcpServer m_servidor;
};

// A station connected to a server of the simulator, keeping what it receives.
class Cliente : public QObject {
public:
    explicit Cliente(quint16 porta) {
        connect(&socket, &QTcpSocket::readyRead, this, [this] { recebido += socket.readAll(); });
        // Returns before the connection is made; it completes in the event loop. Tests therefore
        // wait for the simulator to count the client before they send.
        socket.connectToHost(QHostAddress::LocalHost, porta);
    }
    QTcpSocket socket;
    QByteArray recebido;
};

// Everything a serial port received is a whole number of copies of the frame.
bool soQuadros(const QByteArray& recebido, const QByteArray& quadro, int minimo) {
    // Under QTRY_VERIFY a frame caught halfway just means another try: with a 10-byte frame, 35
    // bytes leave a remainder of 5 and fail, 40 bytes pass as four copies. The frame must not be
    // empty, since its size is the divisor.
    return recebido.size() >= quadro.size() * minimo && recebido.size() % quadro.size() == 0 &&
           recebido == quadro.repeated(recebido.size() / quadro.size());
}

// The listener closes on return, so the port refuses connections until the caller puts a server on
// it.
quint16 portaLivre() {
    QTcpServer temporario;
    temporario.listen(QHostAddress::LocalHost, 0);
    return temporario.serverPort();
}

} // namespace

// The station side runs in the test's own thread, so its sockets and ports deliver data while the
// event loop turns. The QTRY macros, qWait and QSignalSpy::wait turn it; a plain QCOMPARE checks
// what must already hold at that moment.
class TestLinesimEquipment : public QObject {
    Q_OBJECT

private slots:
    void equipamentoDeLinhaEnviaACaixaComoAFalhaPede_data() {
        QTest::addColumn<QString>("falha");
        QTest::addColumn<QByteArray>("esperado");
        const QByteArray leitura = leituraDaCaixa(caixaTipica()).toLatin1();
        QTest::newRow("good box") << "" << leitura;
        QTest::newRow("twice") << "twice" << leitura + leitura;
        // The expected text comes from a separate call to embaralhar, so the row depends on the
        // same input being garbled the same way each time.
        QTest::newRow("garble") << "garble" << embaralhar(QString::fromLatin1(leitura)).toLatin1();
        QTest::newRow("erro1") << "erro1" << QByteArray("ERRO1");
        QTest::newRow("erro4") << "erro4" << QByteArray("ERRO4");
        QTest::newRow("silent") << "silent" << QByteArray();
        QTest::newRow("packing machine's fault: sent as good") << "noleido" << leitura;
        QTest::newRow("reader's fault: sent as good") << "short" << leitura;
    }
    void equipamentoDeLinhaEnviaACaixaComoAFalhaPede() {
        QFETCH(QString, falha);
        QFETCH(QByteArray, esperado);
        Estacao estacao;
        QVERIFY(estacao.escutar());
        EquipamentoLinha equipamento;
        QVERIFY(equipamento.conectar(QStringLiteral("127.0.0.1"), estacao.porta()));
        QTRY_COMPARE(estacao.conexoes.size(), 1);
        equipamento.enviarCaixa(caixaTipica(falha));
        // Without this wait the marker would be sent during the pause and land between the two
        // copies.
        if (falha == QLatin1String("twice")) // the second copy follows a pause
            QTest::qWait(EquipamentoLinha::kPausaEntreMensagensMs + 50);
        equipamento.enviar(kFim);
        QTRY_VERIFY(estacao.recebido[0].endsWith(kFim));
        QCOMPARE(estacao.recebido[0], esperado + kFim);
    }

    void equipamentoDeLinhaGuardaCadaResposta() {
        Estacao estacao;
        QVERIFY(estacao.escutar());
        EquipamentoLinha equipamento;
        QSignalSpy respostas(&equipamento, &EquipamentoLinha::respostaRecebida);
        QVERIFY(equipamento.conectar(QStringLiteral("127.0.0.1"), estacao.porta()));
        QTRY_COMPARE(estacao.conexoes.size(), 1);
        estacao.conexoes[0]->write("OK 100025");
        // Waiting for the first answer before writing the second keeps TCP from delivering both in
        // one read, which would count as a single answer.
        QTRY_COMPARE(respostas.size(), 1);
        // Code page 1252: one byte, one character, 0x80 the euro sign.
        estacao.conexoes[0]->write("\xC7\x80\r\n");
        QTRY_COMPARE(respostas.size(), 2);
        // The line ending is part of the stored answer. Byte 0x80 tells the code pages apart:
        // Latin-1 would give U+0080 instead of the euro sign.
        const QStringList esperadas{QStringLiteral("OK 100025"), QStringLiteral("\u00C7\u20AC\r\n")};
        QCOMPARE(equipamento.respostas(), esperadas);
        QCOMPARE(respostas[1][0].toString(), esperadas[1]);
    }

    void equipamentoDeLinhaEsperaPelaEstacaoEConectaDeNovoDepoisDeUmaQueda() {
        const quint16 porta = portaLivre();
        EquipamentoLinha equipamento;
        // With nobody listening the call gives up after the timeout and returns false, yet the
        // equipment goes on trying, which the next step depends on.
        QVERIFY(!equipamento.conectar(QStringLiteral("127.0.0.1"), porta, 300));
        QVERIFY(!equipamento.conectado());

        // The station's server comes up: the equipment finds it by itself.
        Estacao estacao;
        QVERIFY(estacao.escutar(porta));
        QTRY_COMPARE(estacao.conexoes.size(), 1);
        QTRY_VERIFY(equipamento.conectado());

        // Its own drop: closed instead of sending, then connected again.
        equipamento.enviarCaixa(caixaTipica(QStringLiteral("drop")));
        QTRY_COMPARE(estacao.conexoes[0]->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(estacao.conexoes.size(), 2);
        QTRY_VERIFY(equipamento.conectado());
        equipamento.enviarCaixa(caixaTipica());
        QTRY_COMPARE(estacao.recebido[1], leituraDaCaixa(caixaTipica()).toLatin1());
        // Nothing reached the first connection, so the dropped box was not sent before the close.
        QVERIFY(estacao.recebido[0].isEmpty());

        // The station closes the connection: the equipment connects again.
        estacao.conexoes[1]->disconnectFromHost();
        QTRY_COMPARE(estacao.conexoes.size(), 3);

        // Disconnected on purpose: it stays away.
        QSignalSpy novas(&estacao.servidor(), &QTcpServer::newConnection);
        equipamento.desconectar();
        QTRY_COMPARE(estacao.conexoes[2]->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(!novas.wait(1000));
        QVERIFY(!equipamento.conectado());
    }

    void embaladoraEnviaACaixaComoAFalhaPede_data() {
        QTest::addColumn<QString>("falha");
        QTest::addColumn<QByteArray>("esperado");
        const QByteArray mensagem = mensagemEmbaladora(caixaTipica()).toLatin1();
        QTest::newRow("good box") << "" << mensagem;
        QTest::newRow("twice") << "twice" << mensagem + mensagem;
        QTest::newRow("garble") << "garble" << embaralhar(QString::fromLatin1(mensagem)).toLatin1();
        QTest::newRow("noleido") << "noleido" << mensagemNaoLido().toLatin1();
        QTest::newRow("silent") << "silent" << QByteArray();
        QTest::newRow("line equipment's fault: sent as good") << "erro2" << mensagem;
    }
    void embaladoraEnviaACaixaComoAFalhaPede() {
        QFETCH(QString, falha);
        QFETCH(QByteArray, esperado);
        Embaladora embaladora;
        QSignalSpy conectados(&embaladora, &Embaladora::clienteConectado);
        QVERIFY(embaladora.escutar());
        QVERIFY(embaladora.porta() != 0);
        Cliente estacao(embaladora.porta());
        QTRY_COMPARE(embaladora.clientes(), 1);
        QCOMPARE(conectados.size(), 1);
        embaladora.enviarCaixa(caixaTipica(falha));
        // No pause is needed here, unlike with the line equipment: both copies of a "twice" box
        // are expected ahead of a marker sent straight away.
        embaladora.enviar(kFim);
        QTRY_VERIFY(estacao.recebido.endsWith(kFim));
        QCOMPARE(estacao.recebido, esperado + kFim);
    }

    void embaladoraFalaComTodosDerrubaEAceitaDeNovo() {
        Embaladora embaladora;
        QVERIFY(embaladora.escutar());
        Cliente primeira(embaladora.porta());
        Cliente segunda(embaladora.porta());
        QTRY_COMPARE(embaladora.clientes(), 2);
        embaladora.enviarCaixa(caixaTipica());
        const QByteArray mensagem = mensagemEmbaladora(caixaTipica()).toLatin1();
        QTRY_COMPARE(primeira.recebido, mensagem);
        QTRY_COMPARE(segunda.recebido, mensagem);

        // A station that goes away is no longer counted.
        segunda.socket.disconnectFromHost();
        QTRY_COMPARE(embaladora.clientes(), 1);

        embaladora.enviarCaixa(caixaTipica(QStringLiteral("drop")));
        // The count must be zero as soon as the call returns; the station's own socket learns of
        // the close later, through the event loop.
        QCOMPARE(embaladora.clientes(), 0);
        QTRY_COMPARE(primeira.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(primeira.recebido, mensagem);

        // Dropping the clients leaves the server listening, so the same port accepts a new
        // station.
        Cliente denovo(embaladora.porta());
        QTRY_COMPARE(embaladora.clientes(), 1);
        embaladora.enviarCaixa(caixaTipica());
        QTRY_COMPARE(denovo.recebido, mensagem);
    }

    void balancaDeRedeTransmiteNoRitmoEParaQuandoPedido() {
        BalancaRede balanca;
        QVERIFY(balanca.escutar());
        Cliente estacao(balanca.porta());
        QTRY_COMPARE(balanca.clientes(), 1);

        const QByteArray quadro = quadroBalanca(5.4);
        balanca.transmitir(5.4, 20);
        QTRY_VERIFY(soQuadros(estacao.recebido, quadro, 3));

        // A new weight replaces the frame from the next beat on.
        balanca.transmitir(0, 20);
        // Frames of the old weight are still at the front of the buffer, so soQuadros would fail
        // on the mixture; the test looks for three new frames at the end instead.
        QTRY_VERIFY(estacao.recebido.endsWith(quadroBalanca(0).repeated(3)));

        balanca.parar();
        balanca.enviar(kFim);
        QTRY_VERIFY(estacao.recebido.endsWith(kFim));
        // Once the marker is in, earlier frames are too. Emptying the buffer here makes later
        // bytes stand out and lets the cut frame be compared exactly.
        estacao.recebido.clear();
        QSignalSpy mais(&estacao.socket, &QTcpSocket::readyRead);
        QVERIFY(!mais.wait(300));

        // A cut frame goes out once, as given.
        balanca.enviar("\x02S 00");
        QTRY_COMPARE(estacao.recebido, QByteArray("\x02S 00"));

        // Dropped: the station connects again and the stream reaches it.
        balanca.transmitir(12.345, 20);
        balanca.derrubarClientes();
        QTRY_COMPARE(estacao.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(balanca.clientes(), 0);
        Cliente denovo(balanca.porta());
        // The stream goes on without another call to transmitir, and the new station's first byte
        // must begin a frame, or the whole-copies check would fail.
        QTRY_VERIFY(soQuadros(denovo.recebido, quadroBalanca(12.345), 2));
    }

    void dispositivoSerialQueAEstacaoAbrePeloCaminho() {
        DispositivoSerial dispositivo;
        QVERIFY(dispositivo.valido());
        QVERIFY2(dispositivo.caminho().startsWith(QStringLiteral("/dev/pts/")),
                 qPrintable(dispositivo.caminho()));

        QSerialPort porta(dispositivo.caminho());
        porta.setBaudRate(QSerialPort::Baud9600);
        QVERIFY2(porta.open(QIODevice::ReadWrite), qPrintable(porta.errorString()));
        QByteArray lido;
        connect(&porta, &QSerialPort::readyRead, &porta, [&] { lido += porta.readAll(); });

        // Bytes as sent: raw, no line editing, no echo back to the equipment.
        const QByteArray pacote("0000010050000100025R1012%\r\n\x03\x7f");
        dispositivo.enviar(pacote);
        QTRY_COMPARE(lido, pacote);

        porta.write("\x06");
        // An exact match also rules out an echo: had the terminal repeated the packet, those bytes
        // would come before 0x06.
        QTRY_COMPARE(dispositivo.recebido(), QByteArray("\x06"));
        porta.write("feedback\r\n");
        // What the station writes accumulates across writes. The literal is split because the
        // letters after \x06 up to the "k" are hexadecimal digits and would be read as part of the
        // escape.
        QTRY_COMPARE(dispositivo.recebido(), QByteArray("\x06"
                                                        "feedback\r\n"));

        const QByteArray quadro = quadroBalanca(18.5);
        lido.clear();
        dispositivo.transmitir(quadro, 20);
        QTRY_VERIFY(soQuadros(lido, quadro, 3));
        dispositivo.parar();
        dispositivo.enviar(kFim);
        QTRY_VERIFY(lido.endsWith(kFim));
        lido.clear();
        QSignalSpy mais(&porta, &QSerialPort::readyRead);
        QVERIFY(!mais.wait(300));

        // The cable is pulled out: the station's port fails and the path no longer opens.
        dispositivo.fechar();
        QVERIFY(!dispositivo.valido());
        QTRY_VERIFY(porta.error() != QSerialPort::NoError);
        porta.close();
        // caminho() is still used after closing; the open must fail because the device behind it
        // has gone.
        QSerialPort outra(dispositivo.caminho());
        QVERIFY(!outra.open(QIODevice::ReadWrite));
        // Nothing is checked afterwards: sending on a closed device just has to return.
        dispositivo.enviar("nothing");
    }

    void dispositivoSerialComLinkSubstituiERemoveOSeu() {
        QTemporaryDir pasta;
        const QString link = pasta.filePath(QStringLiteral("leitor"));
        {
            // An ordinary file already occupies the name, so the device has to replace it with its
            // link.
            QFile velho(link);
            QVERIFY(velho.open(QIODevice::WriteOnly));
        }
        // Held by pointer so the test decides when each device is destroyed, and can end the first
        // while the second lives.
        auto primeiro = std::make_unique<DispositivoSerial>(link);
        QVERIFY(primeiro->valido());
        QCOMPARE(primeiro->caminho(), link);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo(link).symLinkTarget().startsWith(QStringLiteral("/dev/pts/")));

        QSerialPort porta(link);
        QVERIFY2(porta.open(QIODevice::ReadWrite), qPrintable(porta.errorString()));
        QByteArray lido;
        connect(&porta, &QSerialPort::readyRead, &porta, [&] { lido += porta.readAll(); });
        primeiro->enviar("0000010050000100025R1012%\r\n");
        QTRY_COMPARE(lido, QByteArray("0000010050000100025R1012%\r\n"));
        porta.close();

        // A second device takes the name; the first one going leaves the second's link alone.
        auto segundo = std::make_unique<DispositivoSerial>(link);
        QVERIFY(segundo->valido());
        // Recorded while both devices exist, then compared after the first is gone, to show that
        // the link was neither removed nor redirected.
        const QString alvo = QFileInfo(link).symLinkTarget();
        primeiro.reset();
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), alvo);

        {
            // The parent folder does not exist, so the link cannot be created, and that alone
            // makes the device invalid.
            DispositivoSerial semPasta(pasta.filePath(QStringLiteral("nao/existe")));
            QVERIFY(!semPasta.valido());
        }
        segundo.reset();
        QVERIFY(!QFileInfo(link).isSymLink());
        // Both checks are needed: exists() follows links and would also be false for a link left
        // dangling, which isSymLink() would still report.
        QVERIFY(!QFileInfo::exists(link));
    }
};

// Sockets and serial ports need an event loop but no windows, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLinesimEquipment)
#include "tst_linesim_equipment.moc"
