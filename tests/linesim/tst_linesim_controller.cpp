// A line controller's side of the box handshake against a real OPC UA server
// (tests/opc/opc_test_server.js on node-opcua): what goes on the tags for a box and its fault,
// when DTR is raised and lowered, a controller that restarts, and the command-line simulator with
// a station playing its side. Fails when node or node-opcua is missing.
#include "opc/ua/ua_client.h"
#include "opc_server_process.h"
#include "simulated_equipment.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace linesim;

namespace {

const QString kLinha = QStringLiteral("Linha01");
const QString kOutraLinha = QStringLiteral("Linha02"); // the command-line run's, so rows never share
constexpr int kEsperaTomadaMs = 400;
const QString kIntocado = QStringLiteral("x"); // what the data tags hold before a box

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

QVariant variante(const opcua::Value& valor) {
    if (const auto* i = std::get_if<int32_t>(&valor))
        return *i;
    if (const auto* s = std::get_if<std::string>(&valor))
        return QString::fromStdString(*s);
    if (std::holds_alternative<std::monostate>(valor))
        return QVariant();
    return QStringLiteral("unexpected type %1").arg(valor.index());
}

// The 32 data tags as a good controller fills them for `leitura`.
QVariantList codigos(const QString& leitura) {
    QVariantList dados;
    for (int i = 0; i < ControladorLinha::kTagsDados; ++i)
        dados << (i < leitura.size() ? QVariant(int(leitura[i].unicode())) : QVariant(QString()));
    return dados;
}

// The station's side, as the station plays it: DSR "1" while it waits; on DTR "1" it reads the 32
// data tags (a character code each, an empty tag adds nothing); a string equal to the last one
// taken is ignored and an empty one takes nothing; a tag that is not a number fails the box. A box
// taken or failed: DSR "0", DTR "0", and DSR "1" once done with it.
class EstacaoOpc : public QObject {
public:
    EstacaoOpc(const QString& endereco, const QString& prefixo)
        : m_cliente(opcua::ClientSettings{endereco.toStdString(), 2000}), m_prefixo(prefixo) {
        connect(&m_ritmo, &QTimer::timeout, this, &EstacaoOpc::acompanhar);
    }
    bool conectar() {
        const opcua::CallResult r = m_cliente.connect();
        if (!r)
            qWarning("station: %s", r.error.c_str());
        return r.ok;
    }
    QVariant ler(const QString& tag) {
        opcua::Value valor;
        const opcua::CallResult r = m_cliente.readTag((m_prefixo + u'.' + tag).toStdString(), valor);
        return r ? variante(valor) : QStringLiteral("read failed: %1").arg(QString::fromStdString(r.error));
    }
    void escrever(const QString& tag, const opcua::Value& valor) {
        const opcua::CallResult r = m_cliente.writeTag((m_prefixo + u'.' + tag).toStdString(), valor);
        QVERIFY2(r.ok, r.error.c_str());
    }
    QVariantList dados() {
        QVariantList valores;
        for (int i = 0; i < ControladorLinha::kTagsDados; ++i)
            valores << ler(QStringLiteral("Dados[%1]").arg(i));
        return valores;
    }
    // Tags as before any box: the station away, data untouched.
    void limpar() {
        escrever(QStringLiteral("DSR"), std::string());
        escrever(QStringLiteral("DTR"), std::string());
        for (int i = 0; i < ControladorLinha::kTagsDados; ++i)
            escrever(QStringLiteral("Dados[%1]").arg(i), kIntocado.toStdString());
    }
    // From now on it takes boxes by itself.
    void atender() {
        escrever(QStringLiteral("DSR"), std::string("1"));
        m_ritmo.start(20);
    }

    QStringList tomadas; // strings taken, in order
    int falhas = 0;      // boxes failed for a tag that is not a number
    int levantadas = 0;  // times DTR was seen going to "1"

private:
    void acompanhar() {
        // DTR and the data in one read: the controller may lower DTR and write the next box meanwhile.
        std::vector<opcua::NodeId> nos(1 + ControladorLinha::kTagsDados);
        m_cliente.nodeForTag((m_prefixo + QStringLiteral(".DTR")).toStdString(), nos[0]);
        for (int i = 0; i < ControladorLinha::kTagsDados; ++i)
            m_cliente.nodeForTag(QStringLiteral("%1.Dados[%2]").arg(m_prefixo).arg(i).toStdString(),
                                 nos[i + 1]);
        std::vector<opcua::DataValue> valores;
        const opcua::CallResult r = m_cliente.read(nos, valores);
        QVERIFY2(r.ok, r.error.c_str());
        const bool levantado = variante(valores[0].value) == QStringLiteral("1");
        if (levantado && !m_levantado)
            ++levantadas;
        m_levantado = levantado;
        if (!levantado || m_ocupada)
            return;
        QString leitura;
        bool numeros = true;
        for (size_t i = 1; i < valores.size(); ++i) {
            const QVariant valor = variante(valores[i].value);
            if (valor.typeId() == QMetaType::Int)
                leitura += QChar(valor.toInt());
            else if (!valor.toString().isEmpty())
                numeros = false;
        }
        if (numeros && (leitura.isEmpty() || leitura == m_anterior))
            return;
        if (numeros)
            tomadas << (m_anterior = leitura);
        else
            ++falhas;
        m_ocupada = true;
        escrever(QStringLiteral("DSR"), std::string("0"));
        escrever(QStringLiteral("DTR"), std::string("0"));
        m_levantado = false;
        QTimer::singleShot(100, this, [this] {
            escrever(QStringLiteral("DSR"), std::string("1"));
            m_ocupada = false;
        });
    }

    opcua::UaClient m_cliente;
    QString m_prefixo;
    QTimer m_ritmo;
    QString m_anterior;
    bool m_levantado = false;
    bool m_ocupada = false;
};

} // namespace

class TestLinesimController : public QObject {
    Q_OBJECT

    opctest::ServidorOpc m_servidor{QStringLiteral(OPC_TEST_DIR), {kLinha, kOutraLinha}};

private slots:
    void initTestCase() {
        const QString faltando = m_servidor.faltando();
        QVERIFY2(faltando.isEmpty(), qPrintable(faltando));
        QVERIFY(m_servidor.iniciar());
    }
    void cleanupTestCase() { m_servidor.parar(); }

    void init() {
        EstacaoOpc estacao(m_servidor.endereco(), kLinha);
        QVERIFY(estacao.conectar());
        estacao.limpar();
    }

    void prontoSoComAEstacaoDisponivelEAUltimaCaixaTomada_data() {
        QTest::addColumn<QString>("dsr");
        QTest::addColumn<QString>("dtr");
        QTest::addColumn<bool>("pronto");
        QTest::newRow("station not started") << ""
                                             << "" << false;
        QTest::newRow("station busy with a box") << "0"
                                                 << "0" << false;
        QTest::newRow("previous box not taken") << "1"
                                                << "1" << false;
        QTest::newRow("available, previous taken") << "1"
                                                   << "0" << true;
        QTest::newRow("available, nothing sent yet") << "1"
                                                     << "" << true;
    }
    void prontoSoComAEstacaoDisponivelEAUltimaCaixaTomada() {
        QFETCH(QString, dsr);
        QFETCH(QString, dtr);
        QFETCH(bool, pronto);
        EstacaoOpc estacao(m_servidor.endereco(), kLinha);
        QVERIFY(estacao.conectar());
        ControladorLinha controlador;
        QVERIFY2(controlador.conectar(m_servidor.endereco(), kLinha), qPrintable(controlador.erro()));
        estacao.escrever(QStringLiteral("DSR"), dsr.toStdString());
        estacao.escrever(QStringLiteral("DTR"), dtr.toStdString());
        QTRY_COMPARE(controlador.dsr(), dsr);
        QTRY_COMPARE(controlador.dtr(), dtr);
        QCOMPARE(controlador.pronto(), pronto);
    }

    // A good box step by step: the data tags, DTR, and the station taking it.
    void caixaBoaNasTagsEAResposta() {
        EstacaoOpc estacao(m_servidor.endereco(), kLinha);
        QVERIFY(estacao.conectar());
        ControladorLinha controlador;
        controlador.setEsperaTomadaMs(kEsperaTomadaMs);
        QSignalSpy tomadas(&controlador, &ControladorLinha::caixaTomada);
        QSignalSpy naoTomadas(&controlador, &ControladorLinha::caixaNaoTomada);
        QVERIFY2(controlador.conectar(m_servidor.endereco(), kLinha), qPrintable(controlador.erro()));
        estacao.escrever(QStringLiteral("DSR"), std::string("1"));
        QTRY_VERIFY(controlador.pronto());

        const QString leitura = leituraDaCaixa(caixaTipica());
        QCOMPARE(leitura, QStringLiteral("0000010050000100025R1012%19870g"));
        QVERIFY2(controlador.enviarCaixa(caixaTipica()), qPrintable(controlador.erro()));
        QCOMPARE(estacao.dados(), codigos(leitura));
        QCOMPARE(estacao.ler(QStringLiteral("DTR")), QVariant(QStringLiteral("1")));
        QVERIFY(!controlador.pronto());

        // Taken: DSR "0" and DTR "0"; the next box only once the station is done (DSR "1").
        estacao.escrever(QStringLiteral("DSR"), std::string("0"));
        estacao.escrever(QStringLiteral("DTR"), std::string("0"));
        QTRY_COMPARE(tomadas.size(), 1);
        QTest::qWait(3 * ControladorLinha::kRitmoMs);
        QVERIFY(!controlador.pronto());
        estacao.escrever(QStringLiteral("DSR"), std::string("1"));
        QTRY_VERIFY(controlador.pronto());
        // Once taken it is not lowered again, nor counted twice.
        QTest::qWait(kEsperaTomadaMs + 200);
        QCOMPARE(tomadas.size(), 1);
        QCOMPARE(naoTomadas.size(), 0);
        QCOMPARE(estacao.ler(QStringLiteral("DTR")), QVariant(QStringLiteral("0")));
    }

    void caixaComoAFalhaPede_data() {
        QTest::addColumn<QString>("falha");
        QTest::addColumn<double>("pesoKg");
        QTest::addColumn<bool>("enviada");
        QTest::addColumn<QVariantList>("dados");
        QTest::addColumn<QStringList>("tomadas"); // what the station took
        QTest::addColumn<int>("falhasNaEstacao");
        QTest::addColumn<int>("levantadas"); // times DTR went to "1"
        QTest::addColumn<int>("respostas");  // DTR back to "0" by the station
        QTest::addColumn<int>("naoTomadas"); // DTR lowered by the controller
        const QString leitura = leituraDaCaixa(caixaTipica());
        const QVariantList intocados(ControladorLinha::kTagsDados, kIntocado);
        QVariantList comLetra = codigos(leitura);
        comLetra[ControladorLinha::kIndiceLetra] = QStringLiteral("A");
        QTest::newRow("good") << "" << 19.87 << true << codigos(leitura) << QStringList{leitura} << 0 << 1
                              << 1 << 0;
        QTest::newRow("garble") << "garble" << 19.87 << true << codigos(embaralhar(leitura))
                                << QStringList{embaralhar(leitura)} << 0 << 1 << 1 << 0;
        QTest::newRow("letter: the station fails the box")
            << "letter" << 19.87 << true << comLetra << QStringList() << 1 << 1 << 1 << 0;
        QTest::newRow("drop: DTR over empty tags, never taken")
            << "drop" << 19.87 << true << QVariantList(ControladorLinha::kTagsDados, QString())
            << QStringList() << 0 << 1 << 0 << 1;
        QTest::newRow("twice: raised again, ignored, lowered")
            << "twice" << 19.87 << true << codigos(leitura) << QStringList{leitura} << 0 << 2 << 1 << 1;
        QTest::newRow("silent") << "silent" << 19.87 << true << intocados << QStringList() << 0 << 0 << 0
                                << 0;
        // 9999.999 kg: "9999999g", 33 characters in all.
        QTest::newRow("reading longer than the data tags")
            << "" << 9999.999 << false << intocados << QStringList() << 0 << 0 << 0 << 0;
    }
    void caixaComoAFalhaPede() {
        QFETCH(QString, falha);
        QFETCH(double, pesoKg);
        QFETCH(bool, enviada);
        QFETCH(QVariantList, dados);
        QFETCH(QStringList, tomadas);
        QFETCH(int, falhasNaEstacao);
        QFETCH(int, levantadas);
        QFETCH(int, respostas);
        QFETCH(int, naoTomadas);

        EstacaoOpc estacao(m_servidor.endereco(), kLinha);
        QVERIFY(estacao.conectar());
        ControladorLinha controlador;
        controlador.setEsperaTomadaMs(kEsperaTomadaMs);
        QSignalSpy respondidas(&controlador, &ControladorLinha::caixaTomada);
        QSignalSpy baixadas(&controlador, &ControladorLinha::caixaNaoTomada);
        QVERIFY2(controlador.conectar(m_servidor.endereco(), kLinha), qPrintable(controlador.erro()));
        estacao.atender();
        QTRY_VERIFY(controlador.pronto());

        Caixa caixa = caixaTipica(falha);
        caixa.pesoKg = pesoKg;
        QCOMPARE(controlador.enviarCaixa(caixa), enviada);
        if (!enviada)
            QVERIFY2(controlador.erro().contains(QStringLiteral("33 characters")),
                     qPrintable(controlador.erro()));
        QTRY_COMPARE(respondidas.size() + baixadas.size(), respostas + naoTomadas);
        QTRY_VERIFY(controlador.pronto());
        // Nothing more comes of it.
        QTest::qWait(kEsperaTomadaMs + 200);
        QCOMPARE(respondidas.size(), respostas);
        QCOMPARE(baixadas.size(), naoTomadas);
        if (naoTomadas > 0)
            QVERIFY(baixadas.first().first().toInt() >= kEsperaTomadaMs);
        QCOMPARE(estacao.levantadas, levantadas);
        QCOMPARE(estacao.tomadas, tomadas);
        QCOMPARE(estacao.falhas, falhasNaEstacao);
        QCOMPARE(estacao.dados(), dados);
        QVERIFY(estacao.ler(QStringLiteral("DTR")) != QVariant(QStringLiteral("1")));
    }

    // Killed and started again on the same port: the box that was up is forgotten (no late
    // lowering), and the controller is found again by itself.
    void conectaDeNovoQuandoOControladorVolta() {
        ControladorLinha controlador;
        controlador.setEsperaTomadaMs(kEsperaTomadaMs);
        QSignalSpy conexao(&controlador, &ControladorLinha::conexaoMudou);
        QSignalSpy baixadas(&controlador, &ControladorLinha::caixaNaoTomada);
        QVERIFY2(controlador.conectar(m_servidor.endereco(), kLinha), qPrintable(controlador.erro()));
        {
            EstacaoOpc estacao(m_servidor.endereco(), kLinha);
            QVERIFY(estacao.conectar());
            estacao.escrever(QStringLiteral("DSR"), std::string("1"));
            QTRY_VERIFY(controlador.pronto());
            QVERIFY(controlador.enviarCaixa(caixaTipica()));
        }

        const quint16 porta = m_servidor.porta();
        m_servidor.parar(true);
        QTRY_VERIFY(!controlador.conectado());
        QVERIFY(!controlador.erro().isEmpty());
        QVERIFY(!controlador.enviarCaixa(caixaTipica()));
        QVERIFY(m_servidor.iniciar(porta));
        QTRY_VERIFY_WITH_TIMEOUT(controlador.conectado(), 3000);
        // Connected, lost, connected again: once each.
        QCOMPARE(conexao.size(), 3);
        QCOMPARE(conexao[1].first().toBool(), false);
        QCOMPARE(conexao[2].first().toBool(), true);
        QCOMPARE(baixadas.size(), 0);

        // A fresh controller: nothing until the station is there again, then the next box.
        EstacaoOpc estacao(m_servidor.endereco(), kLinha);
        QVERIFY(estacao.conectar());
        QVERIFY(!controlador.pronto());
        estacao.escrever(QStringLiteral("DSR"), std::string("1"));
        QTRY_VERIFY(controlador.pronto());
        Caixa outra = caixaTipica();
        outra.preEtiqueta = 100026;
        QVERIFY2(controlador.enviarCaixa(outra), qPrintable(controlador.erro()));
        QCOMPARE(estacao.dados(), codigos(leituraDaCaixa(outra)));
        QCOMPARE(estacao.ler(QStringLiteral("DTR")), QVariant(QStringLiteral("1")));
    }

    // A controller that hangs up on every connection is not hammered: one try a second.
    void tentaDeNovoNoMaximoUmaVezPorSegundo() {
        QTcpServer mudo;
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        int tentativas = 0;
        connect(&mudo, &QTcpServer::newConnection, &mudo, [&] {
            while (QTcpSocket* conexao = mudo.nextPendingConnection()) {
                ++tentativas;
                conexao->abort();
                conexao->deleteLater();
            }
        });
        ControladorLinha controlador;
        QVERIFY(!controlador.conectar(QStringLiteral("opc.tcp://127.0.0.1:%1").arg(mudo.serverPort()), kLinha,
                                      100));
        QTest::qWait(2500);
        QVERIFY(!controlador.conectado());
        QVERIFY2(tentativas >= 2 && tentativas <= 3, qPrintable(QString::number(tentativas)));
    }

    // The program as a person runs it, on another line's tags, with a station that comes late.
    void linhaDeComandoComAEstacao() {
        QTemporaryDir pasta;
        const QString cenario = pasta.filePath(QStringLiteral("cenario.txt"));
        {
            QFile arquivo(cenario);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write("preetiqueta=100025 produto=1005 pecas=12 peso=19.87\n"
                          "preetiqueta=100026 produto=1005 pecas=10 peso=22.4 falha=twice\n"
                          "preetiqueta=100027 produto=1005 pecas=11 peso=24.1 falha=letter\n");
        }
        EstacaoOpc estacao(m_servidor.endereco(), kOutraLinha);
        QVERIFY(estacao.conectar());
        QProcess linesim;
        linesim.start(QStringLiteral(LINESIM_FILE),
                      {QStringLiteral("controller"), QStringLiteral("--opc"), m_servidor.endereco(),
                       QStringLiteral("--tags"), kOutraLinha, QStringLiteral("--scenario"), cenario,
                       QStringLiteral("--interval"), QStringLiteral("100"), QStringLiteral("--take-timeout"),
                       QString::number(kEsperaTomadaMs)});
        QString saida;
        QTRY_VERIFY((saida += QString::fromUtf8(linesim.readAllStandardOutput()))
                        .contains(QStringLiteral("connected to the line controller")));
        // No box while the station is away.
        QTest::qWait(500);
        QCOMPARE(estacao.ler(QStringLiteral("DTR")), QVariant(QString()));
        estacao.atender();

        QTRY_COMPARE_WITH_TIMEOUT(linesim.state(), QProcess::NotRunning, 15000);
        saida += QString::fromUtf8(linesim.readAllStandardOutput());
        const QString erros = QString::fromUtf8(linesim.readAllStandardError());
        QCOMPARE(linesim.exitStatus(), QProcess::NormalExit);
        QVERIFY2(linesim.exitCode() == 0, qPrintable(erros));
        QVERIFY2(erros.isEmpty(), qPrintable(erros));

        Caixa primeira = caixaTipica();
        primeira.idAlfa.clear();
        Caixa segunda = primeira;
        segunda.preEtiqueta = 100026;
        segunda.pecas = 10;
        segunda.pesoKg = 22.4;
        QCOMPARE(estacao.tomadas, (QStringList{leituraDaCaixa(primeira), leituraDaCaixa(segunda)}));
        QCOMPARE(estacao.falhas, 1);
        for (const QString& esperado :
             {QStringLiteral("waiting for the station on Linha02 (DSR \"\", DTR \"\")"),
              QStringLiteral("box 1/3 pre-label 100025 - product 1005 pieces 12 19.87 kg: sent "
                             "\"0000010050000100025R1012%19870g\" on Linha02.Dados[0..30], DTR 1"),
              QStringLiteral("answer: taken by the station (DTR 0)"),
              QStringLiteral(
                  "[twice]: sent \"0000010050000100026R1010%22400g\" on Linha02.Dados[0..30], DTR 1 "
                  "(raised again once taken)"),
              QStringLiteral("the same data raised again (DTR 1)"), QStringLiteral("; DTR lowered"),
              QStringLiteral("[letter]: sent \"0000010050000100027R1011%24100g\" on Linha02.Dados[0..30], "
                             "the text \"A\" in Linha02.Dados[10], DTR 1"),
              QStringLiteral("summary: 3 of 3 boxes played, 1 good, 2 with faults (letter 1, twice 1); "
                             "3 answer(s), 1 not taken")})
            QVERIFY2(saida.contains(esperado), qPrintable(esperado + QStringLiteral("\n---\n") + saida));
        // The letter box is the last one out, after the twice box was lowered.
        QVERIFY(saida.indexOf(QStringLiteral("; DTR lowered")) < saida.indexOf(QStringLiteral("[letter]")));
    }
};

QTEST_GUILESS_MAIN(TestLinesimController)
#include "tst_linesim_controller.moc"
