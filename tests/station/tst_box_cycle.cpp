// The box cycle end to end: readings sent by simulated line equipment over a real loopback socket
// to a running station on a demo plant, each table row checked by the equipment's answer, the
// production record and the stock entry it leaves.
#include "../labels/private_cups.h"
#include "../labels/raw_listener.h"
#include "common/conventions.h"
#include "line_three_station.h"
#include "module/database_services.h"
#include "module/message_window.h"
#include "records/box_number.h"

#include <QLabel>
#include <QTime>
#include <cmath>

using namespace station;

class TestBoxCycle : public TesteNaLinhaTres {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("ClientName", "ESTACAO-TESTE");
        shell::CarregarModulo();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }
    void init() { abrirPlanta(); }
    void cleanup() { fecharPlanta(); }

    // Labels at the workstation's printer (a network label printer played by the test): the box
    // label of an accepted box, the error label of a rejected one on a line that prints them, and a
    // box whose order item names no layout.
    void theLabelsOfTheBoxes() {
        RawListener impressora;
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = '%1'")
                     .arg(impressora.url()));
        executar(QStringLiteral("update zolta_pcp.linha_producao set imprime_etiqueta_erro = 1 "
                                "where id_linha_producao = 3"));
        iniciarNaLinhaTres();
        const auto etiquetas = [&](size_t quantas) {
            return QTest::qWaitFor([&] { return impressora.payloads().size() >= quantas; }, 10000);
        };

        // An accepted box: its label from the item's layout, with the box's number and net weight.
        QCOMPARE(enviar(leitura("1001", "100037", "12", "20800")), QStringLiteral("200: Transação OK"));
        QVERIFY(etiquetas(1));
        const QString numero = ultimo().numeroCaixa.asString();
        QVERIFY(!numero.isEmpty());
        const QString caixa = QString::fromUtf8(impressora.payloads().at(0));
        QVERIFY2(caixa.contains(numero), qPrintable(caixa));
        QVERIFY2(caixa.contains(QStringLiteral("^FD20,000^FS")), qPrintable(caixa));
        QVERIFY2(caixa.contains(QStringLiteral("COSTELA BOVINA CONGELADA")), qPrintable(caixa));
        // Byte for byte: the item's layout (1, 203 dpi) with every placeholder replaced by its column
        // of the layout's statement for this box, then CR LF.
        const db::ResultSet layout = m_estacao->host().execute(
            QStringLiteral("select sql, layout_etiqueta from zolta_ven.layout_exp where id_layout_exp = 1"));
        QString esperada = layout.rows.at(0).at(1).asString();
        const db::ResultSet dados = m_estacao->host().execute(
            layout.rows.at(0).at(0).asString(), {{QStringLiteral("NUMERO_CAIXA"), db::Value(numero)},
                                                 {QStringLiteral("ID_IDIOMA"), db::Value(14)}});
        QCOMPARE(dados.rows.size(), size_t(1));
        for (size_t c = 0; c < dados.columns.size(); ++c)
            esperada.replace(QStringLiteral("<<%1>>").arg(dados.columns[c].name.toUpper()),
                             dados.rows[0][c].asString());
        QVERIFY2(!esperada.contains(QStringLiteral("<<")), qPrintable(esperada));
        QCOMPARE(impressora.payloads().at(0), esperada.toUtf8() + "\r\n");

        // A rejected box: its error record and the error label of the line's layout, naming it.
        QCOMPARE(enviar(leitura("1001", "100038", "12", "40800")), QStringLiteral("400: ") + ERROR_0009);
        QVERIFY(etiquetas(2));
        const QString registro =
            valor(QStringLiteral("select max(id_producao_automatica) from zolta_pcp.producao_automatica"))
                .asString();
        const QString erro = QString::fromUtf8(impressora.payloads().at(1));
        QVERIFY2(erro.contains(registro) && erro.contains(QStringLiteral("ERROR_0009")), qPrintable(erro));

        // An order item without a layout: the box stays recorded and its label pending, with the
        // reason; nothing waits for an operator and nothing is printed.
        executar(QStringLiteral("update zolta_pcp.item_tabela_pcp set id_layout_exp = null "
                                "where id_tabela_pcp = 4"));
        QCOMPARE(enviar(leitura("1001", "100039", "12", "20800")), QStringLiteral("200: Transação OK"));
        QCOMPARE(ultimo().mensagem, kAceita);
        const db::ResultSet pendente = m_estacao->host().execute(
            QStringLiteral("select numero_caixa, tentativas, motivo from zolta_pcp.etiqueta_caixa_pendente"));
        QCOMPARE(pendente.rows.size(), size_t(1));
        QCOMPARE(pendente.rows[0][0].asString(), ultimo().numeroCaixa.asString());
        QCOMPARE(pendente.rows[0][1].asInteger(), 1);
        QCOMPARE(pendente.rows[0][2].asString(),
                 QStringLiteral("Verifique a existência do Layout Informado(0)!"));
        QTest::qWait(200);
        QCOMPARE(impressora.payloads().size(), size_t(2));
    }

    // A box of the demo's product whose order item prints a layout of records and fields with a
    // Unicode field: ZPL written by fixed-width and free records, the whole label one text at the
    // printer, byte for byte.
    void aLabelOfRecordsAndFields() {
        RawListener impressora;
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = '%1'")
                     .arg(impressora.url()));
        iniciarNaLinhaTres();
        QCOMPARE(enviar(leitura("1007", "100901", "12", "24350")), QStringLiteral("200: Transação OK"));
        QVERIFY(impressora.waitFor(1));
        const Resultado caixa = ultimo();
        QCOMPARE(caixa.peso.asFloat(), 23.55);
        const QString numero = caixa.numeroCaixa.asString();
        QCOMPARE(numero.size(), 11); // the field's width: nothing is cut
        const QString validade = common::shortDateText(
            valor(QStringLiteral("select data_validade from zolta_pcp.lote_entrada where numero_caixa = '%1'")
                      .arg(numero))
                .asDateTime()
                .days);
        const QString esperada =
            QStringLiteral("^XA^CI28^PW800^LL600") + QStringLiteral("^FO30,30^A0N,40,40^FDCAIXA ") + numero +
            QStringLiteral("^FS") +
            QStringLiteral("^FO30,90^A0N,30,30^FD1007 - PEITO BOVINO CONGELADO EXPORTAÇÃO^FS") +
            QStringLiteral("^FO30,140^A@N,30,30,E:SIMSUN.TTF^FD冷冻牛胸肉^FS") +
            QStringLiteral("^FO30,190^A0N,30,30^FDPESO LIQ. 23,550   KG  PECAS 12^FS") +
            QStringLiteral("^FO30,240^A0N,30,30^FDPRODUCAO ") +
            common::shortDateText(caixa.dataProducao.asDateTime().days) + QStringLiteral(" VALIDADE ") +
            validade + QStringLiteral("^FS^XZ");
        QCOMPARE(impressora.payloads().size(), size_t(1));
        QCOMPARE(impressora.payloads()[0], esperada.toUtf8() + "\r\n");
        QVERIFY(
            !valor(QStringLiteral("select data_utilizacao from zolta_ven.layout_exp where id_layout_exp = 5"))
                 .isNull());
    }

    // A printer port named "GENERIC": the error label of a rejected box becomes a raw job of the
    // spooler's first queue whose name says generic, and reaches that queue's printer.
    void anErrorLabelThroughTheSpooler() {
        RawListener impressora;
        PrivateCups spooler;
        QString erro;
        QVERIFY2(spooler.start({{QStringLiteral("zebra_generic"), impressora.port()}}, &erro),
                 qPrintable(erro));
        executar(QStringLiteral("update zolta_pcp.parametro_balanca set porta_impressora_1 = 'GENERIC'"));
        executar(QStringLiteral("update zolta_pcp.linha_producao set imprime_etiqueta_erro = 1 "
                                "where id_linha_producao = 3"));
        iniciarNaLinhaTres();
        QCOMPARE(enviar(leitura("1001", "100038", "12", "40800")), QStringLiteral("400: ") + ERROR_0009);
        QVERIFY2(impressora.waitFor(1), qPrintable(spooler.logTail()));
        const QString rotulo = QString::fromUtf8(impressora.payloads().at(0));
        QVERIFY2(rotulo.startsWith(QStringLiteral("^XA")) && rotulo.contains(QStringLiteral("ERROR_0009")),
                 qPrintable(rotulo));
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
        // An order of today without priority: it comes after line 3's own order, which has one.
        executar(QStringLiteral("insert into zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
                                "situacao, id_linha_producao, data_programacao, operacao) "
                                "values (8, 1, 'SEM PRIORIDADE', 'A', 3, trunc(sysdate), 'P')"));
        executar(QStringLiteral("insert into zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
                                "sequencial_produto, situacao, quantidade_produzir, qtd_minima_pecas, "
                                "qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_processo) "
                                "values (801, 8, 5, 'A', 100, 0, 30, 1, 100, 1)"));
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
            // (Product 1005 goes to a destination that separates lots; here its boxes are stored.)
            {"no pieces on line equipment",
             QStringLiteral(
                 "update zolta_pec.destino_abate set utiliza_separacao_lote = 0 where id_destino_abate = 2"),
             leitura("1005", "100025", "00", "20800"), kAceita},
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
    void taresAndWeightRules() {
        iniciarNaLinhaTres();
        struct Esperado {
            double peso, tara;
            db::Value pesoPadraoReal;
        };
        QHash<QString, Esperado> esperados;
        // Boxes of the controller line's and the packing machine's pre-labels: each box is bound to
        // the orders of its own pre-label's line.
        const QList<Caso> casos{
            {"item tare 0.5 kg",
             QStringLiteral("update zolta_pcp.item_tabela_pcp set tara_embalagem = 0.5, "
                            "limite_maximo_peso = 25 where id_item_tabela_pcp = 201"),
             leitura("1001", "100001", "12", "20000"), kAceita},
            {"limit from the gross weight, reached exactly",
             QStringLiteral(
                 "update zolta_pcp.item_tabela_pcp set limite_minimo_peso = 0, limite_maximo_peso = 0 "
                 "where id_item_tabela_pcp = 402;"
                 "update zolta_ven.produto set peso_bruto = 6.3 where codigo_produto = '1001'"),
             leitura("1001", "100037", "12", "11510"), kAceita},
            {"standard weight, real 17.5", {}, leitura("1003", "100013", "10", "19000"), kAceita},
            {"standard weight, real 19", {}, leitura("1003", "100014", "10", "20500"), kAceita},
            {"standard weight, real 17.4", {}, leitura("1003", "100015", "10", "18900"), ERROR_0015},
            {"standard weight not of kind V uses the window",
             QStringLiteral(
                 "update zolta_ven.produto set tipo_peso_padrao = 'F' where codigo_produto = '1003'"),
             leitura("1003", "100016", "10", "18900"), kAceita},
            {"plastic wrapping", {}, leitura("1004", "100019", "20", "10000"), kAceita},
            {"reel of the parameters",
             QStringLiteral(
                 "update zolta_ven.produto set tipo_classificacao = 'CCO' where codigo_produto = '1002'"),
             leitura("1002", "100007", "10", "20000"), kAceita},
            {"reel and hanger",
             QStringLiteral(
                 "update zolta_ven.produto set utiliza_gancheira = 1 where codigo_produto = '1002'"),
             leitura("1002", "100008", "10", "20000"), kAceita},
            {"reel and hanger of the product",
             QStringLiteral("update zolta_ven.produto set tara_carretilha = 0.2, tara_gancheira = 0.1 "
                            "where codigo_produto = '1002'"),
             leitura("1002", "100009", "10", "20000"), kAceita},
        };
        esperados.insert(QStringLiteral("item tare 0.5 kg"), {19.5, 0.5, {}});
        esperados.insert(QStringLiteral("limit from the gross weight, reached exactly"), {10.71, 0.8, {}});
        esperados.insert(QStringLiteral("standard weight, real 17.5"), {18, 1.5, db::Value(17.5)});
        esperados.insert(QStringLiteral("standard weight, real 19"), {18, 1.5, db::Value(19.0)});
        esperados.insert(QStringLiteral("standard weight not of kind V uses the window"), {17.4, 1.5, {}});
        // Box 0.8 + 20 pieces of 0.01 = 1.0 total, less the 0.75 the 0.05 kg wrapping replaces.
        esperados.insert(QStringLiteral("plastic wrapping"), {9.75, 0.25, {}});
        esperados.insert(QStringLiteral("reel of the parameters"), {18.85, 1.15, {}});
        esperados.insert(QStringLiteral("reel and hanger"), {18.35, 1.65, {}});
        esperados.insert(QStringLiteral("reel and hanger of the product"), {18.9, 1.1, {}});
        percorrer(casos, [&](const Caso& caso, const Resultado& resultado) {
            if (caso.mensagem != kAceita)
                return;
            const Esperado esperado = esperados.value(QLatin1String(caso.nome));
            QVERIFY2(qFuzzyCompare(resultado.peso.asFloat(), esperado.peso),
                     qPrintable(
                         QStringLiteral("%1: %2").arg(QLatin1String(caso.nome), resultado.peso.debugText())));
            QVERIFY2(qFuzzyCompare(resultado.tara.asFloat(), esperado.tara),
                     qPrintable(
                         QStringLiteral("%1: %2").arg(QLatin1String(caso.nome), resultado.tara.debugText())));
            QVERIFY2(esperado.pesoPadraoReal.isNull() ? resultado.pesoPadraoReal.isNull()
                                                      : qFuzzyCompare(resultado.pesoPadraoReal.asFloat(),
                                                                      esperado.pesoPadraoReal.asFloat()),
                     caso.nome);
        });
    }

    void theOrderOfABox() {
        // Line 1 (default order 1 with priority 99, today's order 2 with priority 1) also gets an
        // order of tomorrow with priority 0 that only the priority search sees (its items carry
        // the origin of a line of process "I"), and an order of yesterday with priority 0.
        executar(QStringLiteral("insert into zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
                                "prioridade, situacao, id_linha_producao, data_programacao, operacao) "
                                "values (6, 1, 'AMANHA', 0, 'A', 1, trunc(sysdate) + 1, 'P')"));
        executar(QStringLiteral("insert into zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
                                "sequencial_produto, situacao, prioridade_producao, quantidade_produzir, "
                                "qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, "
                                "origem, id_processo, id_layout_exp) "
                                "values (601, 6, 1, 'A', 1, 100, 0, 30, 10, 30, 'I', 1, 1)"));
        executar(QStringLiteral("insert into zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, "
                                "prioridade, situacao, id_linha_producao, data_programacao, operacao) "
                                "values (7, 1, 'ONTEM', 0, 'A', 1, trunc(sysdate) - 1, 'P')"));
        executar(QStringLiteral(
            "insert into zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
            "sequencial_produto, situacao, prioridade_producao, quantidade_produzir, "
            "qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_processo, "
            "id_layout_exp) "
            "values (701, 7, 2, 'A', 1, 100, 0, 30, 10, 30, 1, 1)"));
        // Today's item of product 1001 is two boxes from its quantity.
        executar(QStringLiteral("update zolta_pcp.item_tabela_pcp set quantidade_produzir = 2 "
                                "where id_item_tabela_pcp = 201"));
        iniciarNaLinhaTres();

        const bool antesDoFimDoDia = QTime::currentTime() < QTime(23, 58);
        const QList<Caso> casos{
            {"scheduled order before the default one", {}, leitura("1001", "100001", "12", "20800"), kAceita},
            {"the box that makes the quantity closes the item",
             {},
             leitura("1001", "100002", "12", "20800"),
             kAceita},
            {"then the default order", {}, leitura("1001", "100003", "12", "20800"), kAceita},
            {"a line of process I uses the priority search",
             QStringLiteral(
                 "update zolta_pcp.linha_producao set tipo_processo = 'I' where id_linha_producao = 1"),
             leitura("1001", "100004", "12", "20800"), kAceita},
            {"no order left",
             QStringLiteral(
                 "update zolta_pcp.item_tabela_pcp set situacao = 'C' "
                 "where id_item_tabela_pcp in (101, 601);"
                 "update zolta_pcp.linha_producao set tipo_processo = 'D' where id_linha_producao = 1"),
             leitura("1001", "100005", "12", "20800"), ERROR_0006},
            {"before the production day starts, yesterday's order",
             QStringLiteral("update zolta_pcp.parametros set hora_inicio_dia = '23:59'"),
             leitura("1002", "100007", "12", "20800"), kAceita},
            {"a reprocessing line keeps the last box's order, concluded since",
             QStringLiteral(
                 "update zolta_pcp.linha_producao set tipo_processo = 'RE' where id_linha_producao = 1;"
                 "update zolta_pcp.item_tabela_pcp set situacao = 'C' where id_item_tabela_pcp in (202, "
                 "701)"),
             leitura("1002", "100008", "12", "20800"), ERROR_0016},
        };
        const QList<qint64> ordens{2, 2, 1, 6, 0, antesDoFimDoDia ? 7 : 2, 0};
        int indice = 0;
        percorrer(casos, [&](const Caso& caso, const Resultado& resultado) {
            const qint64 ordem = ordens.at(indice++);
            if (caso.mensagem == kAceita)
                QVERIFY2(resultado.ordem.asInteger() == ordem,
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(caso.nome),
                                                                 resultado.ordem.debugText())));
        });
        QCOMPARE(valor(QStringLiteral(
                           "select situacao from zolta_pcp.item_tabela_pcp where id_item_tabela_pcp = 201"))
                     .asString(),
                 QStringLiteral("C"));
        // The production day of the last accepted box.
        const double hoje = std::floor(shell::DataHoraServidor().days);
        QCOMPARE(
            valor(QStringLiteral(
                      "select data_producao from zolta_pcp.lote_entrada "
                      "where id_lote_entrada = (select max(id_lote_entrada) from zolta_pcp.lote_entrada)"))
                .asFloat(),
            antesDoFimDoDia ? hoje - 1 : hoje);
    }

    void anItemInKilogramsClosesOnItsWeight() {
        // Today's item of product 1002 on line 1 is 30 kg.
        executar(QStringLiteral("update zolta_pcp.item_tabela_pcp set quantidade_produzir = 30 "
                                "where id_item_tabela_pcp = 202"));
        iniciarNaLinhaTres();
        percorrer({{"first box", {}, leitura("1002", "100007", "12", "15800"), kAceita}});
        QCOMPARE(valor(QStringLiteral(
                           "select situacao from zolta_pcp.item_tabela_pcp where id_item_tabela_pcp = 202"))
                     .asString(),
                 QStringLiteral("A"));
        percorrer({{"second box", {}, leitura("1002", "100008", "12", "15800"), kAceita}});
        QCOMPARE(valor(QStringLiteral(
                           "select situacao from zolta_pcp.item_tabela_pcp where id_item_tabela_pcp = 202"))
                     .asString(),
                 QStringLiteral("C"));
    }

    // A box is one transaction: a failure anywhere in it keeps nothing of the box (no stock entry, no
    // box number, no lot weight) but the failure record of the turn, which names no stock entry, so
    // the pre-label is not taken for a used one when the line sends the box again.
    void aFailureInsideTheBoxKeepsNothingOfIt_data() {
        QTest::addColumn<QStringList>("preparo");
        QTest::addColumn<QString>("tabelaQueFalha"); // its inserts that meet the condition fail
        QTest::addColumn<QString>("condicao");
        QTest::newRow("the production record cannot be written")
            << QStringList() << "zolta_pcp.producao_automatica"
            << "new.mensagem_erro = 'Gerado Lote Entrada'";
        QTest::newRow("no box number: the line has no factory code")
            << QStringList{"update zolta_pcp.parametro_numero_etiqueta set imprime_empresa = 1",
                           "update zolta_pcp.linha_producao set codigo_fabrica = null where "
                           "id_linha_producao = 3"}
            << QString() << QString();
    }
    void aFailureInsideTheBoxKeepsNothingOfIt() {
        QFETCH(QStringList, preparo);
        QFETCH(QString, tabelaQueFalha);
        QFETCH(QString, condicao);
        for (const QString& sql : preparo)
            executar(sql);
        if (!tabelaQueFalha.isEmpty())
            m_estacao->falharAoInserir(tabelaQueFalha, condicao);
        const QString sequenciaCaixas = QStringLiteral("zolta_pcp.sq_numero_caixa");
        const qint64 caixasAntes = 40;
        m_plant.setSequence(m_estacao->host(), sequenciaCaixas, caixasAntes);
        iniciarNaLinhaTres();
        QPointer<TThreadLeitura> thread = m_estacao->janela->threadAtual();
        m_equipamento->enviar(leitura("1001", "100037", "12", "20800").toLatin1());
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
        QVERIFY(!m_estacao->janela->emExecucao());

        QCOMPARE(contar(QStringLiteral("zolta_pcp.lote_entrada")), 0);
        QCOMPARE(contar(QStringLiteral("zolta_pcp.producao_automatica")), 1);
        const Resultado falhaDoTurno = ultimo();
        QCOMPARE(falhaDoTurno.mensagem, QString());
        QVERIFY(falhaDoTurno.loteEntrada.isNull());
        QCOMPARE(falhaDoTurno.preEtiqueta.asInteger(), 100037);
        // The box's one draw of the box sequence: on the file it went back with the box; a server's
        // sequence (as the plant's original database's) never gives a value back, so that number is
        // skipped, never given twice.
        QCOMPARE(m_plant.sequenceValue(m_estacao->host(), sequenciaCaixas),
                 m_plant.server() ? caixasAntes + 1 : caixasAntes);
        QVERIFY(m_equipamento->respostas().isEmpty()); // nothing told to the line
    }

    // After a restart the line sends again the reading whose answer it lost: the very reading of a
    // stocked box is answered as the first time with nothing written; any other reading of the
    // pre-label is still a used one.
    void aReadingSentAgainAfterItsBoxWasStocked() {
        iniciarNaLinhaTres();
        const QString primeira = leitura("1001", "100037", "12", "20800");
        percorrer({{"the box", {}, primeira, kAceita}});
        pararEsperando();
        m_equipamento.reset();
        iniciarNaLinhaTres(); // a new run: the equipment's previous reading is forgotten
        QCOMPARE(enviar(primeira), QStringLiteral("200: Transação OK"));
        QCOMPARE(contar(QStringLiteral("zolta_pcp.producao_automatica")), 1);
        QCOMPARE(contar(QStringLiteral("zolta_pcp.lote_entrada")), 1);
        percorrer({{"another weight", {}, leitura("1001", "100037", "12", "20900"), ERROR_0005}});
        QCOMPARE(contar(QStringLiteral("zolta_pcp.lote_entrada")), 1);
    }

    void piecesCannotExceedTheRawMaterial() {
        // Line 3's order takes its raw material from 20 deboning weighings, and its product's
        // destination (the home market) counts pieces.
        executar(QStringLiteral(
            "update zolta_pec.destino_abate set utiliza_controle_peca = 1 where id_destino_abate = 1"));
        executar(QStringLiteral("update zolta_pcp.linha_producao set desativar_controle_pc_produz = 0 "
                                "where id_linha_producao = 3"));
        executar(QStringLiteral("insert into zolta_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, "
                                "id_linha_producao, codigo_empresa) values (1, 4, 3, 1)"));
        for (int pesagem = 1; pesagem <= 20; ++pesagem)
            executar(QStringLiteral(
                         "insert into zolta_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, "
                         "sequencial_produto, peso) values (%1, 1, 1, 30)")
                         .arg(pesagem));
        iniciarNaLinhaTres();
        percorrer({
            {"12 of 20 pieces", {}, leitura("1001", "100037", "12", "20800"), kAceita},
            {"8 left, 8 in the box", {}, leitura("1001", "100038", "08", "20800"), kAceita},
            {"none left", {}, leitura("1001", "100039", "01", "20800"), ERROR_0017},
        });
    }

    void onAnAsuanLinePiecesMustBeReadAndItemsStayOpen() {
        // The test's own equipment plays the line controller's readings.
        executar(QStringLiteral("update zolta_pcp.item_tabela_pcp set quantidade_produzir = 1 "
                                "where id_item_tabela_pcp = 201"));
        TF_ProducaoAutomatizada& janela = m_estacao->abrir();
        janela.DBLookupComboBox1->setCurrentIndex(janela.DBLookupComboBox1->findData(1));
        janela.btnInicio->click();
        QVERIFY(janela.emExecucao());
        const QList<std::pair<QString, QString>> casos{
            {leitura("1001", "100001", "00", "20800"), ERROR_0010},
            {leitura("1001", "100001", "  ", "20800"), ERROR_0010},
            {leitura("1001", "100001", "12", "20800"), kAceita},
        };
        for (const auto& [texto, mensagem] : casos) {
            const int antes = contar(QStringLiteral("zolta_pcp.producao_automatica"));
            m_estacao->equipamento->enfileirar({texto});
            QTRY_COMPARE(contar(QStringLiteral("zolta_pcp.producao_automatica")), antes + 1);
            QCOMPARE(ultimo().mensagem, mensagem);
        }
        QCOMPARE(valor(QStringLiteral(
                           "select situacao from zolta_pcp.item_tabela_pcp where id_item_tabela_pcp = 201"))
                     .asString(),
                 QStringLiteral("A"));
    }

    void boxNumbers_data() {
        QTest::addColumn<QString>("formato"); // null: no settings row for the company
        QTest::addColumn<int>("imprimeEmpresa");
        QTest::addColumn<QString>("fabrica"); // null: the line has none
        QTest::addColumn<qint64>("sequencia");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("no settings") << QString() << 0 << "3" << qint64(41) << "00000041";
        QTest::newRow("empty picture") << "" << 0 << "3" << qint64(41) << "00000041";
        QTest::newRow("never loses digits") << "" << 0 << "3" << qint64(123456789) << "123456789";
        QTest::newRow("ten digits and factory 7")
            << "0000000000" << 1 << "7" << qint64(41) << "0000000041007";
        QTest::newRow("factory code as a number") << "" << 1 << "012" << qint64(5) << "00000005012";
        QTest::newRow("no factory code") << "" << 1 << QString() << qint64(41) << "";
        QTest::newRow("factory code not a number") << "" << 1 << "A1" << qint64(41) << "";
    }
    void boxNumbers() {
        QFETCH(QString, formato);
        QFETCH(int, imprimeEmpresa);
        QFETCH(QString, fabrica);
        QFETCH(qint64, sequencia);
        QFETCH(QString, esperado);
        if (formato.isNull())
            executar(QStringLiteral("delete from zolta_pcp.parametro_numero_etiqueta"));
        else
            executar(
                QStringLiteral("update zolta_pcp.parametro_numero_etiqueta set formato_numero_caixa = '%1', "
                               "imprime_empresa = %2")
                    .arg(formato)
                    .arg(imprimeEmpresa));
        executar(
            fabrica.isNull()
                ? QStringLiteral("update zolta_pcp.linha_producao set codigo_fabrica = null")
                : QStringLiteral("update zolta_pcp.linha_producao set codigo_fabrica = '%1'").arg(fabrica));
        m_plant.setSequence(m_estacao->host(), QStringLiteral("zolta_pcp.sq_numero_caixa"), sequencia - 1);
        QCOMPARE(records::GeraNumeroCaixa(3), esperado);
        // The sequence value is taken whether or not the number could be made.
        QCOMPARE(shell::ProximoSequencial(QStringLiteral("ZOLTA_PCP.SQ_NUMERO_CAIXA")),
                 double(sequencia + 1));
    }
};

QTEST_MAIN(TestBoxCycle)
#include "tst_box_cycle.moc"
