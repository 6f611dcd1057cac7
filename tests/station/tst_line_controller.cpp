// The station on the demo's controller line (line 01) against a real OPC UA server holding the
// controller's tags: the test plays the controller's side (data tags, DTR) and checks the
// handshake, the records and stock entries the boxes leave, and the set-up failures.
#include "../labels/raw_listener.h"
#include "../module/modal_answer.h"
#include "module/database_services.h"
#include "opc/ua/ua_client.h"
#include "opc_server_process.h"
#include "station/error_codes.h"
#include "station/line_controller.h"
#include "station_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kAceita = QStringLiteral("Gerado Lote Entrada");

// A reading of line 01: product 1001, the pre-label, 12 pieces, the weight in grams.
QString leituraDaCaixa(int preEtiqueta, const QString& gramas = QStringLiteral("20800")) {
    return QStringLiteral("000001001") + QString::number(preEtiqueta).rightJustified(10, QLatin1Char('0')) +
           QStringLiteral("R1012%") + gramas + QLatin1Char('g');
}

// The controller's side of the tags, over its own session.
class Controlador {
public:
    explicit Controlador(const QString& endereco)
        : m_cliente(opcua::ClientSettings{endereco.toStdString(), 3000}) {}
    bool conectar() { return m_cliente.connect().ok; }
    QString ler(const QString& tag) {
        opcua::Value valor;
        if (!m_cliente.isConnected())
            m_cliente.connect();
        if (!m_cliente.readTag(tag.toStdString(), valor))
            return QStringLiteral("(read failed)");
        const std::string* texto = std::get_if<std::string>(&valor);
        return texto ? QString::fromStdString(*texto) : QString();
    }
    void escrever(const QString& tag, const opcua::Value& valor) {
        if (!m_cliente.isConnected())
            m_cliente.connect();
        const opcua::CallResult r = m_cliente.writeTag(tag.toStdString(), valor);
        QVERIFY2(r.ok, r.error.c_str());
    }
    // The reading's character codes in the data tags (the rest empty); `trocas` puts other values
    // in some of them.
    void carregar(const QString& leitura, const QMap<int, opcua::Value>& trocas = {}) {
        for (int n = 0; n < 32; ++n) {
            opcua::Value valor = n < leitura.size() ? opcua::Value(int32_t(leitura.at(n).unicode()))
                                                    : opcua::Value(std::string());
            escrever(QStringLiteral("Linha01.Dados[%1]").arg(n), trocas.value(n, valor));
        }
    }
    void levantarDtr() { escrever(QStringLiteral("Linha01.DTR"), std::string("1")); }
    std::optional<bool> flag(const QString& tag) {
        opcua::Value valor;
        if (!m_cliente.readTag(tag.toStdString(), valor))
            return std::nullopt;
        const bool* b = std::get_if<bool>(&valor);
        return b ? std::optional<bool>(*b) : std::nullopt;
    }
    QString dsr() { return ler(QStringLiteral("Linha01.DSR")); }
    QString dtr() { return ler(QStringLiteral("Linha01.DTR")); }

private:
    opcua::UaClient m_cliente;
};

} // namespace

class TestLineController : public QObject {
    Q_OBJECT

    opctest::ServidorOpc m_servidor{QStringLiteral(OPC_TEST_DIR)};
    DemoPlant m_plant;
    std::unique_ptr<StationFixture> m_estacao;
    std::unique_ptr<RawListener> m_impressora;
    std::unique_ptr<Controlador> m_controlador;
    QStringList m_avisos;
    std::unique_ptr<ModalAnswer> m_respostaAvisos;

    void executar(const QString& sql) { m_estacao->host().execute(sql); }
    db::Value valor(const QString& sql, const QString& mensagem = QString()) {
        std::vector<db::BoundParameter> parametros;
        if (!mensagem.isNull())
            parametros.push_back({QStringLiteral("mensagem"), db::Value(mensagem)});
        const db::ResultSet linhas = m_estacao->host().execute(sql, parametros);
        return linhas.rows.empty() ? db::Value() : linhas.rows[0][0];
    }
    int registros(const QString& mensagem) {
        return static_cast<int>(
            valor(QStringLiteral(
                      "select count(*) from zolta_pcp.producao_automatica where mensagem_erro = :mensagem"),
                  mensagem)
                .asInteger());
    }
    station::TF_ProducaoAutomatizada& janela() { return *m_estacao->janela; }

    // Opens the station on line 01 and presses start; true when it runs.
    bool iniciar(const station::TFabricaAquisicao& fabrica = {}) {
        station::TF_ProducaoAutomatizada& j = m_estacao->abrir(true);
        if (fabrica)
            j.setFabricaAquisicao(fabrica);
        j.DBLookupComboBox1->setCurrentIndex(j.DBLookupComboBox1->findData(1));
        j.btnInicio->click();
        return j.emExecucao();
    }
    void parar() {
        if (!m_estacao || !m_estacao->janela)
            return;
        QPointer<station::TThreadLeitura> thread = janela().threadAtual();
        if (janela().emExecucao())
            janela().btnInicio->click();
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    }
    // Raises DTR over the reading and waits until the station took it and is available again.
    bool caixa(const QString& leitura, const QMap<int, opcua::Value>& trocas = {}) {
        const int antes = static_cast<int>(
            valor(QStringLiteral("select count(*) from zolta_pcp.producao_automatica")).asInteger());
        m_controlador->carregar(leitura, trocas);
        m_controlador->levantarDtr();
        return QTest::qWaitFor(
            [&] {
                return valor(QStringLiteral("select count(*) from zolta_pcp.producao_automatica"))
                               .asInteger() > antes &&
                       m_controlador->dtr() == QLatin1String("0") &&
                       m_controlador->dsr() == QLatin1String("1");
            },
            10000);
    }

private slots:
    void initTestCase() {
        qputenv("ClientName", "ESTACAO-TESTE");
        const QString falta = m_servidor.faltando();
        QVERIFY2(falta.isEmpty(), qPrintable(falta));
        QVERIFY(m_servidor.iniciar());
        shell::CarregarModulo();
    }
    void cleanupTestCase() {
        shell::LiberarModulo();
        m_servidor.parar();
    }
    void init() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        m_impressora = std::make_unique<RawListener>();
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = '%1', "
                                "plc_tag_server = '%2'")
                     .arg(m_impressora->url(), m_servidor.endereco()));
        m_controlador = std::make_unique<Controlador>(m_servidor.endereco());
        QVERIFY(m_controlador->conectar());
        for (const char* tag : {"Linha01.DTR", "Linha01.DSR"})
            m_controlador->escrever(QString::fromLatin1(tag), std::string("0"));
        m_controlador->carregar(QString());
        m_avisos.clear();
        m_respostaAvisos = std::make_unique<ModalAnswer>([this](QWidget* janela) {
            if (auto* caixa = qobject_cast<QMessageBox*>(janela)) {
                m_avisos << caixa->windowTitle() + QStringLiteral(" | ") + caixa->text();
                caixa->accept();
            }
        });
    }
    void cleanup() {
        parar();
        m_respostaAvisos.reset();
        m_estacao.reset();
        m_controlador.reset();
        m_impressora.reset();
    }

    // Boxes through the whole cycle: DSR raised when the station waits, DTR "1" over the data
    // tags gives a stock entry with its record and label, the handshake reset; the same data raised
    // again is no box; a data tag that is no character code fails its box with what came before.
    void boxesThroughTheHandshake() {
        QVERIFY(iniciar());
        QTRY_COMPARE_WITH_TIMEOUT(m_controlador->dsr(), QStringLiteral("1"), 10000);
        // DTR "0": nothing is read however long the data sits there.
        m_controlador->carregar(leituraDaCaixa(100001));
        QTest::qWait(300);
        QCOMPARE(registros(kAceita), 0);

        QVERIFY(caixa(leituraDaCaixa(100001)));
        QCOMPARE(registros(kAceita), 1);
        const db::ResultSet caixaGravada = m_estacao->host().execute(
            QStringLiteral("select pa.string_plc, pa.id_linha_producao, le.peso, le.numero_caixa\n"
                           "  from zolta_pcp.producao_automatica pa\n"
                           "  join zolta_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada\n"
                           " where pa.id_pre_etiqueta = 100001"));
        QCOMPARE(caixaGravada.rows.size(), size_t(1));
        QCOMPARE(caixaGravada.rows[0][0].asString(), leituraDaCaixa(100001));
        QCOMPARE(caixaGravada.rows[0][1].asInteger(), 1);
        QCOMPARE(caixaGravada.rows[0][2].asFloat(), 20.0); // net of the product's 0.8 kg tare
        const QString numero = caixaGravada.rows[0][3].asString();
        QVERIFY(QTest::qWaitFor([&] { return !m_impressora->payloads().empty(); }, 10000));
        QVERIFY(QString::fromUtf8(m_impressora->payloads().at(0)).contains(numero));

        // The same data raised again: discarded, DTR left as the controller set it.
        m_controlador->levantarDtr();
        QTest::qWait(500);
        QCOMPARE(m_controlador->dtr(), QStringLiteral("1"));
        QCOMPARE(valor(QStringLiteral("select count(*) from zolta_pcp.producao_automatica")).asInteger(), 1);

        // A character tag holding "A" (in the pre-label's digits): ERROR_9997 with the part before.
        QVERIFY(caixa(leituraDaCaixa(100002), {{12, std::string("A")}}));
        const QString parcial = leituraDaCaixa(100002).left(12);
        QCOMPARE(valor(QStringLiteral("select string_plc from zolta_pcp.producao_automatica "
                                      "where mensagem_erro = :mensagem"),
                       station::ERROR_9997)
                     .asString(),
                 parcial);
        // A failed box is one record, however many polls see its data before the reset.
        QTest::qWait(300);
        QCOMPARE(registros(station::ERROR_9997), 1);
        // Nothing read before the bad tag: no reading to reset the handshake for, still one record
        // while the controller keeps the data up; it lowers DTR itself and goes on.
        m_controlador->carregar(leituraDaCaixa(100005), {{0, std::string("A")}});
        m_controlador->levantarDtr();
        QTRY_COMPARE_WITH_TIMEOUT(registros(station::ERROR_9997), 2, 10000);
        QTest::qWait(500);
        QCOMPARE(registros(station::ERROR_9997), 2);
        m_controlador->escrever(QStringLiteral("Linha01.DTR"), std::string("0"));

        // Number tags that end in 0 instead of empty, as a controller's integer array does.
        QVERIFY(caixa(leituraDaCaixa(100003), {{31, int32_t(0)}}));
        QCOMPARE(registros(kAceita), 2);

        // The 25-minute restart: the old thread says "0" and lets go, a new one connects, registers
        // its tags again, says "1" and takes the next box.
        QVERIFY(janela().TimerThread->isActive());
        QPointer<station::TThreadLeitura> antiga = janela().threadAtual();
        janela().TimerThreadTimer();
        QCOMPARE(m_controlador->dsr(), QStringLiteral("0"));
        QVERIFY(janela().threadAtual() != antiga.data());
        QTRY_VERIFY_WITH_TIMEOUT(antiga.isNull(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_controlador->dsr(), QStringLiteral("1"), 10000);
        QVERIFY(caixa(leituraDaCaixa(100006)));
        QCOMPARE(registros(kAceita), 3);

        // Stopped: the controller learns the station is gone.
        parar();
        QCOMPARE(m_controlador->dsr(), QStringLiteral("0"));
    }

    // The controller dies and comes back on the same address: one failed box for the outage (not
    // one per poll), and boxes again once it answers, without a restart of the station.
    void aControllerThatGoesAwayAndComesBack() {
        QVERIFY(iniciar());
        QTRY_COMPARE_WITH_TIMEOUT(m_controlador->dsr(), QStringLiteral("1"), 10000);
        m_servidor.parar(true);
        QTRY_COMPARE_WITH_TIMEOUT(registros(station::ERROR_9996), 1, 10000);
        QTest::qWait(3000);
        QCOMPARE(registros(station::ERROR_9996), 1);
        QVERIFY(janela().emExecucao());

        QVERIFY(m_servidor.iniciar(m_servidor.porta()));
        // Available again: the station says so on the new controller's write tag.
        QTRY_COMPARE_WITH_TIMEOUT(m_controlador->dsr(), QStringLiteral("1"), 15000);
        QVERIFY(caixa(leituraDaCaixa(100004)));
        QCOMPARE(registros(kAceita), 1);
    }

    // A controller that keeps DTR as a flag: true is a box ready, and the station's reset clears it.
    void aFlagAsTheIdentifierTag() {
        executar(
            QStringLiteral("update zolta_pcp.parametro_balanca set plc_tag_identificador = 'Linha01.Sinal'"));
        m_controlador->escrever(QStringLiteral("Linha01.Sinal"), false);
        QVERIFY(iniciar());
        QTRY_COMPARE_WITH_TIMEOUT(m_controlador->dsr(), QStringLiteral("1"), 10000);
        m_controlador->carregar(leituraDaCaixa(100007));
        m_controlador->escrever(QStringLiteral("Linha01.Sinal"), true);
        QTRY_COMPARE_WITH_TIMEOUT(registros(kAceita), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_controlador->flag(QStringLiteral("Linha01.Sinal")) == false, 10000);
    }

    // The run ends on an error of its own (here the records' table is gone when a box with no
    // reading, so no "processing" step, is to be recorded): the controller learns that the station
    // is no longer available.
    void aRunEndedByAnErrorTellsTheController() {
        QVERIFY(iniciar());
        QTRY_COMPARE_WITH_TIMEOUT(m_controlador->dsr(), QStringLiteral("1"), 10000);
        m_estacao->dono().execute(
            QStringLiteral("alter table zolta_pcp.producao_automatica rename to producao_guardada"));
        m_controlador->carregar(leituraDaCaixa(100008), {{0, std::string("A")}});
        m_controlador->levantarDtr();
        QTRY_VERIFY_WITH_TIMEOUT(!janela().emExecucao(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_controlador->dsr(), QStringLiteral("0"), 10000);
    }

    // The 25-minute restart meets a controller that is restarting: no warning box waits for
    // somebody to answer it, and the start is tried again until the controller is back.
    void aRefusedRestartIsTriedAgain() {
        QVERIFY(iniciar());
        QTRY_COMPARE_WITH_TIMEOUT(m_controlador->dsr(), QStringLiteral("1"), 10000);
        m_servidor.parar(true);
        janela().TimerThreadTimer();
        QVERIFY(!janela().emExecucao());
        QVERIFY(janela().TimerThread->isActive());
        QCOMPARE(janela().TimerThread->interval(),
                 station::TF_ProducaoAutomatizada::kIntervaloNovaTentativaMs);
        QVERIFY2(janela().edtprogresso->text().startsWith(QStringLiteral("Reinício recusado")),
                 qPrintable(janela().edtprogresso->text()));
        QTest::qWait(200);
        QCOMPARE(m_avisos, QStringList());

        QVERIFY(m_servidor.iniciar(m_servidor.porta()));
        janela().TimerThreadTimer(); // the next try
        QVERIFY(janela().emExecucao());
        QCOMPARE(janela().TimerThread->interval(), station::TF_ProducaoAutomatizada::kIntervaloReinicioMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_controlador->dsr(), QStringLiteral("1"), 10000);
        QVERIFY(caixa(leituraDaCaixa(100009)));
    }

    // What keeps the station from starting on the line, and what only fails a tag.
    void setUpFailures_data() {
        QTest::addColumn<QString>("preparo"); // statements, ';'-separated
        QTest::addColumn<bool>("semBiblioteca");
        QTest::addColumn<QString>("registro"); // the error record left, if any
        QTest::addColumn<QString>("aviso");    // the warning box shown, if any
        QTest::addColumn<bool>("executando");
        QTest::newRow("library file missing")
            << QString() << true << station::ERROR_9994 << QString() << false;
        QTest::newRow("no tag parameters for the workstation")
            << QStringLiteral("delete from zolta_pcp.parametro_balanca_item;"
                              "delete from zolta_pcp.parametro_balanca")
            << false << QString() << QStringLiteral(".:: Advertência ::. | ") + station::ERROR_9995 << false;
        QTest::newRow("controller not reachable")
            << QStringLiteral(
                   "update zolta_pcp.parametro_balanca set plc_tag_server = 'opc.tcp://127.0.0.1:1'")
            << false << QString() << QStringLiteral(".:: Advertência ::. | ") + station::ERROR_9995 << false;
        QTest::newRow("data tag unknown to the controller")
            << QStringLiteral("update zolta_pcp.parametro_balanca set plc_tag_read_item1 = 'Linha01.Outros'")
            << false << station::ERROR_9996 << QString() << true;
    }
    void setUpFailures() {
        QFETCH(QString, preparo);
        QFETCH(bool, semBiblioteca);
        QFETCH(QString, registro);
        QFETCH(QString, aviso);
        QFETCH(bool, executando);
        for (const QString& sql : preparo.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            executar(sql);
        QTemporaryDir pastaVazia;
        station::TFabricaAquisicao fabrica;
        if (semBiblioteca)
            fabrica = [pasta = pastaVazia.path()](station::TThreadLeitura& thread) {
                return std::make_unique<station::TAquisicaoControlador>(thread, pasta);
            };
        QCOMPARE(iniciar(fabrica), executando);
        if (!registro.isEmpty()) {
            // One row per tag that failed; each names line 01.
            QVERIFY(registros(registro) >= 1);
            QCOMPARE(valor(QStringLiteral("select min(id_linha_producao) from zolta_pcp.producao_automatica "
                                          "where mensagem_erro = :mensagem"),
                           registro)
                         .asInteger(),
                     1);
        }
        if (!aviso.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(m_avisos, QStringList{aviso}, 5000);
        else
            QCOMPARE(m_avisos, QStringList());
        if (!executando)
            QCOMPARE(janela().threadAtual(), nullptr);
    }
};

QTEST_MAIN(TestLineController)
#include "tst_line_controller.moc"
