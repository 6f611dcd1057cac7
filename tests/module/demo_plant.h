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
        if (!m_engine.start(&error) || !m_engine.prepareTemplate(
                                           [&workstation](db::TDatabase& database) {
                                               db::createPlantSchema(database);
                                               db::loadDemoPlant(database, workstation);
                                               // The production day starts at midnight here, so
                                               // that it is the calendar day at any hour the tests
                                               // run: the demo's own start (05:00) would make a run
                                               // before dawn count yesterday as the production day
                                               // and find the demo's orders of today not yet open.
                                               database.execute(QStringLiteral(
                                                   "update zolta_pcp.parametros set hora_inicio_dia = '00:00'"));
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

private:
    EngineUnderTest m_engine;
};
