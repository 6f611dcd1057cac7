// The plant dialect as the embedded engine and the server receive it, and the script splitter.
#include "db/dialect.h"
#include "db/errors.h"

#include <QtTest>

using namespace db::dialect;

// Checks what the dialect functions return for given texts, without opening a database. Qt Test
// runs the private slots; a slot with a _data twin runs once per row of that twin's table,
// fetching the columns by name. The same plant SQL goes through rewriteForSqlite, which gives one
// statement with ?n parameters, and through rewriteForPostgresql, which gives a list of statements
// with $n parameters. The remaining slots cover the helpers for parameter names, stored
// definitions, script splitting, sequence definitions and column checks. The slots share no state,
// so they hold in any order.
class TestDialect : public QObject {
    Q_OBJECT
private slots:
    // Comparisons are exact, spaces and letter case included, so a harmless change of spacing in
    // the rewriter breaks rows here. The parameter list is in number order, without the colon: its
    // first element names ?1.
    void rewrite_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("parameters");

        // Schema and table fold into one lower-case name joined by two underscores; le.id keeps
        // its dot because le is an alias declared in the statement.
        QTest::newRow("schema-qualified table")
            << "select * from ZOLTA_PCP.Lote_Entrada le where le.id = :ID"
            << "select * from zolta_pcp__lote_entrada le where le.id = ?1" << QStringList{"ID"};
        QTest::newRow("alias dot column untouched")
            << "select pa.data_criacao from zolta_pcp.producao_automatica pa"
            << "select pa.data_criacao from zolta_pcp__producao_automatica pa" << QStringList{};
        // Only the first of the two dots folds; the second still separates the table from its
        // column.
        QTest::newRow("table.column three parts")
            << "select zolta_pcp.lote_entrada.peso from zolta_pcp.lote_entrada"
            << "select zolta_pcp__lote_entrada.peso from zolta_pcp__lote_entrada" << QStringList{};
        // This has three parts like the row before, but it names a routine, so both dots fold into
        // one function name.
        QTest::newRow("package routine")
            << "select zolta.pkg_erro.mensagem_erro(:texto) from dual"
            << "select zolta__pkg_erro__mensagem_erro(?1) from dual" << QStringList{"texto"};
        // Names match without regard to case: :Cod and :COD share ?1, so :x gets ?2 and not ?3.
        // The list has one entry per number and keeps the first spelling met.
        QTest::newRow("repeated parameter, any case")
            << "where a = :Cod or b = :COD or c = :x"
            << "where a = ?1 or b = ?1 or c = ?2" << QStringList{"Cod", "x"};
        // The line comment ends at the newline, so :sim after it is a real parameter, and it is ?1
        // because the colons in the literal and comments were never counted.
        QTest::newRow("literal, comment and quoted identifier untouched")
            << "select ':nao', \"zolta.x\" /* :nem zolta_pcp.y */ from t -- :tampouco\n where a=:sim"
            << "select ':nao', \"zolta.x\" /* :nem zolta_pcp.y */ from t -- :tampouco\n where a=?1"
            << QStringList{"sim"};
        // The doubled quote is one quote inside the literal, so :x is still text and :y is the
        // first parameter.
        QTest::newRow("literal with doubled quote")
            << "select 'it''s :x' from dual where y = :y"
            << "select 'it''s :x' from dual where y = ?1" << QStringList{"y"};
        QTest::newRow("double colon is no parameter") << "select a::integer from t"
                                                      << "select a::integer from t" << QStringList{};
        // Both words are written without parentheses in the plant's SQL and become calls, whatever
        // their case.
        QTest::newRow("sysdate and user")
            << "select trunc(sysdate)+0.99999, user, SYSDATE from dual"
            << "select trunc(ora_sysdate())+0.99999, ora_user(), ora_sysdate() from dual" << QStringList{};
        // trunc of one argument is SQLite's own (an index on it names a function every SQLite tool
        // has); with a format or digits it is the layer's.
        QTest::newRow("trunc of one argument")
            << "select TRUNC(a), trunc((a + 1) * 2), trunc(nvl(:d, sysdate)) from t"
            << "select trunc(a), trunc((a + 1) * 2), trunc(ora_nvl(?1, ora_sysdate())) from t"
            << QStringList{"d"};
        // Only commas at the call's own level count as argument separators. trunc(round(a, 2), 1)
        // has two arguments and changes; trunc(substr(b, 1, 2)) has one, despite the two commas
        // inside substr, and stays.
        QTest::newRow("trunc of two arguments")
            << "select trunc(a, 'MM'), trunc(round(a, 2), 1), trunc(substr(b, 1, 2)) from t"
            << "select ora_trunc(a, 'MM'), ora_trunc(ora_round(a, 2), 1), trunc(ora_substr(b, 1, 2)) from t"
            << QStringList{};
        // The index's own name folds in the same way as its table's, while trunc over one column
        // stays plain.
        QTest::newRow("trunc in an index")
            << "CREATE INDEX IF NOT EXISTS zolta_pcp.ix_dia ON zolta_pcp.producao_automatica "
               "(trunc(data_criacao), id_producao_automatica)"
            << "CREATE INDEX IF NOT EXISTS zolta_pcp__ix_dia ON zolta_pcp__producao_automatica "
               "(trunc(data_criacao), id_producao_automatica)"
            << QStringList{};
        QTest::newRow("the label layouts' functions are the layer's")
            << "select chr(13) || ascii(a), concat(a, b), initcap(c), add_months(d, 1), "
               "months_between(d, e), last_day(d), translate(a, 'ab', 'x'), "
               "regexp_replace(a, '[0-9]+', '#', 1, 0, 'i') from t"
            << "select ora_chr(13) || ora_ascii(a), ora_concat(a, b), ora_initcap(c), ora_add_months(d, 1), "
               "ora_months_between(d, e), ora_last_day(d), ora_translate(a, 'ab', 'x'), "
               "ora_regexp_replace(a, '[0-9]+', '#', 1, 0, 'i') from t"
            << QStringList{};
        // After a dot, user is a column of the alias u; turning it into ora_user() would break the
        // reference.
        QTest::newRow("column named like a pseudo-column after a dot")
            << "select u.user from t u"
            << "select u.user from t u" << QStringList{};
        // SQLite requires FROM in a DELETE, so the missing word is put in; the next row makes sure
        // it is not put in twice.
        QTest::newRow("delete without from")
            << "DELETE zolta.clausula_in WHERE chave = :k"
            << "DELETE FROM zolta__clausula_in WHERE chave = ?1" << QStringList{"k"};
        QTest::newRow("delete with from") << "delete from zolta.clausula_in"
                                          << "delete from zolta__clausula_in" << QStringList{};
        QTest::newRow("minus") << "select a from x minus select a from y"
                               << "select a from x EXCEPT select a from y" << QStringList{};
        // With no parentheses the name looks like a table.column reference, so the rewrite must
        // recognise the routine and add the empty argument list SQLite needs for a call.
        QTest::newRow("package routine without parentheses")
            << "select ZOLTA.PKG_ZOLTA.GET_EMPRESA from dual"
            << "select zolta__pkg_zolta__get_empresa() from dual" << QStringList{};
        // Functions that both sides share, such as count and max, keep their names; only those the
        // layer supplies get the ora_ prefix.
        QTest::newRow("built-ins are the layer's, other functions stay")
            << "select nvl(a, 0), Upper(b), count(*), max(c) from t"
            << "select ora_nvl(a, 0), ora_upper(b), count(*), max(c) from t" << QStringList{};
        // SQLite divides two integers as integers: 60/7 would give 8. Multiplying the left side by
        // 1.0 first makes it about 8.57.
        QTest::newRow("exact division") << "select a / 2, 60/7 from t"
                                        << "select a * 1.0 / 2, 60* 1.0 /7 from t" << QStringList{};
        QTest::newRow("row limit") << "select a from t order by a desc fetch first 29 rows only"
                                   << "select a from t order by a desc LIMIT 29" << QStringList{};
        // The count may be a parameter; it takes the next number after those before it, here ?2.
        QTest::newRow("row limit by a parameter, any spelling")
            << "select a from t where b < :b FETCH NEXT :n ROW ONLY"
            << "select a from t where b < ?1 LIMIT ?2" << QStringList{"b", "n"};
        // A row limit with no count means one row.
        QTest::newRow("row limit without a count") << "select a from t fetch first row only"
                                                   << "select a from t LIMIT 1" << QStringList{};
        // The word fetch alone is not enough to make a row limit: as a column name it must pass
        // unchanged.
        QTest::newRow("fetch that is no row limit") << "select x.fetch, fetch from t"
                                                    << "select x.fetch, fetch from t" << QStringList{};
        // SQLite has no anonymous blocks, so a block that calls a routine becomes a SELECT of that
        // call.
        QTest::newRow("block calling a package routine without arguments")
            << "BEGIN zolta_fis.pkg_inconsistencia_contabil.zera_inconsistencia; END;"
            << "SELECT zolta_fis__pkg_inconsistencia_contabil__zera_inconsistencia()" << QStringList{};
        QTest::newRow("anonymous block with arguments")
            << "BEGIN zolta.pkg_zolta.set_empresa(:e); END;"
            << "SELECT zolta__pkg_zolta__set_empresa(?1)" << QStringList{"e"};
        // All the block's statements go into one SELECT, one item each. A row statement cannot be
        // a select item, so it travels as a text literal to ora_executar_em_bloco, already
        // rewritten: FROM added and the schema folded.
        QTest::newRow("block with a row statement")
            << "BEGIN  ZOLTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
               "ZOLTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"
            << "SELECT zolta_fis__pkg_inconsistencia_contabil__zera_inconsistencia(), "
               "ora_executar_em_bloco('DELETE FROM zolta_fis__inconsistencia_contabilizacao')"
            << QStringList{};
        // Each quote is doubled once more when the statement becomes a literal: 'x''y' turns into
        // ''x''''y''. Without that the outer literal would end early.
        QTest::newRow("block with quotes in a row statement")
            << "begin update t set a = 'x''y' where b = 'z'; end;"
            << "SELECT ora_executar_em_bloco('update t set a = ''x''''y'' where b = ''z''')" << QStringList{};
        QTest::newRow("anonymous block without arguments")
            << "begin ZOLTA.SET_NLS_PARAMETERS; end;"
            << "SELECT zolta__set_nls_parameters()" << QStringList{};
    }
    void rewrite() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, parameters);
        const SqliteStatement rewritten = rewriteForSqlite(sql);
        QCOMPARE(rewritten.text, expected);
        QCOMPARE(rewritten.parameters, parameters);
        // No row above uses nextval or currval; those add unnamed parameters and are checked in
        // sequences().
        QVERIFY(rewritten.sequences.empty());
    }

    // The same dialect for the server: schemas stay, parameters become $n, sequences and the
    // pseudo-columns become the server's, an anonymous block becomes its statements in order.
    void rewriteForTheServer_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("parameters"); // of the last statement
        // Here the dot after the schema stays, and $1 is reused for :Id and :ID as ?1 is on the
        // embedded engine.
        QTest::newRow("schema and repeated parameter")
            << "select * from zolta_pcp.lote where id = :Id or pai = :ID and x = :outro"
            << QStringList{"select * from zolta_pcp.lote where id = $1 or pai = $1 and x = $2"}
            << QStringList{"Id", "outro"};
        QTest::newRow("sequence as a select item")
            << "select zolta_pcp.sq_lote.nextval id from dual"
            << QStringList{"select nextval('zolta_pcp.sq_lote') id from dual"} << QStringList{};
        // In the plant dialect both mentions give the same value within one row. Two nextval calls
        // on the server would give, say, 7 and 8; with currval as the second, both columns get 7.
        QTest::newRow("a sequence named twice in a row advances once")
            << "insert into t (a, b) values (zolta_pcp.sq_lote.nextval, zolta_pcp.sq_lote.NEXTVAL)"
            << QStringList{"insert into t (a, b) values (nextval('zolta_pcp.sq_lote'), "
                           "currval('zolta_pcp.sq_lote'))"}
            << QStringList{};
        // Both mentions move to pg_temp, the session's own temporary schema, so two sessions
        // cannot see each other's list.
        QTest::newRow("the session's own IN-clause list")
            << "insert into zolta.clausula_in (chave, numero) select 9, id from zolta.clausula_in"
            << QStringList{"insert into pg_temp.zolta_clausula_in (chave, numero) select 9, id from "
                           "pg_temp.zolta_clausula_in"}
            << QStringList{};
        // An item without an alias gets the pseudo-column's name as one; the item above that was
        // called id keeps id.
        QTest::newRow("current value alone")
            << "select zolta_pcp.sq_lote.CURRVAL from dual"
            << QStringList{"select currval('zolta_pcp.sq_lote') AS CURRVAL from dual"} << QStringList{};
        // sysdate has whole seconds and no time zone, hence localtimestamp cut to the second. Left
        // as integers, 1 / 24 would be 0 and the hour would vanish; with 1.0 it is about 0.0417 of
        // a day.
        QTest::newRow("sysdate, exact division, minus, delete without from")
            << "delete zolta.t where d < sysdate - 1 / 24 minus select 1 from dual"
            << QStringList{"delete FROM zolta.t where d < date_trunc('second', localtimestamp) - 1 * 1.0 / "
                           "24 "
                           "EXCEPT select 1 from dual"}
            << QStringList{};
        // Only package and routine are joined by underscores; the schema stays in front, unlike on
        // the embedded engine, where all three parts fold.
        QTest::newRow("package routine without parentheses")
            << "select zolta.pkg_erro.versao from dual"
            << QStringList{"select zolta.pkg_erro__versao() from dual"} << QStringList{};
        // decode treats two nulls as equal, which = does not, hence IS NOT DISTINCT FROM: when t.s
        // is null, the second item gives 'nulo'. The last unpaired argument becomes ELSE; without
        // one the CASE gives null. A decode in a result position is rewritten too.
        QTest::newRow("decode as a case, nested, with and without a default")
            << "select decode(nvl(a, 0), 0, b, :c) x, decode(t.s, 'A', decode(u, 1, 'um'), null, 'nulo') "
               "from t"
            << QStringList{"select CASE WHEN (coalesce(a, 0)) IS NOT DISTINCT FROM (0) THEN b ELSE $1 END x, "
                           "CASE WHEN (t.s) IS NOT DISTINCT FROM ('A') THEN CASE WHEN (u) IS NOT DISTINCT "
                           "FROM "
                           "(1) THEN 'um' END WHEN (t.s) IS NOT DISTINCT FROM (null) THEN 'nulo' END from t"}
            << QStringList{"c"};
        // Each statement of a block is sent by itself, so numbering starts again: :a is $1 in the
        // first and :b is $1 in the second.
        QTest::newRow("anonymous block")
            << "BEGIN zolta.pkg_x.gravar(:a); update zolta.t set b = :b; END;"
            << QStringList{"SELECT zolta.pkg_x__gravar($1)", "update zolta.t set b = $1"} << QStringList{"b"};
        // A row statement in a block is simply the next statement of the list here; it needs no
        // wrapping as text.
        QTest::newRow("delete without from inside a block")
            << "BEGIN  ZOLTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
               "ZOLTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"
            << QStringList{"SELECT zolta_fis.pkg_inconsistencia_contabil__zera_inconsistencia()",
                           "DELETE FROM ZOLTA_FIS.INCONSISTENCIA_CONTABILIZACAO"}
            << QStringList{};
    }
    void rewriteForTheServer() {
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, parameters);
        const std::vector<ServerStatement> rewritten = rewriteForPostgresql(sql);
        QStringList texts;
        for (const ServerStatement& statement : rewritten)
            texts << statement.text;
        QCOMPARE(texts, expected);
        // back() needs a non-empty list. The comparison before it ends the test when the texts
        // differ, and each row expects at least one statement.
        QCOMPARE(rewritten.back().parameters, parameters);
    }

    // A parameter that is a whole item of a select list gets no type from the statement: the server
    // engine sends it with its value's type. Anywhere else (an argument, a comparison, also once) the
    // statement types it.
    void parametersAloneInASelectList_data() {
        // The numbers are zero-based positions in the parameter list, so 0 stands for $1.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<int>>("alone");
        // The parameters a to f are 0 to 5. Number 2 is inside nvl and 5 is in the WHERE clause,
        // so 0, 1, 3 and 4 remain; an alias, with or without AS or quoted, does not matter.
        QTest::newRow("items with and without alias")
            << "select :a as x, :b y, nvl(:c, 0) z, :d, :e \"Q\" from dual where k = :f"
            << QList<int>{0, 1, 3, 4};
        QTest::newRow("in a derived table")
            << "select x from (select :a as x from dual\n) t" << QList<int>{0};
        // One use that gives the parameter a type, here y = :a, is enough to take it off the list.
        QTest::newRow("also used elsewhere") << "select :a, 1 from t where y = :a" << QList<int>{};
        QTest::newRow("arguments of a call")
            << "select substr(t, :p, :q), decode(x, :r, 1) from t" << QList<int>{};
        // Assignments are separated by commas like select items, but their columns give the
        // parameters a type.
        QTest::newRow("not a select") << "update t set a = :a, b = :b" << QList<int>{};
    }
    void parametersAloneInASelectList() {
        QFETCH(QString, sql);
        QFETCH(QList<int>, alone);
        QList<int> found = rewriteForPostgresql(sql).back().aloneInSelectList.values();
        // Sorted because lists compare position by position and the rows give the numbers in
        // ascending order.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, alone);
    }

    // Definitions stored by an earlier version name the layer's ora_trunc; their one-argument calls
    // become SQLite's own trunc, anything else stays as it was.
    void storedDefinitionsTakeSqlitesTrunc_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the day index")
            << "CREATE INDEX zolta_pcp__ix_producao_automatica_dia\n    ON zolta_pcp__producao_automatica "
               "(ora_trunc(data_criacao), id_producao_automatica)"
            << "CREATE INDEX zolta_pcp__ix_producao_automatica_dia\n    ON zolta_pcp__producao_automatica "
               "(trunc(data_criacao), id_producao_automatica)";
        // The comma inside ora_nvl belongs to the inner call, so the outer call has one argument
        // and changes; the call with 'MM' has two and must keep the layer's function.
        QTest::newRow("nested, any case")
            << "CREATE INDEX i ON t (ORA_TRUNC(ora_nvl(a, b)), ora_trunc(c, 'MM'))"
            << "CREATE INDEX i ON t (trunc(ora_nvl(a, b)), ora_trunc(c, 'MM'))";
        // A column after a dot, a longer name that starts the same way and the text of a literal
        // are not calls of ora_trunc.
        QTest::newRow("literals and other names untouched")
            << "CREATE INDEX i ON t (x.ora_trunc, ora_trunc_x(a)) WHERE b <> 'ora_trunc(c)'"
            << "CREATE INDEX i ON t (x.ora_trunc, ora_trunc_x(a)) WHERE b <> 'ora_trunc(c)'";
    }
    void storedDefinitionsTakeSqlitesTrunc() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(withSqliteTrunc(stored), expected);
    }

    // Each nextval or currval becomes a numbered parameter of its own, and a record in sequences
    // tells which value must be bound there before the statement runs.
    void sequences() {
        const SqliteStatement s = rewriteForSqlite(
            "insert into zolta_pcp.lote_entrada (id, n, c) values (zolta_pcp.sq_lote_entrada.NEXTVAL, :n, "
            "ZOLTA_PCP.SQ_LOTE_ENTRADA.currval)");
        QCOMPARE(s.text, QString("insert into zolta_pcp__lote_entrada (id, n, c) values (?1, ?2, ?3)"));
        // An empty name marks a place filled from a sequence and not by the caller; it still takes
        // a number, which is why :n is ?2.
        QCOMPARE(s.parameters, (QStringList{"", "n", ""}));
        QCOMPARE(s.sequences.size(), size_t(2));
        // The sequence keeps its dotted name in lower case, unlike tables, so the two spellings in
        // the statement refer to the same sequence.
        QCOMPARE(s.sequences[0].sequence, QString("zolta_pcp.sq_lote_entrada"));
        QCOMPARE(s.sequences[0].current, false);
        // parameterIndex counts from 1, as in ?1, while positions in parameters count from 0.
        QCOMPARE(s.sequences[0].parameterIndex, 1);
        QCOMPARE(s.sequences[1].current, true);
        QCOMPARE(s.sequences[1].parameterIndex, 3);
    }

    // Once the value is a bare ?1 the result column would lose its name, so NEXTVAL is added as an
    // alias unless the statement gives one.
    void sequenceItemIsNamedAfterThePseudoColumn() {
        QCOMPARE(rewriteForSqlite("select zolta_pcp.sq_x.nextval from dual").text,
                 QString("select ?1 AS NEXTVAL from dual"));
        QCOMPARE(rewriteForSqlite("select zolta_pcp.sq_x.nextval id from dual").text,
                 QString("select ?1 id from dual"));
    }

    void refused_data() {
        QTest::addColumn<QString>("sql");
        // NEXTVAL is drawn once per statement: only one-row statements may use it.
        QTest::newRow("nextval over rows") << "select zolta_pcp.sq_x.nextval from zolta_pcp.t";
        // The select may return many rows, and a single drawn value would be repeated in all of
        // them.
        QTest::newRow("nextval in insert select") << "insert into t (a) select zolta_pcp.sq_x.nextval from t";
        QTest::newRow("nextval in update") << "update t set a = zolta_pcp.sq_x.nextval";
        // SQLite binds || tighter than arithmetic; the server does not.
        QTest::newRow("concatenation with product") << "select 'Peso: ' || 2 * 3 from dual";
        // The row statement would become a text literal, and a placeholder inside a literal cannot
        // be bound.
        QTest::newRow("row statement with a parameter in a block") << "begin delete t where a = :a; end;";
        // With a = 2, SQLite computes 2 + '1x', which is 3, while the server computes (2 + 1) ||
        // 'x', which is '3x'. The statement is refused because the results differ.
        QTest::newRow("concatenation with sum") << "select a + 1 || 'x' from dual";
    }
    void refused() {
        QFETCH(QString, sql);
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, rewriteForSqlite(sql));
    }

    // The counterpart of refused: the check must not reject statements that both engines read
    // alike.
    void unambiguousConcatenation_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("parenthesized") << "select 'Peso: ' || (2 * 3) from dual";
        // Arithmetic and || conflict only within one expression: a comma or a comparison between
        // them separates them, and the sign in -1 is not a subtraction.
        QTest::newRow("separate items") << "select a || b, c * 2, -1 || 'x' from t where d - 1 = e || f";
        // The star in t.* and count(*) is not a product.
        QTest::newRow("star") << "select t.*, count(*) || 'x' from t";
    }
    void unambiguousConcatenation() {
        QFETCH(QString, sql);
        rewriteForSqlite(sql); // does not throw
    }

    // Only :a and :e_1 count: :A repeats :a, x::int is a cast, and the others are in a literal, a
    // quoted identifier or comments.
    void parameterDiscovery() {
        QCOMPARE(parameterNames("select :a, ':b', \":c\", /* :d */ :A, x::int, :e_1 -- :f\n"),
                 (QStringList{"a", "e_1"}));
    }

    void split() {
        const QString script =
            "create table a (x integer); -- a; comment\n"
            "insert into a values (';', :estacao);\n"
            "CREATE TRIGGER t AFTER DELETE ON a BEGIN insert into b values (CASE WHEN 1 THEN 2 END); "
            "delete from c; END;\n"
            "begin zolta.pkg_zolta.set_empresa(1); end;\n"
            ";\n";
        const QStringList statements = splitStatements(script);
        // The semicolons in the comment, in the literal and in the trigger's body do not split,
        // and the lone one at the end adds no empty statement.
        QCOMPARE(statements.size(), 4);
        QCOMPARE(statements[0], QString("create table a (x integer)"));
        QCOMPARE(statements[1], QString("insert into a values (';', :estacao)"));
        QVERIFY(statements[2].startsWith("CREATE TRIGGER t"));
        // The END of the CASE must not be taken for the end of the body, or the trigger would be
        // cut before its delete.
        QVERIFY(statements[2].endsWith("END;"));
        // A block keeps its last semicolon as part of its text, while a plain statement loses it.
        QCOMPARE(statements[3], QString("begin zolta.pkg_zolta.set_empresa(1); end;"));

        // A harder case: the CASE's END is directly followed by a semicolon, exactly as the body's
        // own END is, so the splitter has to pair each END with what it closes.
        const QStringList more = splitStatements("CREATE TRIGGER u AFTER DELETE ON a BEGIN UPDATE b SET x = "
                                                 "CASE WHEN 1 THEN 2 END; DELETE FROM c; END;\n"
                                                 "BEGIN; insert into a values (1); COMMIT;");
        QCOMPARE(more.size(), 4);
        QVERIFY(more[0].endsWith("DELETE FROM c; END;"));
        // BEGIN followed at once by a semicolon opens a transaction, not a block, so the
        // statements after it are split as usual.
        QCOMPARE(more[1], QString("BEGIN"));
        QCOMPARE(more[3], QString("COMMIT"));

        // The server's function bodies are dollar-quoted texts; its triggers have no body.
        const QStringList server = splitStatements(
            "CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN\n"
            "  DELETE FROM c; RETURN old; END $$;\n"
            "CREATE OR REPLACE TRIGGER t AFTER DELETE ON a FOR EACH ROW EXECUTE FUNCTION f();\n"
            "DO $body$ BEGIN PERFORM ';$$'; END $body$;\n"
            "select 1 from dual");
        QCOMPARE(server.size(), 4);
        QVERIFY(server[0].endsWith("RETURN old; END $$"));
        // With no BEGIN body to wait for, this trigger ends at its first semicolon.
        QVERIFY(server[1].endsWith("EXECUTE FUNCTION f()"));
        // Only the same tag closes a dollar quote: the $$ and the semicolon inside $body$ are
        // plain text.
        QCOMPARE(server[2], QString("DO $body$ BEGIN PERFORM ';$$'; END $body$"));
        QCOMPARE(server[3], QString("select 1 from dual"));
    }

    // The name comes back dotted and in lower case, the form rewriteForSqlite uses in its sequence
    // records; NOCACHE and the final semicolon are accepted.
    void createSequence() {
        SequenceDefinition d;
        QVERIFY(parseCreateSequence(
            "CREATE SEQUENCE ZOLTA_PCP.SQ_NUMERO_CAIXA START WITH 100 INCREMENT BY 2 NOCACHE;", &d));
        QCOMPARE(d.name, QString("zolta_pcp.sq_numero_caixa"));
        QCOMPARE(d.start, 100LL);
        QCOMPARE(d.increment, 2LL);
        QVERIFY(!parseCreateSequence("CREATE TABLE x (a integer)", &d));
    }

    void columnKindChecks() {
        const QString out = addColumnKindChecks("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, peso "
                                                "NUMERIC(12,3) DEFAULT 0, nome VARCHAR(40), "
                                                "data DATE, PRIMARY KEY (id))");
        // SQLite lets a column hold values of other types than it declares, so a typeof check is
        // added. Null passes it: whether null is allowed is left to the column's other
        // constraints.
        QVERIFY(out.contains(
            "id INTEGER PRIMARY KEY CONSTRAINT \"id_kind\" CHECK (typeof(\"id\") IN ('integer','null'))"));
        // Both number types are accepted because SQLite stores 12.0 in a NUMERIC column as the
        // integer 12. A text such as '12,5' stays text and is refused. The comma in NUMERIC(12,3)
        // must not end the column's definition.
        QVERIFY(
            out.contains("CONSTRAINT \"peso_kind\" CHECK (typeof(\"peso\") IN ('integer','real','null'))"));
        QVERIFY(out.contains("CONSTRAINT \"data_kind\""));
        QVERIFY(!out.contains("nome_kind"));
        // The table's PRIMARY KEY clause stands where a column could, but must not get a check as
        // if it were one.
        QVERIFY(out.endsWith("PRIMARY KEY (id))"));
        QCOMPARE(addColumnKindChecks("select 1"), QString("select 1"));
    }
};

// Builds a main without the GUI classes, so the test runs on a machine with no display.
QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
