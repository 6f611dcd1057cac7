// The plant database as shipped: schema and demo loading, the host routines with the results
// the station relies on, and the server built-ins the label layouts' statements use, on a real
// database of the engine STATION_TEST_ENGINE names (a file, or a private server). On the file, also
// that it is a plain SQLite file: Debian's own sqlite3 tool checks, copies and writes it.
#include "db/errors.h"
#include "db/plant_schema.h"
#include "db/query.h"
#include "engine_under_test.h"
#include "station/station_queries.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <thread>

using namespace db;

namespace {

// Debian's command-line tool of SQLite (package sqlite3), which knows none of the layer's functions.
const QString kSqliteTool = QStringLiteral("/usr/bin/sqlite3");

// A run is good only with exit code 0. On a start failure or a timeout, errors holds a sentence
// made here; otherwise it holds what the tool wrote to its error channel.
struct ToolRun {
    // The -1 stays on both early returns of sqliteTool, so a caller that tests only the exit code
    // still sees those runs as failed.
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs a script through the tool on a file, as a plant's technician would.
ToolRun sqliteTool(const QString& file, const QString& script) {
    QProcess process;
    // The tool reads its statements from standard input, not from the arguments. With -bail it
    // stops at the first error, so a later statement cannot run on after a failed one and hide it.
    process.start(kSqliteTool, {QStringLiteral("-batch"), QStringLiteral("-bail"), file});
    ToolRun run;
    if (!process.waitForStarted(10000)) {
        run.errors = QStringLiteral("%1 did not start: %2").arg(kSqliteTool, process.errorString());
        return run;
    }
    process.write(script.toUtf8());
    // Closing the channel gives the tool its end of input. Without it the tool would wait for more
    // statements and the run would last until the timeout below.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        // After the kill this waits until the process is really gone, so that the QProcess is not
        // destroyed while its child still runs. The exit code stays -1.
        process.waitForFinished();
        run.errors = QStringLiteral("%1 did not finish").arg(kSqliteTool);
        return run;
    }
    // exitCode() means something only after a normal exit; a crashed tool is reported as -1 as
    // well, so it cannot pass for a success.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Trimming drops the final line feed: a single answer compares as "ok", and splitting several
    // answers by line leaves no empty last entry.
    run.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    run.errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return run;
}

QString quotedName(const QString& name) {
    // Quotes a name as an SQL identifier, doubling the quotes inside it: a"b becomes "a""b". The
    // copy is needed because replace() changes the string it is called on.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// A value as both engines must agree on it: numbers by value to 12 digits (the server's numeric and
// the file's double differ beyond), an empty text as null.
QString comparable(const Value& value) {
    // There is no default branch, so a compiler with switch warnings can point here when a new
    // kind is added. The empty string after the switch is for a value outside the listed kinds.
    switch (value.kind()) {
    case ValueKind::Null:
        return QStringLiteral("null");
    case ValueKind::Integer:
    case ValueKind::Float:
        // Integer and Float share this branch, so a 1 from one engine and a 1.0 from the other
        // both read "1". 1 + 1/31 reads 1.03225806452; digits after the twelfth are rounded away.
        return QString::number(value.asFloat(), 'g', 12);
    case ValueKind::DateTime:
        // Six decimals of a day are steps of about 0.09 seconds, fine enough to tell seconds
        // apart. The prefix keeps a date from comparing equal to a plain number of the same value.
        return QStringLiteral("day count ") + QString::number(value.dateTime().days, 'f', 6);
    case ValueKind::Text:
        return value.text().isEmpty() ? QStringLiteral("null") : value.text();
    case ValueKind::Blob:
        return QString::fromLatin1(value.blob().toHex());
    }
    return {};
}

} // namespace

// Qt Test calls initTestCase once, then init and cleanup around every test function, and around
// every data row of a function that has them. A test may therefore change or delete demo data
// freely: the next one gets a fresh database made from the template. The helpers above the slots
// section are not run as tests.
class TestPlantDatabase : public QObject {
    Q_OBJECT

    EngineUnderTest m_engine;
    // The test's main connection. It is declared after m_engine and so destroyed before it. Tests
    // that hand the file to the sqlite3 tool reset it first and open a new one on the same
    // location afterwards.
    std::unique_ptr<TDatabase> m_db;
    // Kept beside the connection because some tests open a second connection on it, pass it to the
    // tool, or reopen it.
    QString m_location; // the test's database: a file or a server URL

    // Returns the first column of the first row. A result without rows gives a null Value, the
    // same as a row whose column is null; where the difference matters, query count(*) or use
    // execute and look at the rows.
    Value scalar(const QString& sql, const std::vector<BoundParameter>& parameters = {}) {
        const ResultSet r = m_db->execute(sql, parameters);
        return r.rows.empty() ? Value() : r.rows[0][0];
    }

    // The plan of the station's grid (every line, one line) names its day index.
    void checkTheGridUsesTheDayIndexes() {
        // Asks the engine for its plan of the station's own statement instead of running it, so
        // the check follows any change to that statement. Both engines are asked with the same
        // parameters and differ only in the explain prefix and in the text looked for.
        const bool server = m_engine.server();
        if (server)
            m_db->execute("set enable_seqscan = off"); // a small table is read whole otherwise
        // With all lines the line parameter is 0 and the index on the day alone must serve; with
        // one line, here 3, it must be the index that begins with the line. Neither index name
        // contains the other, so a plain text search tells them apart.
        for (const bool todasAsLinhas : {true, false}) {
            const ResultSet plan =
                m_db->execute((server ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) +
                                  station::sql::MainTable(todasAsLinhas),
                              {{"data_criacao", scalar("select trunc(sysdate) from dual")},
                               {"id_linha_producao", Value(todasAsLinhas ? 0 : 3)},
                               {"id_limite", Value(std::int64_t{999999999})},
                               {"linhas", Value(28)}});
            // The plan's wording is in the last column: SQLite puts ids in front of its detail
            // text, while the server returns a single column. Taking back() fits both.
            QString text;
            for (const auto& row : plan.rows)
                text += row.back().asString() + QLatin1Char('\n');
            const QString index = todasAsLinhas ? QStringLiteral("ix_producao_automatica_dia")
                                                : QStringLiteral("ix_producao_automatica_linha_dia");
            // On the server it is enough that the plan names the index. On the file the match is
            // stricter: the bracket after the name closes it, so that a longer index name
            // beginning the same way would not match.
            if (server) {
                QVERIFY2(text.contains(index), qPrintable(text));
            } else {
                // The records of the day come from the index, in its key order: no scan of the table
                // and no sort of its rows.
                QVERIFY2(text.contains(QStringLiteral("SEARCH pa USING INDEX zolta_pcp__") + index +
                                       QLatin1String(" (")),
                         qPrintable(text));
                // SQLite reports a sort as a temporary B-tree. Its absence shows that the index
                // gives the rows in the order the statement asks for, which depends on the order
                // of the index's columns.
                QVERIFY2(!text.contains(QLatin1String("SCAN pa")) &&
                             !text.contains(QLatin1String("TEMP B-TREE")),
                         qPrintable(text));
            }
        }
        // The setting belongs to the session, so it is put back for the statements the calling
        // test runs later on the same connection.
        if (server)
            m_db->execute("reset enable_seqscan");
    }

private slots:
    // The engine must be started before the template is made. If either check fails here, Qt Test
    // skips the test functions, and the error text says which step gave up.
    void initTestCase() {
        QString error;
        QVERIFY2(m_engine.start(&error), qPrintable(error));
        // Every test starts from the demo plant, loaded once.
        QVERIFY2(m_engine.prepareTemplate(
                     [](TDatabase& database) {
                         // The schema comes first, since the demo data goes into the tables it
                         // creates.
                         createPlantSchema(database);
                         // The station's name is given in lower case on purpose: a test below
                         // looks it up as ESTACAO-TESTE, which holds only if loading turns it into
                         // upper case.
                         loadDemoPlant(database, QStringLiteral("estacao-teste"));
                     },
                     &error),
                 qPrintable(error));
    }
    void init() {
        QString error;
        m_location = m_engine.freshDatabase(&error);
        // An empty location means that no database could be made, with the reason in error.
        // Returning here leaves m_db empty, so nothing is opened on an empty name.
        QVERIFY2(!m_location.isEmpty(), qPrintable(error));
        m_db = std::make_unique<TDatabase>();
        m_db->open(m_location);
    }
    // Runs after a failed test too, and closes the connection before init asks for the next
    // database. Resetting an already empty pointer does nothing, which covers a test that stopped
    // while it had the file closed.
    void cleanup() { m_db.reset(); }

    void schemaAgainKeepsDataAndDemoIsRefusedTwice() {
        const Value boxesBefore = scalar("select count(*) from zolta_pcp.pre_etiqueta");
        // The count must be above zero, or the equality below would also hold for two empty
        // tables.
        QVERIFY(boxesBefore.asInteger() > 0);
        createPlantSchema(*m_db);
        QCOMPARE(scalar("select count(*) from zolta_pcp.pre_etiqueta"), boxesBefore);
        // The second load must throw. The company count that follows shows that the refused call
        // left no second company behind.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, loadDemoPlant(*m_db, "OUTRA"));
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
        // The company is given as the text "3" and read back as the integer 3 by a separate
        // statement: the routine converts it, and the connection keeps it from one statement to
        // the next.
        m_db->execute("BEGIN ZOLTA.PKG_ZOLTA.SET_EMPRESA(:e); END;", {{"e", Value("3")}});
        QCOMPARE(scalar("select zolta.pkg_zolta.get_empresa() from dual"), Value(std::int64_t(3)));
        // The table is emptied first, so that only the three patterns inserted here can decide the
        // wording.
        m_db->execute("delete from zolta.mensagem_erro");
        m_db->execute(
            "insert into zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo) "
            "values (1, 'unique constraint', 'Registro duplicado', 1, 1)");
        m_db->execute(
            "insert into zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo) "
            "values (2, 'constraint', 'Restrição violada', 2, 1)");
        // This row has the lowest priority number but is not active. If the active flag were
        // ignored, the disk error below would come back as "Inativa".
        m_db->execute(
            "insert into zolta.mensagem_erro (id_mensagem_erro, padrao, mensagem, prioridade, ativo) "
            "values (3, 'disk', 'Inativa', 0, 0)");
        const QString call = "select zolta.pkg_erro.mensagem_erro(:t) from dual";
        // The text contains both active patterns, written in another case. Priority 1 goes before
        // priority 2, so the more exact wording wins over "Restrição violada".
        QCOMPARE(scalar(call, {{"t", Value("UNIQUE CONSTRAINT failed: x")}}).asString(),
                 QString("Registro duplicado"));
        QCOMPARE(scalar(call, {{"t", Value("CHECK constraint failed")}}).asString(),
                 QString("Restrição violada"));
        // No active pattern fits, so the text comes back unchanged; a null text, in the next
        // check, stays null.
        QCOMPARE(scalar(call, {{"t", Value("disk I/O error")}}).asString(), QString("disk I/O error"));
        QVERIFY(scalar(call, {{"t", Value()}}).isNull());
    }

    void configurationWriteBacks() {
        m_db->execute("BEGIN zolta_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:i, :p); END;",
                      {{"i", Value(2)}, {"p", Value("/dev/ttyUSB3")}});
        QCOMPARE(
            scalar("select porta from zolta_pcp.parametro_balanca_item where id_parametro_balanca_item = 2")
                .asString(),
            QString("/dev/ttyUSB3"));
        // The id is bound as the floating value 1.0 while the row's key is 1: the routine has to
        // find the row with a number of either kind.
        m_db->execute("BEGIN zolta_ven.pkg_layout_exp.setar_data_utilizacao(:id); END;",
                      {{"id", Value(1.0)}});
        const Value used = scalar("select data_utilizacao from zolta_ven.layout_exp where id_layout_exp = 1");
        // The kind is checked before the value, because asFloat() alone would not show whether a
        // real date or just a number was stored.
        QCOMPARE(used.kind(), ValueKind::DateTime);
        // Dates count in days, so 1/1440 is one minute. The allowance covers the time that passes
        // between the routine's stamp and this second reading of the clock.
        QVERIFY(std::fabs(used.asFloat() - scalar("select sysdate from dual").asFloat()) < 1.0 / 1440);
    }

    void orderHistoryAndShifts() {
        // The parameter :op appears twice in the statement and is bound once by its name, so both
        // routines are asked about the same order.
        const QString situation =
            "select zolta_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:op) s, "
            "zolta_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(:op) h from dual";
        // The order's history is removed so that the first answer is the one for an order without
        // any record: "Não Iniciada", with a null last situation.
        m_db->execute("delete from zolta_pcp.historico_horas_tabela_pcp where id_tabela_pcp = 2");
        ResultSet r = m_db->execute(situation, {{"op", Value(2)}});
        QCOMPARE(r.rows[0][0].asString(), QString("Não Iniciada"));
        QVERIFY(r.rows[0][1].isNull());
        m_db->execute(
            "insert into zolta_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, "
            "situacao) values (9001, 2, 'A')");
        r = m_db->execute(situation, {{"op", Value(2)}});
        QCOMPARE(r.rows[0][0].asString(), QString("Iniciada"));
        QCOMPARE(r.rows[0][1].asString(), QString("A"));
        // The earlier 'A' record stays in place. The answer must follow the newer 'F' and not the
        // mere presence of a start.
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
        // The shift runs from one hour before now to one hour after, as hour and minute texts. Run
        // at 23:30 it is 22:30 to 00:30, so the start may be the later text of the two and the
        // routine must understand a shift over midnight.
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
        // Run at 10:00, the server's shift is now 21:00 to 23:00 with the clock still at 10:00; on
        // the file the shift stays 09:00 to 11:00 and the clock reads 22:00. Both are outside, and
        // the answer must be 0, not the null of an order without a shift.
        QCOMPARE(scalar(visible, {{"op", Value(2)}, {"linha", Value(1)}}).asInteger(), std::int64_t(0));
    }

    void packagingWeight() {
        m_db->execute(
            "insert into zolta_ven.embalagem (id_embalagem, descricao, peso, peso_embalagem_individual) "
            "values (9001, 'CAIXA TESTE', 0.8, 0.01)");
        m_db->execute("update zolta_ven.produto set id_embalagem = 9001 where sequencial_produto = 1");
        const QString weight = "select zolta_ven.peso_bruto_produto(:p, 0, :pecas, 1, :tara) from dual";
        // A tare of 0 means that none was given, so the package's own weight counts: 0.8 + 10
        // pieces × 0.01 = 0.9. QCOMPARE allows doubles a small relative difference, so binary
        // rounding does not matter.
        QCOMPARE(scalar(weight, {{"p", Value(1)}, {"pecas", Value(10)}, {"tara", Value(0)}}).asFloat(), 0.9);
        // A given tare takes the place of the package's 0.8, while the weight per piece is still
        // added: 1.2 + 10 × 0.01 = 1.3.
        QCOMPARE(scalar(weight, {{"p", Value(1)}, {"pecas", Value(10)}, {"tara", Value(1.2)}}).asFloat(),
                 1.3);
        // An unknown product gives null and not 0, so a caller can tell a missing weight from a
        // weight of nothing.
        QVERIFY(scalar(weight, {{"p", Value(999999)}, {"pecas", Value(1)}, {"tara", Value(0)}}).isNull());
    }

    void boxUndoRecordsItsReason() {
        m_db->execute("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso) values (1, "
                      "'000001', 20)");
        m_db->execute("insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso) values (2, "
                      "'000002', 20)");
        // This production record points to lot 1, so the deletion below also has to deal with a
        // record that refers to the box.
        m_db->execute("insert into zolta_pcp.producao_automatica (id_producao_automatica, id_lote_entrada, "
                      "id_pre_etiqueta) values (1001, 1, 100001)");
        // The order inside the block matters. The flag and the reason must be set before the
        // deletion, because the deletion itself leaves the cancellation record; the flag goes back
        // to 0 last, so that later deletions on this connection count as ordinary ones.
        m_db->runBlock([this] {
            m_db->execute("select zolta_pcp.pkg_lote_entrada.set_cancelando_impressao(1), "
                          "zolta_pcp.pkg_lote_entrada.set_motivo_nao_impressao(:m) from dual",
                          {{"m", Value("04-Falha na impressão")}});
            // The statement has no "from", a form the layer must accept on both engines; the
            // ordinary deletion after the block uses the longer form.
            m_db->execute("delete zolta_pcp.lote_entrada where id_lote_entrada = 1");
            m_db->execute("select zolta_pcp.pkg_lote_entrada.set_cancelando_impressao(0) from dual");
        });
        m_db->execute("delete from zolta_pcp.lote_entrada where id_lote_entrada = 2"); // not an undo
        const ResultSet r =
            m_db->execute("select id_lote_entrada, cancelando_impressao, motivo "
                          "from zolta_pcp.lote_entrada_cancelamento order by id_lote_entrada");
        // Both deletions leave a record, the undo and the ordinary one. The test writes nothing to
        // this table itself.
        QCOMPARE(r.rows.size(), size_t(2));
        QCOMPARE(r.rows[0][1].asInteger(), std::int64_t(1));
        QCOMPARE(r.rows[0][2].asString(), QString("04-Falha na impressão"));
        QCOMPARE(r.rows[1][1].asInteger(), std::int64_t(0));
        // The reason set for the first box must not stick to the second: once the flag is 0, the
        // record carries no reason.
        QVERIFY(r.rows[1][2].isNull());
        QVERIFY(scalar("select id_lote_entrada from zolta_pcp.producao_automatica where "
                       "id_producao_automatica = 1001")
                    .isNull());
    }

    void lotLedgerEntry() {
        // An anonymous block with parameters passed by position. :id stands in two places and is
        // bound once, so both arguments are 77; the nulls hold the places of arguments this call
        // leaves out.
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
        // The query has no condition, so the single row also shows that the demo plant brings no
        // ledger entries. If the demo data ever gets some, this test needs a where clause.
        QCOMPARE(r.rows.size(), size_t(1));
        QCOMPARE(r.rows[0][1].asInteger(), std::int64_t(77));
        // The box number is a text and must keep its leading zeros; passing through a number would
        // make it 77.
        QCOMPARE(r.rows[0][2].asString(), QString("000077"));
        QCOMPARE(r.rows[0][3].asFloat(), 19.5);
        QCOMPARE(r.rows[0][4].asString(), QString("S"));
        QCOMPARE(r.rows[0][5], Value(DateTime{46371}));
        // The user is not among the call's arguments. It has to be filled in from the connection
        // and match what the engine reports as its user.
        QCOMPARE(r.rows[0][6].asString(), scalar("select user from dual").asString());
    }

    void inClauseListIsPrivateToEachConnection() {
        // A second connection to the same database, as another station would have. Both insert
        // under the same key 9, so a shared list would give each of them the sum 3 instead of 1
        // and 2.
        TDatabase other(QStringLiteral("Outra"));
        other.open(m_location);
        m_db->execute("insert into zolta.clausula_in (chave, numero) values (9, 1)");
        other.execute("insert into zolta.clausula_in (chave, numero) values (9, 2)");
        QCOMPARE(scalar("select sum(numero) from zolta.clausula_in where chave = 9").asInteger(),
                 std::int64_t(1));
        QCOMPARE(
            other.execute("select sum(numero) from zolta.clausula_in where chave = 9").rows[0][0].asInteger(),
            std::int64_t(2));
        // The main prefix reaches the table stored in the file, past the private one that the
        // plain name finds on this connection.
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
        // The transaction is opened by hand so that the insert below stays uncommitted and keeps
        // the write lock until the thread commits.
        other.engine().begin();
        other.execute(
            "insert into zolta_fis.inconsistencia_contabil_pendente (codigo_empresa, descricao_erro) "
            "values (1, 'pendente')");
        // The commit has to come from another thread, since this one is held inside the execute
        // call below. The lambda uses the other connection by reference; the main thread leaves
        // that connection alone until join(), which must come before the end of the test.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.engine().commit();
        });
        m_db->execute("select zolta_fis.pkg_inconsistencia_contabil.grava_inconsistencia() from dual");
        release.join();
        // The pending row became visible only with the other station's commit. Finding it moved,
        // one row here and none pending, shows that the routine waited and then worked on the
        // committed data, not on an older view.
        QCOMPARE(scalar("select count(*) from zolta_fis.inconsistencia_contabilizacao").asInteger(),
                 std::int64_t(1));
        QCOMPARE(scalar("select count(*) from zolta_fis.inconsistencia_contabil_pendente").asInteger(),
                 std::int64_t(0));
    }

    // The built-ins of the label layouts' statements give, on both engines, what the plant's
    // original database gives. Where the server (PostgreSQL with orafce) is known to answer
    // otherwise, the row says what it gives: the file follows the original database, and the
    // difference stays in view (this fails when the server's answer changes).
    void labelFunctionsAnswerAlike_data() {
        // The columns are fetched by these names in the test function, so the two must change
        // together. Each row holds an SQL expression that is put into a select from dual.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");    // the original database's answer, as comparable() writes it
        QTest::addColumn<QString>("serverGives"); // empty: the same; else its answer, then why in parentheses

        const QString none;
        const auto date = [](const char* text) {
            return QStringLiteral("to_date('%1', 'DD/MM/YYYY HH24:MI:SS')").arg(QLatin1String(text));
        };
        // Dates are compared as text down to the second, so a lost time of day shows in the result
        // and rounding of the stored day count does not.
        const auto shown = [](const QString& expression) {
            return QStringLiteral("to_char(%1, 'DD/MM/YYYY HH24:MI:SS')").arg(expression);
        };
        const auto between = [&date](const char* later, const char* earlier) {
            return QStringLiteral("months_between(%1, %2)").arg(date(later), date(earlier));
        };

        // chr takes a character's code, not a byte: 233 must give é. The line feed in the middle
        // must survive as it is.
        QTest::newRow("chr") << "chr(65) || chr(10) || chr(94) || chr(233)"
                             << "A\n^é" << none;
        QTest::newRow("chr of null") << "chr(null)"
                                     << "null" << none;
        // 65 for A plus 233 for é is 298. Taking the first byte of é in UTF-8, 195, would give
        // 260.
        QTest::newRow("ascii") << "ascii('A') + ascii('é')"
                               << "298" << none;
        QTest::newRow("ascii of an empty text")
            << "ascii('')"
            << "null"
            << "0 (an empty text written in a statement is no null on the server)";
        // A null counts as an empty text in concat, so the other part comes through; only two
        // nulls together give null, as a row below shows.
        QTest::newRow("concat, null first") << "concat(null, 'a')"
                                            << "a" << none;
        QTest::newRow("concat, null second") << "concat('Lote ', null)"
                                             << "Lote " << none;
        QTest::newRow("concat, both null") << "concat(null, null)"
                                           << "null" << none;
        QTest::newRow("concat, a number") << "concat('Lote ', 12)"
                                          << "Lote 12" << none;
        // A new word starts after any character that is not a letter or digit, here the slash and
        // the apostrophe as well as the blank. The É inside a word must become é, which a
        // conversion limited to ASCII would leave as it is. The doubled quote is SQL's way to
        // write one.
        QTest::newRow("initcap") << "initcap('CONTRAFILÉ BOVINO s/osso d''água')"
                                 << "Contrafilé Bovino S/Osso D'Água" << none;
        QTest::newRow("add_months, a day the month lacks")
            << shown("add_months(" + date("31/01/2026 10:20:30") + ", 1)") << "28/02/2026 10:20:30" << none;
        QTest::newRow("add_months, a leap February")
            << shown("add_months(" + date("31/01/2024 00:00:00") + ", 1)") << "29/02/2024 00:00:00" << none;
        // 28 February 2026 is the last day of its month, so the result is the last day of March,
        // the 31st and not the 28th. The time of day is kept.
        QTest::newRow("add_months, last day to last day")
            << shown("add_months(" + date("28/02/2026 08:00:00") + ", 1)") << "31/03/2026 08:00:00" << none;
        QTest::newRow("add_months, backwards over the year")
            << shown("add_months(" + date("15/05/2026 00:00:00") + ", -13)") << "15/04/2025 00:00:00" << none;
        // The same day of the month gives a whole number, and the half day between the two times
        // does not count.
        QTest::newRow("months_between, same day")
            << between("15/03/2026 12:00:00", "15/02/2026 00:00:00") << "1" << none;
        QTest::newRow("months_between, last days")
            << between("31/03/2026 00:00:00", "28/02/2026 00:00:00") << "1" << none;
        // One whole month, then the day difference over a fixed 31 whatever the month's length: 1
        // + (16 - 15) / 31.
        QTest::newRow("months_between, a fraction of 31 days")
            << between("16/03/2026 00:00:00", "15/02/2026 00:00:00") << QString::number(1 + 1 / 31.0, 'g', 12)
            << none;
        QTest::newRow("months_between, backwards") << between("01/01/2026 00:00:00", "31/01/2026 00:00:00")
                                                   << QString::number(-30 / 31.0, 'g', 12) << none;
        // With different days the times do count: 1 + (13.5 - 14) / 31, which is 1 - 0.5/31. With
        // whole days only it is 1 + (14 - 15) / 31, the server's answer.
        QTest::newRow("months_between, times of day")
            << between("14/03/2026 12:00:00", "15/02/2026 00:00:00")
            << QString::number(1 - 0.5 / 31.0, 'g', 12)
            << QString::number(1 - 1 / 31.0, 'g', 12) + " (the server leaves the times of day out)";
        QTest::newRow("last_day keeps the time")
            << shown("last_day(" + date("10/02/2026 13:14:15") + ")") << "28/02/2026 13:14:15" << none;
        QTest::newRow("last_day, leap year")
            << shown("last_day(" + date("10/02/2024 00:00:00") + ")") << "29/02/2024 00:00:00" << none;
        // All characters are exchanged in one pass. Two replacements one after the other would
        // turn the new commas back into points and give "1.234.50".
        QTest::newRow("translate, swap") << "translate('1.234,50', '.,', ',.')"
                                         << "1,234.50" << none;
        // a and b become x and y; c has no partner in the shorter list and is removed.
        QTest::newRow("translate, shorter to removes") << "translate('abcdef', 'abc', 'xy')"
                                                       << "xydef" << none;
        QTest::newRow("translate, empty to")
            << "translate('abc', 'a', '')"
            << "null"
            << "bc (an empty text written in a statement is no null on the server)";
        QTest::newRow("regexp_replace, blanks") << "regexp_replace('João  da   Silva', '( ){2,}', ' ')"
                                                << "João da Silva" << none;
        QTest::newRow("regexp_replace, back references")
            << "regexp_replace('20261215', '([0-9]{4})([0-9]{2})([0-9]{2})', '\\3/\\2/\\1')"
            << "15/12/2026" << none;
        // The position counts from 1, so 5 is the start of the second "abc". The part before it is
        // not searched but is still returned.
        QTest::newRow("regexp_replace, from a position") << "regexp_replace('abc abc abc', 'b', 'X', 5)"
                                                         << "abc aXc aXc" << none;
        QTest::newRow("regexp_replace, one occurrence") << "regexp_replace('abc abc abc', 'b', 'X', 1, 2)"
                                                        << "abc aXc abc" << none;
        // The fifth argument picks the occurrence to replace, and 0 means all of them. It has to
        // be written here to reach the options in the sixth place.
        QTest::newRow("regexp_replace, case-insensitive") << "regexp_replace('ABC abc', 'b', 'X', 1, 0, 'i')"
                                                          << "AXC aXc" << none;
        QTest::newRow("regexp_replace, POSIX class") << "regexp_replace('Lote 12/B', '[^[:digit:]]', '')"
                                                     << "12" << none;
        QTest::newRow("regexp_replace, letters of any script")
            << "regexp_replace('ação 1', '[[:alpha:]]', '#')"
            << "#### 1" << none;
        QTest::newRow("regexp_replace, multiline")
            << "regexp_replace('line1' || chr(10) || 'line2', '^l', 'L', 1, 0, 'm')"
            << "Line1\nLine2" << none;
        QTest::newRow("regexp_replace, point and line feed")
            << "regexp_replace('a' || chr(10) || 'b', 'a.b', 'X')"
            << "a\nb"
            << "X (on the server the point matches a line feed too)";
        // The C++ source doubles the backslash, so the statement holds a\b.c and the pattern [\.].
        // With the backslash as an ordinary member of the set, both characters are replaced.
        QTest::newRow("regexp_replace, backslash in brackets")
            << "regexp_replace('a\\b.c', '[\\.]', '-')"
            << "a-b-c"
            << "a\\b-c (on the server a backslash escapes inside brackets)";
        QTest::newRow("regexp_replace, null replacement") << "regexp_replace('abc', 'b', null)"
                                                          << "ac"
                                                          << "null (the server's function is strict)";
        QTest::newRow("regexp_replace, no replacement") << "regexp_replace('abc', 'b')"
                                                        << "ac"
                                                        << "error (the server has no two-argument form)";

        const QString tuesday = date("15/12/2026 18:00:00");
        const QString may5 = date("05/05/2026 03:04:05");
        // The name is padded with blanks to nine characters, the length of the longest day name.
        // The bar makes the padding visible: "Tuesday" and two blanks.
        QTest::newRow("Day") << "to_char(" + tuesday + ", 'Day') || '|'"
                             << "Tuesday  |" << none;
        QTest::newRow("fmDay") << "to_char(" + tuesday + ", 'fmDay')"
                               << "Tuesday" << none;
        QTest::newRow("FMDAY") << "to_char(" + tuesday + ", 'FMDAY')"
                               << "TUESDAY" << none;
        QTest::newRow("day") << "to_char(" + tuesday + ", 'day') || '|'"
                             << "tuesday  |" << none;
        QTest::newRow("Month") << "to_char(" + may5 + ", 'Month') || '|'"
                               << "May      |" << none;
        QTest::newRow("fmMonth") << "to_char(" + may5 + ", 'fmMonth')"
                                 << "May" << none;
        QTest::newRow("MONTH") << "to_char(" + tuesday + ", 'MONTH') || '|'"
                               << "DECEMBER |" << none;
        QTest::newRow("MON, Dy, DY") << "to_char(" + tuesday + ", 'DD-MON-YYYY Dy DY')"
                                     << "15-DEC-2026 Tue TUE" << none;
        // fm holds for the rest of the format and not just for the day name, so 05/05 loses its
        // zeros too. The fifth of May serves here because its day and month both have one digit.
        QTest::newRow("fm before the day name")
            << "to_char(" + may5 + ", 'fmDay dd/mm/yyyy')"
            << "Tuesday 5/5/2026"
            << "Tuesday 05/05/2026 (on the server FM covers the next element only)";
        QTest::newRow("fmdd/mm/yyyy") << "to_char(" + may5 + ", 'fmdd/mm/yyyy')"
                                      << "5/5/2026"
                                      << "5/05/2026 (on the server FM covers the next element only)";
        // The quoted "de" is copied as it stands and not read as a format element. On the server
        // May keeps its padding to nine characters, which explains the wide gap in its answer.
        QTest::newRow("a label's long date")
            << "to_char(" + may5 + ", 'fmDay, dd \"de\" Month \"de\" yyyy')"
            << "Tuesday, 5 de May de 2026"
            << "Tuesday, 05 de May       de 2026 (on the server FM covers the next element only)";

        // An explicit null or empty format gives null; no format gives the value's text.
        QTest::newRow("to_char of a date, empty format") << "to_char(" + tuesday + ", '')"
                                                         << "null" << none;
        QTest::newRow("to_char of a date, null format") << "to_char(" + tuesday + ", null)"
                                                        << "null" << none;
        QTest::newRow("to_char of a number, empty format") << "to_char(1.5, '')"
                                                           << "null" << none;
        QTest::newRow("to_char of an integer, null format") << "to_char(15, null)"
                                                            << "null" << none;
        QTest::newRow("to_char with NLS, empty format") << "to_char(1.5, '', 'NLS_NUMERIC_CHARACTERS='',.''')"
                                                        << "null" << none;
        QTest::newRow("to_char of a number, no format") << "to_char(1.5)"
                                                        << "1.5" << none;
        QTest::newRow("to_number, empty format") << "to_number('12', '')"
                                                 << "null" << none;
        QTest::newRow("to_number, null format") << "to_number('12', null)"
                                                << "null" << none;
        QTest::newRow("to_number, no format") << "to_number('12')"
                                              << "12" << none;
        QTest::newRow("to_date, null format") << "to_char(to_date('15/12/2026', null), 'DD/MM/YYYY')"
                                              << "null" << none;
        QTest::newRow("to_date, empty format")
            << "to_char(to_date('15/12/2026', ''), 'DD/MM/YYYY')"
            << "null"
            << "01/01/0001 (the server reads an empty format written in a statement as the year 1 BC)";

        // An empty text bound as a parameter (:vazio) reaches the server as null.
        QTest::newRow("ascii of an empty parameter") << "ascii(:vazio)"
                                                     << "null" << none;
        QTest::newRow("translate to an empty parameter") << "translate('abc', 'a', :vazio)"
                                                         << "null" << none;
        QTest::newRow("to_char, an empty parameter as format") << "to_char(1.5, :vazio)"
                                                               << "null" << none;
        QTest::newRow("to_date, an empty parameter as format")
            << "to_char(to_date('15/12/2026', :vazio), 'DD/MM/YYYY')"
            << "null" << none;

        // trunc with one argument runs as SQLite's own on the file.
        QTest::newRow("trunc of a date") << shown("trunc(" + tuesday + ")") << "15/12/2026 00:00:00" << none;
        QTest::newRow("trunc of a date by month")
            << shown("trunc(" + tuesday + ", 'MM')") << "01/12/2026 00:00:00" << none;
        // Cuts toward zero: -2 × 100 + 7 × 10 + 2.7 = -127.3. Rounding down would make the first
        // part -300 and the sum -227.3. The second argument of the last call keeps one decimal.
        QTest::newRow("trunc of numbers") << "trunc(-2.7) * 100 + trunc(7) * 10 + trunc(2.75, 1)"
                                          << "-127.3" << none;
    }
    void labelFunctionsAnswerAlike() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QFETCH(QString, serverGives);
        QString result;
        try {
            // The empty parameter is bound for every row, also where the expression does not use
            // it, so execute must accept a name the statement does not contain.
            result = comparable(scalar("select " + expression + " from dual", {{"vazio", Value("")}}));
        } catch (const DatabaseError& error) {
            // A refused statement becomes the plain word "error", which a row can expect like any
            // other answer; the engine's own message goes to the log.
            qInfo("%s", qPrintable(error.message()));
            result = QStringLiteral("error");
        }
        if (m_engine.server() && !serverGives.isEmpty()) {
            qInfo("the server differs from the original database (%s): %s", qPrintable(expected),
                  qPrintable(serverGives));
            // Takes the part before the first " (": from "bc (an empty text ...)" it is "bc". An
            // answer written in that column must therefore not contain a blank followed by an
            // opening bracket itself.
            QCOMPARE(result, serverGives.section(QLatin1String(" ("), 0, 0));
            return;
        }
        QCOMPARE(result, expected);
    }

    // The station's grid reads a day of production records through its index on the day (trunc of
    // the creation time), not by reading the table.
    void theGridReadsTheDayFromItsIndex() { checkTheGridUsesTheDayIndexes(); }

    // The plant file is a plain SQLite file: Debian's sqlite3 tool, which has none of the layer's
    // functions, checks it, counts every table, copies it two ways and writes the production records.
    void debiansSqliteToolUsesThePlantFile() {
        if (m_engine.server())
            QSKIP("the plant file only");
        QVERIFY2(QFile::exists(kSqliteTool),
                 "Debian's sqlite3 tool is missing: install the sqlite3 package (scripts/install-deps.sh)");
        // Every table with its rows as the layer counts them (the file's tables, not the
        // connection's private IN-clause list).
        QStringList tables;
        // Each entry is written as the tool prints a row of two columns, name|count, so its output
        // can be compared line by line without parsing.
        QStringList expectedCounts;
        // The name pattern leaves out SQLite's internal tables. The fixed order matters, because
        // the tool is later asked table by table in the order of this list.
        const ResultSet names = m_db->execute("select name from main.sqlite_master where type = 'table' and "
                                              "name not like 'sqlite%' order by name");
        for (const auto& row : names.rows) {
            const QString name = row.at(0).asString();
            tables << name;
            expectedCounts << name + QLatin1Char('|') +
                                  QString::number(
                                      scalar("select count(*) from main." + quotedName(name)).asInteger());
        }
        // Guards against an empty or short list, with which the comparison below would prove
        // little.
        QVERIFY(tables.size() > 50);
        m_db.reset(); // the tool works on the file alone

        ToolRun run = sqliteTool(m_location, QStringLiteral("pragma integrity_check;"));
        QVERIFY2(run.exitCode == 0 && run.output == QLatin1String("ok"), qPrintable(run.output + run.errors));

        QString counting;
        // Both placeholders are filled in a single arg call, so a percent sign in a table's name
        // would not be taken for a placeholder.
        for (const QString& table : tables)
            counting += QStringLiteral("select '%1', count(*) from %2;\n").arg(table, quotedName(table));
        run = sqliteTool(m_location, counting);
        QVERIFY2(run.exitCode == 0 && run.errors.isEmpty(), qPrintable(run.errors));
        QCOMPARE(run.output.split(QLatin1Char('\n')), expectedCounts);

        // VACUUM INTO refuses a target that already has content, so the copies go into a new
        // directory of their own, which is removed with its files when the test ends.
        const QTemporaryDir copies(QDir::tempPath() + QStringLiteral("/plant-copies-XXXXXX"));
        QVERIFY(copies.isValid());
        const QString backup = copies.filePath(QStringLiteral("backup.db"));
        const QString vacuumed = copies.filePath(QStringLiteral("vacuumed.db"));
        // The two ways differ: .backup copies the pages of the file, while VACUUM INTO builds a
        // new file from its contents. A dot command takes up its whole line, so the line feed
        // after it is needed.
        run =
            sqliteTool(m_location, QStringLiteral(".backup '%1'\nVACUUM INTO '%2';\n").arg(backup, vacuumed));
        QVERIFY2(run.exitCode == 0 && run.errors.isEmpty(), qPrintable(run.errors));
        // The pattern is anchored at the start and ends at the bar, so a table whose name merely
        // contains this one does not match. value(0) gives an empty string when nothing matches,
        // which the next check catches.
        const QString preLabels =
            expectedCounts.filter(QRegularExpression(QStringLiteral("^zolta_pcp__pre_etiqueta\\|"))).value(0);
        QVERIFY(!preLabels.isEmpty());
        for (const QString& copy : {backup, vacuumed}) {
            run = sqliteTool(
                copy,
                QStringLiteral("pragma integrity_check;\n"
                               "select 'zolta_pcp__pre_etiqueta', count(*) from zolta_pcp__pre_etiqueta;"));
            QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
            QCOMPARE(run.output, QStringLiteral("ok\n") + preLabels);
        }

        // A production record written by the tool as the layer writes one (day counts, the default
        // creation time), then changed: the day indexes take it, the station's statements find it.
        run = sqliteTool(
            m_location,
            QStringLiteral("insert into zolta_pcp__producao_automatica (id_producao_automatica, "
                           "id_linha_producao, id_pre_etiqueta, data_producao, mensagem_erro) values "
                           "(990001, 3, 100025, julianday('now', 'localtime') - 2415018.5, "
                           "'pelo sqlite3');\n"
                           "update zolta_pcp__producao_automatica set mensagem_erro = 'ERROR_0020' "
                           "where id_producao_automatica = 990001;\n"
                           "pragma integrity_check;"));
        QVERIFY2(run.exitCode == 0 && run.errors.isEmpty(), qPrintable(run.errors));
        // The insert and the update print nothing, so "ok" from the integrity check must be the
        // whole output. It also covers the index entries the tool has just written.
        QCOMPARE(run.output, QStringLiteral("ok"));

        m_db = std::make_unique<TDatabase>();
        m_db->open(m_location);
        // The tool's insert gave no creation time, so finding the record under today's day shows
        // that the file's own default filled it in. The error code shows that the update arrived
        // as well.
        QCOMPARE(scalar("select count(*) from zolta_pcp.producao_automatica where trunc(data_criacao) = "
                        "trunc(sysdate) and id_linha_producao = 3 and mensagem_erro = 'ERROR_0020'")
                     .asInteger(),
                 std::int64_t(1));
    }

    // A plant file made by an earlier version keeps its day indexes on the layer's ora_trunc, which
    // the tool does not have; opening it makes them again on SQLite's own trunc.
    void anOlderPlantFileBecomesPlainWhenOpened() {
        if (m_engine.server())
            QSKIP("the plant file only");
        QVERIFY2(QFile::exists(kSqliteTool),
                 "Debian's sqlite3 tool is missing: install the sqlite3 package (scripts/install-deps.sh)");
        // Both indexes are replaced with the older definitions under the same names, so the file
        // looks as an earlier version would have left it.
        for (const char* index : {"ix_producao_automatica_dia", "ix_producao_automatica_linha_dia"})
            m_db->execute(QStringLiteral("drop index zolta_pcp.%1").arg(QLatin1String(index)));
        m_db->execute("create index zolta_pcp.ix_producao_automatica_dia on zolta_pcp.producao_automatica "
                      "(ora_trunc(data_criacao), id_producao_automatica)");
        m_db->execute(
            "create index zolta_pcp.ix_producao_automatica_linha_dia on zolta_pcp.producao_automatica "
            "(id_linha_producao, ora_trunc(data_criacao), id_producao_automatica)");
        m_db.reset();
        ToolRun run = sqliteTool(m_location, QStringLiteral("pragma integrity_check;"));
        // The check must fail here and name the missing function. This proves that the file really
        // is of the older kind; otherwise the rest of the test would pass without anything having
        // been converted.
        QVERIFY2(run.exitCode != 0 && run.errors.contains(QLatin1String("ora_trunc")),
                 qPrintable(run.output + run.errors));

        m_db = std::make_unique<TDatabase>();
        m_db->open(m_location);
        // Checked before the schema is run again, so that the new indexes can only be the work of
        // opening the file.
        checkTheGridUsesTheDayIndexes();
        createPlantSchema(*m_db); // the definition run again keeps them as they are now
        m_db.reset();
        run = sqliteTool(m_location,
                         QStringLiteral("pragma integrity_check;\n"
                                        "select count(*) from sqlite_master where sql like '%ora_trunc%';"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // The file passes the tool's check, and no stored definition mentions ora_trunc any more.
        QCOMPARE(run.output, QStringLiteral("ok\n0"));
        // Opened once more, now with nothing left to convert: the indexes must still be there and
        // still be chosen.
        m_db = std::make_unique<TDatabase>();
        m_db->open(m_location);
        checkTheGridUsesTheDayIndexes();
    }

    void divisionIsExact() {
        // Two whole numbers divide to a fraction: 60 / 8 is 7.5, where SQLite's own integer
        // division gives 7.
        QCOMPARE(scalar("select 60 / 8 from dual").asFloat(), 7.5);
        // 6 / 4 * 2 must be worked from left to right without cutting: 1.5 × 2 = 3, and 1 - 3 =
        // -2. With the quotient cut to 1 the result would be -1, and with the product taken first
        // it would be 0.25.
        QCOMPARE(scalar("select 1 - 6 / 4 * 2 from dual").asFloat(), -2.0);
    }
};

// Runs the tests with a core application only, so no display is needed. The generated moc file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPlantDatabase)
#include "tst_plant_database.moc"
