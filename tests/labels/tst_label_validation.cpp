// The checks a label run makes before it records a box, on a demo plant database with an order
// of the test's own and the server clock set to noon of a known day: what passes, what fails with
// which message, what the checks change, and how a run of the generator stops or goes on.
#include "../module/demo_plant.h"
#include "common/conventions.h"
#include "db/query.h"
#include "label_run_probe.h"
#include "labels/label_generator.h"
#include "labels/label_validation.h"
#include "module/database_services.h"
#include "module/module_library.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>

using db::Value;
using labels::TEtiqueta;

namespace {

// The waits that use this bound return as soon as the run reports its end, so the full 15 seconds
// are spent when a run hangs, and the test then fails.
constexpr int kEsperaMs = 15000;

// Both fields are compared exactly: the text with its line breaks (\r) and decimal commas, and the
// font size the message was shown with.
struct Esperada {
    QString texto;
    int fonte;
};

// A case: how the request and the plant differ from the order that passes every check, and the
// messages the validation shows (none: the label passes).
struct Caso {
    // Doubles as the Qt Test row name, so it is what a failure report shows.
    const char* nome;
    // Applied to a fresh pedido() after the case's SQL has run and just before the validation, so
    // it holds what differs from the passing order.
    std::function<void(TEtiqueta&)> ajuste;
    // Each entry may hold several statements. checks() splits them at every semicolon, so no SQL
    // literal here may contain one, and a trailing semicolon would send an empty statement to the
    // database.
    QStringList sql;
    // Listed in the order in which they are shown. An empty list also means that validouEtq must
    // end up true.
    QList<Esperada> mensagens;
};

// A file that cannot be opened reads as empty, so a missing print output shows up as a failed
// comparison against the expected bytes.
QByteArray lerArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

} // namespace

// Every test row works on its own copy of the demo plant: init() opens it, lends its connection to
// the module and adds order 900, and cleanup() undoes that. Rows can therefore insert fixed ids
// and change the order without affecting one another.
class TestLabelValidation : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    // Owns the connection that the module's Data_Base() borrows through attachHandle(), so it has
    // to outlive that use; see cleanup().
    std::unique_ptr<db::TDatabase> m_host;
    QTemporaryDir m_dir;
    // Read once for the whole program. If the tests run past midnight, init() still moves the
    // clock back to this same day, and the expected dates stay right.
    double m_dia = 0; // the server's day; its clock stands at noon

    void executar(const QString& sql, const std::vector<db::BoundParameter>& parametros = {}) {
        m_host->execute(sql, parametros);
    }
    // Gives the first column of the first row, or a default Value when the query finds nothing.
    Value valor(const QString& sql) {
        const db::ResultSet r = m_host->execute(sql);
        return r.rows.empty() ? Value() : r.rows[0][0];
    }
    // Expected messages get their dates from the shared date formatter, so they do not depend on a
    // format written into the test.
    QString data(double dias) const { return common::shortDateText(dias); }

    // Boxes already recorded for the test's order item.
    void caixasDoItem(int quantidade) {
        // All boxes go in with one insert, which matters for speed at 110 rows. The quantity must
        // be at least 1: with 0 the statement would end after "values" and be invalid.
        QStringList linhas;
        // Ids run upwards from 910000, so 110 boxes take 910000 to 910109, apart from the 92xxxx
        // ids that other cases insert.
        for (int i = 0; i < quantidade; ++i)
            linhas << QStringLiteral("(%1, 900, 900, 900, 20)").arg(910000 + i);
        executar(QStringLiteral("insert into zolta_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, "
                                "id_item_tabela_pcp, sequencial_produto, peso) values ") +
                 linhas.join(QLatin1Char(',')));
    }

    // The order that passes every check: product 9001 (kg) with its text in language 14, an open
    // item of 100 boxes (10% tolerance) on an open order, lot 900, a 2-day stock horizon.
    TEtiqueta pedido() const {
        // Returned by value, so a test can change its label freely. The ids match the rows that
        // init() inserts, and the dates need m_dia, which initTestCase() sets.
        TEtiqueta e;
        e.validaTesteira = true;
        e.operacaoProcessoTela = QStringLiteral("P");
        e.idTabelaPcp = Value(900);
        e.idItemTabelaPcp = Value(900);
        e.numeroLote = 900;
        e.codigoProduto = QStringLiteral("9001");
        e.sequencialProduto = 900;
        e.unidadeMedidaProduto = QStringLiteral("KG");
        e.idIdioma = Value(14);
        // This number comes back in the text of the missing factory code message ("=> 3").
        e.idLinhaProducao = 3;
        e.qtdPC = 10;
        e.tara = 1;
        // Lies inside the 15 to 25 range below and is also the weight weighed against a traced
        // origin's balance, where 20 kg is more than the 10 kg left.
        e.pesoLiquido = 20;
        e.pesoMinimo = 15;
        e.pesoMaximo = 25;
        e.dataProducao = db::DateTime{m_dia};
        // Far enough ahead that neither the noon clock nor a production date moved by three days
        // makes the label expire.
        e.dataValidade = db::DateTime{m_dia + 30};
        // Tests of several labels raise this; for a single one, the checks see one box of the
        // order.
        e.qtdEtiquetas = 1;
        return e;
    }

    // The failing and passing shapes of the checks.
    QList<Caso> casos() const {
        // Shared by the yield and the return cases, which both need an order with a start in its
        // hours history.
        const auto naoIniciada = Esperada{"Ordem de Produção não Iniciada pelo Controle de Produção!", 25};
        // Origin 902 with one received box of 100 kg, marked by its reception item, and one
        // produced box of 90 kg, marked by its order. That leaves 10 kg: the standard 20 kg label
        // falls short and a 10 kg label just fits. With the product measured in 'Un' the same 20
        // kg passes, although the label itself still says KG, so the unit that counts is the one
        // in the product table.
        const QString origem = QStringLiteral(
            "insert into zolta_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, data_recepcao) "
            "values (901, 1, to_date('09/12/2025', 'DD/MM/YYYY'));" // day 46000
            "insert into zolta_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, "
            "sequencial_produto) values (902, 901, 900);"
            "insert into zolta_pcp.lote_entrada (id_lote_entrada, id_rastreio_origem, "
            "id_item_recepcao_produto, "
            "peso) values (920001, 902, 1, 100);"
            "insert into zolta_pcp.lote_entrada (id_lote_entrada, id_rastreio_origem, id_tabela_pcp, peso) "
            "values (920002, 902, 900, 90)");
        // Deboning of the order: 30 kg of the returned piece type in, 25 kg returned already.
        const QString retorno = QStringLiteral(
            "update zolta_ven.produto set tipo_peca = 'RET' where sequencial_produto = 900;"
            "insert into zolta_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa) "
            "values (930, 900, 1);"
            "insert into zolta_pcp.parametros_produto_retorno (id_parametros_produto_retorno, "
            "codigo_empresa, "
            "sequencial_produto, tipo_peca_retorno) values (930, 1, 900, 'RET');"
            "insert into zolta_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, "
            "sequencial_produto, "
            "peso) values (930, 930, 900, 30);"
            "insert into zolta_pec.entrada_desossa_retorno (id_entrada_desossa_retorno, id_ordem_producao, "
            "peso_retorno) values (930, 930, 25);"
            "insert into zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, "
            "situacao) values (930, 900, 'A')");
        // The inner lambda captures the weight by value because it is kept in a Caso and runs long
        // after this call has returned.
        const auto retornoDe = [](double peso) {
            return [peso](TEtiqueta& e) {
                e.etiquetaRetornoMateriaPrima = true;
                e.pesoRetornoMateriaPrima = peso;
            };
        };
        // The 3,000 is what the deboning entry lacks for the 8 kg return: 8 asked for less the 5
        // kg left.
        const Esperada semSaldo{
            "Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é "
            "necessário que exista ao menos 3,000Kg lançados na Entrada da Produção !",
            25};
        // Switches yield control on for a line of process "D". Used alone it stops at the order
        // not being started; the further cases add the start and then the raw material.
        const auto rendimento = [](TEtiqueta& e) {
            e.utilizaRendimento = true;
            e.origemProcessoLinha = QStringLiteral("D");
            e.producao = 1;
        };
        // Uses the same history id, 930, as the last insert of retorno, so the two scripts are
        // kept out of the same case.
        const QString iniciada = QStringLiteral(
            "insert into zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, "
            "situacao) values (930, 900, 'A')");
        // Built when casos() is called, so m_dia must be set by then. Qt Test runs initTestCase()
        // before any data function, which guarantees it.
        const Esperada validadeHoje{QStringLiteral("Data de Validade(%1) inválida!!").arg(data(m_dia)), 20};
        return {
            {"every check passes", [](TEtiqueta&) {}, {}, {}},
            // Only a weight of exactly nothing fails the weight check; the range sees the rest.
            {"weight -1",
             [](TEtiqueta& e) {
                 // The range check is left off here, which is why the negative weight gets
                 // through; the next case turns it on for the same weight.
                 e.validaPeso = true;
                 e.pesoLiquido = -1;
             },
             {},
             {}},
            {"weight -1 out of range",
             [](TEtiqueta& e) {
                 e.validaPeso = true;
                 // One message is expected although both checks are on: -1 is not zero, so it is
                 // the 15 to 25 range that refuses it.
                 e.validaPesoMinimoMaximo = true;
                 e.pesoLiquido = -1;
             },
             {},
             {{"Peso inválido!\rDeve estar entre 15,000 Kg e 25,000 Kg", 23}}},
            {"weight 0",
             [](TEtiqueta& e) {
                 e.validaPeso = true;
                 e.pesoLiquido = 0;
             },
             {},
             {{"Peso inválido!\rPeso 0(zerado)!", 30}}},
            // A line of process "T" checks its factory code and nothing else of the order.
            {"T without factory code, not printed",
             [](TEtiqueta& e) {
                 e.origemProcessoLinha = QStringLiteral("T");
                 // On the standard process this missing order would be refused, as the "no order"
                 // case shows, so the pass proves that the check is skipped.
                 e.idTabelaPcp = Value();
             },
             {},
             {}},
            {"T without factory code, printed",
             [](TEtiqueta& e) {
                 e.origemProcessoLinha = QStringLiteral("T");
                 e.idTabelaPcp = Value();
                 // Together with the missing order this shows that neither adds a message of its
                 // own: the factory code is the single complaint.
                 e.qtdPC = 0;
                 e.imprimeCodigoFabricaCodBar = true;
             },
             {},
             {{"É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha "
               "código "
               "=> 3",
               20}}},
            {"T with factory code",
             [](TEtiqueta& e) {
                 e.origemProcessoLinha = QStringLiteral("T");
                 e.imprimeCodigoFabricaCodBar = true;
                 e.codigoFabricaCodBar = QStringLiteral("3");
             },
             {},
             {}},
            {"no order",
             [](TEtiqueta& e) { e.idTabelaPcp = Value(); },
             {},
             {{"Ordem de Produção não informada!\rÉ necessário Informar!", 24}}},
            // Reprocessing skips the order's checks, not the dates.
            {"RP without order",
             [](TEtiqueta& e) {
                 e.operacaoProcessoTela = QStringLiteral("RP");
                 e.idTabelaPcp = Value();
             },
             {},
             {}},
            {"RP expired",
             [this](TEtiqueta& e) {
                 e.operacaoProcessoTela = QStringLiteral("RP");
                 e.idTabelaPcp = Value();
                 // The order stays missing as well, so the one expected message shows that the
                 // date is checked where the order is not.
                 e.dataValidade = db::DateTime{m_dia};
             },
             {},
             {validadeHoje}},
            {"item paused",
             [](TEtiqueta&) {},
             {"update zolta_pcp.item_tabela_pcp set situacao = 'P'"},
             {{"Item em Pausa!", 35}}},
            {"no text in the label language",
             [](TEtiqueta& e) {
                 e.validaIdiomaProduto = true;
                 // init() gives the product a text in language 14, so 15 finds none.
                 e.idIdioma = Value(15);
             },
             {},
             {{"Idioma não cadastrado para o produto selecionado!", 20}}},
            // The expiry date counts with its time: today at midnight is past at noon.
            {"expiry today at midnight",
             [this](TEtiqueta& e) { e.dataValidade = db::DateTime{m_dia}; },
             {},
             {validadeHoje}},
            {"expiry today in the evening",
             [this](TEtiqueta& e) { e.dataValidade = db::DateTime{m_dia + 0.75}; },
             {},
             {}},
            // The horizon counts whole days: 2 days ahead is the last day allowed.
            {"produced the day after tomorrow",
             [this](TEtiqueta& e) {
                 e.validarDataValidade = true;
                 // 2.9 days ahead is still day 2 once the time is dropped, which is within the
                 // horizon of 2. Compared with its time it would be refused.
                 e.dataProducao = db::DateTime{m_dia + 2.9};
             },
             {},
             {}},
            {"produced a day later",
             [this](TEtiqueta& e) {
                 e.validarDataValidade = true;
                 // The first day beyond the horizon. The message names both this date and the last
                 // one allowed, m_dia + 2.
                 e.dataProducao = db::DateTime{m_dia + 3};
             },
             {},
             {{QStringLiteral(
                   "Data de Produção(%1) inválida!!\rA maior data possível setada nos parâmetros de "
                   "Materiais (parâmetro \"Dias Futuro Estoque\") é %2.\rAltere o parâmetro ou "
                   "modifique a data de produção na Ordem de Produção.")
                   .arg(data(m_dia + 3), data(m_dia + 2)),
               20}}},
            // Yield control on a deboning line: the order must be started, and the product must
            // reach a raw material through its group's family.
            {"yield, order not started", rendimento, {}, {naoIniciada}},
            {"yield without a raw material",
             rendimento,
             {iniciada},
             {{"Rendimento ativado!!!\rProduto 9001 não possui \"parâmetro de rendimento\" "
               "cadastrado.\rProcesso abortado!",
               25}}},
            {"yield with a raw material",
             rendimento,
             {iniciada, "insert into zolta_pcp.familia (id_familia) values (900);"
                        "update zolta_pcp.grupo set id_familia = 900 where id_grupo = 900;"
                        "insert into zolta_pcp.familia_materia_prima (id_familia_materia_prima, id_familia, "
                        "codigo_material) values (900, 900, 5001)"},
             {}},
            // A traced origin in kg covers what is left of it (100 kg received, 90 kg produced).
            {"origin in kg, short",
             [](TEtiqueta& e) { e.idRastreioOrigem = Value(902); },
             {origem},
             {{QStringLiteral(
                   "Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 100,00 Kg, "
                   "Quantidade Produzida 90,00 Kg. Ordem de Recebimento 901 de %1 ID. Rastreio: 902")
                   .arg(data(46000)),
               18}}},
            {"origin in kg, covered",
             [](TEtiqueta& e) {
                 e.idRastreioOrigem = Value(902);
                 // Exactly what is left of the origin (100 - 90), so a label that uses up the
                 // balance is accepted.
                 e.pesoLiquido = 10;
             },
             {origem},
             {}},
            {"origin in units",
             [](TEtiqueta& e) { e.idRastreioOrigem = Value(902); },
             {origem,
              "update zolta_ven.produto set codigo_unidade_medida = 'Un' where sequencial_produto = 900"},
             {}},
            // A return needs its order started and enough deboning weight in (5 kg left).
            {"return within the balance", retornoDe(4), {retorno}, {}},
            {"return of an order not started",
             retornoDe(4),
             {retorno, "delete from zolta_pcp.historico_horas_tabela_pcp"},
             {naoIniciada}},
            {"return past the balance", retornoDe(8), {retorno}, {semSaldo}},
            {"return past the balance after a failure",
             [this, retornoDe](TEtiqueta& e) {
                 // Two faults at once: the expired date does not end the validation, so the return
                 // check still runs and its message comes second. checks() compares the messages
                 // in this order.
                 retornoDe(8)(e);
                 e.dataValidade = db::DateTime{m_dia};
             },
             {retorno},
             {validadeHoje, semSaldo}},
        };
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Set before the module is loaded, so the station name is already in the environment for
        // whatever the loading does.
        qputenv("ClientName", "ESTACAO-TESTE");
        shell::CarregarModulo();
        // Dropping the time gives midnight of today as a day count; the tests add fractions to it,
        // such as 0.5 for noon and 0.75 for six in the evening.
        m_dia = std::floor(common::nowDayCount());
    }
    // Pairs with CarregarModulo() and runs after the last cleanup(), when the module's database is
    // already closed.
    void cleanupTestCase() { shell::LiberarModulo(); }
    // Runs before each data row, not just each test function, so every row starts from the same
    // plant and the same clock.
    void init() {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_host->open(m_plant.freshCopy());
        // The module works on the very connection the test uses, so the checks see the rows
        // inserted here and the test can read back what they changed. The database has to be open
        // first.
        shell::Data_Base().attachHandle(m_host->hostConnection());
        // The offset is in days and leads from the real time to noon of m_dia. Run at 18:00 (m_dia
        // + 0.75) it is -0.25; run at 06:00 it is +0.25.
        executar(QStringLiteral("select db_set_clock_offset(:o) from dual"),
                 {{QStringLiteral("o"), Value(m_dia + 0.5 - common::nowDayCount())}});
        // The rows behind pedido(), all with id 900. The materials parameters are deleted before
        // the test's own row goes in, so that the horizon of 2 days is the only one there is.
        for (const char* sql : {
                 "insert into zolta_pcp.grupo (id_grupo, descricao) values (900, 'TESTE')",
                 "insert into zolta_ven.produto (sequencial_produto, codigo_produto, descricao, id_grupo, "
                 "codigo_almoxarifado, codigo_unidade_medida) values (900, '9001', 'TESTE', 900, 10, 'KG')",
                 "insert into zolta_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, "
                 "descricao) "
                 "values (900, 900, 14, 'TESTE')",
                 "insert into zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao) values (900, 1, "
                 "'A')",
                 "insert into zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
                 "sequencial_produto, "
                 "situacao, quantidade_produzir, quantidade_produzida, tolerancia) "
                 "values (900, 900, 900, 'A', 100, 0, 10)",
                 "insert into zolta_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote) "
                 "values (900, 1, '900')",
                 "delete from zolta_mat.parametro_materiais",
                 "insert into zolta_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) values "
                 "(1, 2)",
             })
            executar(QString::fromUtf8(sql));
    }
    void cleanup() {
        // The module lets go of the borrowed connection before m_host, its owner, is destroyed;
        // the other way round it would hold a dead handle.
        shell::Data_Base().close();
        m_host.reset();
    }

    // Rows carry an index into casos() because a Caso holds a std::function and is not a type
    // registered with Qt's test table. Building the list touches no database, which matters: Qt
    // Test calls this before init() has opened one.
    void checks_data() {
        QTest::addColumn<int>("caso");
        const QList<Caso> todos = casos();
        for (int i = 0; i < todos.size(); ++i)
            QTest::newRow(todos[i].nome) << i;
    }
    void checks() {
        QFETCH(int, caso);
        // The list is built again here, so casos() must give the same cases in the same order on
        // every call for the index to fit the row's name.
        const Caso c = casos().at(caso);
        // The plant is changed before the validation, since the checks read the order, product and
        // balances from it.
        for (const QString& bloco : c.sql)
            for (const QString& sql : bloco.split(QLatin1Char(';')))
                executar(sql);
        TEtiqueta e = pedido();
        c.ajuste(e);
        ProbeRun run(e);
        run.ValidaEtiqueta();
        QStringList vistas;
        for (const ShownMessage& m : run.messages) {
            vistas << m.text;
            // Each message must also have been shown with sound.
            QVERIFY(m.sound);
        }
        QStringList esperadas;
        for (const Esperada& m : c.mensagens)
            esperadas << m.texto;
        // Compares all the texts at once, which also settles their number. A mismatch leaves the
        // function here, so the loop below can index run.messages without running past its end.
        QCOMPARE(vistas, esperadas);
        for (int i = 0; i < c.mensagens.size(); ++i)
            QCOMPARE(run.messages[size_t(i)].fontSize, c.mensagens[i].fonte);
        // The verdict must agree with the messages: a label passes exactly when none was expected.
        QCOMPARE(run.validouEtq, c.mensagens.isEmpty());
    }

    // A generic item of boxes, planned 100 with 10% tolerance, is closed by the box that takes it
    // past 110; that box still goes, a raw-material return of it does not.
    void genericItemClosing_data() {
        QTest::addColumn<int>("gravadas");
        QTest::addColumn<bool>("retorno");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("mensagem");
        // The limit is 100 plus 10%, so 110. With 108 recorded this box is number 109 and the item
        // stays open ('A'); with 109 it is number 110, which reaches the limit without passing it;
        // with 110 it is number 111, and the item becomes 'C'.
        QTest::newRow("109th box") << 108 << false << "A"
                                   << "";
        QTest::newRow("110th box") << 109 << false << "A"
                                   << "";
        QTest::newRow("111th box") << 110 << false << "C"
                                   << "";
        // Starts from the same 109 boxes as the row before last, where the item stays open. The
        // return counts both of its labels, 109 + 2 = 111, so it passes 110 and is refused as well
        // as closing the item.
        QTest::newRow("return of the 110th and 111th") << 109 << true << "C"
                                                       << "Peso do retorno Matéria-Prima, ultrapassou o item "
                                                          "programado na OP!";
    }
    void genericItemClosing() {
        QFETCH(int, gravadas);
        QFETCH(bool, retorno);
        QFETCH(QString, situacao);
        QFETCH(QString, mensagem);
        caixasDoItem(gravadas);
        TEtiqueta e = pedido();
        e.OrdemProducaoGenerica = true;
        e.unidadeMedidaProduto = QStringLiteral("U");
        e.etiquetaRetornoMateriaPrima = retorno;
        // The same for every row, yet an ordinary box counts as one: with 109 recorded the item
        // stays open, which it would not if both labels were added.
        e.qtdEtiquetas = 2;
        ProbeRun run(e);
        run.ValidaEtiqueta();
        // Read back from the database, because closing the item is a change made by the validation
        // itself. init() leaves it at 'A'.
        QCOMPARE(valor(QStringLiteral(
                           "select situacao from zolta_pcp.item_tabela_pcp where id_item_tabela_pcp = 900"))
                     .asString(),
                 situacao);
        QCOMPARE(run.validouEtq, mensagem.isEmpty());
        // No message at all compares as an empty string, which is what the passing rows expect.
        QCOMPARE(run.messages.empty() ? QString() : run.messages.front().text, mensagem);
    }

    // Pieces boxed against the heads that went into the order: 4 deboning weighings at a factor of
    // 3 allow 12 pieces; 5 of the product are boxed, and 1 piece of another product of its group
    // whose item has a factor of 2 counts as half a head, 1.5 pieces.
    void traceablePieces_data() {
        QTest::addColumn<int>("pecas");
        QTest::addColumn<QString>("mensagem");
        // What is left is 12 - 5 - 1.5 = 5.5 pieces, so 5 fit and 6 do not; the message quotes
        // both 6 and 5,5.
        QTest::newRow("within") << 5 << "";
        QTest::newRow("one too many")
            << 6
            << "Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada "
               "(6) ultrapassou a quantidade restante possível(5,5) em Relação a Matéria "
               "Prima que Entrou na Produção!";
    }
    void traceablePieces() {
        QFETCH(int, pecas);
        QFETCH(QString, mensagem);
        // The order of the statements matters: the first update has no condition, so it must run
        // before item 901 is inserted, or that item's factor of 2 would be overwritten with 3. The
        // order is tied to a line of process 'D', and the four weighings hang on that order.
        for (const char* sql : {
                 "update zolta_pcp.item_tabela_pcp set fator_rastreabilidade_desossa = 3",
                 "insert into zolta_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao) "
                 "values (940, 900, 940)",
                 "insert into zolta_pcp.linha_producao (id_linha_producao, codigo_empresa, tipo_processo) "
                 "values (940, 1, 'D')",
                 "insert into zolta_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, peso) "
                 "values (941, 940, 1), (942, 940, 1), (943, 940, 1), (944, 940, 1)",
                 "insert into zolta_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, "
                 "quantidade) values (940, 900, 900, 5)",
                 "insert into zolta_ven.produto (sequencial_produto, codigo_produto, id_grupo) "
                 "values (901, '9002', 900)",
                 "insert into zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
                 "sequencial_produto, "
                 "fator_rastreabilidade_desossa) values (901, 900, 901, 2)",
                 "insert into zolta_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, "
                 "sequencial_produto, quantidade) values (941, 900, 901, 901, 1)",
             })
            executar(QString::fromUtf8(sql));
        // The label itself is not a generic or return one, so the piece count is the check under
        // test here.
        TEtiqueta e = pedido();
        e.validaPcPrdRastreabilidade = true;
        e.qtdPC = pecas;
        ProbeRun run(e);
        run.ValidaEtiqueta();
        QCOMPARE(run.validouEtq, mensagem.isEmpty());
        QCOMPARE(run.messages.empty() ? QString() : run.messages.front().text, mensagem);
    }

    // The origin's balance as the validation reads it: received boxes against produced ones; an
    // ignored item has none.
    void tracedOriginBalance() {
        // Five boxes of origin 902. The first two carry a reception item and make up 60 + 40 = 100
        // kg received. Box 952 has an order and is the 30 kg produced. Box 953 has an order too
        // but also a return item, and 954 has neither link; their 5 and 3 kg must stay out of both
        // sums.
        for (const char* sql : {
                 "insert into zolta_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, "
                 "data_recepcao) "
                 "values (901, 1, to_date('09/12/2025 06:00', 'DD/MM/YYYY HH24:MI'))", // day 46000.25
                 "insert into zolta_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, "
                 "id_recepcao_produto, sequencial_produto) values (902, 901, 900)",
                 "insert into zolta_pcp.lote_entrada (id_lote_entrada, id_rastreio_origem, "
                 "id_item_recepcao_produto, id_tabela_pcp, id_item_lote_devolucao, peso) values "
                 "(950, 902, 1, null, null, 60), (951, 902, 2, null, null, 40), (952, 902, null, 900, null, "
                 "30), "
                 "(953, 902, null, 900, 7, 5), (954, 902, null, null, null, 3)",
             })
            executar(QString::fromUtf8(sql));
        const labels::TRastreioOrigem r = labels::BuscaRastreioOrigem(902);
        QCOMPARE(r.idOrdemRecebimento, 901.0);
        QCOMPARE(r.idRastreioOrigem, 902.0);
        // The time of the reception is kept: 06:00 is a quarter of a day.
        QCOMPARE(r.dataRecebimento.days, 46000.25);
        QCOMPARE(r.pesoRecepcionado, 100.0);
        QCOMPARE(r.pesoProduzido, 30.0);
        // 100 received less 30 produced. Counting the returned box would give 65 instead.
        QCOMPARE(r.saldoProduzir, 70.0);
        QCOMPARE(r.unidadeMedida, QStringLiteral("KG"));
        // The boxes stay as they are, so the empty result below comes from this flag alone.
        executar(QStringLiteral("update zolta_pcp.recepcao_item_rastreado set ignorar_recepcao = 1"));
        const labels::TRastreioOrigem ignorado = labels::BuscaRastreioOrigem(902);
        QCOMPARE(ignorado.saldoProduzir, 0.0);
        // The unit is left empty as well, not just the balance set to zero.
        QCOMPARE(ignorado.unidadeMedida, QString());
    }

    // Through the generator as the station runs it (problems kept, none on screen): a label that
    // fails is neither recorded nor printed, one that passes is both.
    void theRunStopsOrGoesOn_data() {
        QTest::addColumn<bool>("vencida");
        QTest::newRow("fails") << true;
        QTest::newRow("passes") << false;
    }
    void theRunStopsOrGoesOn() {
        QFETCH(bool, vencida);
        // The layout's query returns the box number under the name CAIXA, and the marker of that
        // name in the layout text is replaced by it. This gives the exact bytes compared at the
        // end of the test.
        executar(QStringLiteral("insert into zolta_ven.layout_exp (id_layout_exp, descricao, sql, ativo, "
                                "novo_layout, layout_etiqueta) values (90, 'TESTE', "
                                "'SELECT :NUMERO_CAIXA AS CAIXA FROM dual', 1, 1, '^XA<<CAIXA>>^XZ')"));
        // The directory is shared by all rows, so the row name goes into the file name. Otherwise
        // a file printed by one row could be taken for the output of the other.
        const QString porta = m_dir.filePath(QStringLiteral("porta-%1.prn").arg(QTest::currentDataTag()));
        TEtiqueta e = pedido();
        e.geraLoteEntrada = true;
        e.imprimeTesteira = true;
        e.usaSpoolImpressora = true;
        e.idLayoutImpressao = 90;
        // A plain file stands in for the printer port, so the test can read what was printed or
        // see that nothing was.
        e.portaImpressora = porta;
        e.numeroCaixa = QStringLiteral("00000900003");
        if (vencida)
            e.dataValidade = db::DateTime{m_dia};
        // The run goes on after this call returns; conclusao is the handle through which its end,
        // its problems and its verdict are read.
        const auto conclusao =
            labels::TGeraEtiquetaTesteira::CriarEtq(e, false, labels::TAvisosGeracao::SemEspera);
        // qWaitFor keeps the event loop running while it waits. The database and the file are
        // looked at only after the run has ended, or the counts could be taken too early.
        QVERIFY(QTest::qWaitFor([&] { return conclusao->FprocessoTerminado(); }, kEsperaMs));
        const int caixas =
            int(valor(QStringLiteral(
                          "select count(*) from zolta_pcp.lote_entrada where numero_caixa = '00000900003'"))
                    .asInteger());
        if (vencida) {
            QCOMPARE(conclusao->problemas(),
                     QStringList{QStringLiteral("Data de Validade(%1) inválida!!").arg(data(m_dia))});
            QVERIFY(!conclusao->retornoValidacaoTesteira());
            QCOMPARE(caixas, 0);
            // The file must not exist at all; an empty one would already mean that the port had
            // been opened.
            QVERIFY(!QFile::exists(porta));
        } else {
            QCOMPARE(conclusao->problemas(), QStringList());
            QVERIFY(conclusao->retornoValidacaoTesteira());
            QCOMPARE(caixas, 1);
            // The layout with its box number filled in, followed by a line end that is not part of
            // the layout text.
            QCOMPARE(lerArquivo(porta), QByteArray("^XA00000900003^XZ\r\n"));
        }
    }

    // A failed return label ends the run at once: the labels after it are not made, and the caller
    // learns that it did not come out.
    void aFailedReturnEndsTheRun() {
        TEtiqueta e = pedido();
        e.etiquetaRetornoMateriaPrima = true;
        e.pesoRetornoMateriaPrima = 4;
        // Three labels are asked for so that stopping early can be told apart: if the run went on,
        // the same message could appear once per label.
        e.qtdEtiquetas = 3;
        e.usaSpoolImpressora = true;
        e.numeroCaixa = QStringLiteral("ISENTO");
        const auto conclusao =
            labels::TGeraEtiquetaTesteira::CriarEtq(e, false, labels::TAvisosGeracao::SemEspera);
        QVERIFY(QTest::qWaitFor([&] { return conclusao->FprocessoTerminado(); }, kEsperaMs));
        // The order was never started: one label tried, one message.
        QCOMPARE(conclusao->problemas(),
                 QStringList{QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!")});
        QVERIFY(!conclusao->retornoValidacaoTesteira());
    }
};

// Provides the application object and event loop that the waits above rely on. The moc include
// that follows is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestLabelValidation)
#include "tst_label_validation.moc"
