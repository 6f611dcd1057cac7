/*
 * Offers the rest of the module small lookups and commands on the database, along with the
 * workstation name and a hexadecimal decoder. Nearly all the database functions open a short-lived
 * query on the connection from Data_Base, which throws until the data module exists.
 * SetarDataUtilizacaoLayout instead finds its connection by name. EmpresaAtual and LogotipoEmpresa
 * take the current company from ZOLTA.PKG_ZOLTA in the session, not from an argument.
 */
#include "module/database_services.h"

#include "common/conventions.h"
#include "db/errors.h"
#include "db/plant_schema.h"
#include "db/query.h"
#include "module/data_module.h"
#include "module/module_library.h"

namespace shell {

db::TDatabase& Data_Base() {
    if (!DataModule_Library)
        throw db::DatabaseError(
            QStringLiteral("Módulo não carregado: banco de dados Data_Base indisponível"));
    // The reference points into the data module, so it must not be kept beyond that object's life.
    return DataModule_Library->Database1;
}

QString NomeEmpresa(double codigoEmpresa) {
    // Zero and negative codes mean all companies and are answered without a query.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::TQuery query(
        &Data_Base(),
        QStringLiteral("select RAZAO_SOCIAL NOME from ZOLTA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    query.open();
    return common::upperAscii(query.fieldByName(QStringLiteral("NOME")).asString());
}

QImage LogotipoEmpresa() {
    // Data_Base() is called inside the try as well, so even a module that is not loaded gives a
    // null image instead of an error.
    try {
        db::TQuery query(&Data_Base());
        query.addSql(QStringLiteral("SELECT LOGOTIPO FROM ZOLTA_FIS.EMPRESA"));
        query.addSql(QStringLiteral(" WHERE CODIGO_EMPRESA = ZOLTA.PKG_ZOLTA.GET_EMPRESA"));
        query.open();
        if (query.isEmpty() || query.fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return QImage();
        QImage logo;
        if (!logo.loadFromData(query.fieldByName(QStringLiteral("LOGOTIPO")).asBlob(), "BMP"))
            return QImage();
        return logo;
    } catch (...) {
        return QImage(); // the report simply goes without a logo
    }
}

QString UsuarioBanco() {
    // USER is a reserved word in Oracle, so it can serve as a column alias only in quotes.
    db::TQuery query(&Data_Base(), QStringLiteral("select user \"USER\" from dual"));
    query.open();
    return query.fieldByName(QStringLiteral("USER")).asString();
}

db::Value BuscaValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                          const db::Value& valorChave, const QString& condicao) {
    db::TQuery query(&Data_Base());
    // Names cannot be bound, so the table, the fields and the condition become part of the
    // statement and must be valid SQL as given. Only the key travels as a parameter.
    query.addSql(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
                 QStringLiteral(" WHERE ") + campoChave + QStringLiteral(" = :1"));
    // The parentheses keep an OR inside the condition. Without them, "A = 1 or B = 2" would also
    // select rows that have another key.
    if (!condicao.isEmpty())
        query.addSql(QStringLiteral("AND (") + condicao + QLatin1Char(')'));
    // The key is bound as text whatever its kind, so 12 travels as "12" and the server converts it
    // for a numeric column.
    query.paramByName(QStringLiteral("1")).setAsString(valorChave.asString());
    query.open();
    // A missing row gives a null value, not an error.
    if (query.isEmpty())
        return db::Value();
    return query.currentValue(0);
}

db::Value ValorConfiguracao(const QString& campo) {
    db::TQuery query(&Data_Base(),
                     QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ZOLTA.CONFIG_ZOLTA"));
    query.open();
    if (query.isEmpty())
        return db::Value();
    return query.fieldByName(campo).value();
}

db::Value EmpresaAtual() {
    db::TQuery query(&Data_Base(), QStringLiteral("select ZOLTA.PKG_ZOLTA.Get_Empresa EMPRESA from dual"));
    query.open();
    return db::Value(static_cast<int>(query.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

double ProximoSequencial(const QString& sequencia) {
    const QString name = sequencia.trimmed();
    try {
        db::TQuery query(&Data_Base());
        // NEXTVAL uses up a number on each call and a rollback does not return it, so gaps in the
        // numbering are normal.
        query.setSql(QStringLiteral("SELECT ") + name + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        query.open();
        return query.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (...) {
        throw db::DatabaseError(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

db::DateTime DataHoraServidor() {
    // The server's clock gives all workstations the same time, whatever their own clocks say.
    db::TQuery query(&Data_Base(), QStringLiteral("SELECT SYSDATE Data FROM DUAL"));
    query.open();
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

// Removes the whole set of values stored under the key. InsereClausulaIn only adds rows, so a key
// that is reused without this call keeps its old values beside the new ones.
void LimpaClausulaIn(int chave) {
    db::TQuery query(&Data_Base(), QStringLiteral("DELETE ZOLTA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    query.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    query.execSql();
}

void InsereClausulaIn(int chave, const db::Value& valor) {
    QString column;
    // The kind decides which column receives the value. The integer 42 gives INSERT INTO
    // ZOLTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS ). Each fragment closes the
    // column list itself, so a new one must bring its own parenthesis.
    switch (valor.kind()) {
    case db::ValueKind::Integer:
    case db::ValueKind::Float:
        column = QStringLiteral("NUMERO ) ");
        break;
    case db::ValueKind::DateTime:
        column = QStringLiteral("DATA )");
        break;
    case db::ValueKind::Text:
        column = QStringLiteral("CARACTER ) ");
        break;
    // Null and blob have no column to go to and are refused before any statement is built.
    case db::ValueKind::Null:
    case db::ValueKind::Blob:
        throw db::DatabaseError(QStringLiteral("Tipo de dado inválido!"));
    }
    db::TQuery query(&Data_Base());
    query.addSql(QStringLiteral("INSERT INTO ZOLTA.CLAUSULA_IN ( CHAVE , "));
    query.addSql(column);
    query.addSql(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    query.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // Each value travels in its own kind, the result the server reaches by converting the text form
    // with the session's formats; a text form would tie numbers and dates to the workstation's
    // separators.
    query.paramByName(QStringLiteral("DADOS")).setValue(valor);
    query.execSql();
}

QString NomeEstacao() {
    const QString clientName = qEnvironmentVariable("ClientName");
    const QString trimmed = clientName.trimmed();
    // " pc-07 " is accepted and becomes "PC-07", while "PC1" has fewer than four characters and
    // falls back to the default name. Names with "?" or the character U+00FF are also passed over.
    // The comparison with "Console" is case-sensitive and made before upper-casing.
    const bool missing = trimmed.isEmpty() || trimmed == QLatin1String("Console") ||
                         trimmed == QLatin1String("MS Sans Serif") || trimmed.size() < 4 ||
                         clientName.contains(QLatin1Char('?')) || clientName.contains(QChar(0x00FF));
    if (!missing)
        return common::upperAscii(trimmed);
    return db::defaultWorkstationName();
}

void SetarDataUtilizacaoLayout(const QString& databaseName, double idLayoutExp) {
    db::TQuery query(&db::TDatabase::byName(databaseName));
    query.addSql(QStringLiteral(" begin "));
    query.addSql(QStringLiteral("   zolta_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "));
    query.addSql(QStringLiteral(" end; "));
    query.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayoutExp);
    query.execSql();
}

// Decodes in two steps: pairs of hex digits become bytes, then pairs of bytes become UTF-16 units
// with the low byte first. "41004200" gives the bytes 41 00 42 00 and the text "AB". Empty input
// gives an empty text.
QString HexParaUnicode(const QByteArray& hex) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Integer division drops an odd last digit: seven digits give three bytes.
    const qsizetype byteCount = hex.size() / 2;
    QByteArray bytes;
    bytes.reserve(byteCount);
    for (qsizetype i = 0; i < byteCount; ++i) {
        const int high = digit(hex.at(i * 2));
        const int low = digit(hex.at(i * 2 + 1));
        // The first pair with a character that is not a hex digit ends the decoding; what was read
        // before it is kept.
        if (high < 0 || low < 0)
            break;
        bytes.append(static_cast<char>(high * 16 + low));
    }
    QString text;
    // "E700" gives 0xE7 | (0x00 << 8), which is U+00E7. The unsigned casts matter where char is
    // signed, since 0xE7 would otherwise extend to 0xFFE7. A single byte left at the end is
    // dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes.at(i)) |
                                                (static_cast<unsigned char>(bytes.at(i + 1)) << 8))));
    return text;
}

} // namespace shell
