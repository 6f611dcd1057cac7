#pragma once
// The demo plant for a test, on the engine STATION_TEST_ENGINE names: created once per test program
// (schema and demo for the given workstation), then copied afresh for each test that asks. A copy is
// what the station and the tools open: a file path on the embedded engine, a server URL on the
// server (a private cluster the program starts and stops).

#include "../db/engine_under_test.h"
#include "db/database.h"
#include "db/plant_schema.h"

#include <QtTest>

class DemoPlant {
public:
    explicit DemoPlant(const QString& workstation = QStringLiteral("ESTACAO-TESTE")) {
        QString error;
        if (!m_engine.start(&error) ||
            !m_engine.prepareTemplate(
                [&workstation](db::TDatabase& database) {
                    db::createPlantSchema(database);
                    db::loadDemoPlant(database, workstation);
                    // The production day starts at midnight here, so
                    // that it is the calendar day at any hour the tests
                    // run: the demo's own start (05:00) would make a run
                    // before dawn count yesterday as the production day
                    // and find the demo's orders of today not yet open.
                    database.execute(
                        QStringLiteral("update zolta_pcp.parametros set hora_inicio_dia = '00:00'"));
                },
                &error))
            qFatal("demo plant: %s", qPrintable(error));
    }
    // A fresh copy of the demo plant; each call gives a new database.
    QString freshCopy() {
        QString error;
        const QString location = m_engine.freshDatabase(&error);
        if (location.isEmpty())
            qFatal("demo plant: %s", qPrintable(error));
        return location;
    }
    // True on the server engine: for the few expectations that depend on the engine.
    bool server() const { return m_engine.server(); }
    // A folder for the test's own files (on either engine).
    QString folder() const { return m_engine.folder(); }

    // A sequence's last value drawn (the next draw gives the one after), on either engine: the file
    // keeps its sequences in a table, the server has its own.
    void setSequence(db::TDatabase& database, const QString& sequence, qint64 lastValue) const {
        if (server())
            database.execute(QStringLiteral("select setval('%1', %2)").arg(sequence).arg(lastValue));
        else
            database.execute(QStringLiteral("update db_sequence set last_value = %2 where lower(name) = '%1'")
                                 .arg(sequence.toLower())
                                 .arg(lastValue));
    }
    qint64 sequenceValue(db::TDatabase& database, const QString& sequence) const {
        const QString query =
            // A server sequence never drawn holds its first value, not yet given out.
            server()
                ? QStringLiteral("select case when is_called then last_value else last_value - 1 end from %1")
                      .arg(sequence)
                : QStringLiteral("select last_value from db_sequence where lower(name) = '%1'")
                      .arg(sequence.toLower());
        return database.execute(query).rows.at(0).at(0).asInteger();
    }

private:
    EngineUnderTest m_engine;
};
