#pragma once
// What a label test does to the plant database behind the station's back, on either engine: a
// trigger that refuses the writes of a table, one that notes every use mark of a layout, statements
// only the schema's owner may run. The engines write triggers each in its own language: the file's
// are SQLite's, made on the test's own connection; the server's are PL/pgSQL functions, made on a
// connection of their own as the cluster's login, who owns the tables (the module's session runs
// under a role that may not change the schema).

#include "../module/demo_plant.h"
#include "db/database.h"

#include <memory>

class PlantSeams {
public:
    // `host`: the test's connection to the plant copy at `location`.
    PlantSeams(const DemoPlant& plant, db::TDatabase& host, const QString& location)
        : m_server(plant.server()), m_host(host) {
        if (m_server) {
            m_owner = std::make_unique<db::TDatabase>(QStringLiteral("DonoDaPlanta"));
            m_owner->open(location);
        }
    }

    // A connection that may change the schema of the copy.
    db::TDatabase& owner() { return m_owner ? *m_owner : m_host; }

    // Every row `event` ("insert", "update" or "delete") of `table` (schema.table) is refused
    // before it is written, with `message` as the database's error.
    void refuse(const QString& table, const QString& event, const QString& message) {
        const QString name = QStringLiteral("t_recusa_%1_%2").arg(QString(table).replace('.', '_'), event);
        if (!m_server) {
            owner().execute(
                QStringLiteral("create trigger %1 before %2 on %3 begin select raise(abort, %4); end")
                    .arg(name, event, table, literal(message)));
            return;
        }
        owner().execute(QStringLiteral("create function public.%1() returns trigger language plpgsql as "
                                       "$$ begin raise exception '%', %2; end $$")
                            .arg(name, literal(message)));
        owner().execute(
            QStringLiteral("create trigger %1 before %2 on %3 for each row execute function public.%1()")
                .arg(name, event, table));
    }

    // From now on every use mark of a layout (an update of its data_utilizacao) adds a row with the
    // layout's id to the table marcas_layout (id_layout_exp), which the host may read.
    void noteLayoutMarks() {
        if (!m_server) {
            owner().execute(QStringLiteral("create table marcas_layout (id_layout_exp integer)"));
            owner().execute(QStringLiteral(
                "create trigger conta_marcas after update of data_utilizacao on "
                "zolta_ven.layout_exp begin insert into marcas_layout values (new.id_layout_exp); end"));
            return;
        }
        owner().execute(QStringLiteral("create table public.marcas_layout (id_layout_exp integer)"));
        owner().execute(QStringLiteral("grant all on public.marcas_layout to public"));
        owner().execute(
            QStringLiteral("create function public.conta_marcas() returns trigger language plpgsql as "
                           "$$ begin insert into public.marcas_layout values (new.id_layout_exp); "
                           "return new; end $$"));
        owner().execute(
            QStringLiteral("create trigger conta_marcas after update of data_utilizacao on "
                           "zolta_ven.layout_exp for each row execute function public.conta_marcas()"));
    }

private:
    static QString literal(QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    }

    bool m_server;
    db::TDatabase& m_host;
    std::unique_ptr<db::TDatabase> m_owner;
};
