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

} // namespace

void createPlantSchema(TDatabase& database) {
    database.runBlock(
        [&] { database.executeScript(resourceText(QStringLiteral(":/schema/sqlite/plant.sql"))); });
}

void loadDemoPlant(TDatabase& database, const QString& workstation) {
    database.runBlock([&] {
        const ResultSet existing = database.execute(QStringLiteral("select count(*) from zolta_fis.empresa"));
        if (existing.rows.at(0).at(0).asInteger() > 0)
            throw DatabaseError(QStringLiteral(
                "O banco já contém uma planta; a demonstração só é carregada num banco vazio"));
        database.executeScript(resourceText(QStringLiteral(":/schema/demo.sql")),
                               {{QStringLiteral("estacao"), Value(workstation.trimmed().toUpper())}});
    });
}

QString defaultWorkstationName() {
    return common::upperAscii(QSysInfo::machineHostName().left(15));
}

} // namespace db
