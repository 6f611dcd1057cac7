#pragma once
// A demo plant database file for a test: created once per test program (schema and demo for the
// given workstation), then copied afresh for each test that asks.

#include "db/database.h"
#include "db/plant_schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class PlantFile {
public:
    explicit PlantFile(const QString& workstation = QStringLiteral("ESTACAO-TESTE")) {
        QVERIFY2(m_dir.isValid(), "no temporary folder");
        db::TDatabase database(QStringLiteral("Template"));
        database.openSqliteFile(templatePath());
        db::createPlantSchema(database);
        db::loadDemoPlant(database, workstation);
        // The production day starts at midnight here, so that it is the calendar day at any hour the
        // tests run: the demo's own start (05:00) would make a run before dawn count yesterday as the
        // production day and find the demo's orders of today not yet open.
        database.execute(QStringLiteral("update zolta_pcp.parametros set hora_inicio_dia = '00:00'"));
    }
    // A fresh copy of the demo plant; each call gives a new file.
    QString freshCopy() {
        const QString path = m_dir.filePath(QStringLiteral("plant-%1.db").arg(++m_copies));
        QFile::remove(path);
        if (!QFile::copy(templatePath(), path))
            qFatal("could not copy the demo plant");
        return path;
    }
    QString folder() const { return m_dir.path(); }

private:
    QString templatePath() const { return m_dir.filePath(QStringLiteral("template.db")); }
    QTemporaryDir m_dir;
    int m_copies = 0;
};
