// The plant database on a PostgreSQL server: the plant dialect's statements run unchanged on a
// private cluster the test starts and stops; blocks commit whole; a lock held elsewhere and a server
// that restarts are a database unavailable for a while, after which the same connection goes on.
#include "db/database.h"
#include "db/errors.h"
#include "postgresql_cluster.h"

#include <QtTest>

class TestPostgresqlEngine : public QObject {
    Q_OBJECT

    PostgresqlCluster m_cluster;
    std::unique_ptr<db::TDatabase> m_db;

    db::Value valor(const QString& sql, const std::vector<db::BoundParameter>& parametros = {}) {
        const db::ResultSet linhas = m_db->execute(sql, parametros);
        return linhas.rows.empty() ? db::Value() : linhas.rows[0][0];
    }

private slots:
    void initTestCase() {
        QString erro;
        QVERIFY2(m_cluster.start(&erro), qPrintable(erro));
        qputenv("STATION_DB_BUSY_TIMEOUT_MS", "300");
        m_db = std::make_unique<db::TDatabase>(QStringLiteral("Servidor"));
        m_db->open(m_cluster.url());
        m_db->executeScript(QStringLiteral(
            "create schema zolta_pcp;"
            "create sequence zolta_pcp.sq_caixa start with 1001;"
            "create table zolta_pcp.vazio (texto varchar(10), numero numeric);"
            "insert into zolta_pcp.vazio values (null, null);"
            "create table zolta_pcp.caixa (id integer primary key, numero varchar(30), peso numeric,"
            "  data_producao timestamp, etiqueta bytea);"
            "create function zolta_pcp.pkg_caixa__registrar(p_id integer, p_peso numeric) returns void"
            "  language sql as $$ insert into zolta_pcp.caixa (id, peso) values (p_id, p_peso) $$"));
    }
    void cleanupTestCase() {
        m_db.reset();
        m_cluster.stop();
    }
    void init() { m_db->execute(QStringLiteral("delete zolta_pcp.caixa")); }

    // What the station writes for the plant's server, read by this one.
    void statementsOfThePlantDialect_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nvl") << "select nvl(texto, 'x') || nvl(numero, 7) from zolta_pcp.vazio"
                             << "x7";
        QTest::newRow("decode") << "select decode(2, 1, 'um', 2, 'dois', 'outro') from dual"
                                << "dois";
        QTest::newRow("exact division") << "select to_char(60 / 8) from dual"
                                        << "7.5";
        QTest::newRow("to_char of a number") << "select to_char(1234.5, 'FM9990.00') from dual"
                                             << "1234.50";
        QTest::newRow("trunc of sysdate is today")
            << "select case when trunc(sysdate) = current_date then 'sim' end from dual"
            << "sim";
        QTest::newRow("minus") << "select 1 from dual minus select 2 from dual"
                               << "1";
    }
    void statementsOfThePlantDialect() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(valor(sql).asString(), expected);
    }

    // Parameters by name and kind, sequences, the row limit and dates as date-times, both ways.
    void parametersSequencesAndDates() {
        const db::DateTime dia{46005.25}; // a day count with 06:00
        for (int i = 0; i < 3; ++i)
            m_db->execute(
                QStringLiteral("insert into zolta_pcp.caixa (id, numero, peso, data_producao, etiqueta)"
                               " values (zolta_pcp.sq_caixa.nextval, :numero, :peso, :dia, :etiqueta)"),
                {{QStringLiteral("NUMERO"), db::Value(QStringLiteral("000%1").arg(i))},
                 {QStringLiteral("peso"), db::Value(19.875 + i)},
                 {QStringLiteral("dia"), db::Value(dia)},
                 {QStringLiteral("etiqueta"), db::Value(QByteArray("\x00\xff^XA", 5))}});
        const db::ResultSet linhas = m_db->execute(
            QStringLiteral(
                "select id, numero, peso, data_producao, etiqueta, zolta_pcp.sq_caixa.currval atual"
                "  from zolta_pcp.caixa where peso > :minimo order by id fetch first :linhas rows only"),
            {{QStringLiteral("minimo"), db::Value(20)}, {QStringLiteral("linhas"), db::Value(1)}});
        QCOMPARE(linhas.rows.size(), size_t(1));
        const auto& linha = linhas.rows[0];
        QCOMPARE(linha[1].asString(), QStringLiteral("0001"));
        QCOMPARE(linha[2].asFloat(), 20.875);
        QCOMPARE(linha[3].kind(), db::ValueKind::DateTime);
        QCOMPARE(linha[3].dateTime().days, dia.days);
        QCOMPARE(linha[4].blob(), QByteArray("\x00\xff^XA", 5));
        QCOMPARE(linha[5].asInteger(), linha[0].asInteger() + 1);
        QCOMPARE(linhas.columns[0].kind, db::FieldKind::Integer);
        // An empty text is stored as null, as the plant's server stores it.
        m_db->execute(QStringLiteral("update zolta_pcp.caixa set numero = :numero"),
                      {{QStringLiteral("numero"), db::Value(QString())}});
        QCOMPARE(
            valor(QStringLiteral("select count(*) from zolta_pcp.caixa where numero is null")).asInteger(),
            3);
    }

    // A block commits whole; a nested one that fails leaves the outer one going; an anonymous
    // block of the plant dialect calls the schema's package routine.
    void blocksAndPackageRoutines() {
        m_db->runBlock([&] {
            m_db->execute(QStringLiteral("insert into zolta_pcp.caixa (id) values (1)"));
            QVERIFY_THROWS_EXCEPTION(db::DatabaseError, m_db->runBlock([&] {
                m_db->execute(QStringLiteral("insert into zolta_pcp.caixa (id) values (2)"));
                m_db->execute(QStringLiteral("insert into zolta_pcp.caixa (id) values (1)"));
            }));
            m_db->execute(QStringLiteral("begin zolta_pcp.pkg_caixa.registrar(:id, :peso); end;"),
                          {{QStringLiteral("id"), db::Value(3)}, {QStringLiteral("peso"), db::Value(1.5)}});
        });
        QCOMPARE(valor(QStringLiteral("select sum(id) * 10 + count(*) from zolta_pcp.caixa")).asInteger(),
                 42);
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, m_db->runBlock([&] {
            m_db->execute(QStringLiteral("insert into zolta_pcp.caixa (id) values (4)"));
            throw db::DatabaseError(QStringLiteral("falha"));
        }));
        QCOMPARE(valor(QStringLiteral("select count(*) from zolta_pcp.caixa")).asInteger(), 2);
    }

    // The server's own words, with the condition's code.
    void failuresCarryTheServersMessageAndCode() {
        m_db->execute(QStringLiteral("insert into zolta_pcp.caixa (id) values (1)"));
        try {
            m_db->execute(QStringLiteral("insert into zolta_pcp.caixa (id) values (1)"));
            QFAIL("a duplicate key was taken");
        } catch (const db::DatabaseUnavailableError&) {
            QFAIL("a duplicate key is no unavailable database");
        } catch (const db::DatabaseError& erro) {
            QVERIFY2(erro.message().contains(QStringLiteral("SQLSTATE 23505")), qPrintable(erro.message()));
        }
    }

    // Another session's lock past the wait is an unavailable database, and the statement can be
    // tried again once the lock is gone; so is a server that restarts.
    void aLockElsewhereAndARestartAreAPassingUnavailability() {
        m_db->execute(QStringLiteral("insert into zolta_pcp.caixa (id, peso) values (1, 1)"));
        {
            db::TDatabase outra(QStringLiteral("Outra"));
            outra.open(m_cluster.url());
            outra.engine().begin();
            outra.execute(QStringLiteral("update zolta_pcp.caixa set peso = 2 where id = 1"));
            QVERIFY_THROWS_EXCEPTION(
                db::DatabaseUnavailableError,
                m_db->execute(QStringLiteral("update zolta_pcp.caixa set peso = 3 where id = 1")));
            outra.engine().rollback();
        }
        m_db->execute(QStringLiteral("update zolta_pcp.caixa set peso = 3 where id = 1"));
        QCOMPARE(valor(QStringLiteral("select peso from zolta_pcp.caixa where id = 1")).asInteger(), 3);

        QString erro;
        QVERIFY2(m_cluster.restart(&erro), qPrintable(erro));
        bool indisponivel = false;
        try {
            valor(QStringLiteral("select peso from zolta_pcp.caixa where id = 1"));
        } catch (const db::DatabaseUnavailableError&) {
            indisponivel = true; // the statement that met the restart
        }
        QVERIFY(indisponivel);
        QCOMPARE(valor(QStringLiteral("select peso from zolta_pcp.caixa where id = 1")).asInteger(), 3);
    }

    // The host and the module share one connection: the module takes a role and adopts the
    // connection again. After a restart the host's engine opens the connection again; the module's
    // finds it new and sets up its statements, its role, the session's IN-clause list and what its
    // own set-up leaves in the session again.
    void aSharedConnectionKeepsItsRoleAndListAcrossARestart() {
        m_db->execute(QStringLiteral("create role papel_estacao"));
        m_db->execute(QStringLiteral("grant usage on schema zolta_pcp to papel_estacao"));
        m_db->execute(QStringLiteral("grant select on zolta_pcp.caixa to papel_estacao"));
        db::TDatabase host(QStringLiteral("Host"));
        host.open(m_cluster.url());
        db::TDatabase modulo(QStringLiteral("Modulo"));
        modulo.setAfterConnect([](db::TDatabase& banco) {
            banco.enableRole(QStringLiteral("papel_estacao"), QString());
            banco.execute(QStringLiteral("select set_config('zolta.empresa_teste', '7', false) from dual"));
        });
        modulo.attachHandle(host.hostConnection());
        modulo.attachHandle(host.hostConnection()); // adopted again while the role is taken
        const auto lista = [&](db::TDatabase& banco) {
            banco.execute(QStringLiteral("delete from zolta.clausula_in where chave = 9"));
            banco.execute(QStringLiteral("insert into zolta.clausula_in (chave, numero) values (9, 7)"));
            return banco.execute(QStringLiteral("select sum(numero) from zolta.clausula_in where chave = 9"))
                .rows[0][0]
                .asInteger();
        };
        QCOMPARE(lista(modulo), 7);
        const QString papel = QStringLiteral("select current_user from dual");
        QCOMPARE(modulo.execute(papel).rows[0][0].asString(), QStringLiteral("papel_estacao"));

        QString erro;
        QVERIFY2(m_cluster.restart(&erro), qPrintable(erro));
        QVERIFY_THROWS_EXCEPTION(db::DatabaseUnavailableError,
                                 host.execute(QStringLiteral("select 1 from dual")));
        // The host's engine opened the connection again; the module's finds it new and sets it up.
        QCOMPARE(host.execute(QStringLiteral("select 1 from dual")).rows[0][0].asInteger(), 1);
        QCOMPARE(modulo.execute(papel).rows[0][0].asString(), QStringLiteral("papel_estacao"));
        QCOMPARE(lista(modulo), 7);
        // The session state its set-up leaves (package variables such as the current company).
        QCOMPARE(
            modulo.execute(QStringLiteral("select current_setting('zolta.empresa_teste', true) from dual"))
                .rows[0][0]
                .asString(),
            QStringLiteral("7"));
        try {
            m_db->execute(QStringLiteral("select 1 from dual")); // the suite's own session meets it too
        } catch (const db::DatabaseUnavailableError&) {
        }
    }
};

QTEST_GUILESS_MAIN(TestPostgresqlEngine)
#include "tst_postgresql_engine.moc"
