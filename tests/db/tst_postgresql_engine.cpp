// The plant database on a PostgreSQL server: the plant dialect's statements run unchanged on a
// private cluster the test starts and stops; blocks commit whole; a lock held elsewhere, a server
// that restarts and a server that takes no writes (a standby, a database set read-only) are a
// database unavailable for a while, after which the same connection goes on; a new database gets
// its compatibility extension, or is told who must create it.
#include "db/database.h"
#include "db/errors.h"
#include "db/plant_schema.h"
#include "db/postgresql_engine.h"
#include "postgresql_cluster.h"
#include "replicated_cluster.h"

#include <QtTest>

class TestPostgresqlEngine : public QObject {
    Q_OBJECT

    PostgresqlCluster m_cluster;
    std::unique_ptr<db::TDatabase> m_db;
    // A primary and its standby, for the tests that need both (started by the first).
    std::unique_ptr<ReplicatedCluster> m_par;

    db::Value valor(const QString& sql, const std::vector<db::BoundParameter>& parametros = {}) {
        const db::ResultSet linhas = m_db->execute(sql, parametros);
        return linhas.rows.empty() ? db::Value() : linhas.rows[0][0];
    }
    static db::Value valorEm(db::TDatabase& banco, const QString& sql) {
        const db::ResultSet linhas = banco.execute(sql);
        return linhas.rows.empty() ? db::Value() : linhas.rows[0][0];
    }
    // Cuts the server process of a session, as a restart of the server would.
    void cortarSessao(db::TDatabase& banco) {
        const db::Value processo = valorEm(banco, QStringLiteral("select pg_backend_pid()"));
        valor(QStringLiteral("select pg_terminate_backend(:processo)"),
              {{QStringLiteral("processo"), processo}});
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

    // A database its administrators set read-only takes no writes from any new session: a session
    // opened again meets it in its set-up and is unavailable, at every try, until the database takes
    // writes again; each try opens the connection anew, for a setting fixed at a session's start.
    void aReadOnlyServerIsUnavailableUntilItTakesWritesAgain() {
        m_db->execute(QStringLiteral("CREATE DATABASE somente_leitura"));
        db::TDatabase banco(QStringLiteral("SomenteLeitura"));
        banco.open(m_cluster.url(QStringLiteral("somente_leitura")));
        banco.execute(QStringLiteral("create table marca (n integer)"));
        m_db->execute(
            QStringLiteral("ALTER DATABASE somente_leitura SET default_transaction_read_only = on"));
        cortarSessao(banco);
        for (int tentativa = 0; tentativa < 3; ++tentativa)
            QVERIFY_THROWS_EXCEPTION(db::DatabaseUnavailableError,
                                     banco.execute(QStringLiteral("insert into marca values (1)")));
        m_db->execute(QStringLiteral("ALTER DATABASE somente_leitura RESET default_transaction_read_only"));
        banco.execute(QStringLiteral("insert into marca values (1)"));
        QCOMPARE(valorEm(banco, QStringLiteral("select count(*) from marca")).asInteger(), 1);
    }

    // A session opened read-only refuses writes itself, which is no unavailable database; its
    // connection opened again is read-only too.
    void aReadOnlySessionStaysReadOnlyWhenItsConnectionIsOpenedAgain() {
        db::TDatabase leitura(QStringLiteral("Leitura"));
        leitura.open(m_cluster.url(), db::TDatabase::OpenMode::ReadOnly);
        const QString escrita = QStringLiteral("insert into zolta_pcp.caixa (id) values (9)");
        const auto recusada = [&] {
            try {
                leitura.execute(escrita);
            } catch (const db::DatabaseUnavailableError& erro) {
                return QStringLiteral("unavailable: ") + erro.message();
            } catch (const db::DatabaseError& erro) {
                return erro.sqlState();
            }
            return QStringLiteral("written");
        };
        QCOMPARE(recusada(), QStringLiteral("25006"));
        cortarSessao(leitura);
        QVERIFY_THROWS_EXCEPTION(db::DatabaseUnavailableError,
                                 leitura.execute(QStringLiteral("select 1 from dual")));
        QCOMPARE(recusada(), QStringLiteral("25006"));
        QCOMPARE(valor(QStringLiteral("select count(*) from zolta_pcp.caixa")).asInteger(), 0);
    }

    // Of a primary and its standby, only the primary answers for the plant: a connection string that
    // names both in any order reaches it; a standby reached (named alone, or taken as any server)
    // is a database unavailable.
    void aStandbyNeverAnswersForThePrimary_data() {
        QTest::addColumn<QString>("servidores");
        QTest::addColumn<QString>("opcoes");
        QTest::addColumn<bool>("primario");
        QTest::newRow("both, the standby first") << "standby,primary"
                                                 << "" << true;
        QTest::newRow("both, key=value words") << "words"
                                               << "" << true;
        QTest::newRow("both, writable asked for") << "standby,primary"
                                                  << "?target_session_attrs=read-write" << true;
        QTest::newRow("both, any server will do") << "standby,primary"
                                                  << "?target_session_attrs=any" << false;
        QTest::newRow("the standby alone") << "standby"
                                           << "" << false;
    }
    void aStandbyNeverAnswersForThePrimary() {
        QFETCH(QString, servidores);
        QFETCH(QString, opcoes);
        QFETCH(bool, primario);
        if (!m_par) {
            m_par = std::make_unique<ReplicatedCluster>();
            QString erro;
            QVERIFY2(m_par->start(&erro), qPrintable(erro));
        }
        QString enderecos = servidores;
        enderecos.replace(QLatin1String("standby"), m_par->standbyAddress())
            .replace(QLatin1String("primary"), m_par->primaryAddress());
        const QString url =
            servidores == QLatin1String("words")
                ? QStringLiteral("host=127.0.0.1,127.0.0.1 port=%1,%2 dbname=plant user=postgres")
                      .arg(m_par->standbyAddress().section(':', 1), m_par->primaryAddress().section(':', 1))
                : QStringLiteral("postgresql://postgres@%1/plant%2").arg(enderecos, opcoes);
        db::TDatabase banco(QStringLiteral("Par"));
        if (!primario) {
            QVERIFY_THROWS_EXCEPTION(db::DatabaseUnavailableError, banco.open(url));
            return;
        }
        banco.open(url);
        QCOMPARE(valorEm(banco, QStringLiteral("select cast(pg_is_in_recovery() as integer)")).asInteger(),
                 0);
        QCOMPARE(QStringLiteral("127.0.0.1:%1")
                     .arg(valorEm(banco, QStringLiteral("select inet_server_port()")).asInteger()),
                 m_par->primaryAddress());
    }

    // A failover: the primary dies as in a crash and its standby is promoted a moment later. A
    // session on both servers meets a database unavailable (the lost connection, then no writable
    // server, or the standby still in recovery) and goes on by itself on the promoted standby, where
    // every commit the dead primary acknowledged is.
    void aSessionGoesOnOnThePromotedStandby_data() {
        QTest::addColumn<QString>("opcoes");
        QTest::newRow("writable asked for by the engine") << QString();
        QTest::newRow("any server will do") << QStringLiteral("target_session_attrs=any");
    }
    void aSessionGoesOnOnThePromotedStandby() {
        QFETCH(QString, opcoes);
        ReplicatedCluster par;
        QString erro;
        QVERIFY2(par.start(&erro), qPrintable(erro));
        db::TDatabase banco(QStringLiteral("Failover"));
        banco.open(par.url(QStringLiteral("plant"), opcoes));
        banco.execute(QStringLiteral("create table caixa (n integer)"));
        banco.execute(QStringLiteral("insert into caixa values (1)"));

        QVERIFY2(par.killPrimary(&erro), qPrintable(erro));
        const QString escrita = QStringLiteral("insert into caixa values (2)");
        for (int tentativa = 0; tentativa < 3; ++tentativa)
            QVERIFY_THROWS_EXCEPTION(db::DatabaseUnavailableError, banco.execute(escrita));
        QVERIFY2(par.promoteStandby(&erro), qPrintable(erro));
        banco.execute(escrita);
        QCOMPARE(valorEm(banco, QStringLiteral("select sum(n) * 10 + count(*) from caixa")).asInteger(), 32);
        QCOMPARE(QStringLiteral("127.0.0.1:%1")
                     .arg(valorEm(banco, QStringLiteral("select inet_server_port()")).asInteger()),
                 par.standbyAddress());
    }

    // The plant definition on a new database needs the compatibility extension: a superuser's session
    // creates it; a plain role that owns its database may not, and is refused before anything of the
    // plant is created.
    void theCompatibilityExtensionOfANewDatabase_data() {
        QTest::addColumn<bool>("superusuario");
        QTest::newRow("superuser") << true;
        QTest::newRow("plain role owning its database") << false;
    }
    void theCompatibilityExtensionOfANewDatabase() {
        QFETCH(bool, superusuario);
        const QString banco = superusuario ? QStringLiteral("nova_super") : QStringLiteral("nova_comum");
        const QString dono = superusuario ? QStringLiteral("postgres") : QStringLiteral("dono_comum");
        if (!superusuario)
            m_db->execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(dono));
        m_db->execute(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(banco, dono));
        const QString url = QStringLiteral("postgresql://%1@%2/%3")
                                .arg(dono, m_cluster.url().section('@', 1).section('/', 0, 0), banco);
        db::TDatabase nova(QStringLiteral("Nova"));
        nova.open(url);
        const QString extensao = QStringLiteral("select count(*) from pg_extension where extname = 'orafce'");
        const QString planta = QStringLiteral(
            "select count(*) from information_schema.schemata where schema_name like 'zolta%'");
        if (superusuario) {
            db::createPlantSchema(nova);
            QCOMPARE(valorEm(nova, extensao).asInteger(), 1);
            QVERIFY(valorEm(nova, planta).asInteger() > 0);
            db::createPlantSchema(nova); // again, on a complete plant database
            return;
        }
        try {
            db::createPlantSchema(nova);
            QFAIL("a plain role created the plant without the extension");
        } catch (const db::MissingServerExtensionError& falta) {
            QCOMPARE(falta.extension(), QStringLiteral("orafce"));
        }
        QCOMPARE(valorEm(nova, extensao).asInteger(), 0);
        QCOMPARE(valorEm(nova, planta).asInteger(), 0);
    }

    // The plant tool says in one line which command a superuser must run, without the login (nor the
    // password) the connection string holds; once it has run, the same role creates the plant.
    void thePlantToolNamesTheCommandASuperuserMustRun() {
        const QString plantdb = QCoreApplication::applicationDirPath() + QStringLiteral("/plantdb");
        QVERIFY2(QFile::exists(plantdb), "the plantdb program is built beside the tests");
        m_db->execute(QStringLiteral("CREATE ROLE dona_da_planta LOGIN PASSWORD 'segredo-da-dona'"));
        m_db->execute(QStringLiteral("CREATE DATABASE planta_da_dona OWNER dona_da_planta"));
        const QString servidor = m_cluster.url().section('@', 1).section('/', 0, 0);
        const QString url =
            QStringLiteral("postgresql://dona_da_planta:segredo-da-dona@%1/planta_da_dona?connect_timeout=5")
                .arg(servidor);
        const auto executar = [&](const QString& programa, const QStringList& argumentos) {
            QProcess processo;
            processo.start(programa, argumentos);
            processo.waitForFinished(120000);
            return std::make_pair(processo.exitCode(), QString::fromUtf8(processo.readAllStandardError()));
        };
        const auto [codigo, erro] = executar(plantdb, {QStringLiteral("create"), url});
        QCOMPARE(codigo, 1);
        QVERIFY2(!erro.contains(QLatin1String("segredo")), qPrintable(erro));
        QCOMPARE(erro.trimmed().count(QLatin1Char('\n')), 0);
        const QString comando =
            QStringLiteral(
                "psql -d 'postgresql://%1/planta_da_dona?connect_timeout=5' -c \"create extension orafce\"")
                .arg(servidor);
        QVERIFY2(erro.trimmed().endsWith(comando), qPrintable(erro));
        // The command as printed, run by a superuser with their own login, creates the extension.
        QProcess shell;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("PGUSER"), QStringLiteral("postgres"));
        shell.setProcessEnvironment(ambiente);
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), comando});
        QVERIFY(shell.waitForFinished(60000));
        QVERIFY2(shell.exitCode() == 0, shell.readAll().constData());
        db::TDatabase banco(QStringLiteral("DaDona"));
        banco.open(m_cluster.url(QStringLiteral("planta_da_dona")));
        QCOMPARE(valorEm(banco, QStringLiteral("select count(*) from pg_extension where extname = 'orafce'"))
                     .asInteger(),
                 1);
    }

    // Connection strings as the tools show them: never a password, also of a URL naming several
    // servers (which QUrl cannot read); without the login for another one to use.
    void connectionStringsShownWithoutTheirSecrets_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("semSenha");
        QTest::addColumn<QString>("semLogin");
        QTest::newRow("URL with user and password") << "postgresql://estacao:s3nha@dbserver:5432/plant"
                                                    << "postgresql://estacao@dbserver:5432/plant"
                                                    << "postgresql://dbserver:5432/plant";
        QTest::newRow("URL of two servers")
            << "postgres://estacao:s3nha@h1:5432,h2:5433/plant?target_session_attrs=read-write"
            << "postgres://estacao@h1:5432,h2:5433/plant?target_session_attrs=read-write"
            << "postgres://h1:5432,h2:5433/plant?target_session_attrs=read-write";
        QTest::newRow("password in the query")
            << "postgresql://h1/plant?password=s3nha&user=estacao&sslmode=require"
            << "postgresql://h1/plant?user=estacao&sslmode=require"
            << "postgresql://h1/plant?sslmode=require";
        QTest::newRow("only a password in the query") << "postgresql://h1,h2/plant?password=s3nha"
                                                      << "postgresql://h1,h2/plant"
                                                      << "postgresql://h1,h2/plant";
        QTest::newRow("URL without login") << "postgresql://h1:5432/plant"
                                           << "postgresql://h1:5432/plant"
                                           << "postgresql://h1:5432/plant";
        QTest::newRow("words") << "host=h1,h2 dbname=plant user=estacao password='s3 nh\\'a' port=5432,5433"
                               << "host=h1,h2 dbname=plant user=estacao port=5432,5433"
                               << "host=h1,h2 dbname=plant port=5432,5433";
    }
    void connectionStringsShownWithoutTheirSecrets() {
        QFETCH(QString, texto);
        QFETCH(QString, semSenha);
        QFETCH(QString, semLogin);
        QCOMPARE(db::PostgresqlEngine::withoutPassword(texto), semSenha);
        QCOMPARE(db::PostgresqlEngine::withoutLogin(texto), semLogin);
    }
};

QTEST_GUILESS_MAIN(TestPostgresqlEngine)
#include "tst_postgresql_engine.moc"
