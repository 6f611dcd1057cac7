#pragma once
// The plant dialect and its rewrite for engines that do not speak it natively.
//
// Statements are written as the plant's server understands them: schema-qualified names
// (zolta_pcp.lote_entrada), package routines (zolta.pkg_erro.mensagem_erro(...)), sequences
// (zolta_pcp.sq_lote_entrada.NEXTVAL), sysdate, user, dual, named parameters (:id_pre_etiqueta),
// DELETE without FROM, MINUS, the row limit (FETCH FIRST n ROWS ONLY) and single-call anonymous
// blocks. The rewrite works on tokens, so literals, comments and quoted identifiers are never
// touched.

#include "db/engine.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db::dialect {

enum class TokenKind { Space, Comment, Literal, QuotedIdentifier, Identifier, Number, Parameter, Symbol };

struct Token {
    TokenKind kind;
    QString text; // for Parameter: the name without the colon
};

std::vector<Token> tokenize(const QString& sql);

// Named parameters in order of first appearance; names compared without regard to case, each
// listed once (spelled as first written). "::" is never a parameter.
QStringList parameterNames(const QString& sql);

// A sequence drawn by a statement: SQL parameter `parameterIndex` (1-based) takes its next value
// (or its current value when `current`).
struct SequenceUse {
    QString sequence; // lower case, schema-qualified as written: "zolta_pcp.sq_lote_entrada"
    bool current = false;
    int parameterIndex = 0;
};

// A statement rewritten for the embedded engine, with positional parameters ?1..?n.
struct SqliteStatement {
    QString text;
    QStringList parameters; // name of ?1, ?2, ... (sequence slots have empty names)
    std::vector<SequenceUse> sequences;
};

// The server built-ins that the embedded engine provides as functions "ora_<name>". trunc with one
// argument is the exception: it runs as SQLite's own trunc.
bool isServerBuiltin(const QString& name);

// SQLite text (a stored definition) with each one-argument call of the layer's ora_trunc written as
// SQLite's own trunc, as the rewrite now writes it; everything else as it was. For definitions an
// earlier version of the layer stored.
QString withSqliteTrunc(const QString& sqliteText);

// Schema names whose objects live in the one database file as "<schema>__<name>".
bool isPlantSchema(const QString& identifier);
QString sqliteName(const QString& schema, const QString& name);

SqliteStatement rewriteForSqlite(const QString& sql);

// A statement rewritten for the server engine, with positional parameters $1..$n. Schemas stay
// real schemas; sequences are drawn with nextval/currval; the server's own built-ins are left to the
// server (with its compatibility functions first on the search path).
struct ServerStatement {
    QString text;
    QStringList parameters; // name of $1, $2, ...
    // Parameters (0-based) used only as whole items of the select list (`select :n as x from dual`):
    // the server would take them as text, so they are sent with the type of their value.
    QSet<int> aloneInSelectList;
};

// One statement, or the statements of an anonymous block in their order (each call a SELECT of it).
std::vector<ServerStatement> rewriteForPostgresql(const QString& sql);

// Statements of a script separated by ';' outside literals and comments. A CREATE TRIGGER and an
// anonymous block (BEGIN ... END;) stay whole. Empty statements are dropped.
QStringList splitStatements(const QString& script);

// `CREATE SEQUENCE name [START WITH n] [INCREMENT BY n]`; fills the parts when it is one.
struct SequenceDefinition {
    QString name;
    long long start = 1;
    long long increment = 1;
};
bool parseCreateSequence(const QString& sql, SequenceDefinition* definition);

// The kind of a column declared with this type: DATE/TIME date-time, INT integer, CHAR/TEXT/CLOB
// text, BLOB blob, anything else (NUMERIC, REAL, ...) float. None for an empty type.
std::optional<FieldKind> declaredKind(const QString& declaredType);

// For a `CREATE TABLE` statement: adds to each column declared INTEGER, NUMERIC/REAL or DATE a
// named check that refuses a value of another kind (SQLite would otherwise store any text in any
// column). Other statements come back unchanged.
QString addColumnKindChecks(const QString& createTable);

} // namespace db::dialect
