// What a label run writes about its box, on a demo plant database of either engine: box numbers and
// the line's factory code, the box record with its companions, slaughter-lot pieces, shelf slots,
// second-copy and slaughter-record marks, and the undo with the reason the database sees while the
// box goes.
#include "../module/demo_plant.h"
#include "db/errors.h"
#include "db/query.h"
#include "labels/label_run.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "plant_seams.h"

#include <QtTest>
#include <cmath>

using db::DateTime;
using db::Value;
using labels::TEtiqueta;

// QTest::addColumn and QFETCH carry db::Value through Qt's meta-type system, so the type has to be
// declared here, at global scope and ahead of the tests whose data tables have columns of it.
Q_DECLARE_METATYPE(db::Value)

namespace {

// A snapshot of the three fields a run has set at the moment it asks for a message: the text, the
// font size and whether the error sound goes with it. Failed writes are expected to leave exactly
// one of these, with font 12 and sound.
struct MensagemMostrada {
    QString texto;
    std::int32_t fonte = 0;
    bool som = false;
};

// A run driven step by step on the test's thread; its messages are recorded instead of shown.
class TExecucaoDeTeste : public labels::TExecucaoEtiqueta {
public:
    // The second argument is false for every run made here. The tests then read results such as
    // the generated box id from run.etiqueta, not from the request they passed in.
    explicit TExecucaoDeTeste(const TEtiqueta& etq) : TExecucaoEtiqueta(etq, false) {}
    void MostraMensagem() override {
        // The values are taken at the moment of the call, so a later change to the run's fields
        // does not alter what was recorded. An empty list means that the run asked for no message
        // at all.
        mensagens.append({mensagemSincronizada, tamanhoFonteMsg, disparaSomErro});
    }
    // What the generator does at the start of each label.
    void proximaEtiqueta() { m_caixaCancelada = false; }
    QList<MensagemMostrada> mensagens;
};

// The beginning shared by the messages of a failed box record and a failed slaughter lot. The
// failure's own text follows the carriage return, which is why the tests check this part with
// startsWith and look for the database's error separately.
const QString kProblema = QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r");

// A request that sets every column of the box record to a value of its own.
TEtiqueta pedidoCompleto() {
    // The base request of most tests here. With reprocessamento at 0 the earlier box 55 is merely
    // stored as a reference; a test that wants it marked sets reprocessamento to 1 and creates box
    // 55 first.
    TEtiqueta e;
    e.geraLoteEntrada = true;
    e.producao = 1;
    e.numeroCaixa = QStringLiteral("00000077003");
    // The fraction is deliberate: .75 of a day is 18:00. The box record is expected to keep the
    // day alone (45000), while the automatic production record keeps 45000.75, so a mix-up of the
    // two shows.
    e.dataProducao = DateTime{45000.75};
    e.sequencialProduto = 1;
    e.pesoLiquido = 20.125;
    e.tipoMovimento = 1;
    e.especieMovimento = QStringLiteral("PRD");
    e.idParametroLote = 3;
    e.dataValidade = DateTime{45365.5};
    e.qtdPC = 12;
    e.tipoEmbalagem = Value(QStringLiteral("2"));
    e.tara = 1.25;
    e.reimpressao = 1;
    e.reprocessamento = 0;
    e.taraEmbalagem = 0.45;
    e.taraCaixa = 0.8;
    e.idTabelaPcp = Value(11);
    e.idIdioma = Value(15);
    e.idItemTabelaPcp = Value(12);
    // Late in the day on purpose: the stored value must be 45001, so cutting the time off passes
    // and rounding to the nearest day (45002) fails.
    e.dataImpressa = DateTime{45001.9};
    e.dataAbate = Value(DateTime{44998.25});
    e.idLoteAnteriorRep = Value(55);
    e.dataCongelamento = Value(DateTime{45002});
    e.sexo = Value(QStringLiteral("M"));
    e.codigoSif = QStringLiteral("9999");
    e.idLocalProducao = Value(4);
    e.idLinhaProducao = 3;
    e.idOrdemVenda = Value(8.0);
    e.idPallet = Value(9);
    e.nomeTerminal = QStringLiteral("ESTACAO-TESTE");
    e.pesoPadraoReal = 19.875;
    e.idProcesso = 1;
    e.agruparProcesso = QStringLiteral("G1");
    e.utilizaProcessoProducao = true;
    e.qtdeVara = 2;
    e.idRecipienteIndustrial = 6;
    e.taraTotalVara = 0.5;
    e.pesoRecipiente = 0.75;
    e.idRecepcaoOrigem = Value(31);
    e.idRastreioOrigem = Value(32);
    return e;
}

// The same box with every "none": zeros, nulls and empty texts.
TEtiqueta pedidoSemOpcionais() {
    // Starts from the full request and clears part of it, so a field not named below keeps the
    // full request's value. That is why many columns expect the same value in both variants of
    // boxRecordColumns.
    TEtiqueta e = pedidoCompleto();
    e.numeroCaixa.clear();
    e.especieMovimento.clear();
    e.tipoEmbalagem = Value();
    e.idTabelaPcp = Value();
    e.dataAbate = Value();
    e.dataCongelamento = Value();
    e.sexo = Value();
    e.idLoteAnteriorRep = Value();
    e.pesoPadraoReal = 0;
    e.idProcesso = 0;
    e.utilizaProcessoProducao = false;
    e.idRecipienteIndustrial = 0;
    // Two spellings of "none" are tried side by side: a zero here and a null on the next line.
    // Both columns must end up null in the box record.
    e.idRecepcaoOrigem = Value(0);
    e.idRastreioOrigem = Value();
    return e;
}

// Compares a stored value with an expected one without insisting on the same kind, since the
// engines may hold a number or a date differently. Text on either side makes it a comparison of
// strings; otherwise the numbers may differ by less than 1e-9, so a stored day matches a plain
// 45000.
bool mesmoValor(const Value& a, const Value& b) {
    // Null is settled before any conversion and equals nothing but null. Otherwise a column left
    // null could pass for an expected 0 or empty text, and the "none" cases would prove nothing.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.kind() == db::ValueKind::Text || b.kind() == db::ValueKind::Text)
        return a.asString() == b.asString();
    return qAbs(a.asFloat() - b.asFloat()) < 1e-9;
}

} // namespace

// Drives single steps of a label run against a fresh plant copy and then reads the tables. The
// module's database is attached to the host's own connection, so the rows a test prepares, the
// rows the run writes and the session's undo flag are seen from both sides. Since Qt calls init
// and cleanup around each data row, no row inherits boxes or sequence values from another.
class TestBoxPersistence : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    // Kept because PlantSeams needs it: on the server engine it opens a second connection to the
    // same copy, as the owner of the tables.
    QString m_local; // the test's plant copy
    // Owns the connection the module borrows, so it must stay open until shell::Data_Base() has
    // been closed; cleanup keeps that order.
    std::unique_ptr<db::TDatabase> m_host;

    void executar(const QString& sql, const std::vector<db::BoundParameter>& parametros = {}) {
        m_host->execute(sql, parametros);
    }
    // Gives the first column of the first row, and null both when there is no row and when the
    // column itself is null. A test that has to tell the two apart counts the rows with contar.
    Value valor(const QString& sql, const std::vector<db::BoundParameter>& parametros = {}) {
        const db::ResultSet r = m_host->execute(sql, parametros);
        return r.rows.empty() ? Value() : r.rows[0][0];
    }
    // Rows with whole numbers as integers, however the engine holds them.
    QList<QList<Value>> linhas(const QString& sql) {
        QList<QList<Value>> resultado;
        // The lists are compared exactly with QCOMPARE, so a count that one engine returns as 3.0
        // has to become the integer 3 first. A real fraction such as 20.5 stays as it is, and so
        // do texts, dates and nulls.
        for (const auto& linha : m_host->execute(sql).rows) {
            QList<Value> valores;
            for (const Value& v : linha)
                valores.append(v.kind() == db::ValueKind::Float && v.floating() == std::trunc(v.floating())
                                   ? Value(static_cast<std::int64_t>(v.floating()))
                                   : v);
            resultado.append(valores);
        }
        return resultado;
    }
    // Reads one column of one box. The column's name is put into the statement because a name
    // cannot be a bound parameter; the id is bound. A box that does not exist reads as null.
    Value coluna(double idLoteEntrada, const QString& nome) {
        return valor(
            QStringLiteral("select %1 from zolta_pcp.lote_entrada where id_lote_entrada = :id").arg(nome),
            {{QStringLiteral("id"), Value(idLoteEntrada)}});
    }
    // The caller passes the statement from the word "from" onwards, with its condition if it has
    // one.
    int contar(const QString& sql) {
        return static_cast<int>(valor(QStringLiteral("select count(*) ") + sql).asInteger());
    }
    // A box recorded by someone else (an earlier box, or one a shelf test places).
    void caixaExistente(int id, const QString& numero) {
        // The id is given by the caller and takes nothing from the box sequence, so ids expected
        // of a run are not shifted. The product 1, weight 18.5, day 44990 and kind 'PRD' come back
        // in the ledger entry that the reprocessing test expects.
        executar(QStringLiteral("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, "
                                "sequencial_produto, peso, data_producao, tipo_movimento, especie_movimento) "
                                "values (:id, :numero, 1, 18.5, :producao, 1, 'PRD')"),
                 {{QStringLiteral("id"), Value(id)},
                  {QStringLiteral("numero"), Value(numero)},
                  {QStringLiteral("producao"), Value(DateTime{44990})}});
    }
    // What the delete trigger saw: the undo flag and the reason, per deleted box.
    QList<QList<Value>> cancelamentos() {
        // Ordered by box id, not by time of deletion, so expected lists must be written in
        // ascending id. Box 999 can be looked up as the last entry because its id is the highest.
        return linhas(QStringLiteral("select id_lote_entrada, cancelando_impressao, motivo "
                                     "from zolta_pcp.lote_entrada_cancelamento order by 1"));
    }
    // Reads the undo flag of the session the module works in: 0 means that no undo is under way. A
    // flag left raised would make a later plain delete on this connection look like an undo.
    std::int64_t indicadorDeCancelamento() {
        return valor(QStringLiteral("select zolta_pcp.pkg_lote_entrada.get_cancelando_impressao() from dual"))
            .asInteger();
    }

private slots:
    // The module is loaded once for the whole program; what changes from test to test is the
    // database attached to it in init.
    void initTestCase() { shell::CarregarModulo(); }
    void cleanupTestCase() { shell::LiberarModulo(); }
    void init() {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        // A fresh copy also resets the sequences, which lets tests rely on small fixed ids, such
        // as 1, 2 and 3 in the ledger.
        m_local = m_plant.freshCopy();
        m_host->open(m_local);
        shell::Data_Base().attachHandle(m_host->hostConnection());
        // Tests look at this table as a whole, expecting no row or exactly one, so rows that come
        // with the demo plant would spoil the counts.
        executar(QStringLiteral("delete from zolta_pcp.producao_automatica")); // the demo's day
    }
    void cleanup() {
        // The module gives up the borrowed connection before its owner goes; the other way round
        // it would be left attached to a connection that no longer exists.
        shell::Data_Base().close();
        m_host.reset();
    }

    void boxNumberRefreshesTheFactoryCode_data() {
        QTest::addColumn<QString>("linha");   // how line 3 is changed first
        QTest::addColumn<double>("idLinha");  // the request's line
        QTest::addColumn<QString>("banco");   // the run's connection
        QTest::addColumn<QString>("numero");  // with the box sequence at 41
        QTest::addColumn<QString>("fabrica"); // codigoFabricaCodBar afterwards (it was "XYZ")
        // The demo company numbers its boxes with 8 digits and the line's code after them.
        QTest::newRow("the line's code") << "" << 3.0 << ""
                                         << "00000041003"
                                         << "3";
        // The number is the sequence value padded to eight digits followed by the code padded to
        // three: 41 and '7' give 00000041 and 007. The request's codigoFabricaCodBar receives the
        // code unpadded, as "7".
        QTest::newRow("code 7 as three digits") << "codigo_fabrica = '7'" << 3.0 << ""
                                                << "00000041007"
                                                << "7";
        // A line that exists without a code gives no number at all, while the unknown line of the
        // next case still gets the eight digits. Both clear the old code "XYZ", and both use up a
        // sequence value.
        QTest::newRow("no code on the line") << "codigo_fabrica = null" << 3.0 << ""
                                             << ""
                                             << "";
        QTest::newRow("unknown line") << "" << 99.0 << ""
                                      << "00000041"
                                      << "";
        // The connection named here is never opened, so the line cannot be read. The result is an
        // empty number without a message, and the request keeps the code it came with.
        QTest::newRow("failed read keeps the code") << "" << 3.0 << "Fechado"
                                                    << ""
                                                    << "XYZ";
    }
    void boxNumberRefreshesTheFactoryCode() {
        QFETCH(QString, linha);
        QFETCH(double, idLinha);
        QFETCH(QString, banco);
        QFETCH(QString, numero);
        QFETCH(QString, fabrica);
        if (!linha.isEmpty())
            executar(QStringLiteral("update zolta_pcp.linha_producao set %1 where id_linha_producao = 3")
                         .arg(linha));
        // With the sequence left at 40 the run's value is 41, which is where the 00000041 of the
        // expected numbers comes from.
        m_plant.setSequence(*m_host, QStringLiteral("zolta_pcp.sq_numero_caixa"), 40);
        // The request refers to this connection by name only, so the object has to exist while the
        // run works, even for the cases that do not use it.
        db::TDatabase fechado(QStringLiteral("Fechado")); // exists, never connected
        TEtiqueta e;
        e.idLinhaProducao = idLinha;
        e.codigoFabricaCodBar = QStringLiteral("XYZ");
        e.dataBaseName = banco;
        TExecucaoDeTeste run(e);
        QCOMPARE(run.GeraNumeroCaixa(), numero);
        QCOMPARE(run.etiqueta.codigoFabricaCodBar, fabrica);
        // Asking for the next value advances the sequence too, and so tells whether the run took
        // one: 42 means that the run used 41, and 41 means that the failed read came before any
        // number was taken.
        QCOMPARE(shell::ProximoSequencial(QStringLiteral("ZOLTA_PCP.SQ_NUMERO_CAIXA")),
                 banco.isEmpty() ? 42.0 : 41.0);
        QVERIFY(run.mensagens.isEmpty());
    }

    void boxRecordColumns_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<Value>("completo");
        QTest::addColumn<Value>("semOpcionais");
        // One data row per column, named after it, so a failure names the column at fault. The two
        // values are those expected from the full request and from the one without optional
        // values.
        const auto linha = [](const char* coluna, const Value& completo, const Value& semOpcionais) {
            QTest::newRow(coluna) << QString::fromLatin1(coluna) << completo << semOpcionais;
        };
        linha("numero_caixa", Value("00000077003"), Value());
        linha("data_producao", Value(45000), Value(45000)); // day only
        linha("sequencial_produto", Value(1), Value(1));
        linha("peso", Value(20.125), Value(20.125));
        linha("tipo_movimento", Value(1), Value(1));
        linha("especie_movimento", Value("PRD"), Value());
        linha("id_parametro_lote", Value(3), Value(3));
        linha("data_validade", Value(45365), Value(45365));
        linha("quantidade", Value(12), Value(12));
        // The request carries the text "2" and the column holds the number 2; the empty request
        // leaves it null.
        linha("tipo_embalagem", Value(2), Value());
        linha("tara_total", Value(1.25), Value(1.25));
        linha("reimpressao", Value(1), Value(1));
        linha("producao", Value(1), Value(1));
        linha("reprocessamento", Value(0), Value(0));
        linha("tara_embalagem", Value(0.45), Value(0.45));
        linha("tara_caixa", Value(0.8), Value(0.8));
        linha("id_tabela_pcp", Value(11), Value());
        linha("id_idioma", Value(15), Value(15));
        linha("id_item_tabela_pcp", Value(12), Value(12));
        linha("data_impressa", Value(45001), Value(45001));
        // Unlike the production, validity and printing dates above, the slaughter date keeps its
        // time: 44998.25 must not become 44998.
        linha("data_abate", Value(44998.25), Value()); // as given
        linha("id_lote_anterior", Value(55), Value());
        linha("data_congelamento", Value(45002), Value());
        linha("sexo", Value("M"), Value());
        linha("codigo_sif", Value("9999"), Value("9999"));
        linha("id_local_producao", Value(4), Value(4));
        linha("id_linha_producao", Value(3), Value(3));
        linha("id_ordem_venda", Value(8), Value(8));
        linha("id_pallet", Value(9), Value(9));
        linha("nome_terminal", Value("ESTACAO-TESTE"), Value("ESTACAO-TESTE"));
        // A weight of 0 counts as "not given" and is stored as null. The same goes for the process
        // and the industrial container further down, but not for reprocessamento, whose 0 is a
        // value of its own.
        linha("peso_padrao_real", Value(19.875), Value());
        linha("id_processo", Value(1), Value());
        // The grouping stays "G1" even where the process id is none, just as peso_recipiente stays
        // 0.75 without a container: clearing an id does not clear the fields that go with it.
        linha("agruparprocesso", Value("G1"), Value("G1"));
        // A boolean in the request, stored as 1 or 0; false is written as 0 and not left null.
        linha("utiliza_processo_producao", Value(1), Value(0));
        linha("qtde_vara", Value(2), Value(2));
        linha("id_recipiente_industrial", Value(6), Value());
        linha("tara_total_vara", Value(0.5), Value(0.5));
        linha("peso_recipiente", Value(0.75), Value(0.75));
        linha("id_recepcao_origem", Value(31), Value()); // 0 is none
        linha("id_rastreio_origem", Value(32), Value()); // null is none
        // Not among the columns written: the table's defaults.
        linha("segunda_via", Value(0), Value(0));
        linha("cancelado", Value(0), Value(0));
    }
    void boxRecordColumns() {
        QFETCH(QString, nome);
        QFETCH(Value, completo);
        QFETCH(Value, semOpcionais);
        // From 500 the two runs below must get the ids 501 and 502. The id is reported back in
        // idLoteEntradaGerado, which the later steps of a run and its undo depend on.
        m_plant.setSequence(*m_host, QStringLiteral("zolta_pcp.sq_lote_entrada"), 500);
        TExecucaoDeTeste cheio(pedidoCompleto());
        cheio.GravaLoteEntrada();
        QCOMPARE(cheio.etiqueta.idLoteEntradaGerado.asFloat(), 501.0);
        TExecucaoDeTeste vazio(pedidoSemOpcionais());
        vazio.GravaLoteEntrada();
        QCOMPARE(vazio.etiqueta.idLoteEntradaGerado.asFloat(), 502.0);

        // Both boxes are read back by the fixed ids asserted above, and just the column of this
        // data row is compared. A value that differs is printed as stored, with its kind visible
        // to the reader of the failure.
        const Value gravadoCheio = coluna(501, nome);
        const Value gravadoVazio = coluna(502, nome);
        QVERIFY2(mesmoValor(gravadoCheio, completo), qPrintable(gravadoCheio.debugText()));
        QVERIFY2(mesmoValor(gravadoVazio, semOpcionais), qPrintable(gravadoVazio.debugText()));
        QVERIFY(cheio.mensagens.isEmpty() && vazio.mensagens.isEmpty());
        // No companions were asked for.
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.producao_automatica")), 0);
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.conta_corrente_lote")), 0);
    }

    void anInvalidLabelRecordsNothing() {
        TExecucaoDeTeste run(pedidoCompleto());
        // Set by hand in place of the run's own validation. Recording must then neither take an id
        // nor write a row, and it is no error: nothing is thrown.
        run.validouEtq = false;
        run.GravaLoteEntrada();
        QVERIFY(run.etiqueta.idLoteEntradaGerado.isNull());
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.lote_entrada")), 0);
    }

    void reprocessingMarksTheEarlierBoxAndItsUndoRestoresIt_data() {
        QTest::addColumn<Value>("almoxarifadoDaCaixa");
        QTest::addColumn<int>("almoxarifado");
        // Product 1's material keeps its stock in warehouse 21.
        QTest::newRow("the material's warehouse") << Value() << 21;
        QTest::newRow("the box's own warehouse") << Value(30) << 30;
    }
    // Follows a reprocessing there and back: box 55 is marked reprocessed and cancelled with an
    // outgoing ledger entry, and the undo of the new box then has to lift both marks and remove
    // that entry. The two data rows differ in where the entry's warehouse comes from: the box's
    // own one (30) wins, and without it the material's (21) is used.
    void reprocessingMarksTheEarlierBoxAndItsUndoRestoresIt() {
        QFETCH(Value, almoxarifadoDaCaixa);
        QFETCH(int, almoxarifado);
        executar(QStringLiteral(
            "update zolta_mat.material set codigo_almoxarifado = 21 where codigo_material = 5001"));
        caixaExistente(55, QStringLiteral("00000055003"));
        executar(QStringLiteral(
                     "update zolta_pcp.lote_entrada set codigo_almoxarifado = :a where id_lote_entrada = 55"),
                 {{QStringLiteral("a"), almoxarifadoDaCaixa}});
        // The earlier box's ledger: an entry of yesterday and one of this morning.
        for (const char* criacao : {"trunc(sysdate) - 0.5", "trunc(sysdate)"})
            executar(QStringLiteral("insert into zolta_pcp.conta_corrente_lote (id_conta_corrente_lote, "
                                    "id_lote_entrada, entrada_saida, data_criacao) values "
                                    "(zolta_pcp.sq_conta_corrente_lote.nextval, 55, 'E', %1)")
                         .arg(QLatin1String(criacao)));

        TEtiqueta e = pedidoCompleto();
        // This switch turns the reference to box 55, already set in the full request, into a
        // reprocessing. In the full request itself it is 0, and box 55 need not even exist.
        e.reprocessamento = 1;
        TExecucaoDeTeste run(e);
        run.GravaLoteEntrada();
        const double nova = run.etiqueta.idLoteEntradaGerado.asFloat();
        QCOMPARE(coluna(55, QStringLiteral("reprocessamento")).asInteger(), 1);
        QCOMPARE(coluna(55, QStringLiteral("cancelado")).asInteger(), 1);
        QCOMPARE(coluna(nova, QStringLiteral("id_lote_anterior")).asInteger(), 55);
        // Entry 3 is the run's: the two entries inserted above took 1 and 2 from the same sequence
        // of a fresh copy.
        const auto saida = linhas(QStringLiteral(
            "select id_lote_entrada, id_pallet, id_carga, id_item_carga, id_nota_fiscal, "
            "id_item_nota_fiscal, "
            "sequencial_produto, codigo_almoxarifado, numero_caixa, data_producao, peso, id_lote_movimento, "
            "tipo_movimento, especie_movimento, observacao, entrada_saida, quantidade "
            "from zolta_pcp.conta_corrente_lote where id_conta_corrente_lote = 3"));
        QCOMPARE(saida.size(), 1);
        // The values follow the order of the select. They describe the earlier box, not the new
        // one: number 00000055003, day 44990 and weight 18.5, where the new box has 00000077003,
        // 45000 and 20.125. 'S' is the opposite of the 'E' entries above, and the quantity is 0
        // rather than null.
        const QList<Value> esperada{Value(55),
                                    Value(),
                                    Value(),
                                    Value(),
                                    Value(),
                                    Value(),
                                    Value(1),
                                    Value(almoxarifado),
                                    Value("00000055003"),
                                    Value(44990),
                                    Value(18.5),
                                    Value(55),
                                    Value(1),
                                    Value("PRD"),
                                    Value(),
                                    Value("S"),
                                    Value(0)};
        for (int i = 0; i < esperada.size(); ++i)
            QVERIFY2(mesmoValor(saida[0][i], esperada[i]),
                     qPrintable(QStringLiteral("value %1: %2").arg(i + 1).arg(saida[0][i].debugText())));

        // The undo has to pick among entries of the same box: entry 1 is from noon yesterday,
        // entry 2 from midnight today, and entry 3 is the one just made. Removing whatever is
        // dated today would take entry 2 as well.
        run.CancelaCaixa(QStringLiteral("04-Falha na impressão"));
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.lote_entrada where id_lote_entrada = %1").arg(nova)),
                 0);
        QCOMPARE(coluna(55, QStringLiteral("reprocessamento")).asInteger(), 0);
        QCOMPARE(coluna(55, QStringLiteral("cancelado")).asInteger(), 0);
        // Exactly the reprocessing's entry goes: the newest of today.
        QCOMPARE(linhas(QStringLiteral(
                     "select id_conta_corrente_lote from zolta_pcp.conta_corrente_lote order by 1")),
                 (QList<QList<Value>>{{Value(1)}, {Value(2)}}));
    }

    void aFailedRecordIsUndoneAndEndsTheRun_data() {
        QTest::addColumn<QString>("tabela");    // whose writes the database refuses
        QTest::addColumn<QString>("escrita");   // which writes
        QTest::addColumn<bool>("caixaGravada"); // the failure came after the box's insert
        QTest::addColumn<QString>("erro");      // the database's error, part of the text shown
        // The insert itself is refused, so there is no box to delete and the delete trigger must
        // have seen nothing. In the other two cases the box was already written and the undo has
        // to remove it.
        QTest::newRow("box record refused") << "zolta_pcp.lote_entrada"
                                            << "insert" << false << "caixa recusada";
        // The trigger stays in force during the undo. An undo that tried to update box 55,
        // although it was never marked, would be refused as well.
        QTest::newRow("earlier box not marked") << "zolta_pcp.lote_entrada"
                                                << "update" << true << "anterior travada";
        QTest::newRow("production record refused") << "zolta_pcp.producao_automatica"
                                                   << "insert" << true << "registro recusado";
    }
    void aFailedRecordIsUndoneAndEndsTheRun() {
        QFETCH(QString, tabela);
        QFETCH(QString, escrita);
        QFETCH(bool, caixaGravada);
        QFETCH(QString, erro);
        caixaExistente(55, QStringLiteral("00000055003"));
        // A ledger entry of today that does not come from the run. An undo that removed the newest
        // entry of today without having made one itself would take this one, which the last checks
        // would notice.
        executar(QStringLiteral("insert into zolta_pcp.conta_corrente_lote (id_conta_corrente_lote, "
                                "id_lote_entrada, entrada_saida, data_criacao) values "
                                "(zolta_pcp.sq_conta_corrente_lote.nextval, 55, 'E', sysdate)"));
        executar(QStringLiteral("insert into zolta_pcp.etiqueta_interna (id_etiqueta_interna) values (71)"));
        // The helper object may go at the end of this statement: the trigger it created lives in
        // the database, not in the connection that made it.
        PlantSeams(m_plant, *m_host, m_local).refuse(tabela, escrita, erro);
        db::TQuery internas(&shell::Data_Base(), QStringLiteral("select id_etiqueta_interna ID from "
                                                                "zolta_pcp.etiqueta_interna"));
        // The dataset has to be open for its labels to be joined to the box. The request holds
        // only a pointer to it, so it must also outlive the run.
        internas.open();

        TEtiqueta e = pedidoCompleto();
        e.reprocessamento = 1;
        e.geraProducaoAutomatica = true;
        e.Q_EtiquetaInterna = &internas;
        TExecucaoDeTeste run(e);
        // The failure is both shown and passed on: the run leaves its one message, undoes the box
        // and then lets the database's error reach the caller, which ends the run.
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, run.GravaLoteEntrada());

        QCOMPARE(run.mensagens.size(), 1);
        const MensagemMostrada mensagem = run.mensagens.at(0);
        QVERIFY2(mensagem.texto.startsWith(kProblema) && mensagem.texto.contains(erro),
                 qPrintable(mensagem.texto));
        QCOMPARE(mensagem.fonte, 12);
        QVERIFY(mensagem.som);
        const double nova = run.etiqueta.idLoteEntradaGerado.asFloat();
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.lote_entrada where id_lote_entrada = %1").arg(nova)),
                 0);
        // The reason stored with the deletion is the code "05-" followed by the whole text that
        // was shown, so the record in the database and the message agree. The id is converted to
        // an integer because linhas returns whole numbers that way.
        const QList<QList<Value>> esperados =
            caixaGravada ? QList<QList<Value>>{{Value(qint64(nova)), Value(1),
                                                Value(QStringLiteral("05-") + mensagem.texto)}}
                         : QList<QList<Value>>{};
        QCOMPARE(cancelamentos(), esperados);
        QCOMPARE(indicadorDeCancelamento(), 0);
        // Nothing of the box is left: the internal label is free again. The earlier box stays as it
        // was when it had not been marked, and its own ledger entry of today stays in every case.
        QVERIFY(valor(QStringLiteral("select id_lote_entrada from zolta_pcp.etiqueta_interna")).isNull());
        QCOMPARE(coluna(55, QStringLiteral("reprocessamento")).asInteger(), 0);
        QCOMPARE(coluna(55, QStringLiteral("cancelado")).asInteger(), 0);
        // The two checks belong together: entry 1 is still there, and it is the only one. A lost
        // fixture entry and a leftover entry of the run would each fail one of them.
        QVERIFY(contar(QStringLiteral(
                    "from zolta_pcp.conta_corrente_lote where id_conta_corrente_lote = 1")) == 1);
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.conta_corrente_lote")), 1);
    }

    void internalLabelsJoinTheBox() {
        // Labels 71 and 72 share the bar code that the dataset selects; 73 has another one and
        // shows that labels outside the dataset are not joined.
        for (int id : {71, 72, 73})
            executar(
                QStringLiteral("insert into zolta_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barras) "
                               "values (%1, '%2')")
                    .arg(id)
                    .arg(id == 73 ? "OUTRA" : "CAIXA"));
        db::TQuery internas(
            &shell::Data_Base(),
            QStringLiteral("select id_etiqueta_interna ID, id_lote_entrada from "
                           "zolta_pcp.etiqueta_interna where codigo_barras = 'CAIXA' order by 1"));
        internas.open();
        // The cursor is left on the last label on purpose. A run that started from the current
        // position would join 72 and miss 71.
        internas.last();
        TEtiqueta e = pedidoCompleto();
        e.Q_EtiquetaInterna = &internas;
        TExecucaoDeTeste run(e);
        run.GravaLoteEntrada();
        const Value caixa = run.etiqueta.idLoteEntradaGerado;
        QCOMPARE(linhas(QStringLiteral(
                     "select id_etiqueta_interna, id_lote_entrada from zolta_pcp.etiqueta_interna "
                     "order by 1")),
                 (QList<QList<Value>>{{Value(71), Value(caixa.asInteger())},
                                      {Value(72), Value(caixa.asInteger())},
                                      {Value(73), Value()}}));
        // Reopened: it shows the labels as they are now.
        QVERIFY(internas.active());
        QCOMPARE(internas.recNo(), 1);
        // The dataset was opened while this column was still null, so it can show the box's id
        // only if it was read again after the update.
        QCOMPARE(internas.fieldByName(QStringLiteral("id_lote_entrada")).asInteger(), caixa.asInteger());

        // A closed dataset of internal labels links nothing.
        internas.close();
        // Frees the labels again, so that any link found after the second run could come from that
        // run alone.
        executar(QStringLiteral("update zolta_pcp.etiqueta_interna set id_lote_entrada = null"));
        TExecucaoDeTeste outra(e);
        outra.GravaLoteEntrada();
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.etiqueta_interna where id_lote_entrada is not null")),
                 0);
        QVERIFY(!internas.active());
    }

    void automaticProductionRecord_data() {
        QTest::addColumn<QString>("leitura");
        QTest::addColumn<double>("pecas");
        QTest::addColumn<double>("peso");
        QTest::addColumn<QString>("stringPlc");
        // The text is the reading, the pieces in two digits and the weight in grams, separated by
        // percent signs: 3 pieces become 03 and 0.25 kg becomes 250g.
        QTest::newRow("grams") << "ABC" << 3.0 << 0.25 << "ABC%03%250g";
        // 20.1255 kg is 20125.5 grams, and the fraction is written with a comma: 20125,5g. The
        // reading is taken over as it is, leading zeros included.
        QTest::newRow("a fraction of a gram")
            << "000001001000010003" << 12.0 << 20.1255 << "000001001000010003%12%20125,5g";
    }
    void automaticProductionRecord() {
        QFETCH(QString, leitura);
        QFETCH(double, pecas);
        QFETCH(double, peso);
        QFETCH(QString, stringPlc);
        TEtiqueta e = pedidoCompleto();
        e.geraProducaoAutomatica = true;
        e.PreEtiquetaID = 100037;
        e.PreEtiquetasLeitura = leitura;
        e.PreEtiquetaQtdePecas = pecas;
        e.pesoLiquido = peso;
        TExecucaoDeTeste run(e);
        // Taken from the database server's clock, as the creation time is compared with it; the
        // clock of the machine running the test might differ.
        const double antes = shell::DataHoraServidor().days;
        run.GravaLoteEntrada();
        const auto registro = linhas(QStringLiteral(
            "select id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, usuario_criacao, "
            "string_plc, mensagem_erro, id_tabela_pcp, origem_automatica, data_criacao "
            "from zolta_pcp.producao_automatica"));
        QCOMPARE(registro.size(), 1);
        // Nine expected values for ten selected columns, in the same order. The tenth, the
        // creation time, cannot be known beforehand and is checked as a range below.
        const QList<Value> esperado{Value(3),
                                    Value(100037),
                                    run.etiqueta.idLoteEntradaGerado,
                                    Value(45000.75), // with its time
                                    Value(shell::UsuarioBanco()),
                                    Value(stringPlc),
                                    Value("Gerado Lote Entrada (Saída de Produção)"),
                                    Value(11),
                                    Value(0)};
        for (int i = 0; i < esperado.size(); ++i)
            QVERIFY2(mesmoValor(registro[0][i], esperado[i]),
                     qPrintable(QStringLiteral("column %1: %2").arg(i + 1).arg(registro[0][i].debugText())));
        // 1/86400 of a day is one second. That much is allowed on either side of the run, so a
        // creation time held in whole seconds still falls within the range.
        QVERIFY(registro[0][9].asFloat() >= antes - 1.0 / 86400);
        QVERIFY(registro[0][9].asFloat() <= shell::DataHoraServidor().days + 1.0 / 86400);
    }

    // Each entry of the list is a lot and its pieces. An entry whose lot the box already has adds
    // to that row; otherwise a row is inserted. Lot 7 goes from 2 to 5 by adding 3, while lot 8 is
    // inserted with 4 and raised to 5 by its second entry.
    void slaughterLotsAddUpPerLot() {
        TEtiqueta e = pedidoCompleto();
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = std::make_shared<labels::TListaLoteAbate>(
            labels::TListaLoteAbate{{Value(7), Value(3)}, {Value(8), Value(4)}, {Value(8), Value(1)}});
        TExecucaoDeTeste run(e);
        // The box comes first: its generated id is the key under which the pieces are stored, and
        // the prepared row of lot 7 needs it too.
        run.GravaLoteEntrada();
        const double caixa = run.etiqueta.idLoteEntradaGerado.asFloat();
        // Lot 7 already had pieces in this box; another box's lot 7 is left alone.
        executar(QStringLiteral("insert into zolta_pcp.lote_entrada_lote_abate (id_lote_entrada_lote_abate, "
                                "id_lote_entrada, id_lote_abate, quantidade_peca) values (90, :c, 7, 2), "
                                "(91, 999, 7, 5)"),
                 {{QStringLiteral("c"), Value(caixa)}});
        m_plant.setSequence(*m_host, QStringLiteral("zolta_pcp.sq_lote_entrada_lote_abate"), 100);
        run.GravaLoteAbate();
        // Starting from 100, the three entries take 101, 102 and 103. Lot 7 was only updated, so
        // 101 is lost, and lot 8 is inserted under 102.
        QCOMPARE(linhas(QStringLiteral("select id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate, "
                                       "quantidade_peca from zolta_pcp.lote_entrada_lote_abate order by 1")),
                 (QList<QList<Value>>{{Value(90), Value(qint64(caixa)), Value(7), Value(5)},
                                      {Value(91), Value(999), Value(7), Value(5)},
                                      {Value(102), Value(qint64(caixa)), Value(8), Value(5)}}));
        // A value was taken for every entry, inserted or not.
        QCOMPARE(shell::ProximoSequencial(QStringLiteral("ZOLTA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE")), 104.0);
        QVERIFY(!run.etiqueta.listaLoteAbate);
        QVERIFY(run.mensagens.isEmpty());

        // The list is gone: the next label of the run has none to record.
        run.GravaLoteAbate();
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.lote_entrada_lote_abate")), 3);
    }

    void slaughterLotsOfAnInvalidLabelWait() {
        TEtiqueta e = pedidoCompleto();
        e.listaLoteAbate =
            std::make_shared<labels::TListaLoteAbate>(labels::TListaLoteAbate{{Value(7), Value(3)}});
        // An id is given so that its absence cannot be the reason for nothing being written; the
        // invalid label alone has to stop the step.
        e.idLoteEntradaGerado = Value(5);
        TExecucaoDeTeste run(e);
        run.validouEtq = false;
        run.GravaLoteAbate();
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.lote_entrada_lote_abate")), 0);
        QVERIFY(run.etiqueta.listaLoteAbate); // kept for a valid label of the run
    }

    // The first lot can be written and the second is refused by the database, so the failure comes
    // halfway through the list. The undo must then take away the box together with the lot already
    // stored, and the list is dropped even though it was not completed.
    void aFailedSlaughterLotUndoesTheBox() {
        TEtiqueta e = pedidoCompleto();
        e.listaLoteAbate = std::make_shared<labels::TListaLoteAbate>(
            labels::TListaLoteAbate{{Value(7), Value(3)}, {Value(), Value(4)}}); // a lot without id
        TExecucaoDeTeste run(e);
        run.GravaLoteEntrada();
        const double caixa = run.etiqueta.idLoteEntradaGerado.asFloat();
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, run.GravaLoteAbate());
        QVERIFY(!run.etiqueta.listaLoteAbate);
        QCOMPARE(run.mensagens.size(), 1);
        QVERIFY(run.mensagens[0].texto.startsWith(kProblema));
        QCOMPARE(run.mensagens[0].fonte, 12);
        QVERIFY(run.mensagens[0].som);
        // The same pattern as for a failed box record, but with the code "06-", so the stored
        // reason tells at which step the box was lost.
        QCOMPARE(cancelamentos(),
                 (QList<QList<Value>>{{Value(qint64(caixa)), Value(1),
                                       Value(QStringLiteral("06-") + run.mensagens[0].texto)}}));
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.lote_entrada_lote_abate")),
                 0); // lot 7 went with the box
    }

    void shelfSlots_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<int>>("ocupados");
        QTest::addColumn<int>("escolhido"); // 0: none
        // Product 1's shelves in the order a box takes them (aisle, then number): 20 (aisle 1,
        // number 2), 30 (aisle 1, number 3), 10 (aisle 2, number 1); each with slots 1 to 3 (ids
        // 21..23 and so on). Loose shelf 40 (aisle 1); shelf 50 (aisle 0) holds another product.
        QTest::newRow("first box") << "P" << QList<int>{} << 21;
        QTest::newRow("one level past the highest occupied") << "P" << QList<int>{21} << 22;
        // The level is counted over the product's shelves together: slot 32 is level 2 on shelf
        // 30, so the next box goes to level 3 of the first shelf, slot 23, although 21 and 22 are
        // free.
        QTest::newRow("levels below are not refilled") << "P" << QList<int>{32} << 23;
        // Slot 13 is level 3, and there is no level 4. The search then falls back to free slots,
        // going through the shelves in their order, and finds 21.
        QTest::newRow("a full shelf: each shelf's lowest free slot") << "P" << QList<int>{13} << 21;
        QTest::newRow("a full shelf: lowest free slot of the first shelf") << "P" << QList<int>{21, 23} << 22;
        QTest::newRow("a full shelf: a shelf with nothing free is passed")
            << "P" << QList<int>{21, 22, 23} << 31;
        QTest::newRow("every slot taken") << "P" << QList<int>{11, 12, 13, 21, 22, 23, 31, 32, 33} << 0;
        // Kind "A" looks just at shelves without a product. The occupied slots 21 and 22 belong to
        // product 1 and do not raise the level, so the box gets level 1 of shelf 40.
        QTest::newRow("loose shelves") << "A" << QList<int>{21, 22} << 41;
        QTest::newRow("loose shelves, next level") << "A" << QList<int>{41} << 42;
        QTest::newRow("another kind") << "X" << QList<int>{} << 0;
        QTest::newRow("kinds are upper case") << "p" << QList<int>{} << 0;
    }
    void shelfSlots() {
        QFETCH(QString, tipo);
        QFETCH(QList<int>, ocupados);
        QFETCH(int, escolhido);
        // The ids do not follow the order of choice: shelf 10 is in aisle 2 and comes last.
        // Shelves 40 and 50 would both come before shelf 20 if the product were ignored, so a
        // missing condition shows at once.
        executar(
            QStringLiteral("insert into zolta_pcp.prateleira (id_prateleira, numero_prateleira, corredor, "
                           "sequencial_produto) values (10, 1, 2, 1), (20, 2, 1, 1), (30, 3, 1, 1), "
                           "(40, 1, 1, null), (50, 1, 0, 2)"));
        for (int prateleira : {10, 20, 30, 40, 50})
            for (int ordem = 1; ordem <= 3; ++ordem)
                executar(QStringLiteral(
                             "insert into zolta_pcp.item_prateleira (id_item_prateleira, id_prateleira, "
                             "ordem, id_lote_entrada) values (%1, %2, %3, %4)")
                             .arg(prateleira + ordem)
                             .arg(prateleira)
                             .arg(ordem)
                             .arg(ocupados.contains(prateleira + ordem) ? QStringLiteral("999")
                                                                        : QStringLiteral("null")));
        // Box 999 stands for whatever occupies the slots; box 1000 is the one being placed. The
        // request names it by number and by id, as a run does after recording it.
        caixaExistente(999, QStringLiteral("00000999003"));
        caixaExistente(1000, QStringLiteral("00001000003"));

        TEtiqueta e;
        e.atualizaPrateleira = true;
        e.tipoPrateleira = tipo;
        e.sequencialProduto = 1;
        e.numeroCaixa = QStringLiteral("00001000003");
        e.idLoteEntradaGerado = Value(1000);
        TExecucaoDeTeste run(e);
        // True also when no slot was found: a box without a place on the shelves is no failure,
        // causes no message and is not undone.
        QVERIFY(run.EnderecaPrateleira());
        const auto daCaixa = linhas(QStringLiteral("select id_item_prateleira from zolta_pcp.item_prateleira "
                                                   "where id_lote_entrada = 1000"));
        const QList<QList<Value>> esperados =
            escolhido ? QList<QList<Value>>{{Value(escolhido)}} : QList<QList<Value>>{};
        QCOMPARE(daCaixa, esperados);
        // The occupied slots must still belong to box 999, so a slot was neither taken over nor
        // freed on the way.
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.item_prateleira where id_lote_entrada = 999")),
                 int(ocupados.size()));
        QVERIFY(run.mensagens.isEmpty());
        QVERIFY(cancelamentos().isEmpty());
    }

    void aFailedShelfSlotUndoesTheBoxSilently() {
        executar(
            QStringLiteral("insert into zolta_pcp.prateleira (id_prateleira, numero_prateleira, corredor, "
                           "sequencial_produto) values (10, 1, 1, 1)"));
        executar(
            QStringLiteral("insert into zolta_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
                           "values (11, 10, 1)"));
        TEtiqueta e = pedidoCompleto();
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QStringLiteral("P");
        TExecucaoDeTeste run(e);
        run.GravaLoteEntrada();
        const double caixa = run.etiqueta.idLoteEntradaGerado.asFloat();
        caixaExistente(999, e.numeroCaixa); // the number now names two boxes
        // Here the failure is told by the return value. Unlike a failed box record, it neither
        // throws nor shows a message; the undone box and its stored reason are the only traces.
        QVERIFY(!run.EnderecaPrateleira());
        QVERIFY(run.mensagens.isEmpty());
        const auto cancelada = cancelamentos();
        QCOMPARE(cancelada.size(), 1);
        // Two boxes bear the number by now, but the undo must hit the run's own, by its generated
        // id, and leave box 999 alone.
        QCOMPARE(cancelada[0][0].asFloat(), caixa);
        QVERIFY2(cancelada[0][2].asString().startsWith(QStringLiteral("01-")),
                 qPrintable(cancelada[0][2].asString()));
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.item_prateleira where id_lote_entrada is not null")),
                 0);
    }

    void secondCopyMarks() {
        caixaExistente(55, QStringLiteral("00000055003"));
        caixaExistente(56, QStringLiteral("00000056003"));
        TEtiqueta e;
        e.seta2ViaImpressa = true;
        e.numeroCaixa = QStringLiteral("00000055003");
        // A second copy refers to a box that already exists, so the request carries idLoteEntrada
        // and not the generated id that the recording tests use. Box 56 is there to show that
        // other boxes are not marked.
        e.idLoteEntrada = Value(55);
        e.idMotivoSegundaVia = Value(2);
        e.nomeTerminal = QStringLiteral("ESTACAO-TESTE");
        TExecucaoDeTeste run(e);
        run.MarcaSegundaVia();
        QCOMPARE(linhas(QStringLiteral(
                     "select id_lote_entrada, segunda_via from zolta_pcp.lote_entrada order by 1")),
                 (QList<QList<Value>>{{Value(55), Value(1)}, {Value(56), Value(0)}}));
        QCOMPARE(linhas(QStringLiteral("select id_lote_entrada, id_motivo_segunda_via, estacao from "
                                       "zolta_pcp.segunda_via")),
                 (QList<QList<Value>>{{Value(55), Value(2), Value("ESTACAO-TESTE")}}));
        // Taking the mark back resets the flag on the box but does not undo the log entry with its
        // reason and station.
        run.DesmarcaSegundaVia();
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.lote_entrada where segunda_via <> 0")), 0);
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.segunda_via")), 1); // the log stays
    }

    void slaughterRecordMarks_data() {
        QTest::addColumn<bool>("segundaVia");
        QTest::addColumn<QString>("imprimiu"); // of records 1 and 2, the carcass's
        // imprimiu/segunda_via/usuario of records 1 and 2; USER: the session's database user, which
        // each engine names its own way (the file's fixed user, the server's login)
        QTest::addColumn<QString>("esperado");
        // The entries for records 1 and 2 are put into the insert as SQL, so "null" is a real
        // null. Null and 0 both count as not printed, and both become 1.
        QTest::newRow("first print") << false << "null,0"
                                     << "1/0/-,1/0/-";
        // One printed record is enough to make it a second copy. The mark and the user go to
        // record 1 alone; record 2, never printed, keeps its null.
        QTest::newRow("second copy of a printed carcass") << true << "1,null"
                                                          << "1/1/USER,-/0/-";
        // A second copy is asked for, but none of the carcass's records was printed before, so
        // they are marked as on a first print and no user is noted.
        QTest::newRow("second copy of a carcass never printed") << true << "0,null"
                                                                << "1/0/-,1/0/-";
    }
    void slaughterRecordMarks() {
        QFETCH(bool, segundaVia);
        QFETCH(QString, imprimiu);
        QFETCH(QString, esperado);
        const QStringList impressos = imprimiu.split(QLatin1Char(','));
        // Records 1 and 2 are the carcass's (badge 1234..., slaughter day 45000, company 1); the
        // others differ in the badge's beginning, the day or the company.
        executar(
            QStringLiteral("insert into zolta_pec.registro_abate (id_registro_abate, cracha, data_abate, "
                           "codigo_empresa, imprimiu) values (1, '1234A', :dia, 1, %1), "
                           "(2, '1234B', :dia, 1, %2), (3, '1235A', :dia, 1, 0), "
                           "(4, '1234A', :seguinte, 1, 1), (5, '1234A', :dia, 2, 0), (6, '123', :dia, 1, 0)")
                .arg(impressos[0], impressos[1]),
            {{QStringLiteral("dia"), Value(DateTime{45000})},
             {QStringLiteral("seguinte"), Value(DateTime{45001})}});
        TEtiqueta e;
        e.seta2ViaImpressa = segundaVia;
        // Only the first four characters count: 1234ZZ finds 1234A and 1234B but neither 1235A nor
        // the shorter 123.
        e.cracha = QStringLiteral("1234ZZ");
        e.dataAbate = Value(DateTime{45000});
        e.codigoEmpresa = Value(1);
        TExecucaoDeTeste run(e);
        run.MarcaRegistroAbate();
        QStringList marcas;
        for (const auto& linha :
             linhas(QStringLiteral("select imprimiu, segunda_via, usuario_segunda_via from "
                                   "zolta_pec.registro_abate order by id_registro_abate")))
            marcas.append(QStringList{linha[0].isNull() ? QStringLiteral("-") : linha[0].asString(),
                                      linha[1].asString(),
                                      linha[2].isNull() ? QStringLiteral("-") : linha[2].asString()}
                              .join(QLatin1Char('/')));
        // The name of the database user is filled in at this point, since it is known only once
        // the session is open.
        QCOMPARE(marcas.mid(0, 2).join(QLatin1Char(',')),
                 QString(esperado).replace(QStringLiteral("USER"), shell::UsuarioBanco()));
        // Record 4 is printed already but belongs to the next day. Were the day ignored, it would
        // be marked as a second copy, or make a carcass never printed count as printed.
        QCOMPARE(marcas.mid(2), (QStringList{"0/0/-", "1/0/-", "0/0/-", "0/0/-"}));
    }

    void undoOncePerLabelWithItsReason() {
        executar(
            QStringLiteral("insert into zolta_pcp.prateleira (id_prateleira, numero_prateleira, corredor, "
                           "sequencial_produto) values (10, 1, 1, 1)"));
        executar(
            QStringLiteral("insert into zolta_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
                           "values (11, 10, 1), (12, 10, 2)"));
        TEtiqueta e = pedidoCompleto();
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QStringLiteral("P");
        TExecucaoDeTeste run(e);
        run.GravaLoteEntrada();
        QVERIFY(run.EnderecaPrateleira());
        const double primeira = run.etiqueta.idLoteEntradaGerado.asFloat();
        // The first undo of this label goes through and leaves a note in the run that its box is
        // cancelled; proximaEtiqueta clears that note further down.
        run.CancelaCaixa(QStringLiteral("04-Falha na impressão"));
        QCOMPARE(indicadorDeCancelamento(), 0);

        // Another failure point of the same label only reports.
        run.etiqueta.numeroCaixa = QStringLiteral("00000078003");
        run.GravaLoteEntrada();
        const double segunda = run.etiqueta.idLoteEntradaGerado.asFloat();
        QVERIFY(run.EnderecaPrateleira());
        // No new label has begun, so this call must delete nothing: the second box is still there,
        // and the reason "02-Sem dados" does not appear among the deletions.
        run.CancelaCaixa(QStringLiteral("02-Sem dados"));
        QCOMPARE(
            contar(QStringLiteral("from zolta_pcp.lote_entrada where id_lote_entrada = %1").arg(segunda)), 1);

        // The next label undoes its own box.
        run.proximaEtiqueta();
        run.CancelaCaixa(QStringLiteral("03-Layout"));
        QCOMPARE(cancelamentos(),
                 (QList<QList<Value>>{{Value(qint64(primeira)), Value(1), Value("04-Falha na impressão")},
                                      {Value(qint64(segunda)), Value(1), Value("03-Layout")}}));
        QCOMPARE(indicadorDeCancelamento(), 0);
        // A later delete on the connection is no undo.
        caixaExistente(999, QStringLiteral("X"));
        // A plain delete outside any run. The trigger notes it too, but with flag 0 and no reason,
        // which shows that the undo before it cleared both.
        executar(QStringLiteral("delete zolta_pcp.lote_entrada where id_lote_entrada = 999"));
        QCOMPARE(cancelamentos().constLast(), (QList<Value>{Value(999), Value(0), Value()}));
    }

    void undoWithoutTheBoxRecordFreesOnlyTheSlot() {
        caixaExistente(55, QStringLiteral("00000055003"));
        executar(
            QStringLiteral("insert into zolta_pcp.prateleira (id_prateleira, numero_prateleira, corredor, "
                           "sequencial_produto) values (10, 1, 1, 1)"));
        executar(
            QStringLiteral("insert into zolta_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, "
                           "id_lote_entrada) values (11, 10, 1, 55), (12, 10, 2, 56)"));
        // The request does not ask for a box record, so box 55, though named by the generated id,
        // was not made by this run. The undo must leave it and merely free its slot; slot 12 of
        // box 56 is the control.
        TEtiqueta e;
        e.atualizaPrateleira = true;
        e.idLoteEntradaGerado = Value(55.0);
        TExecucaoDeTeste run(e);
        run.CancelaCaixa(QStringLiteral("04-Falha na impressão"));
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.lote_entrada where id_lote_entrada = 55")), 1);
        QCOMPARE(
            linhas(QStringLiteral("select id_item_prateleira, id_lote_entrada from zolta_pcp.item_prateleira "
                                  "order by 1")),
            (QList<QList<Value>>{{Value(11), Value()}, {Value(12), Value(56)}}));
    }

    void aFailedUndoLowersTheFlagAndLeavesEverything() {
        executar(
            QStringLiteral("insert into zolta_pcp.prateleira (id_prateleira, numero_prateleira, corredor, "
                           "sequencial_produto) values (10, 1, 1, 1)"));
        executar(
            QStringLiteral("insert into zolta_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
                           "values (11, 10, 1)"));
        TEtiqueta e = pedidoCompleto();
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QStringLiteral("P");
        TExecucaoDeTeste run(e);
        run.GravaLoteEntrada();
        QVERIFY(run.EnderecaPrateleira());
        // Installed after the box was recorded and placed, and for deletes alone, so the first
        // thing to be refused is the undo itself.
        PlantSeams(m_plant, *m_host, m_local)
            .refuse(QStringLiteral("zolta_pcp.lote_entrada"), QStringLiteral("delete"),
                    QStringLiteral("caixa travada"));
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError,
                                 run.CancelaCaixa(QStringLiteral("04-Falha na impressão")));
        // The flag must come down even though the undo failed. The error reaches the caller, and
        // the box still exists and keeps its slot, so record and shelf continue to agree.
        QCOMPARE(indicadorDeCancelamento(), 0);
        QCOMPARE(valor(QStringLiteral("select id_lote_entrada from zolta_pcp.item_prateleira")).asInteger(),
                 run.etiqueta.idLoteEntradaGerado.asInteger());
        QCOMPARE(contar(QStringLiteral("from zolta_pcp.lote_entrada")), 1);
    }
};

// The test class has Q_OBJECT and is defined in this source file, so the generated moc code has to
// be included here, after the class, for the program to link.
QTEST_MAIN(TestBoxPersistence)
#include "tst_box_persistence.moc"
