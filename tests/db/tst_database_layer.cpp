// The database layer on a real database, of the engine STATION_TEST_ENGINE names (a file, or a
// private server): values and kinds, statements and their failures, sequences across threads and
// processes, blocks, and the server built-ins as statements see them.
#include "common/conventions.h"
#include "db/errors.h"
#include "db/plant_schema.h"
#include "db/query.h"
#include "engine_under_test.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <thread>

using namespace db;

// Qt Test runs initTestCase once, then wraps each test, and each row of a data-driven test, in
// init and cleanup. Each test therefore starts on its own fresh database and may reuse ids such as
// 1, or expect the sequence to begin at 1, whatever ran before. Members are destroyed in reverse
// order, so a connection still held in m_db closes before m_engine goes.
class TestDatabaseLayer : public QObject {
    Q_OBJECT

    EngineUnderTest m_engine;
    // One folder serves the whole run, so tests that put files here must use different names.
    QTemporaryDir m_dir; // files only the embedded engine opens
    // Set by init and dropped by cleanup. Tests hand the raw pointer to local queries, which end
    // before cleanup runs.
    std::unique_ptr<TDatabase> m_db;
    // Kept after opening because some tests open further connections to the same database, or pass
    // its place to other processes.
    QString m_location; // the test's database: a file or a server URL

    // Gives the first column of the first row as text, so counts are compared with texts such as
    // "1". The statement must return at least one row.
    QString scalarText(const QString& sql) { return m_db->execute(sql).rows.at(0).at(0).asString(); }

private slots:
    // A failed check here stops the run before the first test.
    void initTestCase() {
        QString error;
        QVERIFY2(m_engine.start(&error), qPrintable(error));
        const bool server = m_engine.server();
        // Both branches make the same table and sequence under the same names, so the tests can
        // send identical statements to either engine. Only the column types differ: TIMESTAMP(0)
        // and BYTEA stand where the file has DATE and BLOB.
        const auto fill = [server](TDatabase& database) {
            if (server) {
                // The server has no BLOB nor DATE; its package routines come with the plant's
                // definition (the embedded engine registers them on each connection).
                database.executeScript("CREATE SCHEMA zolta_pcp;"
                                       "CREATE TABLE zolta_pcp.caixa (id INTEGER PRIMARY KEY, "
                                       "peso NUMERIC(12,3), nome VARCHAR(40), data TIMESTAMP(0), foto BYTEA);"
                                       "CREATE SEQUENCE zolta_pcp.sq_caixa;");
                createPlantSchema(database);
            } else {
                database.executeScript("CREATE TABLE zolta_pcp.caixa (id INTEGER PRIMARY KEY, "
                                       "peso NUMERIC(12,3), nome VARCHAR(40), data DATE, foto BLOB);"
                                       "CREATE SEQUENCE zolta_pcp.sq_caixa;");
            }
        };
        QVERIFY2(m_engine.prepareTemplate(fill, &error), qPrintable(error));
    }
    void init() {
        QString error;
        // An empty location is the sign of failure; the reason is then in error.
        m_location = m_engine.freshDatabase(&error);
        QVERIFY2(!m_location.isEmpty(), qPrintable(error));
        m_db = std::make_unique<TDatabase>();
        m_db->open(m_location);
    }
    // Runs after a failed test too, so no connection is carried into the next one.
    void cleanup() { m_db.reset(); }

    // Null equals neither zero nor the empty text, yet reading it as text or number gives an empty
    // text or 0.0 instead of throwing.
    void valueNullSemantics() {
        QVERIFY(Value().isNull());
        QVERIFY(!Value(0).isNull());
        QVERIFY(!Value("").isNull());
        QVERIFY(!(Value() == Value(0)));
        QVERIFY(!(Value() == Value("")));
        QCOMPARE(Value().asString(), QString());
        QCOMPARE(Value().asFloat(), 0.0);
        // Text conversion uses the decimal comma in both directions: 2.5 becomes "2,5" and "12,5"
        // becomes 12.5.
        QCOMPARE(Value(2.5).asString(), QString("2,5"));
        QCOMPARE(Value("12,5").asFloat(), 12.5);
        // A half rounds up here: truncation, or rounding to the even neighbour, would both give 2.
        QCOMPARE(Value(2.5).asInteger(), std::int64_t(3));
        // A moment is a count of days with the time as its fraction: 46371 is 15/12/2026 and .5 is
        // noon. A date text without a time gives the whole number.
        QCOMPARE(Value(DateTime{46371.5}).asString(), QString("15/12/2026 12:00:00"));
        QCOMPARE(Value("15/12/2026").asDateTime().days, 46371.0);
        // Text that cannot be converted throws; it must not pass silently as zero or as a null
        // date.
        QVERIFY_THROWS_EXCEPTION(common::ConversionError, Value("abc").asFloat());
        QVERIFY_THROWS_EXCEPTION(common::ConversionError, Value("x").asDateTime());
    }

    // Writes one full row and one of nulls, then checks that each column comes back with its own
    // kind on both engines.
    void valuesKeepTheirKinds() {
        TQuery insert(m_db.get(), "insert into zolta_pcp.caixa (id, peso, nome, data, foto) "
                                  "values (:id, :peso, :nome, :data, :foto)");
        insert.paramByName("id").setAsInteger(1);
        insert.paramByName("peso").setAsFloat(12.5);
        insert.paramByName("nome").setAsString("");
        insert.paramByName("data").setAsDateTime(DateTime{46371.25});
        // The length is given because the data starts with a zero byte; read as a C string it
        // would be empty.
        insert.paramByName("foto").setValue(Value(QByteArray("\x00\x01", 2)));
        QCOMPARE(insert.execSql(), 1LL);
        insert.paramByName("id").setAsInteger(2);
        insert.paramByName("peso").setAsFloat(12);
        for (const char* name : {"nome", "data", "foto"})
            insert.paramByName(name).setValue(Value());
        insert.execSql();

        // The column dobro has no declared type, so its kind has to be worked out from the result.
        // Its values are 25 and 24, both whole, and it must still be Float.
        TQuery select(m_db.get(),
                      "select id, peso, nome, data, foto, peso * 2 dobro from zolta_pcp.caixa order by id");
        select.open();
        QCOMPARE(select.recordCount(), 2);
        // Field names are found without regard to case: "ID" finds id.
        QCOMPARE(select.fieldByName("ID").kind(), FieldKind::Integer);
        QCOMPARE(select.fieldByName("peso").kind(), FieldKind::Float);
        QCOMPARE(select.fieldByName("nome").kind(), FieldKind::Text);
        QCOMPARE(select.fieldByName("data").kind(), FieldKind::DateTime);
        QCOMPARE(select.fieldByName("foto").kind(), FieldKind::Blob);
        QCOMPARE(select.fieldByName("dobro").kind(), FieldKind::Float);
        QCOMPARE(select.fieldByName("peso").asFloat(), 12.5);
        // The server stores an empty text as null, as the plant's server does; the file keeps a text.
        QCOMPARE(select.fieldByName("nome").isNull(), m_engine.server());
        // A quarter of a day is 06:00:00, exact both in binary and in whole seconds, so the stored
        // value can be compared for equality.
        QCOMPARE(select.fieldByName("data").value(), Value(DateTime{46371.25}));
        QCOMPARE(select.fieldByName("foto").asBlob(), QByteArray("\x00\x01", 2));
        select.next();
        QCOMPARE(select.fieldByName("peso").value(), Value(12.0)); // a whole number in a NUMERIC column
        QVERIFY(select.fieldByName("nome").isNull());
        QVERIFY(select.fieldByName("data").isNull());
    }

    // Covers two failures: a value of the wrong kind, and a statement that breaks the key after it
    // has already produced a good row.
    void wrongKindIsRefusedAndNothingIsHalfWritten() {
        TQuery insert(m_db.get(), "insert into zolta_pcp.caixa (id, peso) values (:id, :peso)");
        insert.paramByName("id").setAsInteger(1);
        insert.paramByName("peso").setAsString("abc");
        try {
            insert.execSql();
            QFAIL("a text in a numeric column was accepted");
        } catch (const DatabaseError& error) {
            // Each engine words it its own way: the file names the column, the server the type.
            QVERIFY2(error.message().contains(m_engine.server() ? "numeric" : "PESO"),
                     qPrintable(error.message()));
        }
        // Reuses id 1, which works only if the refused insert above left no row with that key.
        m_db->execute("insert into zolta_pcp.caixa (id) values (1)");
        // The second row breaks the key: the statement leaves nothing of itself behind.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 m_db->execute("insert into zolta_pcp.caixa (id) select 2 from dual "
                                               "union all select 1 from dual"));
        // The one row is the insert of id 1. Row 2 came first in the failed statement and was
        // valid by itself, but it must go with the rest.
        QCOMPARE(scalarText("select count(*) from zolta_pcp.caixa"), QString("1"));
    }

    void failuresCarryTheEnginesMessage() {
        try {
            m_db->execute("selec 1 from dual");
            QFAIL("malformed statement ran");
        } catch (const DatabaseError& error) {
            // Only these words are compared, because they are common to the messages of both
            // engines.
            QVERIFY2(error.message().contains("syntax error"), qPrintable(error.message()));
        }
        // Three cases are kept apart: a parameter the statement does not have, one that was never
        // given a value, and one explicitly set to null. Only the last may run.
        TQuery query(m_db.get(), "select :a from dual");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.paramByName("b"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open()); // :a has no value
        query.paramByName("a").setValue(Value());
        query.open();
        QVERIFY(query.result().rows.at(0).at(0).isNull()); // a null parameter binds as null
        QVERIFY_THROWS_EXCEPTION(DatabaseError, query.fieldByName("nada"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->execute("select zolta_pcp.sq_nada.nextval from dual"));
        // A closed connection must refuse statements instead of opening itself again. The next
        // test is not affected, since init makes a new connection.
        m_db->close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->execute("select 1 from dual"));
    }

    // Each row is an expression and the text it must give; builtins runs once for each row.
    // Numeric results are compared as text too, hence "5" for greatest.
    void builtins_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // Inside an SQL literal two quotes stand for one, so the third argument reads
        // NLS_NUMERIC_CHARACTERS=',.' with the comma as decimal mark and the dot as group mark.
        // TRIM removes the blank that TO_CHAR keeps for the sign.
        QTest::newRow("to_char NLS comma") << "TRIM(TO_CHAR(1.5, '00.00', 'NLS_NUMERIC_CHARACTERS='',.'''))"
                                           << "01,50";
        // FM drops the padding, so no TRIM is needed; G and D take the marks from the third
        // argument, which turns 1234.5 into 1.234,50.
        QTest::newRow("to_char NLS groups")
            << "TO_CHAR(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')"
            << "1.234,50";
        QTest::newRow("to_char date")
            << "to_char(to_date('15/12/2026 13:45', 'DD/MM/YYYY HH24:MI'), 'DD/MM/YYYY HH24:MI:SS')"
            << "15/12/2026 13:45:00";
        // 0.99999 of a day is 86399.136 seconds, which falls within the last second before
        // midnight; adding a whole day would give the next date.
        QTest::newRow("end of day")
            << "to_char(trunc(to_date('15/12/2026 13:45', 'DD/MM/YYYY HH24:MI')) + 0.99999, "
               "'DD/MM/YYYY HH24:MI:SS')"
            << "15/12/2026 23:59:59";
        QTest::newRow("nvl") << "nvl(null, 'x')"
                             << "x";
        // decode counts two nulls as equal, unlike the SQL = operator, so the first pair matches.
        QTest::newRow("decode null") << "decode(null, null, 'nulo', 'outro')"
                                     << "nulo";
        // :nulo is bound to null: a parameter the station leaves empty.
        QTest::newRow("nvl null parameter") << "nvl(:nulo, 'x')"
                                            << "x";
        QTest::newRow("decode null parameter") << "decode(:nulo, null, 'nulo', 'outro')"
                                               << "nulo";
        // The arguments after the first are pairs of match and result, with a lone last one as
        // default. 3 matches neither 1 nor 2, so the default is returned.
        QTest::newRow("decode default") << "decode(3, 1, 'um', 2, 'dois', 'outro')"
                                        << "outro";
        // The bar is added to make the two padding blanks visible in the comparison.
        QTest::newRow("rpad") << "rpad('ab', 4) || '|'"
                              << "ab  |";
        // An upper that knew only ASCII letters would leave the í as it is.
        QTest::newRow("upper accented") << "upper('ímpar')"
                                        << "ÍMPAR";
        // The nearest binary number to 2.675 lies slightly below it, so plain floating-point
        // rounding could give 2.67. The decimal result 2.68 is required, written with a dot
        // because no NLS argument is given.
        QTest::newRow("round half away") << "to_char(round(2.675, 2))"
                                         << "2.68";
        QTest::newRow("greatest") << "greatest(1, 5, 3)"
                                  << "5";
    }
    // The parameter nulo is passed for every row, although only two of the expressions use it.
    void builtins() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QString result;
        try {
            result = m_db->execute("select " + expression + " from dual", {{"nulo", Value()}})
                         .rows.at(0)
                         .at(0)
                         .asString();
        } catch (const DatabaseError& error) {
            result = error.message(); // compared, so that the failure shows the engine's message
        }
        QCOMPARE(result, expected);
    }

    void serverClock() {
        // sysdate is the local clock; trunc(sysdate) + 0.99999 is the last second of the same day.
        const double now = common::nowDayCount();
        const ResultSet r = m_db->execute(
            "select sysdate agora, to_char(trunc(sysdate) + 0.99999, 'DD/MM/YYYY HH24:MI:SS') fim "
            "from dual");
        // The tolerance is one minute in days, to cover the time between reading the local clock
        // and running the statement.
        QVERIFY(std::fabs(r.rows[0][0].asFloat() - now) < 1.0 / 24 / 60);
        // The expected date comes from the sysdate in the same row and not from now, so a midnight
        // between the two readings cannot break the test.
        QCOMPARE(r.rows[0][1].asString(), common::shortDateText(r.rows[0][0].asFloat()) + " 23:59:59");
        if (m_engine.server())
            return; // the clock seam is the embedded engine's
        // The clock seam moves only what the connection reports.
        m_db->execute("select db_set_clock_offset(0.125) from dual");
        // 0.125 of a day is three hours, far beyond the one-minute tolerance, so an offset that
        // was ignored would be noticed.
        QVERIFY(std::fabs(m_db->execute("select sysdate from dual").rows[0][0].asFloat() - (now + 0.125)) <
                1.0 / 24 / 60);
    }

    void durableSettings() {
        if (m_engine.server())
            QSKIP("the server keeps its own journal: the file's settings have no meaning there");
        // A box must survive a crash once its statement returned: rollback journal, full sync.
        QCOMPARE(m_db->execute("pragma journal_mode").rows[0][0].asString(), QString("truncate"));
        // SQLite reports this setting as a number; 2 is FULL.
        QCOMPARE(m_db->execute("pragma synchronous").rows[0][0].asInteger(), std::int64_t(2));
    }

    // However often one statement names nextval, it draws a single value for a row, and currval in
    // that statement reads the same one.
    void sequencesDrawOncePerStatement() {
        const ResultSet r =
            m_db->execute("select zolta_pcp.sq_caixa.nextval a, zolta_pcp.sq_caixa.nextval b, "
                          "zolta_pcp.sq_caixa.currval c from dual");
        QCOMPARE(r.rows[0][0].asInteger(), std::int64_t(1));
        QCOMPARE(r.rows[0][1].asInteger(), std::int64_t(1));
        QCOMPARE(r.rows[0][2].asInteger(), std::int64_t(1));
        // The next statement draws the value after the last one drawn.
        const std::int64_t last = r.rows[0][2].asInteger();
        // last is 1, so this draws 2: the double use of nextval above consumed one value, not two.
        QCOMPARE(m_db->execute("select zolta_pcp.sq_caixa.nextval from dual").rows[0][0].asInteger(),
                 last + 1);
        // Already there: the file keeps it as is; the server refuses the name already in use.
        if (m_engine.server())
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     m_db->execute("CREATE SEQUENCE zolta_pcp.sq_caixa START WITH 500"));
        else
            m_db->execute("CREATE SEQUENCE zolta_pcp.sq_caixa START WITH 500");
        // Draws 3. Neither the refused nor the ignored CREATE SEQUENCE may move the sequence to
        // 500 or use up a value.
        QCOMPARE(m_db->execute("select zolta_pcp.sq_caixa.nextval from dual").rows[0][0].asInteger(),
                 last + 2);
    }

    // Each thread has its own query, but both go through the same connection, which must keep
    // their statements and sequence draws apart.
    void twoThreadsShareOneConnection() {
        constexpr int perThread = 300;
        // id is the primary key, so a value drawn twice would make an insert throw, and an
        // exception leaving a thread ends the whole program.
        auto work = [this] {
            TQuery insert(m_db.get(),
                          "insert into zolta_pcp.caixa (id, nome) values (zolta_pcp.sq_caixa.nextval, :n)");
            for (int i = 0; i < perThread; ++i) {
                insert.paramByName("n").setAsString(QString::number(i));
                insert.execSql();
            }
        };
        std::thread a(work), b(work);
        a.join();
        b.join();
        // Two threads of 300 inserts must give 600 distinct ids; a lost insert would lower the
        // count.
        QCOMPARE(scalarText("select count(distinct id) from zolta_pcp.caixa"),
                 QString::number(2 * perThread));
    }

    void twoProcessesDrawNoDuplicate() {
        m_db->close(); // the database is the processes' now
        // The helper program is looked for beside the test's own executable, so it must be built
        // into the same folder.
        const QString drawer = QCoreApplication::applicationDirPath() + "/sequence_drawer";
        QProcess first, second;
        // Both processes are started before either is waited for, so that their draws can overlap.
        first.start(drawer, {m_location, "zolta_pcp.sq_caixa", "400"});
        second.start(drawer, {m_location, "zolta_pcp.sq_caixa", "400"});
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        // The helper returns 1 when the database layer throws and 2 on wrong arguments, so a draw
        // that failed because of the other process shows here before the values are counted.
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        QSet<QString> values;
        for (QProcess* p : {&first, &second})
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    values.insert(QString::fromLatin1(line));
        // Each process prints 400 values. The set keeps a repeated value once, so any duplicate
        // brings the size below 800.
        QCOMPARE(values.size(), 800);
    }

    // The inner block ends well, but its row 2 still belongs to the outer block: when the second
    // insert of id 1 breaks the key, both rows go.
    void blocksAreAtomic() {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->runBlock([this] {
            m_db->execute("insert into zolta_pcp.caixa (id) values (1)");
            m_db->runBlock([this] { m_db->execute("insert into zolta_pcp.caixa (id) values (2)"); });
            m_db->execute("insert into zolta_pcp.caixa (id) values (1)"); // fails: the block rolls back
        }));
        QCOMPARE(scalarText("select count(*) from zolta_pcp.caixa"), QString("0"));
        // The same two ids are used again, now without a failure, to show that the connection can
        // run a new block after a rollback.
        m_db->runBlock([this] {
            m_db->execute("insert into zolta_pcp.caixa (id) values (1)");
            m_db->execute("insert into zolta_pcp.caixa (id) values (2)");
        });
        QCOMPARE(scalarText("select count(*) from zolta_pcp.caixa"), QString("2"));
    }

    // A failed inner block undoes only its own work, provided its exception is caught inside the
    // outer block; if it escaped, the outer block would roll back as well.
    void nestedBlockThatFailsLeavesNothing() {
        m_db->runBlock([this] {
            m_db->execute("insert into zolta_pcp.caixa (id) values (10)");
            try {
                m_db->runBlock([this] {
                    m_db->execute("insert into zolta_pcp.caixa (id) values (11)");
                    m_db->execute("insert into zolta_pcp.caixa (id) values (10)"); // fails
                });
                QFAIL("the nested block did not fail");
            } catch (const DatabaseError&) {
                // the caller goes on with its own block
            }
            // Shows that the outer block can still write after the inner failure. On PostgreSQL a
            // failed statement blocks the rest of its transaction until a rollback, at least to a
            // savepoint.
            m_db->execute("insert into zolta_pcp.caixa (id) values (12)");
        });
        const ResultSet r = m_db->execute("select id from zolta_pcp.caixa order by id");
        // 10 and 12 remain. 11 was inserted without error but went with the inner block.
        QCOMPARE(r.rows.size(), size_t(2));
        QCOMPARE(r.rows[0][0].asInteger(), std::int64_t(10));
        QCOMPARE(r.rows[1][0].asInteger(), std::int64_t(12));
    }

    // The first row gives 12 * 2 = 24, which looks like an integer, and the second gives 25 from
    // 12.5. A kind taken from the first row alone could be wrong for the rows after it, so the
    // column must be Float and the 24 must read as 24.0.
    void expressionKindsComeFromEveryRow() {
        m_db->executeScript("insert into zolta_pcp.caixa (id, peso) values (1, 12);"
                            "insert into zolta_pcp.caixa (id, peso) values (2, 12.5);");
        TQuery query(m_db.get(), "select peso * 2 dobro, nvl(peso, 0) p from zolta_pcp.caixa order by id");
        query.open();
        QCOMPARE(query.fieldByName("dobro").kind(), FieldKind::Float);
        QCOMPARE(query.fieldByName("dobro").value(), Value(24.0));
        QCOMPARE(query.fieldByName("p").kind(), FieldKind::Float);
    }

    // A field object holds no copy of the row: it reads whichever row its query is on, so it may
    // be kept while the query moves or is opened again.
    void fieldsFollowTheirQuery() {
        m_db->executeScript("insert into zolta_pcp.caixa (id, nome) values (1, 'a');"
                            "insert into zolta_pcp.caixa (id, nome) values (2, 'b');");
        TQuery query(m_db.get(), "select id, nome from zolta_pcp.caixa order by id");
        query.open();
        const TField nome = query.fieldByName("nome");
        query.next();
        QCOMPARE(nome.asString(), QString("b"));
        query.open(); // reopened: the field reads the new rows
        QCOMPARE(nome.asString(), QString("a"));
        query.close();
        // After close the field throws instead of returning the last text it read.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, nome.asString());
    }

    // Follows queries through the ways their connection can leave them: datasets closed, handle
    // attached again, connection object destroyed.
    void closingTheConnectionClosesItsQueries() {
        m_db->execute("insert into zolta_pcp.caixa (id, nome) values (1, 'a')");
        TQuery query(m_db.get(), "select id, nome from zolta_pcp.caixa where nome like 'A'");
        query.open();
        QVERIFY(query.isEmpty()); // LIKE tells case apart, as on the server
        query.setSql("select id, nome from zolta_pcp.caixa");
        query.open();
        const TField nome = query.fieldByName("nome");
        // Closed from another thread: the query is not touched, it reads as closed.
        std::thread([this] { m_db->closeDatasets(); }).join();
        QVERIFY(!query.active());
        QVERIFY(query.eof());
        QCOMPARE(query.recordCount(), 0);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, nome.asString());
        // closeDatasets leaves the connection itself usable, so the query can be opened again, and
        // the field taken before the closing works once more.
        query.open();
        QCOMPARE(nome.asString(), QString("a"));
        // Re-attaching the connection closes what was open before.
        const StationHostConnection connection = m_db->hostConnection();
        // A second connection object on the same underlying handle. What it closes is decided by
        // object and not by handle, which the checks on other and query below tell apart.
        TDatabase second(QStringLiteral("Segundo"));
        second.attachHandle(connection);
        TQuery other(&second, "select nome from zolta_pcp.caixa");
        other.open();
        second.attachHandle(connection);
        QVERIFY(!other.active());
        QVERIFY(query.active()); // another connection object's queries are not affected
        // A query that outlives its connection object refuses to run.
        std::unique_ptr<TQuery> orphan;
        {
            TDatabase third(QStringLiteral("Terceiro"));
            third.attachHandle(connection);
            // The query is created inside the scope but held outside it, so it is still there
            // after third is destroyed. It must then read as closed and throw on open, without
            // using the dead object.
            orphan = std::make_unique<TQuery>(&third, "select nome from zolta_pcp.caixa");
            orphan->open();
        }
        QVERIFY(!orphan->active());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, orphan->open());
    }

    void failedSetUpLeavesNoConnection() {
        TDatabase database(QStringLiteral("Falha"));
        // The hook runs as part of open. Its exception must reach the caller of open, and the
        // connection already made must be dropped, so that no half-prepared one stays in use.
        database.setAfterConnect([](TDatabase& db) { db.execute("select * from tabela_que_nao_existe"); });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, database.open(m_location));
        QVERIFY(!database.connected());
    }

    void readOnlyOpenChangesNothing() {
        if (m_engine.server()) {
            // The server refuses every change of a read-only session.
            m_db->execute("insert into zolta_pcp.caixa (id) values (1)");
            TDatabase database(QStringLiteral("Leitura"));
            database.open(m_location, TDatabase::OpenMode::ReadOnly);
            // Reading must still work in this mode and see the row written through the other
            // connection.
            QCOMPARE(database.execute("select count(*) from zolta_pcp.caixa").rows[0][0].asInteger(),
                     std::int64_t(1));
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     database.execute("insert into zolta_pcp.caixa (id) values (2)"));
            return;
        }
        // A file of another program: opened read-only, it is not set up as the station's.
        const QString foreign = m_dir.filePath("alheio.db");
        {
            // The file is made with the SQLite library directly, so nothing of the database layer
            // has touched it before the read-only open.
            sqlite3* handle = nullptr;
            QCOMPARE(sqlite3_open(foreign.toUtf8().constData(), &handle), SQLITE_OK);
            sqlite3_exec(handle, "create table notas (x)", nullptr, nullptr, nullptr);
            sqlite3_close(handle);
        }
        TDatabase database(QStringLiteral("Leitura"));
        database.openSqliteFile(foreign, TDatabase::OpenMode::ReadOnly);
        // The one entry is the table notas; any object added while opening would raise this count.
        QCOMPARE(database.execute("select count(*) from sqlite_master").rows[0][0].asInteger(),
                 std::int64_t(1));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, database.execute("insert into notas values (1)"));
    }

    void refusesADatabaseThatCannotBeMadeDurable() {
        if (m_engine.server())
            QSKIP("a file's journal mode: the server has none to refuse");
        // A file kept in WAL mode by another program cannot be switched to the rollback journal.
        const QString wal = m_dir.filePath("wal.db");
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(wal.toUtf8().constData(), &other), SQLITE_OK);
        // The transaction is left open on purpose: SQLite cannot leave WAL mode while another
        // connection is using the file. For that reason the rollback and close come only after the
        // refusal has been checked.
        sqlite3_exec(other, "pragma journal_mode=wal; create table x (a); begin; insert into x values (1);",
                     nullptr, nullptr, nullptr);
        TDatabase database(QStringLiteral("Wal"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, database.openSqliteFile(wal));
        QVERIFY(!database.connected());
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }

    void navigationLocateAndCopies() {
        m_db->executeScript("insert into zolta_pcp.caixa (id, nome) values (1, 'a');"
                            "insert into zolta_pcp.caixa (id, nome) values (2, 'b');"
                            "insert into zolta_pcp.caixa (id, nome) values (3, 'c');");
        TQuery query(m_db.get(), "select id, nome from zolta_pcp.caixa where id >= :desde order by id");
        // Counts the scroll notifications; opening alone must give one, for arriving at the first
        // row.
        int scrolls = 0;
        query.setAfterScroll([&](TQuery&) { ++scrolls; });
        query.paramByName("desde").setAsInteger(1);
        query.open();
        QCOMPARE(scrolls, 1);
        QVERIFY(query.locate("NOME", Value("c")));
        QCOMPARE(query.fieldByName("id").asInteger(), std::int64_t(3));
        // A search without a match returns false and leaves the query where it was, on row 3;
        // recNo counts from 1.
        QVERIFY(!query.locate("nome", Value("z")));
        QCOMPARE(query.recNo(), 3);
        // id holds an integer and the sought value is a float, yet 2.0 finds 2. From there the
        // first next reaches row 3 and the second sets eof.
        QVERIFY(query.locate("id", Value(2.0))); // numbers compare as numbers
        query.next();
        query.next();
        QVERIFY(query.eof());
        QCOMPARE(query.fieldByName("nome").asString(), QString("c")); // the last row stays current
        query.first();
        QCOMPARE(query.fieldByName("nome").asString(), QString("a"));

        // The copy takes the statement and its parameter names, but neither the values nor the
        // rows, so desde must be set before it can open.
        const std::unique_ptr<TQuery> copy = query.copyWithoutValues();
        QCOMPARE(copy->sql(), query.sql());
        QVERIFY(!copy->active());
        QVERIFY(!copy->paramByName("desde").assigned());
        copy->paramByName("desde").setAsInteger(3);
        copy->open();
        QCOMPARE(copy->recordCount(), 1);
        QCOMPARE(query.recordCount(), 3); // the original is untouched

        // No id reaches 9, so the reopened query is at its end at once. Its fields can still be
        // asked for and read as null instead of throwing.
        query.paramByName("desde").setAsInteger(9);
        query.open();
        QVERIFY(query.eof() && query.isEmpty());
        QVERIFY(query.fieldByName("nome").isNull()); // an empty result still has its fields
    }

    void adoptingTheHostsConnection() {
        // The module's connection adopts a handle it does not own, runs its hook on every attach,
        // and takes the session user from its parameters; the host's handle outlives it.
        const StationHostConnection host = m_db->hostConnection();
        // Serves both as a counter and as the value the hook stores, so the stored number tells
        // which attach wrote last.
        int hookRuns = 0;
        {
            TDatabase module(QStringLiteral("Data_Base"));
            // Each entry is NAME=value. paramValue finds names without regard to case, and USER
            // NAME is what the statement's user returns below.
            module.setParams({"USER NAME=operador", "LANGUAGE=2"});
            module.setAfterConnect([&](TDatabase& database) {
                ++hookRuns;
                database.execute("BEGIN ZOLTA.PKG_ZOLTA.SET_EMPRESA(:e); END;", {{"e", Value(hookRuns)}});
            });
            module.attachHandle(host);
            module.attachHandle(host);
            QCOMPARE(hookRuns, 2);
            QCOMPARE(module.paramValue("language"), QString("2"));
            QCOMPARE(
                module.execute("select user, zolta.pkg_zolta.get_empresa() from dual").rows[0][0].asString(),
                QString("operador"));
            // An engine number outside the known ones must be refused, even with a valid handle.
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     module.attachHandle({STATION_ENGINE_POSTGRESQL + 7, host.handle}));
        }
        // Runs after module is gone: the host's connection still works, and the 2 from the second
        // attach shows that the package state stays with the handle.
        QCOMPARE(scalarText("select zolta.pkg_zolta.get_empresa() from dual"), QString("2"));
    }

    void hostPackageStateAndBlocks() {
        // The statement names :empresa and the value is given as EMPRESA: parameter names also
        // match without regard to case.
        m_db->execute("BEGIN ZOLTA.PKG_ZOLTA.SET_EMPRESA(:empresa); END;", {{"EMPRESA", Value(7)}});
        QCOMPARE(scalarText("select zolta.pkg_zolta.get_empresa() from dual"), QString("7"));
        // Another engine adopting the same handle sees the same package state.
        TDatabase second(QStringLiteral("Outro"));
        second.attachHandle(m_db->hostConnection());
        QCOMPARE(second.execute("select zolta.pkg_zolta.get_empresa() from dual").rows[0][0].asInteger(),
                 std::int64_t(7));
    }
};

// Makes a main with a QCoreApplication and no display, which applicationDirPath in the two-process
// test relies on. The moc file is included after it because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database_layer.moc"
