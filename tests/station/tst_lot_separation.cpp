// Separation lots and samples through the box cycle: boxes of product 1005 (line 03's order 4, item
// 401, sold to destination 2 'UE') sent by simulated line equipment to a running station on a demo
// plant; each case checks the answers, the records, the weighed pre-label and the product's lots.
#include "line_three_station.h"
#include "module/database_services.h"

#include <cmath>

using namespace station;

namespace {

// The box of product 1005 on pre-label `preEtiqueta`, with `liquido` kg of meat in its 0.8 kg box.
QString caixa(int preEtiqueta, double liquido) {
    return leitura(QStringLiteral("1005"), QString::number(preEtiqueta), QStringLiteral("12"),
                   QString::number(qRound((liquido + 0.8) * 1000)));
}

double liquidoDe(const QString& leitura) {
    const qsizetype inicio = leitura.indexOf(u'%') + 1;
    return leitura.mid(inicio, leitura.indexOf(u'g') - inicio).toDouble() / 1000 - 0.8;
}

// Destination 2's rules: lot limit, sampling on, first, last, spread on, spread samples, lot per order.
QString destino(double limite, int coleta, int primeira, int ultima, int espalhada, int espalhadas,
                int porOrdem = 0) {
    return QStringLiteral(
               "update zolta_pec.destino_abate set qtde_maxima_kg_lote = %1, utiliza_coleta_lote = %2, "
               "coleta_primeira_caixa_lote = %3, coleta_ultima_caixa_lote = %4, "
               "coleta_aleatoria_caixa_lote = %5, qtde_caixa_coleta_lote = %6, "
               "controle_lote_por_op = %7 where id_destino_abate = 2;")
        .arg(limite)
        .arg(coleta)
        .arg(primeira)
        .arg(ultima)
        .arg(espalhada)
        .arg(espalhadas)
        .arg(porOrdem);
}
const QString kSemAmostras = destino(500, 0, 1, 1, 1, 3);

// A lot of product 1005 of the production date `dia` with boxes of order `ordem` already weighed
// into it: `pesos` are their net weights, the first `amostras` were pulled as samples (and have been
// collected), the newest was weighed `minutos` minutes ago. The lots written here have keys from
// 900 up, the station's come from the sequence.
QString loteComCaixas(int sequencia, double limite, int planejadas, const QList<double>& pesos, int amostras,
                      int ordem = 4, int minutos = 1, const QString& dia = QStringLiteral("trunc(sysdate)")) {
    const int lote = 900 + sequencia;
    double produzido = 0;
    QStringList sql;
    for (qsizetype i = 0; i < pesos.size(); ++i) {
        produzido += pesos[i];
        const bool amostra = i < amostras;
        sql << QStringLiteral(
                   "insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
                   "sequencial_produto, id_tabela_pcp, id_lote_separacao, peso_liquido, tara, pecas, "
                   "data_criacao, sequencia_etiqueta, amostra, amostra_automatica, "
                   "data_coleta_amostra, ultima_etiqueta_lote) values (%1, 3, 5, %2, %3, %4, 0.8, 12, "
                   "sysdate - %5 / 1440.0, %6, '%7', %8, %9, 0)")
                   .arg(300000 + lote * 100 + i)
                   .arg(ordem)
                   .arg(lote)
                   .arg(pesos[i])
                   .arg(minutos + pesos.size() - 1 - i)
                   .arg(i + 1)
                   .arg(amostra ? QStringLiteral("S") : QStringLiteral("N"))
                   .arg(amostra ? 1 : 0)
                   .arg(amostra ? QStringLiteral("sysdate") : QStringLiteral("null"));
    }
    sql << QStringLiteral(
               "insert into zolta_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote, "
               "sequencial_produto, sequencia_lote, peso_limite_lote, peso_produzido, total_amostras, "
               "situacao) values (%1, 1, %2, 5, %3, %4, %5, %6, 'A')")
               .arg(lote)
               .arg(dia)
               .arg(sequencia)
               .arg(limite)
               .arg(produzido)
               .arg(planejadas);
    return sql.join(QLatin1Char(';')) + QLatin1Char(';');
}

QList<double> vezes(int quantas, double peso) {
    return QList<double>(quantas, peso);
}

// A second order of line 03 for today, chosen before order 4 for product 1005, to the same destination.
const QString kOutraOrdem = QStringLiteral(
    "insert into zolta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, prioridade, situacao, "
    "id_linha_producao, data_programacao, operacao) values (9, 1, 'OUTRA OP', 0, 'A', 3, trunc(sysdate), "
    "'P');"
    "insert into zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao, "
    "prioridade_producao, quantidade_produzir, tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, "
    "limite_minimo_peso, limite_maximo_peso, id_idioma, id_processo, id_ordem_venda, id_layout_exp) "
    "values (901, 9, 5, 'A', 1, 5000, 'P', 0, 30, 15, 30, 16, 1, 2, 2);");

} // namespace

class TestLotSeparation : public TesteNaLinhaTres {
    Q_OBJECT

    // Statements separated by ';'.
    void preparar(const QString& sql) {
        for (const QString& comando : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            executar(comando);
    }
    // The product's lots, oldest date and number first: "number produced state planned", comma-separated.
    QString lotes() {
        const db::ResultSet linhas = m_estacao->host().execute(
            QStringLiteral("select sequencia_lote, peso_produzido, situacao, total_amostras "
                           "from zolta_pcp.lote_separacao where sequencial_produto = 5 "
                           "order by data_lote, sequencia_lote"));
        QStringList texto;
        for (const auto& l : linhas.rows)
            texto << QStringLiteral("%1 %2 %3 %4")
                         .arg(l[0].asInteger())
                         .arg(emQuilos(l[1].asFloat()))
                         .arg(l[2].asString())
                         .arg(l[3].asInteger());
        return texto.join(QStringLiteral(", "));
    }
    // A pre-label as the weighing left it: "lot.position sample last", or "-" when never weighed.
    QString preEtiqueta(qint64 numero) {
        const db::ResultSet linhas = m_estacao->host().execute(
            QStringLiteral(
                "select s.sequencia_lote, pe.sequencia_etiqueta, pe.amostra, pe.ultima_etiqueta_lote, "
                "pe.data_criacao from zolta_pcp.pre_etiqueta pe "
                "left join zolta_pcp.lote_separacao s on s.id_lote_separacao = pe.id_lote_separacao "
                "where pe.id_pre_etiqueta = %1")
                .arg(numero));
        const auto& l = linhas.rows.at(0);
        if (l[0].isNull() && l[4].isNull())
            return QStringLiteral("-");
        return QStringLiteral("%1.%2 %3 %4")
            .arg(l[0].asInteger())
            .arg(l[1].asInteger())
            .arg(l[2].asString())
            .arg(l[3].asInteger());
    }
    // What every weighing writes into its pre-label: the box's weight, tare, pieces, order and time,
    // and for a sample who pulled it and when.
    void conferirPesagem(const Caso& caso, const Resultado& resultado) {
        const db::ResultSet linhas = m_estacao->host().execute(
            QStringLiteral(
                "select peso_liquido, tara, pecas, id_tabela_pcp, (sysdate - data_criacao) * 1440, amostra, "
                "amostra_automatica, user_separacao_amostra, data_separacao_amostra, id_lote_separacao "
                "from zolta_pcp.pre_etiqueta where id_pre_etiqueta = %1")
                .arg(resultado.preEtiqueta.asInteger()));
        const auto& l = linhas.rows.at(0);
        if (l[9].isNull())
            return; // not weighed into a lot
        QVERIFY2(qFuzzyCompare(l[0].asFloat(), liquidoDe(caso.leitura)), caso.nome);
        QVERIFY2(qFuzzyCompare(l[1].asFloat(), 0.8), caso.nome);
        QCOMPARE(l[2].asInteger(), 12);
        QCOMPARE(l[3].asInteger(), resultado.ordem.asInteger());
        QVERIFY2(std::abs(l[4].asFloat()) < 5, caso.nome);
        const bool amostra = caso.mensagem == ERROR_0020;
        QCOMPARE(l[5].asString(), amostra ? QStringLiteral("S") : QStringLiteral("N"));
        // A pre-label weighed for the first time carries no sample flag of its own.
        QCOMPARE(l[6], amostra ? db::Value(1) : db::Value());
        if (amostra) {
            QCOMPARE(l[7].asString(), shell::UsuarioBanco());
            QVERIFY2(!l[8].isNull(), caso.nome);
        }
    }

private slots:
    void initTestCase() {
        qputenv("ClientName", "ESTACAO-TESTE");
        shell::CarregarModulo();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }
    void init() { abrirPlanta(); }
    void cleanup() { fecharPlanta(); }

    void lotsAndSamples_data() {
        QTest::addColumn<QString>("preparo");
        QTest::addColumn<QList<double>>("caixas"); // net weights of boxes on pre-labels 100025, 100026, ...
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<QString>("ultimaCaixa"); // the last box's pre-label afterwards
        QTest::addColumn<QString>("lotes");
        const QString aceita = kAceita;
        const QString amostra = ERROR_0020;

        // Lot numbers run per date over all products: another product's third lot today, and a lot
        // of 1005 yesterday.
        QTest::newRow("first box of the day")
            << kSemAmostras +
                   QStringLiteral("insert into zolta_pcp.lote_separacao (id_lote_separacao, codigo_empresa, "
                                  "data_lote, sequencial_produto, sequencia_lote, peso_limite_lote, "
                                  "peso_produzido, total_amostras, situacao) "
                                  "values (990, 1, trunc(sysdate), 1, 3, 500, 40, 5, 'A');") +
                   loteComCaixas(9, 500, 5, vezes(2, 20), 0, 4, 1, QStringLiteral("trunc(sysdate) - 1"))
            << QList<double>{20} << QStringList{aceita} << "4.1 N 0"
            << "9 40 A 5, 4 20 A 5";
        QTest::newRow("limit passed, 3 of 3 samples: a new lot")
            << kSemAmostras + loteComCaixas(1, 500, 3, vezes(24, 20), 3) << QList<double>{25}
            << QStringList{aceita} << "2.1 N 0"
            << "1 480 F 3, 2 25 A 5";
        QTest::newRow("limit passed, 2 of 3 samples: the old lot")
            << destino(500, 1, 1, 0, 1, 2) + loteComCaixas(1, 500, 3, vezes(24, 20), 2) << QList<double>{25}
            << QStringList{aceita} << "1.25 N 0"
            << "1 505 F 3";
        // Samples that are never taken are not waited for.
        QTest::newRow("limit passed, a destination that takes no samples: a new lot")
            << kSemAmostras + loteComCaixas(1, 500, 3, vezes(24, 20), 2) << QList<double>{25}
            << QStringList{aceita} << "2.1 N 0"
            << "1 480 F 3, 2 25 A 5";
        QTest::newRow("40 minutes after the last box: a new lot")
            << kSemAmostras + loteComCaixas(1, 500, 5, vezes(5, 20), 0, 4, 40) << QList<double>{20}
            << QStringList{aceita} << "2.1 N 0"
            << "1 100 F 5, 2 20 A 5";
        // Order 9 comes first now; the product's lot of the day is shared by the orders weighed into it.
        QTest::newRow("another order's first box joins the product's lot")
            << kSemAmostras + kOutraOrdem + loteComCaixas(1, 500, 5, {20, 20}, 0) << QList<double>{20}
            << QStringList{aceita} << "1.3 N 0"
            << "1 60 A 5";
        QTest::newRow("no pause time: the same lot")
            << kSemAmostras +
                   QStringLiteral("update zolta_pec.destino_abate set tempo_parada_lote = 0 "
                                  "where id_destino_abate = 2;") +
                   loteComCaixas(1, 500, 5, vezes(5, 20), 0, 4, 40)
            << QList<double>{20} << QStringList{aceita} << "1.6 N 0"
            << "1 120 A 5";
        QTest::newRow("the first box of a lot is a sample")
            << QString() << QList<double>{20} << QStringList{amostra} << "1.1 S 0"
            << "1 20 A 5";
        QTest::newRow("the last box makes the limit exactly")
            << destino(500, 1, 1, 1, 0, 0) + loteComCaixas(1, 500, 2, vezes(24, 20), 1) << QList<double>{20}
            << QStringList{amostra} << "1.25 S 0"
            << "1 500 F 2";
        QTest::newRow("the box that makes the order's quantity is the last")
            << destino(500, 1, 1, 1, 0, 0) +
                   QStringLiteral("update zolta_pcp.item_tabela_pcp set quantidade_produzir = 490 "
                                  "where id_item_tabela_pcp = 401;") +
                   loteComCaixas(1, 500, 2, vezes(23, 20) << 21, 1)
            << QList<double>{20} << QStringList{amostra} << "1.25 S 1"
            << "1 501 F 2";
        QTest::newRow("no rule serves the box")
            << destino(500, 1, 1, 1, 0, 0) + loteComCaixas(1, 500, 2, vezes(23, 20) << 21, 1)
            << QList<double>{20} << QStringList{ERROR_0018} << "1.25 N 0"
            << "1 501 F 2";
        // Five samples over 500 kg: the first, then one every 125 kg. A produced weight of 124.5
        // rounds to 124 (halves to even).
        QTest::newRow("one spread sample taken: 125 kg")
            << QString() + loteComCaixas(1, 500, 5, vezes(5, 20) << 24.5, 1) << QList<double>{20, 20}
            << QStringList{aceita, amostra} << "1.8 S 0"
            << "1 164.5 A 5";
        QTest::newRow("two taken: 250 kg")
            << QString() + loteComCaixas(1, 500, 5, vezes(12, 20) << 9, 2) << QList<double>{20, 20}
            << QStringList{aceita, amostra} << "1.15 S 0"
            << "1 289 A 5";
        // A 250 kg lot: a step of 62.5 kg is 62.
        QTest::newRow("the step rounds halves to even")
            << QString() + loteComCaixas(1, 250, 5, {20, 20, 22}, 1) << QList<double>{20}
            << QStringList{amostra} << "1.4 S 0"
            << "1 82 A 5";
        QTest::newRow("a single spread sample is taken at the limit")
            << destino(500, 1, 0, 0, 1, 1) + loteComCaixas(1, 500, 1, vezes(24, 20) << 10, 0)
            << QList<double>{20, 20} << QStringList{aceita, amostra} << "1.27 S 0"
            << "1 530 F 1";
        // A lot whose planned samples are all in: its next box is marked as the last of the lot.
        QTest::newRow("spread sampling without spread samples")
            << destino(500, 1, 1, 0, 1, 0) + loteComCaixas(1, 500, 1, vezes(5, 20), 1) << QList<double>{20}
            << QStringList{aceita} << "1.6 N 1"
            << "1 120 A 1";
        // No sample planned and none taken: every box counts as the last of its lot.
        QTest::newRow("spread sampling with no sample planned")
            << destino(500, 1, 0, 0, 1, 0) + loteComCaixas(1, 500, 0, vezes(5, 20), 0) << QList<double>{20}
            << QStringList{aceita} << "1.6 N 1"
            << "1 120 A 0";

        // Lots per order: destination 2's lots take 50 kg of an order; order 9 takes the boxes.
        const QString porOrdem = destino(50, 0, 0, 0, 0, 0, 1) + kOutraOrdem;
        QTest::newRow("another order misses 30 kg")
            << porOrdem + loteComCaixas(1, 5000, 0, {20}, 0) + loteComCaixas(2, 5000, 0, {20}, 0, 9)
            << QList<double>{20}
            << QStringList{QStringLiteral(
                   "ERROR_0022: Operação não permitida! A O.P ( 4 ), falta pesar 30,00 "
                   "Kg, é necessário concluir a mesma!")}
            << "-"
            << "1 20 A 0, 2 20 A 0";
        QTest::newRow("another order misses less than an average box")
            << porOrdem + loteComCaixas(1, 5000, 0, {20, 15}, 0) + loteComCaixas(2, 5000, 0, {20}, 0, 9)
            << QList<double>{20} << QStringList{aceita} << "2.2 N 1"
            << "1 35 A 0, 2 40 A 0";
        QTest::newRow("another order was concluded")
            << porOrdem + loteComCaixas(1, 5000, 0, {20}, 0) + loteComCaixas(2, 5000, 0, {20}, 0, 9) +
                   QStringLiteral("update zolta_pcp.tabela_pcp set situacao = 'C' where id_tabela_pcp = 4;")
            << QList<double>{20} << QStringList{aceita} << "2.2 N 1"
            << "1 20 A 0, 2 40 A 0";
        QTest::newRow("the order's lot weight is reached")
            << porOrdem + loteComCaixas(2, 5000, 0, {20, 20}, 0, 9) << QList<double>{20}
            << QStringList{ERROR_0021} << "-"
            << "2 40 A 0";
        QTest::newRow("the order's quantity is reached")
            << porOrdem +
                   QStringLiteral("update zolta_pcp.item_tabela_pcp set quantidade_produzir = 50 "
                                  "where id_item_tabela_pcp = 901;"
                                  "update zolta_pec.destino_abate set qtde_maxima_kg_lote = 3000 "
                                  "where id_destino_abate = 2;") +
                   loteComCaixas(2, 50, 0, {20, 20}, 0, 9)
            << QList<double>{20} << QStringList{ERROR_0021} << "-"
            << "2 40 A 0";

        // An item counted in boxes: 3 boxes of 1005 (25 kg net each) are 75 kg; the box that makes
        // them (with the average box of 20 kg) ends the order's lot.
        QTest::newRow("an item in boxes")
            << destino(3000, 0, 0, 0, 0, 0, 1) +
                   QStringLiteral("update zolta_pcp.item_tabela_pcp set tipo_unidade_medida = 'U', "
                                  "quantidade_produzir = 3 where id_item_tabela_pcp = 401;") +
                   loteComCaixas(1, 5000, 0, vezes(3, 20), 0)
            << QList<double>{15} << QStringList{aceita} << "1.4 N 1"
            << "1 75 A 0";

        QTest::newRow("a destination without lot separation")
            << QStringLiteral("update zolta_pec.destino_abate set utiliza_separacao_lote = 0 "
                              "where id_destino_abate = 2;")
            << QList<double>{20} << QStringList{aceita} << "-"
            << "";
        // Yesterday's production date goes on after midnight: its lot keeps its boxes weighed today.
        QTest::newRow("a night shift after midnight")
            << QStringLiteral("update zolta_pcp.item_tabela_pcp set data_producao = trunc(sysdate) - 1 "
                              "where id_item_tabela_pcp = 401;") +
                   loteComCaixas(1, 500, 5, vezes(5, 20), 1, 4, 1, QStringLiteral("trunc(sysdate) - 1"))
            << QList<double>{20} << QStringList{aceita} << "1.6 N 0"
            << "1 120 A 5";
    }
    void lotsAndSamples() {
        QFETCH(QString, preparo);
        QFETCH(QList<double>, caixas);
        QFETCH(QStringList, mensagens);
        QFETCH(QString, ultimaCaixa);
        QFETCH(QString, lotes);
        preparar(preparo);
        iniciarNaLinhaTres();

        QList<Caso> casos;
        for (qsizetype i = 0; i < caixas.size(); ++i)
            casos.append(
                {QTest::currentDataTag(), {}, caixa(100025 + static_cast<int>(i), caixas[i]), mensagens[i]});
        percorrer(casos,
                  [&](const Caso& caso, const Resultado& resultado) { conferirPesagem(caso, resultado); });
        QCOMPARE(preEtiqueta(100025 + caixas.size() - 1), ultimaCaixa);
        QCOMPARE(this->lotes(), lotes);
        // Lots the station opens belong to the line's company and the box's production date.
        QCOMPARE(valor(QStringLiteral(
                           "select count(*) from zolta_pcp.lote_separacao where id_lote_separacao < 900 "
                           "and (codigo_empresa <> 1 or data_lote <> trunc(sysdate))"))
                     .asInteger(),
                 0);
    }

    void aDayOfBoxesIsGroupedIntoLots() {
        // 32 boxes of 20 kg: 500 kg lots with the first box, one every 125 kg and the box that
        // makes the limit pulled as samples.
        for (int i = 0; i < 32; ++i)
            executar(QStringLiteral("insert into zolta_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, "
                                    "sequencial_produto, amostra) values (%1, 3, 5, 'N')")
                         .arg(400001 + i));
        iniciarNaLinhaTres();
        const QList<int> amostras{1, 8, 14, 20, 25, 26};
        QList<Caso> casos;
        for (int i = 1; i <= 32; ++i)
            casos.append({"box", {}, caixa(400000 + i, 20), amostras.contains(i) ? ERROR_0020 : kAceita});
        percorrer(casos,
                  [&](const Caso& caso, const Resultado& resultado) { conferirPesagem(caso, resultado); });

        QCOMPARE(lotes(), QStringLiteral("1 500 F 5, 2 140 A 5"));
        QCOMPARE(preEtiqueta(400025), QStringLiteral("1.25 S 0"));
        // The new lot's first box follows a lot whose samples were all in.
        QCOMPARE(preEtiqueta(400026), QStringLiteral("2.1 S 1"));
        QCOMPARE(preEtiqueta(400032), QStringLiteral("2.7 N 0"));
        QCOMPARE(contar(QStringLiteral("zolta_pcp.lote_entrada")), 26);
    }

    void ordersWeighedAlternatelyShareTheLot() {
        // Orders 9 and 4 of product 1005 take turns box by box across a 100 kg lot that pulls its first
        // box and one spread sample: positions, weights and samples are the lot's, whichever order
        // weighs the box.
        preparar(destino(100, 1, 1, 0, 1, 1) + kOutraOrdem);
        iniciarNaLinhaTres();
        const QString vezDaOrdem9 =
            QStringLiteral("update zolta_pcp.tabela_pcp set prioridade = 0 where id_tabela_pcp = 9");
        const QString vezDaOrdem4 =
            QStringLiteral("update zolta_pcp.tabela_pcp set prioridade = 2 where id_tabela_pcp = 9");
        const QList<int> amostras{1, 6, 7};
        QList<Caso> casos;
        for (int i = 1; i <= 8; ++i)
            casos.append({"box", i % 2 ? vezDaOrdem9 : vezDaOrdem4, caixa(100024 + i, 20),
                          amostras.contains(i) ? ERROR_0020 : kAceita});
        percorrer(casos, [&](const Caso& caso, const Resultado& resultado) {
            conferirPesagem(caso, resultado);
            QCOMPARE(resultado.ordem.asInteger(), resultado.preEtiqueta.asInteger() % 2 ? 9 : 4);
        });

        QStringList posicoes;
        for (int i = 1; i <= 8; ++i)
            posicoes << preEtiqueta(100024 + i);
        QCOMPARE(posicoes.join(QStringLiteral(", ")),
                 QStringLiteral("1.1 S 0, 1.2 N 0, 1.3 N 0, 1.4 N 0, 1.5 N 0, 1.6 S 0, 2.1 S 1, 2.2 N 0"));
        QCOMPARE(lotes(), QStringLiteral("1 120 F 2, 2 40 A 2"));
        // A lot weighs what its boxes weigh.
        QCOMPARE(valor(QStringLiteral(
                           "select count(*) from zolta_pcp.lote_separacao s where abs(s.peso_produzido - "
                           "(select sum(pe.peso_liquido) from zolta_pcp.pre_etiqueta pe "
                           "where pe.id_lote_separacao = s.id_lote_separacao)) > 0.000001"))
                     .asInteger(),
                 0);
    }

    void aBoxWeighedAgainLeavesTheLotItCountedIn() {
        // Sampling on but no rule for a middle box: ERROR_0018 after its lot was written. Read again,
        // the box moves to its new position and the lot does not count it twice.
        preparar(destino(500, 1, 1, 0, 0, 0) + loteComCaixas(1, 500, 2, {20, 20}, 1));
        iniciarNaLinhaTres();
        percorrer({{"first reading", {}, caixa(100025, 20), ERROR_0018},
                   {"read again", {}, caixa(100025, 21), ERROR_0018}});
        QCOMPARE(preEtiqueta(100025), QStringLiteral("1.4 N 0"));
        QCOMPARE(lotes(), QStringLiteral("1 61 A 2"));
    }

    void aFailureWhileOpeningALotKeepsTheCurrentOne() {
        preparar(kSemAmostras + loteComCaixas(1, 500, 3, vezes(24, 20), 3));
        m_estacao->falharAoInserir(QStringLiteral("zolta_pcp.lote_separacao"));
        iniciarNaLinhaTres();
        QPointer<TThreadLeitura> thread = m_estacao->janela->threadAtual();
        m_equipamento->enviar(caixa(100025, 25).toLatin1());
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);

        const Resultado falha = ultimo();
        QCOMPARE(falha.mensagem, QString());
        QCOMPARE(falha.preEtiqueta.asInteger(), 100025);
        QVERIFY(falha.loteEntrada.isNull());
        QCOMPARE(lotes(), QStringLiteral("1 480 A 3"));
        QCOMPARE(preEtiqueta(100025), QStringLiteral("-"));
        QVERIFY(m_equipamento->respostas().isEmpty());
    }
};

QTEST_MAIN(TestLotSeparation)
#include "tst_lot_separation.moc"
