#pragma once
// The small database services every part of the module uses. They keep nothing between calls: each
// builds a query on the module's connection Data_Base (SetarDataUtilizacaoLayout: on the connection
// its caller names), runs one statement and frees it. Any thread of the module may call them.

#include "db/database.h"
#include "db/value.h"

#include <QImage>
#include <QString>

namespace shell {

// The module's connection (alias Data_Base) of the shared data module.
db::TDatabase& Data_Base();

// The company's name in upper case (ASCII letters); "<Todas>" for 0 or less, without a query; ""
// when no company has that code.
QString NomeEmpresa(double codigoEmpresa);
// The current company's logo; a null image when there is none or it is no bitmap. Never fails.
QImage LogotipoEmpresa();
QString UsuarioBanco();
// One value by key: SELECT column FROM table WHERE keyColumn = :1 [AND (condition)]. The key is
// bound as its text form (null as ""). Null when no row. Table, columns and condition come from the
// module's own code, never from outside input.
db::Value BuscaValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                          const db::Value& valorChave, const QString& condicao = QString());
// A column of the host's configuration table; null when the table is empty.
db::Value ValorConfiguracao(const QString& campo);
// The company the host package holds for the session, as an integer value.
db::Value EmpresaAtual();
// The next value of a sequence (name with its schema). Any failure: "Sequence <name> não existe!".
double ProximoSequencial(const QString& sequencia);
// The database server's date and time.
db::DateTime DataHoraServidor();
// The IN-clause lists: clear one key; add one value in the column its kind asks for (numbers to
// NUMERO, date-times to DATA, texts to CARACTER; anything else: "Tipo de dado inválido!").
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const db::Value& valor);
// The workstation's name in upper case: the remote-desktop client's name ("ClientName") when it is
// usable, else the computer's name (at most 15 characters).
QString NomeEstacao();
// Marks an export layout as used, on the connection named `databaseName`.
void SetarDataUtilizacaoLayout(const QString& databaseName, double idLayoutExp);
// Text spelled as hexadecimal UTF-16 little-endian bytes ("41004200" -> "AB"). Stops at the first
// pair that is not hexadecimal, keeping the whole characters converted so far. Never fails.
QString HexParaUnicode(const QByteArray& hex);

} // namespace shell
