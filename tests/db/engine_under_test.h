#pragma once
// The engine a database suite runs on, chosen by STATION_TEST_ENGINE ("embedded", the default, or
// "server"), and a fresh database for each test function. The suite fills a template once; each
// test gets a copy of it: a copy of the template file, or on the server (a private cluster the
// suite starts and stops) a database created from the template database.
#include "db/database.h"
#include "db/errors.h"
#include "postgresql_cluster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <exception>
#include <functional>
#include <memory>

class EngineUnderTest {
public:
    EngineUnderTest() = default;
    EngineUnderTest(const EngineUnderTest&) = delete;
    EngineUnderTest& operator=(const EngineUnderTest&) = delete;

    // Reads the engine to use and, for the server, starts the suite's cluster; false with the reason
    // when it cannot.
    bool start(QString* error) {
        const QString chosen = qEnvironmentVariable("STATION_TEST_ENGINE", QStringLiteral("embedded"));
        if (chosen != QLatin1String("embedded") && chosen != QLatin1String("server"))
            return fail(error,
                        QStringLiteral("STATION_TEST_ENGINE=%1: esperado embedded ou server").arg(chosen));
        m_server = chosen == QLatin1String("server");
        if (!m_folder.isValid())
            return fail(error, QStringLiteral("sem pasta temporária"));
        if (!m_server)
            return true;
        if (!m_cluster.start(error))
            return false;
        return guarded(error, [this] {
            m_admin = std::make_unique<db::TDatabase>(QStringLiteral("Administracao"));
            m_admin->open(m_cluster.url(QStringLiteral("postgres")));
        });
    }

    bool server() const { return m_server; }
    // The suite's temporary folder (the files of the embedded engine live there too).
    QString folder() const { return m_folder.path(); }

    // Creates the template and fills it (`fill` runs once, on a connection closed afterwards).
    bool prepareTemplate(const std::function<void(db::TDatabase&)>& fill, QString* error) {
        return guarded(error, [&] {
            QString location;
            if (m_server) {
                // The "plant" database of the cluster already has the compatibility functions.
                m_admin->execute(QStringLiteral("CREATE DATABASE modelo TEMPLATE plant"));
                location = m_cluster.url(QStringLiteral("modelo"));
            } else {
                location = m_folder.filePath(QStringLiteral("modelo.db"));
            }
            db::TDatabase database(QStringLiteral("Modelo"));
            database.open(location);
            if (m_server)
                database.execute(QString::fromLatin1(kServerClockSeam));
            fill(database);
            // Closed when it goes: no session may be on the template while it is copied.
        });
    }

    // A fresh copy of the template: what TDatabase::open takes. Copies stay until the suite ends (a
    // test may still hold one while it asks for the next). Empty, with the reason, when it cannot be
    // made.
    QString freshDatabase(QString* error) {
        QString location;
        const bool made = guarded(error, [&] {
            const QString name = QStringLiteral("teste_%1").arg(++m_copies);
            if (m_server) {
                m_admin->execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE modelo").arg(name));
                location = m_cluster.url(name);
            } else {
                location = m_folder.filePath(name + QStringLiteral(".db"));
                if (!QFile::copy(m_folder.filePath(QStringLiteral("modelo.db")), location))
                    throw db::DatabaseError(QStringLiteral("cópia do modelo falhou: ") + location);
            }
        });
        return made ? location : QString();
    }

private:
    // The embedded engine's clock seam, db_set_clock_offset(days), on the server: the session's
    // clock (what sysdate gives) moves by that many days from the server's own, to the minute, by
    // moving the session's time zone. Absolute, not cumulative, as on the file.
    static constexpr const char* kServerClockSeam = R"(
create function public.db_set_clock_offset(days double precision) returns double precision
language plpgsql as $$
declare
    own_zone text := current_setting('station_test.own_zone', true);
    minutes bigint;
begin
    if own_zone is null or own_zone = '' then
        own_zone := current_setting('TimeZone');
        perform set_config('station_test.own_zone', own_zone, false);
    end if;
    perform set_config('TimeZone', own_zone, false);
    minutes := round(extract(timezone from now()) / 60 + days * 1440);
    -- A POSIX zone counts west of Greenwich as positive.
    perform set_config('TimeZone', format('<TST>%s%s:%s', case when minutes > 0 then '-' else '+' end,
                                          abs(minutes) / 60, lpad((abs(minutes) % 60)::text, 2, '0')),
                       false);
    return days;
end
$$)";

    static bool fail(QString* error, const QString& text) {
        if (error)
            *error = text;
        return false;
    }
    static bool guarded(QString* error, const std::function<void()>& work) {
        try {
            work();
            return true;
        } catch (const db::DatabaseError& problem) {
            return fail(error, problem.message());
        } catch (const std::exception& problem) {
            return fail(error, QString::fromLocal8Bit(problem.what()));
        }
    }

    bool m_server = false;
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/plant-db-XXXXXX")};
    PostgresqlCluster m_cluster;
    // On the "postgres" database, to create the copies; declared after the cluster, so it goes
    // before the cluster stops.
    std::unique_ptr<db::TDatabase> m_admin;
    int m_copies = 0;
};
