#include "db/plant_schema.h"

#include "common/conventions.h"
#include "db/errors.h"

#include <QFile>
#include <QSysInfo>

namespace db {

namespace {

QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Definição do banco não encontrada: %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

// Any engine name other than "postgresql" selects the SQLite script.
bool onTheServer(TDatabase& database) {
    return database.engine().name() == QLatin1String("postgresql");
}

// The server's compatibility functions (schema "oracle", first on every session's search path, which
// the definitions and routines call) come from an extension of the database. Only a superuser may
// create it: it is created here when the session's role may, else the refusal names it for one to.
void createServerExtensions(TDatabase& database) {
    const QString extension = QStringLiteral("orafce");
    const std::vector<BoundParameter> name{{QStringLiteral("nome"), Value(extension)}};
    // Asked first: a CREATE EXTENSION IF NOT EXISTS of one that is there has the server's notice
    // printed at every run.
    if (database.execute(QStringLiteral("select count(*) from pg_extension where extname = :nome"), name)
            .rows.at(0)
            .at(0)
            .asInteger() > 0)
        return;
    try {
        database.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS ") + extension);
    } catch (const DatabaseError& refused) {
        if (refused.sqlState() != QLatin1String("42501")) // insufficient privilege
            throw;
        throw MissingServerExtensionError(
            extension, QStringLiteral("O banco não tem a extensão %1 (as funções de compatibilidade do "
                                      "servidor), que o usuário da conexão não pode criar")
                           .arg(extension));
    }
}

} // namespace

void createPlantSchema(TDatabase& database) {
    if (onTheServer(database))
        createServerExtensions(database);
    // The server keeps the host routines in the database (the embedded engine registers them on
    // each connection).
    const QStringList scripts = onTheServer(database)
                                    ? QStringList{QStringLiteral(":/schema/postgresql/plant.sql"),
                                                  QStringLiteral(":/schema/postgresql/routines.sql")}
                                    : QStringList{QStringLiteral(":/schema/sqlite/plant.sql")};
    database.runBlock([&] {
        for (const QString& script : scripts)
            database.executeScript(resourceText(script));
    });
}

void loadDemoPlant(TDatabase& database, const QString& workstation) {
    database.runBlock([&] {
        // A count without grouping gives exactly one row, even for an empty table, so at(0).at(0)
        // exists.
        const ResultSet existing = database.execute(QStringLiteral("select count(*) from zolta_fis.empresa"));
        if (existing.rows.at(0).at(0).asInteger() > 0)
            throw DatabaseError(QStringLiteral(
                "O banco já contém uma planta; a demonstração só é carregada num banco vazio"));
        database.executeScript(resourceText(QStringLiteral(":/schema/demo.sql")),
                               {{QStringLiteral("estacao"), Value(workstation.trimmed().toUpper())}});
    });
}

QString defaultWorkstationName() {
    // Cut to 15 first: "caixa-principal-02" gives "CAIXA-PRINCIPAL", so hosts differing only after
    // that share a name.
    return common::upperAscii(QSysInfo::machineHostName().left(15));
}

} // namespace db
