// The plant database on the server next to the embedded one: both definitions describe the same
// tables and columns, the demo plant loads on both, the station's statements and the host routines
// answer alike, and the box undo records its cancellation on both. The server is a private cluster
// the test starts and stops; the embedded database a file of its own.
#include "db/database.h"
#include "db/dialect.h"
#include "db/errors.h"
#include "db/plant_schema.h"
#include "postgresql_cluster.h"
#include "station/station_queries.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <map>

using namespace db;
using station::sql::MainTable;

// The data-driven statement test keeps its parameter lists in test columns, which QtTest stores by
// meta type and QFETCH reads back as the same type. The macro has to stand at global scope, before
// the first use.
Q_DECLARE_METATYPE(std::vector<db::BoundParameter>)

namespace {

// Column kinds as the two engines declare them, in the layer's terms.
std::optional<FieldKind> serverKind(const QString& dataType) {
    // The keys are the spellings information_schema gives in data_type. A type missing here yields
    // no kind, and the schema comparison then reports the column as of another kind unless the
    // embedded side has no kind either. A new column type in the server's definition therefore
    // needs an entry here.
    static const std::map<QString, FieldKind> kinds = {
        {QStringLiteral("integer"), FieldKind::Integer},
        {QStringLiteral("numeric"), FieldKind::Float},
        {QStringLiteral("character varying"), FieldKind::Text},
        {QStringLiteral("timestamp without time zone"), FieldKind::DateTime},
        {QStringLiteral("bytea"), FieldKind::Blob}};
    const auto found = kinds.find(dataType);
    return found == kinds.end() ? std::nullopt : std::optional<FieldKind>(found->second);
}

// A value as the two engines must agree on it: numbers by value (the embedded engine may give a
// whole number as a float), date-times to the day (each database was loaded at its own moment).
QString comparable(const Value& value) {
    switch (value.kind()) {
    case ValueKind::Null:
        return QStringLiteral("null");
    case ValueKind::Integer:
    case ValueKind::Float:
        // Integer and float share one branch, so 4 from one engine and 4.0 from the other both
        // become "4.000000". Differences beyond the sixth decimal mostly vanish in the rounding.
        return QString::number(value.asFloat(), 'f', 6);
    case ValueKind::DateTime:
        // The small addition lifts a value that rounding left just under midnight:
        // 45999.9999999999 becomes slightly more than 46000 and floors to 46000 instead of 45999.
        return QStringLiteral("day ") + QString::number(std::floor(value.dateTime().days + 1e-9), 'f', 0);
    case ValueKind::Text:
        // An empty text counts as null, so an engine that keeps empty strings agrees with one that
        // hands back null for them.
        return value.text().isEmpty() ? QStringLiteral("null") : value.text();
    case ValueKind::Blob:
        return QString::fromLatin1(value.blob().toHex());
    }
    // The switch has no default; this return is reached just for a kind outside the cases above.
    return {};
}

// Rows stay in the order the engine returned them and are compared by position, so a statement
// giving several rows needs an order by. Column names take no part in the comparison.
QStringList comparableRows(const ResultSet& set) {
    QStringList rows;
    for (const auto& row : set.rows) {
        QStringList fields;
        for (const Value& value : row)
            fields.append(comparable(value));
        rows.append(fields.join(QLatin1String(" | ")));
    }
    return rows;
}

DateTime today() {
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and 1 January 2000 is day 36526. The
    // whole number stands for midnight, which is what a bound day has to be to match a truncated
    // date.
    return DateTime{static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()))};
}

} // namespace

// One pair of databases serves all tests, and QtTest runs the slots in the order they are
// declared. State carries over: sequences stay advanced and the box test leaves rows behind.
// Whatever one engine is made to draw or store outside the paired statements can put the two out
// of step for a later comparison.
class TestServerSchema : public QObject {
    Q_OBJECT

    PostgresqlCluster m_cluster;
    // Declared before m_file, and members are destroyed in reverse order, so the database goes
    // before the folder holding its file is removed.
    QTemporaryDir m_folder;
    std::unique_ptr<TDatabase> m_server;
    std::unique_ptr<TDatabase> m_file;

    // Any name but "server" selects the embedded database. Both pointers are dereferenced
    // unchecked, so initTestCase must have filled them.
    TDatabase& engineNamed(const QString& name) {
        return name == QLatin1String("server") ? *m_server : *m_file;
    }

    static Value scalar(TDatabase& database, const QString& sql,
                        const std::vector<BoundParameter>& parameters = {}) {
        const ResultSet set = database.execute(sql, parameters);
        // Takes the first column of the first row and ignores the rest; a result without rows
        // gives a default Value instead of an out-of-range access.
        return set.rows.empty() ? Value() : set.rows[0][0];
    }

    // "schema.table" -> column -> kind, of the plant's tables.
    using Columns = std::map<QString, std::map<QString, std::optional<FieldKind>>>;

    // The embedded engine keeps each plant table under a flat name with the schema in front of a
    // double underscore. The map is keyed by the dotted form, so that it lines up with what
    // serverColumns returns.
    Columns embeddedColumns() {
        Columns columns;
        const ResultSet tables = m_file->execute(
            QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
        for (const auto& row : tables.rows) {
            const QString table = row[0].asString();
            const int separator = table.indexOf(QLatin1String("__"));
            // No separator gives -1 and a name beginning with it gives 0; neither has a schema
            // part. The prefix check then drops tables that do not belong to a plant schema.
            if (separator <= 0 || !dialect::isPlantSchema(table.left(separator)))
                continue;
            // For "zolta_pcp__tabela_pcp" the separator is at 9: the left 9 characters are the
            // schema, the text from 11 on is the table, giving "zolta_pcp.tabela_pcp".
            const QString name = table.left(separator) + QLatin1Char('.') + table.mid(separator + 2);
            const ResultSet info =
                m_file->execute(QStringLiteral("select name, type from pragma_table_info(:tabela)"),
                                {{"tabela", Value(table)}});
            // Column names are lowered because the server folds unquoted names to lower case, and
            // the maps are compared by exact text.
            for (const auto& column : info.rows)
                columns[name][column[0].asString().toLower()] = dialect::declaredKind(column[1].asString());
        }
        return columns;
    }

    Columns serverColumns() {
        Columns columns;
        // information_schema.columns lists the columns of views too; the join to tables keeps base
        // tables alone, matching the type = 'table' filter on the embedded side.
        const ResultSet info = m_server->execute(
            QStringLiteral("select c.table_schema || '.' || c.table_name, c.column_name, c.data_type"
                           "  from information_schema.columns c"
                           "  join information_schema.tables t on t.table_schema = c.table_schema and "
                           "t.table_name = c.table_name"
                           " where t.table_type = 'BASE TABLE' and c.table_schema like 'zolta%'"));
        for (const auto& row : info.rows)
            columns[row[0].asString()][row[1].asString()] = serverKind(row[2].asString());
        return columns;
    }

private slots:
    void initTestCase() {
        QString erro;
        // On failure QVERIFY2 leaves the function at once, so no connection is attempted to a
        // cluster that did not start.
        QVERIFY2(m_cluster.start(&erro), qPrintable(erro));
        m_server = std::make_unique<TDatabase>(QStringLiteral("Servidor"));
        m_server->open(m_cluster.url());
        // The definition has to run before the demo load, which fills its tables. Both engines get
        // the same two calls with the same station name, so that their rows can be compared.
        createPlantSchema(*m_server);
        loadDemoPlant(*m_server, QStringLiteral("estacao-teste"));

        m_file = std::make_unique<TDatabase>(QStringLiteral("Arquivo"));
        m_file->openSqliteFile(m_folder.filePath(QStringLiteral("plant.db")));
        createPlantSchema(*m_file);
        loadDemoPlant(*m_file, QStringLiteral("estacao-teste"));
    }
    void cleanupTestCase() {
        // The connection is closed before its cluster is stopped.
        m_server.reset();
        m_file.reset();
        m_cluster.stop();
    }

    // Both definitions hold the same tables with the same columns of the same kinds, and the demo
    // plant put the same rows in each; the server's definition runs again over a loaded plant.
    void definitionsAndDemoAgree() {
        const Columns embedded = embeddedColumns();
        const Columns server = serverColumns();
        // Without a lower bound, two empty maps would show no differences and the test would pass
        // having compared nothing.
        QVERIFY(embedded.size() > 50);
        // Differences are collected rather than asserted one by one, so a single run names every
        // table and column that disagrees.
        QStringList differences;
        for (const auto& [table, columns] : embedded) {
            const auto other = server.find(table);
            if (other == server.end()) {
                differences << table + QStringLiteral(" missing on the server");
                continue;
            }
            for (const auto& [column, kind] : columns) {
                const auto otherColumn = other->second.find(column);
                if (otherColumn == other->second.end())
                    differences << table + '.' + column + QStringLiteral(" missing on the server");
                else if (otherColumn->second != kind)
                    differences << table + '.' + column + QStringLiteral(" of another kind on the server");
            }
            // The loop above sees just the columns the embedded side knows; this one goes the
            // other way to find extras on the server. The loop over the server's tables does the
            // same for whole tables.
            for (const auto& [column, kind] : other->second)
                if (!columns.count(column))
                    differences << table + '.' + column + QStringLiteral(" only on the server");
        }
        for (const auto& [table, columns] : server)
            if (!embedded.count(table))
                differences << table + QStringLiteral(" only on the server");
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1String("; "))));

        // The counts are taken after this second run, so a definition that emptied or refilled
        // tables on the server would show up against the untouched embedded file.
        createPlantSchema(*m_server);
        for (const auto& [table, columns] : embedded) {
            const QString count = QStringLiteral("select count(*) from ") + table;
            QVERIFY2(scalar(*m_server, count).asInteger() == scalar(*m_file, count).asInteger(),
                     qPrintable(table));
        }
    }

    // The grid reads a day of production records from the index on the day, not by scanning them.
    void theGridReadsTheDayFromItsIndex() {
        // On a table as small as the demo's the planner may well prefer a sequential scan even
        // when an index fits. Discouraging scans makes the plan show whether the index is usable
        // at all. The setting belongs to the session, hence the reset at the end.
        m_server->execute(QStringLiteral("set enable_seqscan = off"));
        for (const bool todasAsLinhas : {true, false}) {
            // Plain explain plans the statement without running it and returns the plan as text,
            // one line per row; the loop below joins them for the search and the failure message.
            const ResultSet plan = m_server->execute(QStringLiteral("explain ") + MainTable(todasAsLinhas),
                                                     {{"data_criacao", Value(today())},
                                                      {"id_linha_producao", Value(todasAsLinhas ? 0 : 1)},
                                                      {"id_limite", Value(999999999)},
                                                      {"linhas", Value(28)}});
            QString text;
            for (const auto& row : plan.rows)
                text += row[0].asString() + QLatin1Char('\n');
            // Each form of the statement must use its own index. Neither index name is contained
            // in the other, so a plan using the wrong one cannot satisfy the check.
            QVERIFY2(text.contains(todasAsLinhas ? QLatin1String("ix_producao_automatica_dia")
                                                 : QLatin1String("ix_producao_automatica_linha_dia")),
                     qPrintable(text));
        }
        m_server->execute(QStringLiteral("reset enable_seqscan"));
    }

    // What the station asks of the plant database gets the same answer from both engines.
    void theStationsStatementsAnswerAlike_data() {
        // QtTest calls this function first and then runs the test of the same name once per row;
        // the column names must match those given to QFETCH.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<std::vector<BoundParameter>>("parameters");
        const std::vector<BoundParameter> grade = {{"data_criacao", Value(today())},
                                                   {"id_linha_producao", Value(0)},
                                                   {"id_limite", Value(999999999)},
                                                   {"linhas", Value(28)}};
        QTest::newRow("grid of all lines") << MainTable(true) << grade;
        std::vector<BoundParameter> linha = grade;
        // Position 1 is id_linha_producao in the list above, so reordering that list would change
        // the wrong parameter.
        linha[1].value = Value(1);
        QTest::newRow("grid of one line") << MainTable(false) << linha;
        // Each engine advances its own sequence. The answers agree as long as both have drawn
        // equally often, the demo load included.
        QTest::newRow("sequence draws")
            << QStringLiteral("select zolta_pcp.sq_numero_caixa.nextval from dual")
            << std::vector<BoundParameter>{};
        // Covers a bound server message, a literal with an accented letter, and null.
        QTest::newRow("error wording")
            << QStringLiteral(
                   "select zolta.pkg_erro.mensagem_erro(:t) a, zolta.pkg_erro.mensagem_erro('sem padrão') b,"
                   " zolta.pkg_erro.mensagem_erro(null) c from dual")
            << std::vector<BoundParameter>{
                   {"t", Value("ERROR: duplicate key value violates unique constraint")}};
        // Setter and getter run in one statement, so the company kept for the session is compared
        // along with the setter's own return value.
        QTest::newRow("company of the session")
            << QStringLiteral(
                   "select zolta.pkg_zolta.set_empresa(:e) s, zolta.pkg_zolta.get_empresa() g from dual")
            << std::vector<BoundParameter>{{"e", Value("1")}};
        // The calls differ in their zero, null and fractional arguments, so the routine's handling
        // of missing values is compared over each demo product.
        QTest::newRow("packaging weight")
            << QStringLiteral("select sequencial_produto, zolta_ven.peso_bruto_produto(sequencial_produto, "
                              "0, 3, 1, 0) a,"
                              " zolta_ven.peso_bruto_produto(sequencial_produto, 10.5, null, 2, :tara) b"
                              " from zolta_ven.produto order by sequencial_produto")
            << std::vector<BoundParameter>{{"tara", Value(0.75)}};
        QTest::newRow("order history")
            << QStringLiteral(
                   "select id_tabela_pcp,"
                   " zolta_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(id_tabela_pcp) s,"
                   " zolta_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(id_tabela_pcp) h"
                   " from zolta_pcp.tabela_pcp order by id_tabela_pcp")
            << std::vector<BoundParameter>{};
        // Adding a number to a date adds days: the first two texts end in 00:00 and 12:00, the
        // third column is 0.25 * 24 = 6 hours and the fourth is 3 whole days.
        QTest::newRow("date arithmetic of the dialect")
            << QStringLiteral("select to_char(trunc(sysdate) - 2, 'DD/MM/YYYY HH24:MI') a,"
                              " to_char(trunc(sysdate) + 1.5, 'DD/MM/YYYY HH24:MI') b,"
                              " (trunc(sysdate) + 0.25 - trunc(sysdate)) * 24 c,"
                              " trunc(sysdate + 3) - trunc(sysdate) d from dual")
            << std::vector<BoundParameter>{};
        // The format keeps three decimals and a leading zero, so 0.5 reads "0.500", and lpad turns
        // "123" into "000000123". Texts are compared exactly, so padding and stray blanks count.
        QTest::newRow("built-ins over the demo")
            << QStringLiteral(
                   "select codigo_produto, nvl(tipo_peso_padrao, '-') a, decode(ativo, 1, 'sim', 'não') b,"
                   " round(peso_liquido * 1.005, 2) c, trunc(peso_liquido) d, to_char(peso_liquido, "
                   "'FM9990.000') e,"
                   " lpad(codigo_produto, 9, '0') f, to_char(id_linha) g"
                   " from zolta_ven.produto order by sequencial_produto")
            << std::vector<BoundParameter>{};
        QTest::newRow("dates as texts")
            << QStringLiteral("select to_char(data_programacao, 'DD/MM/YYYY') a, to_char(data_programacao, "
                              "'YYYYMMDD') b,"
                              " to_char(trunc(sysdate), 'DD/MM/YY HH24:MI') c from zolta_pcp.tabela_pcp"
                              " order by id_tabela_pcp")
            << std::vector<BoundParameter>{};
    }
    void theStationsStatementsAnswerAlike() {
        QFETCH(QString, sql);
        QFETCH(std::vector<BoundParameter>, parameters);
        const QStringList embedded = comparableRows(m_file->execute(sql, parameters));
        const QStringList server = comparableRows(m_server->execute(sql, parameters));
        // Two empty results would compare equal, so each statement must return at least one row to
        // prove anything.
        QVERIFY(!embedded.isEmpty());
        QCOMPARE(server, embedded);
    }

    // Deleting a stock entry records its cancellation, with the reason when the label generator
    // set one for the session, and frees what pointed at the box, on either engine.
    void theBoxUndoRecordsItsCancellation_data() {
        QTest::addColumn<QString>("engine");
        QTest::newRow("embedded") << QStringLiteral("file");
        QTest::newRow("server") << QStringLiteral("server");
    }
    void theBoxUndoRecordsItsCancellation() {
        QFETCH(QString, engine);
        TDatabase& database = engineNamed(engine);
        // Creates a box and two rows pointing at it, a production record and a slaughter-lot link,
        // all under the same number. The box goes in first because the others carry its id. The
        // fixed weight, quantity, terminal and user are the values expected again in the
        // cancellation row.
        const auto newBox = [&](int id) {
            database.execute(
                QStringLiteral(
                    "insert into zolta_pcp.lote_entrada (id_lote_entrada, numero_caixa,"
                    " sequencial_produto, peso, quantidade, data_producao, nome_terminal,"
                    " usuario_criacao) values (:id, :caixa, 1, 20.5, 4, trunc(sysdate), 'T1', 'OPERADOR')"),
                {{"id", Value(id)}, {"caixa", Value(QStringLiteral("CX%1").arg(id))}});
            database.execute(
                QStringLiteral("insert into zolta_pcp.producao_automatica (id_producao_automatica,"
                               " id_lote_entrada, id_linha_producao) values (:id, :id, 1)"),
                {{"id", Value(id)}});
            database.execute(
                QStringLiteral("insert into zolta_pcp.lote_entrada_lote_abate (id_lote_entrada_lote_abate,"
                               " id_lote_entrada, id_lote_abate, quantidade_peca) values (:id, :id, 1, 4)"),
                {{"id", Value(id)}});
        };
        newBox(900001);
        newBox(900002);
        // The label could not be produced: the box goes with the reason.
        database.runBlock([&] {
            // The flag and the reason are set before the delete, inside the same block, so they
            // are in place when the cancellation is recorded.
            database.execute(
                QStringLiteral("select zolta_pcp.pkg_lote_entrada.set_cancelando_impressao(1),"
                               " zolta_pcp.pkg_lote_entrada.set_motivo_nao_impressao(:motivo) from dual"),
                {{"motivo", Value("Impressora sem papel")}});
            // Written without "from", a form PostgreSQL itself does not accept, so the database
            // layer has to adapt it. The second delete uses the full form.
            database.execute(QStringLiteral("delete zolta_pcp.lote_entrada where id_lote_entrada = 900001"));
        });
        // An ordinary undo: no reason, even with one left from before.
        database.execute(
            QStringLiteral("select zolta_pcp.pkg_lote_entrada.set_cancelando_impressao(0) from dual"));
        // The reason set for the first box is not cleared here; the null expected in the second
        // row shows that the flag alone decides whether it is recorded.
        database.execute(QStringLiteral("delete from zolta_pcp.lote_entrada where id_lote_entrada = 900002"));

        // Subtracting the two truncated dates gives 0 for a cancellation dated today, whatever its
        // time of day, so the expected text needs no date.
        const ResultSet rows = database.execute(QStringLiteral(
            "select id_lote_entrada, numero_caixa, peso, quantidade, nome_terminal, usuario_criacao,"
            " cancelando_impressao, motivo, trunc(data_cancelamento) - trunc(sysdate)"
            "  from zolta_pcp.lote_entrada_cancelamento where id_lote_entrada in (900001, 900002)"
            " order by id_lote_entrada"));
        // The whole list is compared, so a second cancellation row for either box would fail too.
        // Numbers appear with six decimals because comparable writes them so.
        QCOMPARE(comparableRows(rows),
                 QStringList(
                     {"900001.000000 | CX900001 | 20.500000 | 4.000000 | T1 | OPERADOR | 1.000000 | "
                      "Impressora sem papel | 0.000000",
                      "900002.000000 | CX900002 | 20.500000 | 4.000000 | T1 | OPERADOR | 0.000000 | null | "
                      "0.000000"}));
        // The production records outlive their box. They were inserted with its id, so a null
        // there can come just from the delete.
        QCOMPARE(scalar(database, QStringLiteral("select count(*) from zolta_pcp.producao_automatica"
                                                 " where id_producao_automatica in (900001, 900002)"
                                                 " and id_lote_entrada is null"))
                     .asInteger(),
                 std::int64_t(2));
        // The slaughter-lot links, unlike the production records, are removed together with the
        // box.
        QCOMPARE(scalar(database, QStringLiteral("select count(*) from zolta_pcp.lote_entrada_lote_abate"
                                                 " where id_lote_entrada in (900001, 900002)"))
                     .asInteger(),
                 std::int64_t(0));
    }
};

// Runs on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestServerSchema)
#include "tst_server_schema.moc"
