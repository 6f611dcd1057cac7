// The plant database as shipped: schema and demo loading, and the host routines with the results
// the station relies on, on a real database of the engine STATION_TEST_ENGINE names (a file, or a
// private server).
#include "db/errors.h"
#include "db/plant_schema.h"
#include "db/query.h"
#include "engine_under_test.h"

#include <QtTest>
#include <thread>

using namespace db;

// One engine and one prepared template serve the whole run, while each test gets its own database
// and connection, so a test may delete demo rows or reuse ids such as 9001 without disturbing the
// next. Most tests go through scalar and check a routine by the value it returns or the rows it
// leaves. Where the two engines differ, a test asks m_engine.server() and takes another path.
class TestPlantDatabase : public QObject {
    Q_OBJECT

    EngineUnderTest m_engine;
    // Owned here and open only between init and cleanup.
    std::unique_ptr<TDatabase> m_db;
    // Kept beside the connection because some tests open a second TDatabase on the same database,
    // as another station would.
    QString m_location; // the test's database: a file or a server URL

    // Gives the first column of the first row. A query without rows gives a null Value, so a
    // missing row and a null column look the same to the caller.
    Value scalar(const QString& sql, const std::vector<BoundParameter>& parameters = {}) {
        const ResultSet r = m_db->execute(sql, parameters);
        return r.rows.empty() ? Value() : r.rows[0][0];
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_engine.start(&error), qPrintable(error));
        // Every test starts from the demo plant, loaded once.
        QVERIFY2(m_engine.prepareTemplate(
                     [](TDatabase& database) {
                         // The schema comes first because the demo rows go into its tables.
                         createPlantSchema(database);
                         // The station name is given in lower case on purpose: a later test looks
                         // for ESTACAO-TESTE to prove that loading raises it to upper case.
                         loadDemoPlant(database, QStringLiteral("estacao-teste"));
                     },
                     &error),
                 qPrintable(error));
    }
    void init() {
        QString error;
        // An empty location is the sign of failure, with the reason in error, so it is checked
        // before anything is opened.
        m_location = m_engine.freshDatabase(&error);
        QVERIFY2(!m_location.isEmpty(), qPrintable(error));
        m_db = std::make_unique<TDatabase>();
        m_db->open(m_location);
    }
    // Closes the connection before the next init asks for another database. Qt Test calls this
    // after a failed test too.
    void cleanup() { m_db.reset(); }

    void schemaAgainKeepsDataAndDemoIsRefusedTwice() {
        // The count must be above zero, otherwise comparing it after the second schema run would
        // prove nothing about data being kept.
        const Value boxesBefore = scalar("select count(*) from zolta_pcp.pre_etiqueta");
        QVERIFY(boxesBefore.asInteger() > 0);
        createPlantSchema(*m_db);
        QCOMPARE(scalar("select count(*) from zolta_pcp.pre_etiqueta"), boxesBefore);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, loadDemoPlant(*m_db, "OUTRA"));
        // Still one company after the refused load, so the refusal did not leave a second one
        // behind.
        QCOMPARE(scalar("select count(*) from zolta_fis.empresa").asInteger(), std::int64_t(1));
        // The workstation rows carry the name given, in upper case; the lines belong to the user.
        QCOMPARE(scalar("select count(*) from zolta_pcp.parametro_balanca where estacao = 'ESTACAO-TESTE'")
                     .asInteger(),
                 std::int64_t(1));
        QVERIFY(
            scalar("select count(*) from zolta_pcp.usuario_linha_producao where upper(usuario) = upper(user)")
                .asInteger() > 0);
        // Every supplier mode has its line.
        QCOMPARE(scalar("select count(distinct fornecedor_esteira_automat) from zolta_pcp.linha_producao "
                        "where fornecedor_esteira_automat in ('Asuan', 'Aplipack', 'Torfresma')")
                     .asInteger(),
                 std::int64_t(3));
    }

    void companyAndWording() {
        // The company goes in as the text "3" and is read back as the integer 3 by a separate
        // statement, so the value has to last in the session between calls.
        m_db->execute("BEGIN ZOLTA.PKG_ZOLTA.SET_EMPRESA(:e); END;", {{"e", Value("3")}});
        QCOMPARE(scalar("select zolta.pkg_zolta.get_empresa() from dual"), Value(std::int64_t(3)));
        // Removes the wording already loaded, so that only the three patterns below can match.
        m_db->execute("delete from zolta.mensagem_erro");
        m_db->execute(
            "insert into zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo) "
            "values (1, 'unique constraint', 'Registro duplicado', 1, 1)");
        // This pattern also occurs in a unique constraint message. The row with priority 1 must
        // win there, and this one serves the other constraint errors.
        m_db->execute(
            "insert into zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo) "
            "values (2, 'constraint', 'Restrição violada', 2, 1)");
        // An inactive row: its pattern occurs in the disk message below, yet that message must
        // come back unchanged.
        m_db->execute(
            "insert into zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo) "
            "values (3, 'disk', 'Inativa', 0, 0)");
        const QString call = "select zolta.pkg_erro.mensagem_erro(:t) from dual";
        // The pattern is stored in lower case and the message has it in upper case, so this also
        // checks that matching ignores case.
        QCOMPARE(scalar(call, {{"t", Value("UNIQUE CONSTRAINT failed: x")}}).asString(),
                 QString("Registro duplicado"));
        QCOMPARE(scalar(call, {{"t", Value("CHECK constraint failed")}}).asString(),
                 QString("Restrição violada"));
        QCOMPARE(scalar(call, {{"t", Value("disk I/O error")}}).asString(), QString("disk I/O error"));
        // A null text stays null instead of becoming a message.
        QVERIFY(scalar(call, {{"t", Value()}}).isNull());
    }

    void configurationWriteBacks() {
        m_db->execute("BEGIN zolta_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:i, :p); END;",
                      {{"i", Value(2)}, {"p", Value("/dev/ttyUSB3")}});
        QCOMPARE(
            scalar("select porta from zolta_pcp.parametro_balanca_item where id_parametro_balanca_item = 2")
                .asString(),
            QString("/dev/ttyUSB3"));
        // The id is passed as a floating 1.0 and must still find layout 1.
        m_db->execute("BEGIN zolta_ven.pkg_layout_exp.setar_data_utilizacao(:id); END;",
                      {{"id", Value(1.0)}});
        const Value used = scalar("select data_utilizacao from zolta_ven.layout_exp where id_layout_exp = 1");
        QCOMPARE(used.kind(), ValueKind::DateTime);
        // Date-times count in days, so 1.0 / 1440 is one minute: room for the time between the
        // routine's clock reading and this one.
        QVERIFY(std::fabs(used.asFloat() - scalar("select sysdate from dual").asFloat()) < 1.0 / 1440);
    }

    void orderHistoryAndShifts() {
        const QString situation =
            "select zolta_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:op) s, "
            "zolta_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(:op) h from dual";
        // Clears the order's demo history so that the not-started case can be seen first.
        m_db->execute("delete from zolta_pcp.historico_horas_tabela_pcp where id_tabela_pcp = 2");
        // The name :op stands twice in the statement and is bound once; both places take the same
        // value.
        ResultSet r = m_db->execute(situation, {{"op", Value(2)}});
        QCOMPARE(r.rows[0][0].asString(), QString("Não Iniciada"));
        QVERIFY(r.rows[0][1].isNull());
        m_db->execute(
            "insert into zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, "
            "situacao) values (9001, 2, 'A')");
        r = m_db->execute(situation, {{"op", Value(2)}});
        QCOMPARE(r.rows[0][0].asString(), QString("Iniciada"));
        QCOMPARE(r.rows[0][1].asString(), QString("A"));
        // The 'A' row stays in the table, so the result must now follow the 'F' row added after
        // it.
        m_db->execute(
            "insert into zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, "
            "situacao) values (9002, 2, 'F')");
        QCOMPARE(m_db->execute(situation, {{"op", Value(2)}}).rows[0][0].asString(), QString("Finalizada"));

        // An order without a shift may be used at any time: null; with a shift, 1 inside it, 0 outside.
        const QString visible =
            "select zolta_pcp.pkg_linha_producao.visualizaOpTurno(:op, :linha, 'I') from dual";
        m_db->execute(
            "update zolta_pcp.tabela_pcp set id_turno_linha_producao = null where id_tabela_pcp = 2");
        QVERIFY(scalar(visible, {{"op", Value(2)}, {"linha", Value(1)}}).isNull());
        // A shift from one hour ago to one hour ahead, since 1/24 of a day is an hour. Only the
        // time of day is kept: run at 23:30, it goes from 22:30 to 00:30, so the routine must also
        // cope with a shift that crosses midnight.
        m_db->execute(
            "insert into zolta_pcp.turno_linha_producao (id_turno_linha_producao, id_linha_producao, "
            "hora_inicio, hora_fim, ativo) values (9001, 1, to_char(sysdate - 1/24, 'HH24:MI'), "
            "to_char(sysdate + 1/24, 'HH24:MI'), 1)");
        m_db->execute(
            "update zolta_pcp.tabela_pcp set id_turno_linha_producao = 9001 where id_tabela_pcp = 2");
        QCOMPARE(scalar(visible, {{"op", Value(2)}, {"linha", Value(1)}}).asInteger(), std::int64_t(1));
        // Twelve hours later: outside the shift (the clock seam is the embedded engine's; on the server
        // the shift moves twelve hours away instead).
        if (m_engine.server())
            m_db->execute("update zolta_pcp.turno_linha_producao set hora_inicio = to_char(sysdate + 11/24, "
                          "'HH24:MI'), hora_fim = to_char(sysdate + 13/24, 'HH24:MI') "
                          "where id_turno_linha_producao = 9001");
        else
            m_db->execute("select db_set_clock_offset(0.5) from dual");
        // Run at 10:00, the shift is 09:00 to 11:00. The embedded engine's clock moves half a day
        // to 22:00, while on the server the shift becomes 21:00 to 23:00 and the clock stays at
        // 10:00. Both leave the present outside the shift.
        QCOMPARE(scalar(visible, {{"op", Value(2)}, {"linha", Value(1)}}).asInteger(), std::int64_t(0));
    }

    void packagingWeight() {
        m_db->execute(
            "insert into zolta_ven.embalagem (id_embalagem, descricao, peso, peso_embalagem_individual) "
            "values (9001, 'CAIXA TESTE', 0.8, 0.01)");
        m_db->execute("update zolta_ven.produto set id_embalagem = 9001 where sequencial_produto = 1");
        const QString weight = "select zolta_ven.peso_bruto_produto(:p, 0, :pecas, 1, :tara) from dual";
        // With a tare of zero the packaging's own weight counts: 0.8 + 10 pieces * 0.01 = 0.9.
        // QCOMPARE compares doubles with a tolerance, so binary rounding does not matter.
        QCOMPARE(scalar(weight, {{"p", Value(1)}, {"pecas", Value(10)}, {"tara", Value(0)}}).asFloat(), 0.9);
        // A given tare replaces the 0.8 but not the weight per piece: 1.2 + 10 * 0.01 = 1.3.
        QCOMPARE(scalar(weight, {{"p", Value(1)}, {"pecas", Value(10)}, {"tara", Value(1.2)}}).asFloat(),
                 1.3);
        // An unknown product gives null, which a caller can tell from a real weight of zero.
        QVERIFY(scalar(weight, {{"p", Value(999999)}, {"pecas", Value(1)}, {"tara", Value(0)}}).isNull());
    }

    void boxUndoRecordsItsReason() {
        m_db->execute("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso) values (1, "
                      "'000001', 20)");
        m_db->execute("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso) values (2, "
                      "'000002', 20)");
        // Ties a production row to box 1, to see what deleting the box does to that link.
        m_db->execute("insert into zolta_pcp.producao_automatica (id_producao_automatica, id_lote_entrada, "
                      "id_pre_etiqueta) values (1001, 1, 100001)");
        // The flag and the reason must be set before the delete, because the cancellation record
        // takes the values standing at that moment. The block keeps the three steps in one
        // transaction.
        m_db->runBlock([this] {
            m_db->execute("select zolta_pcp.pkg_lote_entrada.set_cancelando_impressao(1), "
                          "zolta_pcp.pkg_lote_entrada.set_motivo_nao_impressao(:m) from dual",
                          {{"m", Value("04-Falha na impressão")}});
            m_db->execute("delete zolta_pcp.lote_entrada where id_lote_entrada = 1");
            // Lowers the flag again, or the next ordinary delete in this session would be recorded
            // as an undo. The reason is not cleared here, yet box 2 must be recorded without one.
            m_db->execute("select zolta_pcp.pkg_lote_entrada.set_cancelando_impressao(0) from dual");
        });
        m_db->execute("delete from zolta_pcp.lote_entrada where id_lote_entrada = 2"); // not an undo
        const ResultSet r =
            m_db->execute("select id_lote_entrada, cancelando_impressao, motivo "
                          "from zolta_pcp.lote_entrada_cancelamento order by id_lote_entrada");
        // Both deletes leave a record; the flag and the reason tell an undo from an ordinary
        // removal.
        QCOMPARE(r.rows.size(), size_t(2));
        QCOMPARE(r.rows[0][1].asInteger(), std::int64_t(1));
        QCOMPARE(r.rows[0][2].asString(), QString("04-Falha na impressão"));
        QCOMPARE(r.rows[1][1].asInteger(), std::int64_t(0));
        QVERIFY(r.rows[1][2].isNull());
        // The production row must no longer point to the deleted box.
        QVERIFY(scalar("select id_lote_entrada from zolta_pcp.producao_automatica where "
                       "id_producao_automatica = 1001")
                    .isNull());
    }

    void lotLedgerEntry() {
        // The name :id fills both the first and the twelfth argument from one binding, and the box
        // lot is read back as 77 below. The literal 'S' arrives in entrada_saida.
        m_db->execute(
            "BEGIN zolta_pcp.pkg_conta_corrente_lote.incluir(:id, null, null, null, null, null, :produto, "
            ":almox, :caixa, :data, :peso, :id, :tipo, :especie, null, 'S', 0); END;",
            {{"id", Value(77)},
             {"produto", Value(1)},
             {"almox", Value(1)},
             {"caixa", Value("000077")},
             {"data", Value(DateTime{46371})},
             {"peso", Value(19.5)},
             {"tipo", Value(5)},
             {"especie", Value("RP")}});
        const ResultSet r =
            m_db->execute("select id_conta_corrente_lote, id_lote_entrada, numero_caixa, peso, "
                          "entrada_saida, data_producao, usuario_criacao from zolta_pcp.conta_corrente_lote");
        QCOMPARE(r.rows.size(), size_t(1));
        QCOMPARE(r.rows[0][1].asInteger(), std::int64_t(77));
        QCOMPARE(r.rows[0][2].asString(), QString("000077"));
        QCOMPARE(r.rows[0][3].asFloat(), 19.5);
        QCOMPARE(r.rows[0][4].asString(), QString("S"));
        // A whole day count, with no time of day, must come back as the same date-time and not as
        // text or a plain number.
        QCOMPARE(r.rows[0][5], Value(DateTime{46371}));
        // The user is not among the arguments: the routine fills it from the session.
        QCOMPARE(r.rows[0][6].asString(), scalar("select user from dual").asString());
    }

    void inClauseListIsPrivateToEachConnection() {
        TDatabase other(QStringLiteral("Outra"));
        other.open(m_location);
        // Both connections use key 9 with different numbers. If they shared the list, each sum
        // would be 3 instead of 1 and 2.
        m_db->execute("insert into zolta.clausula_in (chave, numero) values (9, 1)");
        other.execute("insert into zolta.clausula_in (chave, numero) values (9, 2)");
        QCOMPARE(scalar("select sum(numero) from zolta.clausula_in where chave = 9").asInteger(),
                 std::int64_t(1));
        QCOMPARE(
            other.execute("select sum(numero) from zolta.clausula_in where chave = 9").rows[0][0].asInteger(),
            std::int64_t(2));
        if (!m_engine.server()) // the file's own table stays empty: the rows are the connection's
            QCOMPARE(scalar("select count(*) from main.zolta__clausula_in").asInteger(), std::int64_t(0));
    }

    void writingRoutineWaitsForAnotherStation() {
        // Another station holds the write lock for a moment; a routine that writes, called in a
        // SELECT, waits for it instead of failing at once.
        if (m_engine.server())
            QSKIP("the file's single writer: on the server a writer does not wait for another");
        TDatabase other(QStringLiteral("Outra"));
        other.open(m_location);
        // The transaction stays open after the insert, which keeps the file's write lock and hides
        // the pending row from the other connection until the commit.
        other.engine().begin();
        other.execute(
            "insert into zolta_fis.inconsistencia_contabil_pendente (codigo_empresa, descricao_erro) "
            "values (1, 'pendente')");
        // The commit needs its own thread because the main one is blocked in the SELECT below.
        // Until the join, only this thread uses the other connection.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.engine().commit();
        });
        // Has to outwait the 300 ms lock. It can find the pending row only after the commit, so
        // the counts below also show that it read the data after waiting.
        m_db->execute("select zolta_fis.pkg_inconsistencia_contabil.grava_inconsistencia() from dual");
        // Must come before the end of the scope: the thread holds a reference to the other
        // connection, and destroying a joinable std::thread ends the program.
        release.join();
        QCOMPARE(scalar("select count(*) from zolta_fis.inconsistencia_contabilizacao").asInteger(),
                 std::int64_t(1));
        // The routine moves the pending entry rather than copying it.
        QCOMPARE(scalar("select count(*) from zolta_fis.inconsistencia_contabil_pendente").asInteger(),
                 std::int64_t(0));
    }

    void divisionIsExact() {
        // Integer division, the usual result for two integers in both engines' own SQL, would give
        // 7.
        QCOMPARE(scalar("select 60 / 8 from dual").asFloat(), 7.5);
        // Division and multiplication go from left to right: 6 / 4 = 1.5, times 2 is 3, and 1 - 3
        // = -2. Integer division would give -1, and grouping 4 * 2 first would give 0.25.
        QCOMPARE(scalar("select 1 - 6 / 4 * 2 from dual").asFloat(), -2.0);
    }
};

// Runs on a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestPlantDatabase)
#include "tst_plant_database.moc"
