// The raw-material piece balance of label validation, run through the database layer on a plant
// database of the engine under test: deboning weighings and carcasses entered, stock entries of the product,
// of its group and of its compositions out, and the balance a box's piece count is held against.
#include "../db/engine_under_test.h"
#include "db/plant_schema.h"
#include "db/query.h"
#include "station/piece_balance_query.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Lines 1 and 3 debone ('D') and cut ('E'), line 2 slaughters ('M'). Every order is company 1's;
// orders 1 to 3 are for day 45000 (15/03/2023), order 4 for the next day.
//
// Products: group 1 holds 101 ('2001', the product of most cases), 102, 103 and 104; group 2 holds
// 201 and 202, group 3 holds 301, group 4 holds 401 and 402, and 501 and 502 are raw materials
// (501 of group 1, 502 of group 7). Product 101 is composed of groups 2 (listed in two families)
// and 3; products 401 (listed twice) and 402 are composed of group 1.
const char* const kFixture[] = {
    "insert into zolta_pcp.linha_producao (id_linha_producao, codigo_empresa, tipo_processo) values "
    "(1, 1, 'D'), (2, 1, 'M'), (3, 1, 'E')",
    "insert into zolta_ven.produto (sequencial_produto, codigo_produto, id_grupo) values "
    "(101, '2001', 1), (102, '2002', 1), (103, '2003', 1), (104, '2004', 1), (201, '3001', 2), "
    "(202, '3002', 2), (301, '4001', 3), (401, '5001', 4), (402, '5002', 4), (501, '6001', 5), "
    "(502, '6002', 5)",
    "insert into zolta_pcp.grupo_materia_prima (id_grupo_materia_prima, id_grupo, sequencial_produto) "
    "values (1, 1, 501), (2, 7, 502)",
    "insert into zolta_pcp.familia_composicao_produto "
    "(id_familia_composicao_produto, id_familia, sequencial_produto, id_grupo) values "
    "(1, 1, 101, 2), (2, 2, 101, 2), (3, 1, 101, 3), (4, 1, 401, 1), (5, 2, 401, 1), (6, 1, 402, 1)",
    "insert into zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, "
    "data_programacao) values (1, 1, 1, to_date('15/03/2023', 'DD/MM/YYYY')), (2, 1, 2, "
    "to_date('15/03/2023', 'DD/MM/YYYY')),\n"
    "(3, 1, 3, to_date('15/03/2023', 'DD/MM/YYYY')), (4, 1, 1, to_date('16/03/2023', 'DD/MM/YYYY'))",

    // Deboning weighings: order 1 has 20 (15 of raw material 501 of group 1, 4 of 502 of another
    // group, 1 without a product) over two floor orders; order 3 has 4 and order 4 has 25.
    "insert into zolta_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) values "
    "(11, 1), (12, 1), (31, 3), (41, 4)",

    // Slaughter: for company 1 on day 45000, lots 11 and 12 with carcasses EX x3, NR x2, 'XX' and one
    // not classified (7 in all); another day's and another company's carcasses beside them.
    "insert into zolta_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, data_abate) values "
    "(1, 1, to_date('15/03/2023', 'DD/MM/YYYY')), (2, 1, to_date('16/03/2023', 'DD/MM/YYYY')), (3, 2, "
    "to_date('15/03/2023', 'DD/MM/YYYY'))",
    "insert into zolta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado) values "
    "(11, 1), (12, 1), (21, 2), (31, 3)",
    "insert into zolta_pec.registro_abate (id_registro_abate, id_lote_abate) values "
    "(1, 11), (2, 11), (3, 12), (4, 21), (5, 31), (6, 12)",
    "insert into zolta_pec.carcaca_pesagem (id_carcaca_pesagem, id_registro_abate, "
    "resultado_classificacao) values (1, 1, 'EX'), (2, 1, 'EX'), (3, 2, 'NR'), (4, 2, 'NR'), "
    "(5, 3, 'EX'), (6, 3, 'XX'), (7, 6, null), (8, 4, 'EX'), (9, 4, 'EX'), (10, 5, 'EX'), (11, 5, 'EX')",

    // Destinations: 1 model N, 2 model S, 3 model B; 4 and 5 home market of type D; 6 home market of
    // another type, 7 type D outside the home market. Sales order 9 has no destination.
    "insert into zolta_pec.destino_abate (id_destino_abate, modelo_rastreabilidade, mercado_interno, "
    "tipo_destino) values (1, 'N', 0, 'E'), (2, 'S', 0, 'E'), (3, 'B', 0, 'E'), (4, 'N', 1, 'D'), "
    "(5, null, 1, 'D'), (6, 'N', 1, 'E'), (7, 'N', 0, 'D')",
    "insert into zolta_ven.ordem_venda (id_ordem_venda, id_destino_abate) values "
    "(1, 1), (2, 2), (3, 3), (9, null)",

    "insert into zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, "
    "fator_rastreabilidade_desossa, id_ordem_venda) values "
    "(11, 1, 101, 2, null), (12, 1, 102, 2, null), (13, 1, 103, 0, null), (14, 1, 104, null, null), "
    "(15, 1, 101, null, null), "
    "(21, 2, 101, 1, 1), (22, 2, 101, 2, 2), (23, 2, 101, 1, 3), (24, 2, 101, 1, null), "
    "(25, 2, 101, 1, 9), "
    "(31, 3, 101, 1, null), "
    "(41, 4, 101, 1.16, null)",

    // Stock entries (id, order, item, product, pieces). Order 1: product 101 3 + 4 + none; of the
    // rest of group 1, 102 5 pieces on item 12 (factor 2) and 2 without an item, 103 5 on item 13
    // (factor 0), 104 1 on item 14 (no factor); of the composition groups, 201 4 + 1, 202 3, 301 6;
    // composed of group 1, 401 2 and 402 1. Order 3: 101 2, 102 9, 201 10, 401 10. Order 4: 101 4.
    "insert into zolta_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, "
    "sequencial_produto, quantidade) values "
    "(1, 1, 11, 101, 3), (2, 1, 11, 101, 4), (3, 1, 11, 101, null), (4, 1, 12, 102, 5), "
    "(5, 1, 13, 103, 5), (6, 1, 14, 104, 1), (7, 1, null, 102, 2), (8, 1, null, 201, 4), "
    "(9, 1, null, 201, 1), (10, 1, null, 202, 3), (11, 1, null, 301, 6), (12, 1, null, 401, 2), "
    "(13, 1, null, 402, 1), "
    "(14, 3, 31, 101, 2), (15, 3, null, 102, 9), (16, 3, null, 201, 10), (17, 3, null, 401, 10), "
    "(18, 4, 41, 101, 4)",
};

// Deboning weighings per floor order: (floor order, product or 0 for none, how many).
struct Pesagens {
    int ordemProducao;
    int produto;
    int quantas;
};
const Pesagens kPesagens[] = {{11, 501, 12}, {11, 502, 4}, {12, 501, 3},
                              {12, 0, 1},    {31, 501, 4}, {41, 501, 25}};

// A box without a piece count to check.
constexpr int kSemCaixa = -1;

} // namespace

class TestPieceBalance : public QObject {
    Q_OBJECT

    EngineUnderTest m_engine;
    db::TDatabase m_db;

    static void fill(db::TDatabase& database) {
        db::createPlantSchema(database);
        for (const char* statement : kFixture)
            database.execute(QString::fromUtf8(statement));
        int id = 0;
        for (const Pesagens& p : kPesagens)
            for (int i = 0; i < p.quantas; ++i)
                database.execute(
                    QStringLiteral("insert into zolta_pec.pesagem_desossa (id_pesagem_desossa, "
                                   "id_ordem_producao, sequencial_produto) values (:id, :op, :produto)"),
                    {{QStringLiteral("id"), db::Value(++id)},
                     {QStringLiteral("op"), db::Value(p.ordemProducao)},
                     {QStringLiteral("produto"), p.produto ? db::Value(p.produto) : db::Value()}});
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_engine.start(&error), qPrintable(error));
        QVERIFY2(m_engine.prepareTemplate(fill, &error), qPrintable(error));
        const QString location = m_engine.freshDatabase(&error);
        QVERIFY2(!location.isEmpty(), qPrintable(error));
        m_db.open(location);
    }

    void balance_data() {
        QTest::addColumn<double>("item");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<double>("saldo");
        QTest::addColumn<int>("pecasDaCaixa");
        QTest::addColumn<bool>("aceita");

        // Deboning order 1, 20 weighings. Item 11 (factor 2), product 101:
        //   entered 2 x 20 = 40; out of 101: 3 + 4 = 7;
        //   out of the group: 2 x (5/2 + 5 (factor 0) + 1 (no factor) + 2 (no item)) = 2 x 10.5 = 21;
        //   compositions: max(201: 5, 202: 3, 301: 6) = 6, plus 401: 2 + 402: 1 = 3, so 9;
        //   40 - (7 + 21 + 9) = 3.
        QTest::newRow("deboning: product, group and compositions")
            << 11.0 << "2001" << 3.0 << kSemCaixa << false;
        // Item 12 (factor 2), product 102: entered 40; out of 102: 5 + 2 = 7;
        //   out of the group: 2 x (3/2 + 4/2 (item 11, factor 2) + 5 + 1) = 2 x 9.5 = 19;
        //   compositions: 102 has none, 401 and 402 give 3; 40 - (7 + 19 + 3) = 11.
        QTest::newRow("deboning: another product of the group")
            << 12.0 << "2002" << 11.0 << kSemCaixa << false;
        // Item 13's own factor 0 enters nothing: 0 x 20 - (5 + 0 x ... + 3) = -8.
        QTest::newRow("deboning: item factor 0") << 13.0 << "2003" << -8.0 << kSemCaixa << false;
        // Item 15 has no factor: the pieces entered are unknown and the balance is 0, not minus what
        // went out. The same for an item or a product code that does not exist.
        QTest::newRow("deboning: item without factor") << 15.0 << "2001" << 0.0 << kSemCaixa << false;
        QTest::newRow("unknown item") << 999.0 << "2001" << 0.0 << kSemCaixa << false;
        QTest::newRow("unknown product") << 11.0 << "9999" << 0.0 << kSemCaixa << false;

        // Slaughter order 2: 7 carcasses of its day and company (EX 3, NR 2, XX 1, none 1), nothing out.
        QTest::newRow("slaughter: model N counts EX and NR") << 21.0 << "2001" << 5.0 << kSemCaixa << false;
        QTest::newRow("slaughter: model S counts EX only, factor 2")
            << 22.0 << "2001" << 6.0 << kSemCaixa << false;
        QTest::newRow("slaughter: model B counts EX only") << 23.0 << "2001" << 3.0 << kSemCaixa << false;
        // No sales order: all 7 carcasses, once for each of the 2 home-market destinations of type D.
        QTest::newRow("slaughter: no sales order") << 24.0 << "2001" << 14.0 << kSemCaixa << false;
        QTest::newRow("slaughter: sales order without destination")
            << 25.0 << "2001" << 0.0 << kSemCaixa << false;

        // Order 3 is on a cutting line: its 4 weighings and the day's carcasses enter nothing; out go
        // 101: 2, 102: 1 x 9, compositions 201: 10 and 401: 10; 0 - (2 + 9 + 10 + 10) = -31.
        QTest::newRow("other process enters nothing") << 31.0 << "2001" << -31.0 << kSemCaixa << false;

        // Order 4: 25 weighings at factor 1.16 is 28.999999999999996 in binary floating point; less 4
        // out, the balance is 25 and a box of exactly 25 pieces fits, one of 26 does not.
        QTest::newRow("box equal to the balance") << 41.0 << "2001" << 25.0 << 25 << true;
        QTest::newRow("box one piece over the balance") << 41.0 << "2001" << 25.0 << 26 << false;
    }

    void balance() {
        QFETCH(double, item);
        QFETCH(QString, codigo);
        QFETCH(double, saldo);
        QFETCH(int, pecasDaCaixa);
        QFETCH(bool, aceita);

        db::TQuery query(&m_db, station::sql::Q_ValidarEtiqueta());
        query.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloat(item);
        query.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigo);
        query.open();
        QCOMPARE(query.recordCount(), 1);
        const db::TField restante = query.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE"));
        QVERIFY(!restante.isNull());
        // Compared exactly: a balance off by a rounding error must not pass for the whole number.
        QVERIFY2(restante.asFloat() == saldo,
                 qPrintable(QStringLiteral("%1 != %2").arg(restante.asFloat(), 0, 'g', 17).arg(saldo)));
        if (pecasDaCaixa != kSemCaixa)
            QCOMPARE(pecasDaCaixa <= restante.asFloat(), aceita);
    }
};

QTEST_GUILESS_MAIN(TestPieceBalance)
#include "tst_piece_balance.moc"
