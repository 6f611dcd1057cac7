// The box cycle end to end: readings sent by simulated line equipment over a real loopback socket
// to a running station on a demo plant, each table row checked by the equipment's answer, the
// production record and the stock entry it leaves.
#include "../module/modal_answer.h"
#include "module/database_services.h"
#include "simulated_equipment.h"
#include "station/box_number.h"
#include "station/error_codes.h"
#include "station_fixture.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

using namespace station;

namespace {

const QString kAceita = QStringLiteral("Gerado Lote Entrada");

quint16 portaLivre() {
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    return sonda.serverPort();
}

// A reading as the equipment writes it: product (9), pre-label (10), temperature, line type, a
// free position, pieces (2), "%", grams and "g".
QString leitura(const QString& produto, const QString& preEtiqueta, const QString& pecas,
                const QString& gramas) {
    return produto.rightJustified(9, QLatin1Char('0')) + preEtiqueta.rightJustified(10, QLatin1Char('0')) +
           QStringLiteral("R10") + pecas + QLatin1Char('%') + gramas + QLatin1Char('g');
}

// What one reading left: its production record and, when accepted, its stock entry.
struct Resultado {
    QString mensagem;
    db::Value preEtiqueta, linha, ordem, loteEntrada;
    db::Value peso, tara, numeroCaixa, pesoPadraoReal, item, dataProducao;
};

} // namespace

class TestBoxCycle : public QObject {
    Q_OBJECT

    PlantFile m_plant;
    std::unique_ptr<StationFixture> m_estacao;
    std::unique_ptr<linesim::EquipamentoLinha> m_equipamento;
    std::unique_ptr<ModalAnswer> m_semAvisos;

    void executar(const QString& sql) { m_estacao->host().execute(sql); }
    db::Value valor(const QString& sql) {
        const db::ResultSet linhas = m_estacao->host().execute(sql);
        return linhas.rows.empty() ? db::Value() : linhas.rows[0][0];
    }
    Resultado ultimo() {
        const db::ResultSet linhas = m_estacao->host().execute(QStringLiteral(
            "select pa.mensagem_erro, pa.id_pre_etiqueta, pa.id_linha_producao, pa.id_tabela_pcp,\n"
            "       pa.id_lote_entrada, le.peso, le.tara_total, le.numero_caixa, le.peso_padrao_real,\n"
            "       le.id_item_tabela_pcp, le.data_producao\n"
            "  from zolta_pcp.producao_automatica pa\n"
            "  left join zolta_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada\n"
            " where pa.id_producao_automatica = (select max(id_producao_automatica)\n"
            "                                      from zolta_pcp.producao_automatica)"));
        if (linhas.rows.empty())
            return {};
        const auto& l = linhas.rows[0];
        return {l[0].asString(), l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10]};
    }
    int contar(const QString& tabela) {
        return static_cast<int>(valor(QStringLiteral("select count(*) from ") + tabela).asInteger());
    }

    // Opens the station on the line-equipment line and connects the simulated equipment to it.
    void iniciarNaLinhaTres() {
        const quint16 porta = portaLivre();
        executar(QStringLiteral("update zolta_pcp.linha_producao set port_automatizacao = %1 "
                                "where id_linha_producao = 3")
                     .arg(porta));
        TF_ProducaoAutomatizada& janela = m_estacao->abrir(true);
        janela.DBLookupComboBox1->setCurrentIndex(janela.DBLookupComboBox1->findData(3));
        janela.btnInicio->click();
        QVERIFY(janela.emExecucao());
        m_equipamento = std::make_unique<linesim::EquipamentoLinha>();
        QVERIFY(m_equipamento->conectar(QStringLiteral("127.0.0.1"), porta));
    }
    // Sends one reading and waits for the station's answer to it.
    QString enviar(const QString& texto) {
        const qsizetype antes = m_equipamento->respostas().size();
        m_equipamento->enviar(texto.toLatin1());
        if (!QTest::qWaitFor([&] { return m_equipamento->respostas().size() > antes; }, 10000))
            return QStringLiteral("(no answer)");
        return m_equipamento->respostas().constLast();
    }
    void pararEsperando() {
        TF_ProducaoAutomatizada* janela = m_estacao ? m_estacao->janela.data() : nullptr;
        if (!janela)
            return;
        QPointer<TThreadLeitura> thread = janela->threadAtual();
        if (janela->emExecucao())
            janela->btnInicio->click();
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    }

    // Runs a table of readings through the station, each after its own change to the plant.
    struct Caso {
        const char* nome;
        QString preparo; // statements run before the reading, ';'-separated
        QString leitura;
        QString mensagem; // the production record's message (kAceita for a stock entry)
    };
    void percorrer(const QList<Caso>& casos,
                   const std::function<void(const Caso&, const Resultado&)>& conferir = {}) {
        for (const Caso& caso : casos) {
            for (const QString& sql : caso.preparo.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                executar(sql);
            const QString resposta = enviar(caso.leitura);
            const QString esperada = caso.mensagem == kAceita ? QStringLiteral("200: Transação OK")
                                                              : QStringLiteral("400: ") + caso.mensagem;
            QVERIFY2(resposta == esperada,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(caso.nome), resposta)));
            const Resultado resultado = ultimo();
            QVERIFY2(resultado.mensagem == caso.mensagem, caso.nome);
            QVERIFY2((caso.mensagem == kAceita) == !resultado.loteEntrada.isNull(), caso.nome);
            if (conferir)
                conferir(caso, resultado);
        }
    }

private slots:
    void initTestCase() {
        qputenv("ClientName", "ESTACAO-TESTE");
        shell::CarregarModulo();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }
    void init() {
        m_estacao = std::make_unique<StationFixture>(m_plant);
        m_semAvisos = std::make_unique<ModalAnswer>([](QWidget* janela) {
            auto* caixa = qobject_cast<QMessageBox*>(janela);
            QVERIFY2(false, caixa ? qPrintable(caixa->text()) : "a window nobody expected");
        });
    }
    void cleanup() {
        pararEsperando();
        m_equipamento.reset();
        m_estacao.reset();
        m_semAvisos.reset();
    }

    void checksRunInTheirOrder() {
        // Line 9 is neither active nor automated; one of its pre-labels is a sample not collected.
        executar(QStringLiteral("insert into zolta_pcp.linha_producao (id_linha_producao, codigo_empresa, "
                                "descricao, ativa, utiliza_esteira_automatizada, imprime_etiqueta_erro) "
                                "values (9, 1, 'LINHA PARADA', 0, 0, 0)"));
        executar(QStringLiteral("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
                                "sequencial_produto, amostra) values (300001, 9, 1, 'N')"));
        executar(QStringLiteral("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
                                "sequencial_produto, amostra) values (300002, 9, 1, 'S')"));
        iniciarNaLinhaTres();

        // Line 3's order: product 1001 from 10 to 30 kg, product 1005 from 15 to 30 kg with at
        // most 30 pieces; both packed in a 0.8 kg box.
        percorrer({
            {"zero pre-label is no reading", {}, leitura("1001", "0", "12", "20800"), ERROR_0001},
            {"zero product is no reading", {}, leitura("0", "100037", "12", "20800"), ERROR_0001},
            {"letters in the product part",
             {},
             QStringLiteral("00000ABCD0000100037R1012%20800g"),
             ERROR_0001},
            {"letters in the pre-label part",
             {},
             QStringLiteral("000001001000010003xR1012%20800g"),
             ERROR_0001},
            {"unknown pre-label", {}, leitura("1001", "999999", "12", "20800"), ERROR_0004},
            {"accepted", {}, leitura("1001", "100037", "12", "20800"), kAceita},
            {"used pre-label, before its lookup", {}, leitura("1001", "100037", "12", "20900"), ERROR_0005},
            {"inactive line", {}, leitura("1001", "300001", "12", "20800"), ERROR_0014},
            {"sample not collected on an inactive line",
             {},
             leitura("1001", "300002", "12", "20800"),
             ERROR_0018},
            {"net weight equal to the minimum", {}, leitura("1001", "100038", "12", "10800"), kAceita},
            {"one gram below the minimum", {}, leitura("1001", "100039", "12", "10799"), ERROR_0008},
            {"one gram above the maximum", {}, leitura("1001", "100039", "12", "30801"), ERROR_0009},
            {"net weight equal to the maximum", {}, leitura("1001", "100039", "12", "30800"), kAceita},
            {"zero grams", {}, leitura("1001", "100040", "12", "0"), ERROR_0002},
            {"letter in the weight", {}, leitura("1001", "100040", "12", "12a45"), ERROR_0002},
            {"bad weight before no order", {}, leitura("1004", "100040", "12", "12a45"), ERROR_0002},
            {"no order for the product", {}, leitura("1004", "100040", "12", "12340"), ERROR_0006},
            {"no pieces on line equipment", {}, leitura("1005", "100025", "00", "20800"), kAceita},
            {"pieces above the maximum", {}, leitura("1005", "100026", "31", "20800"), ERROR_0012},
            {"pieces that are no number", {}, leitura("1005", "100026", "1x", "20800"), ERROR_0010},
            {"pieces below the minimum",
             {"update zolta_pcp.item_tabela_pcp set qtd_minima_pecas = 5 "
              "where id_item_tabela_pcp = 401"},
             leitura("1005", "100026", "04", "20800"),
             ERROR_0011},
        });

        // What the records hold.
        const db::ResultSet linhas = m_estacao->host().execute(QStringLiteral(
            "select pa.mensagem_erro, pa.id_pre_etiqueta, pa.id_linha_producao, pa.id_tabela_pcp\n"
            "  from zolta_pcp.producao_automatica pa order by pa.id_producao_automatica"));
        QCOMPARE(linhas.rows.size(), size_t(21));
        QCOMPARE(linhas.rows[0][1], db::Value(std::int64_t{0})); // the pre-label part as a number
        QVERIFY(linhas.rows[1][1].isNull());                     // never read
        QVERIFY(linhas.rows[4][1].isNull());                     // an unknown pre-label is not kept
        QCOMPARE(linhas.rows[4][2].asInteger(), 3);              // the window's line before any pre-label
        QCOMPARE(linhas.rows[6][1].asInteger(), 100037);         // a used one is
        QVERIFY(linhas.rows[16][3].isNull());                    // no order: none recorded
        QCOMPARE(linhas.rows[20][3].asInteger(), 4);             // the order the box was bound to

        // The first accepted box: sequence 1, eight digits, factory code 3 of its line.
        const db::ResultSet caixa = m_estacao->host().execute(QStringLiteral(
            "select numero_caixa, peso, tara_total, id_tabela_pcp, id_item_tabela_pcp, quantidade, "
            "peso_padrao_real, id_processo, codigo_almoxarifado, especie_movimento, nome_terminal, origem, "
            "id_linha_producao, producao, tipo_embalagem, id_idioma, codigo_sif "
            "from zolta_pcp.lote_entrada order by id_lote_entrada"));
        QCOMPARE(caixa.rows.size(), size_t(4));
        const auto& primeira = caixa.rows[0];
        QCOMPARE(primeira[0].asString(), QStringLiteral("00000001003"));
        QCOMPARE(primeira[1].asFloat(), 20.0);
        QCOMPARE(primeira[2].asFloat(), 0.8);
        QCOMPARE(primeira[3].asInteger(), 4);
        QCOMPARE(primeira[4].asInteger(), 402);
        QCOMPARE(primeira[5].asInteger(), 12);
        QVERIFY(primeira[6].isNull()); // no standard weight
        QCOMPARE(primeira[7].asInteger(), 1);
        QCOMPARE(primeira[8].asInteger(), 10);
        QCOMPARE(primeira[9].asString(), QStringLiteral("PRD"));
        QCOMPARE(primeira[10].asString(), QStringLiteral("ESTACAO-TESTE"));
        QCOMPARE(primeira[11].asString(), QStringLiteral("P"));
        QCOMPARE(primeira[12].asInteger(), 3);
        QCOMPARE(primeira[13].asInteger(), 1);
        QCOMPARE(primeira[14].asInteger(), 1);
        QCOMPARE(primeira[15].asInteger(), 14);
        QCOMPARE(primeira[16].asString(),
                 valor(QStringLiteral("select sif from zolta_fis.empresa")).asString());
        QCOMPARE(caixa.rows[3][5].asInteger(), 0); // a box without pieces
    }
};

QTEST_MAIN(TestBoxCycle)
#include "tst_box_cycle.moc"
