// The station's own equipment against the line simulator: a packing machine, line equipment that
// connects to the station, a barcode reader and scales, over real loopback sockets and
// pseudo-terminals, with the real reading thread on a demo plant. Each test watches the readings
// and equipment errors the thread hands to its box cycle, the records of the rejected boxes and
// what the equipment receives.
#include "../module/modal_answer.h"
#include "common/code_page.h"
#include "peripherals/message_assembler.h"
#include "peripherals/serial_ports.h"
#include "records/production_records.h"
#include "simulated_equipment.h"
#include "station/equipment_acquisition.h"
#include "station/error_codes.h"
#include "station_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTcpServer>
#include <QtTest>
#include <functional>

using namespace station;

namespace {

struct Entrega {
    QString leitura;
    QString erro;
    friend bool operator==(const Entrega&, const Entrega&) = default;
};

char* toString(const Entrega& entrega) {
    return QTest::toString(QStringLiteral("[%1 | %2]").arg(entrega.leitura, entrega.erro));
}

const QString kAdvertencia = QString::fromUtf8(".:: Advertência ::.");

// The demo box of pre-label 100001 (product 1001 on the controller line).
linesim::Caixa caixaDemo(qint64 preEtiqueta = 100001, double pesoKg = 12.34) {
    linesim::Caixa caixa;
    caixa.preEtiqueta = preEtiqueta;
    caixa.idAlfa = QStringLiteral("A%1").arg(preEtiqueta);
    caixa.codigoProduto = 1001;
    caixa.pecas = 12;
    caixa.pesoKg = pesoKg;
    return caixa;
}

} // namespace

class TestEquipmentAcquisition : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    std::unique_ptr<StationFixture> m_estacao;
    QList<Entrega> m_entregas;
    QStringList m_avisos; // caption, then text, of every warning box shown
    std::unique_ptr<ModalAnswer> m_respostaAvisos;

    void executar(const QString& sql) { m_estacao->host().execute(sql); }
    // The TCP port of a line's packing machine or line equipment.
    void definirPorta(int linha, quint16 porta) {
        executar(
            QStringLiteral(
                "update zolta_pcp.linha_producao set port_automatizacao = %1 where id_linha_producao = %2")
                .arg(porta)
                .arg(linha));
    }
    db::ResultSet registros() {
        return m_estacao->host().execute(
            QStringLiteral("select id_linha_producao, string_plc, mensagem_erro, id_lote_entrada "
                           "from zolta_pcp.producao_automatica order by id_producao_automatica"));
    }
    QStringList mensagens() {
        QStringList lista;
        for (const auto& linha : registros().rows)
            lista << linha[2].asString();
        return lista;
    }
    // Opens the window (after the test's changes to the plant) on the line whose name starts so.
    TF_ProducaoAutomatizada& abrir(const QString& linha) {
        TF_ProducaoAutomatizada& janela = m_estacao->abrir(true);
        const int indice = janela.DBLookupComboBox1->findText(linha, Qt::MatchStartsWith);
        if (indice < 0)
            qFatal("no such line in the list");
        janela.DBLookupComboBox1->setCurrentIndex(indice);
        janela.cbMonitorar->click(); // the log shows what went on when a check fails
        return janela;
    }
    // Starts the station; the readings its thread hands to the box cycle are collected in order.
    TThreadLeitura* iniciar(TF_ProducaoAutomatizada& janela) {
        janela.btnInicio->click();
        TThreadLeitura* thread = janela.threadAtual();
        if (thread)
            connect(thread, &TThreadLeitura::leituraObtida, this,
                    [this](const QString& leitura, const QString& erro) {
                        m_entregas.append({leitura, erro});
                    });
        return thread;
    }
    // Waits until the thread waits for its next box: a reader packet that comes while it still
    // finishes a box is dropped when the next turn starts, as the station does.
    void aguardarProximoTurno(TF_ProducaoAutomatizada& janela) {
        // The last reading is announced before its box is recorded: a test that saw the record may
        // not have had the announcement yet.
        QCoreApplication::processEvents();
        const qsizetype turnos = m_entregas.size() + 1;
        QTRY_VERIFY(janela.mmMonitorar->toPlainText().count(QStringLiteral("Inicio GetValue")) >= turnos);
    }
    void pararEsperando(TF_ProducaoAutomatizada& janela) {
        QPointer<TThreadLeitura> thread = janela.threadAtual();
        if (janela.emExecucao())
            janela.btnInicio->click();
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    }
    // The scale-and-reader line read by a reader on a pseudo-terminal and a network scale, with a
    // short weighing window (the window is the one of the pre-label's line: every line gets it).
    void prepararBalancaLeitor(linesim::DispositivoSerial& leitor, linesim::BalancaRede& balanca,
                               int janelaMs) {
        QVERIFY(leitor.valido());
        QVERIFY(balanca.escutar());
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_leitor = '%1'")
                     .arg(leitor.caminho()));
        executar(QStringLiteral("update zolta_pcp.parametro_balanca_item set ip_porta = %1 where "
                                "id_parametro_balanca_item = 1")
                     .arg(balanca.porta()));
        executar(QStringLiteral("update zolta_pcp.linha_producao set timeout_pesagem = %1").arg(janelaMs));
    }

    // One bad input of a table: what the equipment sends, the code its box is rejected with and
    // the reading its record keeps.
    struct EntradaRuim {
        const char* nome;
        QByteArray enviado;
        QString erro;
        QString gravada;
    };
    // Sends each bad input, then a good box (caixaBoa(i) after the i-th bad input): each bad input
    // is a rejected box with its record, and the station, still reading, stocks the good box.
    void rejeitaCadaUmaELeAProxima(TF_ProducaoAutomatizada& janela, const QList<EntradaRuim>& entradas,
                                   const std::function<void(const QByteArray&)>& enviar,
                                   const std::function<QByteArray(int)>& caixaBoa) {
        for (int i = 0; i < entradas.size(); ++i) {
            const EntradaRuim& entrada = entradas.at(i);
            const std::size_t antes = registros().rows.size();
            enviar(entrada.enviado);
            QTRY_VERIFY2(registros().rows.size() == antes + 1, entrada.nome);
            const auto rejeitada = registros().rows.back();
            QVERIFY2(rejeitada[2].asString() == entrada.erro,
                     qPrintable(
                         QStringLiteral("%1: %2").arg(QLatin1String(entrada.nome), rejeitada[2].asString())));
            QVERIFY2(rejeitada[1].asString() == entrada.gravada,
                     qPrintable(
                         QStringLiteral("%1: %2").arg(QLatin1String(entrada.nome), rejeitada[1].asString())));
            QVERIFY2(rejeitada[3].isNull(), entrada.nome);

            enviar(caixaBoa(i));
            QTRY_VERIFY2(registros().rows.size() == antes + 2, entrada.nome);
            const auto aceita = registros().rows.back();
            QVERIFY2(aceita[2].asString() == QStringLiteral("Gerado Lote Entrada"),
                     qPrintable(QStringLiteral("%1, next box: %2")
                                    .arg(QLatin1String(entrada.nome), aceita[2].asString())));
            QVERIFY2(!aceita[3].isNull(), entrada.nome);
        }
        QVERIFY(janela.emExecucao());
    }

private slots:
    void initTestCase() {
        qputenv("ClientName", "ESTACAO-TESTE");
        shell::CarregarModulo();
    }
    void init() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        m_entregas.clear();
        m_avisos.clear();
        m_respostaAvisos = std::make_unique<ModalAnswer>([this](QWidget* janela) {
            auto* caixa = qobject_cast<QMessageBox*>(janela);
            QVERIFY(caixa);
            m_avisos << caixa->windowTitle() << caixa->text();
            caixa->button(QMessageBox::Ok)->click();
        });
    }
    void cleanup() {
        if (m_estacao && m_estacao->janela)
            pararEsperando(*m_estacao->janela);
        m_estacao.reset();
        m_respostaAvisos.reset();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }

    void completaZeros_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("padded") << "123" << 9 << "000000123";
        QTest::newRow("empty") << "" << 3 << "000";
        QTest::newRow("exact") << "4567" << 4 << "4567";
        QTest::newRow("longer stays") << "12345678901" << 10 << "12345678901";
    }
    void completaZeros() {
        QFETCH(QString, texto);
        QFETCH(int, tamanho);
        QFETCH(QString, esperado);
        QCOMPARE(TAquisicaoEquipamentos::CompletaZeros(texto, tamanho), esperado);
    }

    void packingMachineMessagesBecomeReadingsOnce() {
        linesim::Embaladora embaladora;
        QVERIFY(embaladora.escutar());
        definirPorta(2, embaladora.porta());
        executar(
            QStringLiteral("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, "
                           "sequencial_produto) values (4567, 'ABC1234', 2, 1)"));
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 02"));
        TThreadLeitura* thread = iniciar(janela);
        QVERIFY(thread);
        QCOMPARE(thread->vEsteira, QStringLiteral("Aplipack"));
        QCOMPARE(embaladora.clientes(), 1);
        QVERIFY2(m_avisos.isEmpty(), qPrintable(m_avisos.join(QLatin1Char('\n'))));
        QTRY_COMPARE(janela.edtprogresso->text(),
                     QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack..."));

        linesim::Caixa exemplo;
        exemplo.idAlfa = QStringLiteral("ABC1234");
        exemplo.codigoProduto = 123;
        exemplo.pecas = 12;
        exemplo.pesoKg = 12.34;
        const Entrega aceita{QStringLiteral("000000123") + QStringLiteral("0000004567") +
                                 QStringLiteral("R1012%") + QStringLiteral("12340") + QStringLiteral("g"),
                             QString()};
        embaladora.enviarCaixa(exemplo);
        QTRY_COMPARE(m_entregas.size(), 1);
        QCOMPARE(m_entregas.at(0), aceita);
        QCOMPARE(thread->vLinhaProducao, 2);

        // Several messages in one read are taken one by one: the same message again is the same
        // box, "NO LEIDO" twice is one failed box.
        linesim::Caixa desconhecida = exemplo;
        desconhecida.idAlfa = QStringLiteral("ZZZ9999");
        embaladora.enviar((linesim::mensagemEmbaladora(exemplo) + linesim::mensagemNaoLido() +
                           linesim::mensagemNaoLido() + linesim::mensagemEmbaladora(desconhecida))
                              .toLatin1());
        QTRY_COMPARE(m_entregas.size(), 3);
        // After another message, the first one is a new box again.
        embaladora.enviarCaixa(exemplo);
        QTRY_COMPARE(m_entregas.size(), 4);
        const QList<Entrega> esperadas{aceita, {QString(), ERROR_0023}, {QString(), ERROR_0004}, aceita};
        QCOMPARE(m_entregas, esperadas);

        // Product 123 has no order: each of its readings is a rejected box of its own.
        QTRY_COMPARE(mensagens(), (QStringList{ERROR_0006, ERROR_0023, ERROR_0004, ERROR_0006}));

        // A machine that restarts is connected to again and read on.
        embaladora.derrubarClientes();
        QTRY_COMPARE(embaladora.clientes(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(embaladora.clientes(), 1,
                                  3 * TAquisicaoEquipamentos::kIntervaloReconexaoMs);
        embaladora.enviarCaixa(desconhecida);
        QTRY_COMPARE(m_entregas.size(), 5);
        QCOMPARE(m_entregas.at(4), (Entrega{QString(), ERROR_0004}));
    }

    void packingMachineMessagesWithFieldsThatAreNoNumberAreRejectedBoxes() {
        linesim::Embaladora embaladora;
        QVERIFY(embaladora.escutar());
        definirPorta(2, embaladora.porta());
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 02"));
        QVERIFY(iniciar(janela));
        QTRY_COMPARE(embaladora.clientes(), 1);

        // Product 1003 of the packing machine's line: 10 pieces, 19 kg.
        const auto caixa = [](qint64 preEtiqueta) {
            linesim::Caixa c;
            c.preEtiqueta = preEtiqueta;
            c.idAlfa = QStringLiteral("A%1").arg(preEtiqueta);
            c.codigoProduto = 1003;
            c.pecas = 10;
            c.pesoKg = 19;
            return c;
        };
        // The message of the unused pre-label 100018 (positions from 1: product 11-16, pieces
        // 17-19, weight 21-25) with one field changed.
        const auto com = [&](int posicao, const QString& campo) {
            return linesim::mensagemEmbaladora(caixa(100018)).replace(posicao - 1, campo.size(), campo);
        };
        const QString letraNoProduto = com(11, QStringLiteral("00X003"));
        const QString letraNasPecas = com(17, QStringLiteral("0X0"));
        const QString letraNoPeso = com(21, QStringLiteral("19.X0"));
        const QString semPeso = linesim::mensagemEmbaladora(caixa(100018)).left(19) + QStringLiteral("\r\n");
        const QString embaralhada = linesim::embaralhar(linesim::mensagemEmbaladora(caixa(100018)));
        const auto gravada = [](const QString& mensagem) { return mensagem.trimmed(); };
        rejeitaCadaUmaELeAProxima(
            janela,
            {
                {"letter in the product", letraNoProduto.toLatin1(), ERROR_0001, gravada(letraNoProduto)},
                {"letter in the pieces", letraNasPecas.toLatin1(), ERROR_0010, gravada(letraNasPecas)},
                {"letter in the weight", letraNoPeso.toLatin1(), ERROR_0002, gravada(letraNoPeso)},
                {"no weight", semPeso.toLatin1(), ERROR_0002, gravada(semPeso)},
                {"garbled", embaralhada.toLatin1(), ERROR_0001, gravada(embaralhada)},
            },
            [&embaladora](const QByteArray& bytes) { embaladora.enviar(bytes); },
            [&caixa](int i) { return linesim::mensagemEmbaladora(caixa(100013 + i)).toLatin1(); });
    }

    void lineEquipmentReadingsWithPartsThatAreNoNumberAreRejectedBoxes() {
        const quint16 porta = portaLivre();
        definirPorta(3, porta);
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 03"));
        QVERIFY(iniciar(janela));
        linesim::EquipamentoLinha equipamento;
        QVERIFY(equipamento.conectar(QStringLiteral("127.0.0.1"), porta));

        // The reading of the unused pre-label 100006 with one part changed.
        const QString boa = linesim::leituraDaCaixa(caixaDemo(100006));
        const auto com = [&boa](int inicio, const QString& parte) {
            return QString(boa).replace(inicio, parte.size(), parte);
        };
        const QList<EntradaRuim> entradas{
            {"garbled", linesim::embaralhar(boa).toLatin1(), ERROR_0001, linesim::embaralhar(boa)},
            {"letter in the pre-label", com(15, QStringLiteral("X")).toLatin1(), ERROR_0001,
             com(15, QStringLiteral("X"))},
            {"letter in the pieces", com(22, QStringLiteral("1X")).toLatin1(), ERROR_0010,
             com(22, QStringLiteral("1X"))},
            {"letter in the weight", com(26, QStringLiteral("X")).toLatin1(), ERROR_0002,
             com(26, QStringLiteral("X"))},
        };
        // Each reading is sent once the one before was answered: the pause ends it.
        const auto enviar = [&equipamento](const QByteArray& bytes) {
            const qsizetype respondidas = equipamento.respostas().size();
            equipamento.enviar(bytes);
            QTRY_VERIFY(equipamento.respostas().size() > respondidas);
        };
        rejeitaCadaUmaELeAProxima(janela, entradas, enviar, [](int i) {
            return linesim::leituraDaCaixa(caixaDemo(100001 + i)).toLatin1();
        });
        // Every box was answered, in order.
        QTRY_COMPARE(equipamento.respostas().size(), 2 * entradas.size());
        for (qsizetype i = 0; i < entradas.size(); ++i) {
            QCOMPARE(equipamento.respostas().at(2 * i), QStringLiteral("400: ") + entradas.at(i).erro);
            QCOMPARE(equipamento.respostas().at(2 * i + 1), QStringLiteral("200: Transação OK"));
        }
    }

    void aReadingCutShortByTheEquipmentClosingIsStillABox() {
        const quint16 porta = portaLivre();
        definirPorta(3, porta);
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 03"));
        QVERIFY(iniciar(janela));
        // The reading has no terminator, and the equipment closes before the pause that would end it.
        const QString leitura = linesim::leituraDaCaixa(caixaDemo());
        {
            QTcpSocket equipamento;
            equipamento.connectToHost(QStringLiteral("127.0.0.1"), porta);
            QVERIFY(equipamento.waitForConnected(3000));
            equipamento.write(leitura.toLatin1());
            equipamento.disconnectFromHost();
            if (equipamento.state() != QAbstractSocket::UnconnectedState)
                QVERIFY(equipamento.waitForDisconnected(3000));
        }
        QTRY_COMPARE(m_entregas.size(), 1);
        QCOMPARE(m_entregas.at(0), (Entrega{leitura, QString()}));
        QTRY_COMPARE(registros().rows.size(), size_t(1));
        QCOMPARE(registros().rows[0][1].asString(), leitura);
        QCOMPARE(registros().rows[0][2].asString(), QStringLiteral("Gerado Lote Entrada"));
        // Nobody to answer; the station reads on.
        QTRY_VERIFY(
            janela.mmMonitorar->toPlainText().contains(QString::fromUtf8("Resposta não enviada: 200")));
        linesim::EquipamentoLinha seguinte;
        QVERIFY(seguinte.conectar(QStringLiteral("127.0.0.1"), porta));
        seguinte.enviarCaixa(caixaDemo(100002));
        QTRY_COMPARE(seguinte.respostas(), QStringList{QStringLiteral("200: Transação OK")});
    }

    void aFullMessageQueueReportsEveryMessageItDrops() {
        // The oldest go first, each reported once with its text; the rest stay in order.
        TFilaMensagens fila;
        QStringList descartadas;
        fila.setAvisoDescarte([&descartadas](const QString& mensagem) { descartadas << mensagem; });
        const int excesso = 3;
        for (int i = 0; i < excesso; ++i)
            QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("equipment message dropped, queue full: \"M%1\"").arg(i)));
        for (int i = 0; i < static_cast<int>(TFilaMensagens::kMaximo) + excesso; ++i)
            fila.acrescentar(QStringLiteral("M%1").arg(i));
        QCOMPARE(descartadas, (QStringList{"M0", "M1", "M2"}));
        for (int i = excesso; i < static_cast<int>(TFilaMensagens::kMaximo) + excesso; ++i)
            QCOMPARE(fila.retirar(), std::optional<QString>(QStringLiteral("M%1").arg(i)));
        QCOMPARE(fila.retirar(), std::nullopt);

        // A station's queue reports to its window's log. (Stopped, so that no thread takes them.)
        definirPorta(3, portaLivre());
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 03"));
        QVERIFY(iniciar(janela));
        pararEsperando(janela);
        QTest::ignoreMessage(QtWarningMsg, "equipment message dropped, queue full: \"ERRO1 primeira\"");
        janela.ssServerAutomatizacaoClientRead(QStringLiteral("ERRO1 primeira"));
        for (std::size_t i = 0; i < TFilaMensagens::kMaximo; ++i)
            janela.ssServerAutomatizacaoClientRead(QStringLiteral("ERRO1"));
        QVERIFY(janela.mmMonitorar->toPlainText().contains(
            QStringLiteral("Mensagem do equipamento descartada (fila cheia): ERRO1 primeira")));
    }

    void lineEquipmentReadingsErrorsAndAnswers() {
        const quint16 porta = portaLivre();
        definirPorta(3, porta);
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 03"));
        QVERIFY(iniciar(janela));
        QVERIFY2(m_avisos.isEmpty(), qPrintable(m_avisos.join(QLatin1Char('\n'))));
        linesim::EquipamentoLinha equipamento;
        QVERIFY(equipamento.conectar(QStringLiteral("127.0.0.1"), porta));

        // The same reading twice running is one box, with no answer for the second.
        linesim::Caixa duasVezes = caixaDemo();
        duasVezes.falha = QStringLiteral("twice");
        equipamento.enviarCaixa(duasVezes);
        // Both sent, and the pause after the second one that ends it.
        QTest::qWait(linesim::EquipamentoLinha::kPausaEntreMensagensMs +
                     3 * peripherals::TMontadorMensagens::kSilencioMs);
        linesim::Caixa erro3 = caixaDemo();
        erro3.falha = QStringLiteral("erro3");
        equipamento.enviarCaixa(erro3);
        QTRY_COMPARE(m_entregas.size(), 2);
        QCOMPARE(m_entregas.at(0), (Entrega{linesim::leituraDaCaixa(caixaDemo()), QString()}));
        QCOMPARE(m_entregas.at(1), (Entrega{QStringLiteral("ERRO3"), ERROR_0026}));
        QTRY_COMPARE(equipamento.respostas(), (QStringList{QStringLiteral("200: Transação OK"),
                                                           QStringLiteral("400: ") + ERROR_0026}));
        // The box is recorded on its pre-label's line, the equipment error on the station's line.
        const db::ResultSet gravados = registros();
        QCOMPARE(gravados.rows.size(), size_t(2));
        QCOMPARE(gravados.rows[0][0].asInteger(), 1);
        QCOMPARE(gravados.rows[0][2].asString(), QStringLiteral("Gerado Lote Entrada"));
        QCOMPARE(gravados.rows[1][0].asInteger(), 1);
        QCOMPARE(gravados.rows[1][1].asString(), QStringLiteral("ERRO3"));
        QCOMPARE(gravados.rows[1][2].asString(), ERROR_0026);

        // Equipment that drops its connection and comes back is served again.
        equipamento.desconectar();
        QVERIFY(equipamento.conectar(QStringLiteral("127.0.0.1"), porta));
        linesim::Caixa erro1 = caixaDemo(100002);
        erro1.falha = QStringLiteral("erro1");
        equipamento.enviarCaixa(erro1);
        QTRY_COMPARE(m_entregas.size(), 3);
        QCOMPARE(m_entregas.at(2).erro, ERROR_0024);
        QTRY_COMPARE(equipamento.respostas().size(), 3);
        QCOMPARE(equipamento.respostas().at(2), QStringLiteral("400: ") + ERROR_0024);
    }

    // Equipment that sends its next box before its answer: readings that arrive in one read are
    // boxes of their own, each answered; text that is no whole reading stays one message.
    void readingsThatArriveTogetherAreBoxesOfTheirOwn() {
        const quint16 porta = portaLivre();
        definirPorta(3, porta);
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 03"));
        QVERIFY(iniciar(janela));
        linesim::EquipamentoLinha equipamento;
        QVERIFY(equipamento.conectar(QStringLiteral("127.0.0.1"), porta));
        const QString primeira = linesim::leituraDaCaixa(caixaDemo(100001));
        const QString segunda = linesim::leituraDaCaixa(caixaDemo(100002));
        equipamento.enviar((primeira + segunda + QStringLiteral("ERRO2")).toLatin1());
        QTRY_COMPARE(m_entregas.size(), 3);
        QCOMPARE(m_entregas.at(0), (Entrega{primeira, QString()}));
        QCOMPARE(m_entregas.at(1), (Entrega{segunda, QString()}));
        QCOMPARE(m_entregas.at(2), (Entrega{QStringLiteral("ERRO2"), ERROR_0025}));
        QTRY_COMPARE(equipamento.respostas().join(QString()),
                     QStringLiteral("200: Transação OK200: Transação OK400: ") + ERROR_0025);

        const QStringList separadas = separarLeiturasJuntas(QStringLiteral("ERRO1") + primeira);
        QCOMPARE(separadas, QStringList{QStringLiteral("ERRO1") + primeira});
        QCOMPARE(separarLeiturasJuntas(primeira.chopped(1)), QStringList{primeira.chopped(1)});
    }

    void binaryAndOversizedEquipmentMessagesAreRecordedAndTheStationReadsOn() {
        const quint16 porta = portaLivre();
        definirPorta(3, porta);
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 03"));
        QVERIFY(iniciar(janela));
        linesim::EquipamentoLinha equipamento;
        QVERIFY(equipamento.conectar(QStringLiteral("127.0.0.1"), porta));
        // Every byte but the line breaks that end a message.
        QByteArray binario("ERRO3");
        for (int i = 0; i < 1500; ++i)
            binario.append(i % 256 == '\r' || i % 256 == '\n' ? '\0' : static_cast<char>(i % 256));
        equipamento.enviar(binario);
        QTRY_COMPARE(m_entregas.size(), 1);
        QCOMPARE(m_entregas.at(0).erro, ERROR_0026);
        QTRY_COMPARE(equipamento.respostas(), QStringList{QStringLiteral("400: ") + ERROR_0026});
        const db::ResultSet rejeitada = registros();
        QCOMPARE(rejeitada.rows.size(), size_t(1));
        const QString gravada = rejeitada.rows[0][1].asString();
        QCOMPARE(gravada.size(), records::kTamanhoStringPlc); // cut to its column, not a failed record
        QVERIFY(gravada.startsWith(QStringLiteral("ERRO3")));
        // The station reads on.
        equipamento.enviarCaixa(caixaDemo());
        QTRY_COMPARE(m_entregas.size(), 2);
        QCOMPARE(m_entregas.at(1), (Entrega{linesim::leituraDaCaixa(caixaDemo()), QString()}));
        QVERIFY(janela.emExecucao());
    }

    void onlyTheLinesEquipmentHostIsServed() {
        // The line's equipment is 127.0.0.2 (a loopback address of its own); anything else on the
        // machine connects from 127.0.0.1.
        const quint16 porta = portaLivre();
        executar(QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = %1, "
                                "host_automatizacao = '127.0.0.2' where id_linha_producao = 3")
                     .arg(porta));
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 03"));
        QVERIFY(iniciar(janela));
        QTcpSocket daLinha;
        QVERIFY(daLinha.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        daLinha.connectToHost(QStringLiteral("127.0.0.1"), porta);
        QVERIFY(daLinha.waitForConnected(3000));

        linesim::EquipamentoLinha intruso;
        intruso.conectar(QStringLiteral("127.0.0.1"), porta, 1000);
        intruso.enviarCaixa(caixaDemo(100002));
        QTRY_VERIFY(
            janela.mmMonitorar->toPlainText().contains(QStringLiteral("Conexão recusada de 127.0.0.1")));
        intruso.desconectar();

        daLinha.write(linesim::leituraDaCaixa(caixaDemo(100001)).toLatin1());
        QTRY_COMPARE(m_entregas.size(), 1);
        QCOMPARE(m_entregas.at(0), (Entrega{linesim::leituraDaCaixa(caixaDemo(100001)), QString()}));
        daLinha.write("ERRO4");
        QTRY_COMPARE(m_entregas.size(), 2);
        // Answers carry no terminator: both arrive as one stream, in order.
        QByteArray recebido;
        QTRY_VERIFY(
            (daLinha.waitForReadyRead(10), recebido += daLinha.readAll(),
             recebido.size() >=
                 common::toCodePage1252(QStringLiteral("200: Transação OK400: ") + ERROR_0027).size()));
        QCOMPARE(common::fromCodePage1252(recebido), QStringLiteral("200: Transação OK400: ") + ERROR_0027);
    }

    void aBusyLineEquipmentPortWarnsAndTheStationStillRuns() {
        QTcpServer ocupante;
        QVERIFY(ocupante.listen(QHostAddress::Any, 0));
        definirPorta(3, ocupante.serverPort());
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 03"));
        TThreadLeitura* thread = iniciar(janela);
        QVERIFY(thread);
        QCOMPARE(m_avisos.size(), 2);
        QCOMPARE(m_avisos.at(0), kAdvertencia);
        QVERIFY2(
            m_avisos.at(1).startsWith(QString::fromUtf8("Não foi possível abrir a porta de comunicação \"")),
            qPrintable(m_avisos.at(1)));
        QVERIFY(janela.emExecucao());
        QTRY_COMPARE(janela.edtprogresso->text(), QStringLiteral("ERP Disponível - Aguardando..."));
        QVERIFY(thread->isRunning());
    }

    void readerAndNetworkScaleMakeReadingsAndFailedBoxes() {
        linesim::DispositivoSerial leitor;
        linesim::BalancaRede balanca;
        prepararBalancaLeitor(leitor, balanca, 700);
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 04"));
        QVERIFY(iniciar(janela));
        QVERIFY2(m_avisos.isEmpty(), qPrintable(m_avisos.join(QLatin1Char('\n'))));
        QTRY_COMPARE(balanca.clientes(), 1);

        // The last weight of the window counts.
        balanca.transmitir(5.2, 20);
        aguardarProximoTurno(janela);
        const QString pacote = linesim::pacoteLeitor(caixaDemo());
        leitor.enviar(pacote.toLatin1() + "\r\n");
        QTimer::singleShot(250, &balanca, [&balanca] { balanca.transmitir(5.4, 20); });
        QTRY_COMPARE_WITH_TIMEOUT(m_entregas.size(), 1, 5000);
        QCOMPARE(m_entregas.at(0), (Entrega{pacote + QStringLiteral("5400g"), QString()}));

        // A scale that restarts is connected to again and weighs on.
        balanca.derrubarClientes();
        QTRY_COMPARE(balanca.clientes(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(balanca.clientes(), 1, 3 * TAquisicaoEquipamentos::kIntervaloReconexaoMs);

        // Frames that come cut into pieces are put together again, each piece read once.
        balanca.parar();
        const QByteArray quadro = linesim::quadroBalanca(6.1);
        int pedaco = 0;
        QTimer cortes;
        QObject::connect(&cortes, &QTimer::timeout, &balanca,
                         [&] { balanca.enviar(pedaco++ % 2 ? quadro.mid(5) : quadro.left(5)); });
        cortes.start(10);
        aguardarProximoTurno(janela);
        leitor.enviar(pacote.toLatin1() + "\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(m_entregas.size(), 2, 5000);
        QCOMPARE(m_entregas.at(1), (Entrega{pacote + QStringLiteral("6100g"), QString()}));
        cortes.stop();

        // A packet of the wrong size is one failed box; the station reads on.
        aguardarProximoTurno(janela);
        const QString curto = pacote.left(24);
        leitor.enviar(curto.toLatin1() + "\r\n");
        QTRY_COMPARE(m_entregas.size(), 3);
        QCOMPARE(m_entregas.at(2), (Entrega{QString(29, QLatin1Char('0')) + QLatin1Char('g'),
                                            ERROR_0019 + QStringLiteral(": ") + curto}));

        // So is an oversized one; its record keeps as much of it as its column takes.
        aguardarProximoTurno(janela);
        const QString longo(3000, QLatin1Char('9'));
        leitor.enviar(longo.toLatin1() + "\r\n");
        QTRY_COMPARE(m_entregas.size(), 4);
        QCOMPARE(m_entregas.at(3).erro, ERROR_0019 + QStringLiteral(": ") + longo);

        // A pre-label that does not exist: the reading is the packet alone.
        aguardarProximoTurno(janela);
        const QString semPreEtiqueta = linesim::pacoteLeitor(caixaDemo(999999));
        leitor.enviar(semPreEtiqueta.toLatin1() + "\r\n");
        QTRY_COMPARE(m_entregas.size(), 5);
        QCOMPARE(m_entregas.at(4), (Entrega{semPreEtiqueta, ERROR_0004}));

        // The two weighed boxes are light for their product (10 kg at least).
        // (The reading is announced before its record is written.)
        QTRY_COMPARE(registros().rows.size(), size_t(5));
        const db::ResultSet rejeitadas = registros();
        QCOMPARE(rejeitadas.rows[0][2].asString(), ERROR_0008);
        QCOMPARE(rejeitadas.rows[1][2].asString(), ERROR_0008);
        QCOMPARE(rejeitadas.rows[2][2].asString(), ERROR_0019 + QStringLiteral(": ") + curto);
        QCOMPARE(rejeitadas.rows[3][2].asString().size(), records::kTamanhoMensagemErro);
        QCOMPARE(rejeitadas.rows[4][2].asString(), ERROR_0004);
        QVERIFY(janela.emExecucao());
    }

    void aSilentScaleFailsTheBoxAndAStopDuringTheWeighingStillEndsIt() {
        linesim::DispositivoSerial leitor;
        linesim::BalancaRede balanca;
        prepararBalancaLeitor(leitor, balanca, 600);
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 04"));
        QPointer<TThreadLeitura> thread = iniciar(janela);
        QVERIFY(thread);
        QTRY_COMPARE(balanca.clientes(), 1);

        aguardarProximoTurno(*m_estacao->janela);
        const QString pacote = linesim::pacoteLeitor(caixaDemo());
        leitor.enviar(pacote.toLatin1() + "\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(m_entregas.size(), 1, 5000);
        QCOMPARE(m_entregas.at(0), (Entrega{pacote, ERROR_0002}));

        // Stop while weighing: the window runs to its end, no weight after the stop counts.
        aguardarProximoTurno(janela);
        balanca.transmitir(7.5, 20);
        leitor.enviar(linesim::pacoteLeitor(caixaDemo(100002)).toLatin1() + "\r\n");
        QTRY_VERIFY(thread && thread->pesagemAtiva);
        janela.btnInicio->click();
        QCOMPARE(janela.edtprogresso->text(), QStringLiteral("Parado"));
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 5000);
        QCOMPARE(m_entregas.size(), 2);
        QCOMPARE(m_entregas.at(1), (Entrega{linesim::pacoteLeitor(caixaDemo(100002)), ERROR_0002}));
        QCOMPARE(registros().rows.size(), size_t(2));
    }

    void readerPacketsWithFieldsThatAreNoNumberAreRejectedBoxes() {
        linesim::DispositivoSerial leitor;
        linesim::BalancaRede balanca;
        prepararBalancaLeitor(leitor, balanca, 300);
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 04"));
        QVERIFY(iniciar(janela));
        QTRY_COMPARE(balanca.clientes(), 1);
        balanca.transmitir(12.34, 20);

        // The packet of the unused pre-label 100006 with one field changed. A packet whose box
        // field names no pre-label is not weighed; the others are, and keep their weight.
        const QString boa = linesim::pacoteLeitor(caixaDemo(100006));
        const auto com = [&boa](int inicio, const QString& campo) {
            return QString(boa).replace(inicio, campo.size(), campo);
        };
        const QString pesada = QStringLiteral("12340g");
        const QString letraNaCaixa = com(15, QStringLiteral("X"));
        const QString caixaEmBranco = com(9, QString(10, QLatin1Char(' ')));
        const QString letraNoProduto = com(6, QStringLiteral("X"));
        const QString letraNasPecas = com(22, QStringLiteral("1X"));
        rejeitaCadaUmaELeAProxima(
            janela,
            {
                {"letter in the pre-label", letraNaCaixa.toLatin1(), ERROR_0001, letraNaCaixa},
                {"blank pre-label", caixaEmBranco.toLatin1(), ERROR_0001, caixaEmBranco},
                {"letter in the product", letraNoProduto.toLatin1(), ERROR_0001, letraNoProduto + pesada},
                {"letter in the pieces", letraNasPecas.toLatin1(), ERROR_0010, letraNasPecas + pesada},
            },
            [this, &janela, &leitor](const QByteArray& pacote) {
                aguardarProximoTurno(janela);
                leitor.enviar(pacote + "\r\n");
            },
            [](int i) { return linesim::pacoteLeitor(caixaDemo(100001 + i)).toLatin1(); });
    }

    void theDefaultSerialScaleIsOpenedOnItsListEntry() {
        // Two serial scales: the default one (item 1) and a spare one (item 2), both sending.
        linesim::DispositivoSerial leitor;
        linesim::DispositivoSerial padrao;
        linesim::DispositivoSerial reserva;
        QVERIFY(leitor.valido() && padrao.valido() && reserva.valido());
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_leitor = '%1'")
                     .arg(leitor.caminho()));
        executar(
            QStringLiteral("update zolta_pcp.parametro_balanca_item set comunicacao = 'S', porta = '%1', "
                           "bits_segundos = 9600, bits_dados = 8, bits_parada = 1, paridade = 'Nenhum' "
                           "where id_parametro_balanca_item = 1")
                .arg(padrao.caminho()));
        executar(QStringLiteral("update zolta_pcp.parametro_balanca_item set porta = '%1' where "
                                "id_parametro_balanca_item = 2")
                     .arg(reserva.caminho()));
        executar(QStringLiteral("update zolta_pcp.linha_producao set timeout_pesagem = 400"));
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 04"));
        QVERIFY(iniciar(janela));
        QVERIFY2(m_avisos.isEmpty(), qPrintable(m_avisos.join(QLatin1Char('\n'))));
        QVERIFY(!peripherals::PortaSerialExiste(padrao.caminho())); // held by the station
        QVERIFY(peripherals::PortaSerialExiste(reserva.caminho())); // left closed

        padrao.transmitir(linesim::quadroBalanca(5.4), 20);
        reserva.transmitir(linesim::quadroBalanca(9.9), 20);
        aguardarProximoTurno(janela);
        const QString pacote = linesim::pacoteLeitor(caixaDemo());
        leitor.enviar(pacote.toLatin1() + "\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(m_entregas.size(), 1, 5000);
        QCOMPARE(m_entregas.at(0), (Entrega{pacote + QStringLiteral("5400g"), QString()}));
    }

    void todasRunsThePackingMachineOfTheUsersFirstSuchLineElseTheScale() {
        linesim::Embaladora embaladora;
        QVERIFY(embaladora.escutar());
        definirPorta(2, embaladora.porta());
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("TODAS"));
        TThreadLeitura* thread = iniciar(janela);
        QVERIFY(thread);
        QCOMPARE(thread->vEsteira, QStringLiteral("Aplipack"));
        QCOMPARE(embaladora.clientes(), 1);
        QTRY_COMPARE(janela.edtprogresso->text(),
                     QStringLiteral("ERP Disponível - Aguardando Retorno Server Aplipack..."));
        pararEsperando(janela);

        // Without a packing-machine line of the user, "TODAS" weighs with the scale and the reader.
        m_estacao.reset();
        m_estacao = std::make_unique<StationFixture>(m_plant);
        linesim::DispositivoSerial leitor;
        linesim::BalancaRede balanca;
        prepararBalancaLeitor(leitor, balanca, 500);
        executar(QStringLiteral("delete from zolta_pcp.usuario_linha_producao where id_linha_producao = 2"));
        TF_ProducaoAutomatizada& outra = abrir(QStringLiteral("TODAS"));
        thread = iniciar(outra);
        QVERIFY(thread);
        QVERIFY(thread->vEsteira.isEmpty());
        QTRY_COMPARE(balanca.clientes(), 1);
        QTRY_COMPARE(outra.edtprogresso->text(), QStringLiteral("ERP Disponível - Aguardando..."));
        QVERIFY2(m_avisos.isEmpty(), qPrintable(m_avisos.join(QLatin1Char('\n'))));
    }

    // "TODAS" prints error labels but has no error layout: a box whose pre-label (and so its line)
    // is unknown gets its record and no error label, and nothing waits for an operator.
    void onTodasABoxOfNoKnownLineIsRejectedWithoutAnErrorLabel() {
        linesim::Embaladora embaladora;
        QVERIFY(embaladora.escutar());
        definirPorta(2, embaladora.porta());
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("TODAS"));
        QVERIFY(iniciar(janela));
        QTRY_COMPARE(embaladora.clientes(), 1);
        std::unique_ptr<ModalAnswer> mensagens = std::make_unique<ModalAnswer>([this](QWidget* aberta) {
            m_avisos << aberta->windowTitle();
            aberta->close();
        });
        linesim::Caixa caixa;
        caixa.preEtiqueta = 100018;
        caixa.idAlfa = QStringLiteral("ZZZ9999");
        caixa.codigoProduto = 1003;
        caixa.pecas = 10;
        caixa.pesoKg = 19;
        embaladora.enviar(linesim::mensagemEmbaladora(caixa).toLatin1());
        QTRY_VERIFY(registros().rows.size() == 1);
        QCOMPARE(registros().rows.back()[2].asString(), ERROR_0004);
        QTRY_VERIFY(janela.mmMonitorar->toPlainText().contains(
            QStringLiteral("não impressa: a linha não tem layout de etiqueta de erro")));
        // The next box of the line is stocked.
        caixa.idAlfa = QStringLiteral("A100018");
        embaladora.enviar(linesim::mensagemEmbaladora(caixa).toLatin1());
        QTRY_VERIFY(registros().rows.size() == 2);
        QCOMPARE(registros().rows.back()[2].asString(), QStringLiteral("Gerado Lote Entrada"));
        QVERIFY2(m_avisos.isEmpty(), qPrintable(m_avisos.join(QLatin1Char('\n'))));
    }

    void aWorkstationWithoutScalesOrSerialPortRefusesTheStart_data() {
        QTest::addColumn<QString>("alteracao");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("no default scale")
            << "update zolta_pcp.parametro_balanca_item set padrao = 0"
            << QString::fromUtf8("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.");
        QTest::newRow("no serial port")
            << "update zolta_pcp.parametro_balanca set terminal_sem_porta_serial = 1"
            << QString::fromUtf8("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.");
    }
    void aWorkstationWithoutScalesOrSerialPortRefusesTheStart() {
        QFETCH(QString, alteracao);
        QFETCH(QString, aviso);
        executar(alteracao);
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 04"));
        janela.btnInicio->click();
        QCOMPARE(m_avisos.size(), 2);
        QCOMPARE(m_avisos.at(1), aviso);
        QVERIFY(!janela.emExecucao());
        QVERIFY(!janela.threadAtual());
        QCOMPARE(janela.btnInicio->text(), QStringLiteral("Iniciar"));
    }

    void aCloseDuringTheSetUpWaitsForItAndStartsNothing() {
        // No packing machine answers: the set-up waits for the connection, with events running.
        definirPorta(2, portaLivre());
        TF_ProducaoAutomatizada& janela = abrir(QStringLiteral("LINHA 02"));
        QPointer<TF_ProducaoAutomatizada> vigia = &janela;
        janela.setAttribute(Qt::WA_DeleteOnClose);
        int pedidosDeInicio = 0;
        QTimer::singleShot(100, &janela, [&janela, &pedidosDeInicio] {
            janela.btnInicio->click(); // a second press while the first one sets up
            ++pedidosDeInicio;
            janela.close();
        });
        janela.btnInicio->click();
        QCOMPARE(pedidosDeInicio, 1);
        QVERIFY(vigia); // still there while its own set-up ran
        QVERIFY(!janela.threadAtual());
        QVERIFY(!janela.emExecucao());
        QTRY_VERIFY(vigia.isNull());  // and closed once it was over
        QCOMPARE(m_avisos.size(), 2); // the machine that did not answer, once
    }

    void aNetworkScaleStreamKeepsItsPiecesInOrder() {
        m_estacao->abrir(true);
        TF_ProducaoAutomatizada& janela = *m_estacao->janela;
        QBuffer pedaco;
        for (const QByteArray& parte : {QByteArray("\x02S 00054"), QByteArray("00 kg\x03\r\n")}) {
            pedaco.close();
            pedaco.setData(parte);
            pedaco.open(QIODevice::ReadOnly);
            janela.ssClientBalancaRead(&pedaco);
        }
        QCOMPARE(janela.retornos->vRetornossClientBalanca.retirar(),
                 QStringLiteral("\x02S 0005400 kg\x03\r\n"));
        // A scale nobody weighs with keeps only the newest part of its stream.
        const QByteArray longo(TF_ProducaoAutomatizada::kLimiteFluxoBalanca + 10, 'x');
        pedaco.close();
        pedaco.setData(longo + "END");
        pedaco.open(QIODevice::ReadOnly);
        janela.ssClientBalancaRead(&pedaco);
        const QString guardado = janela.retornos->vRetornossClientBalanca.ler();
        QCOMPARE(guardado.size(), TF_ProducaoAutomatizada::kLimiteFluxoBalanca);
        QVERIFY(guardado.endsWith(QStringLiteral("END")));
    }
};

QTEST_MAIN(TestEquipmentAcquisition)
#include "tst_equipment_acquisition.moc"
