// The host launcher as a program: it opens the plant database, leaves its session rows, loads the
// module beside it, opens the station and releases everything; failures end it with their own code.
#include "db/query.h"
#include "plant_file.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>

class TestHost : public QObject {
    Q_OBJECT

    PlantFile m_plant;

    struct Run {
        int exitCode = -1;
        QString out, err;
    };
    Run runHost(const QStringList& arguments, const QString& program = QStringLiteral(STATION_HOST_FILE),
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        QProcess host;
        QProcessEnvironment env = environment;
        env.insert("QT_QPA_PLATFORM", "offscreen");
        host.setProcessEnvironment(env);
        host.start(program, arguments);
        if (!host.waitForFinished(60000))
            host.kill();
        return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
                QString::fromUtf8(host.readAllStandardOutput()),
                QString::fromUtf8(host.readAllStandardError())};
    }
    static qint64 count(const QString& path, const QString& sql) {
        db::TDatabase database(QStringLiteral("Check"));
        database.openSqliteFile(path, db::TDatabase::OpenMode::ReadOnly);
        return database.execute(sql).rows.at(0).at(0).asInteger();
    }

private slots:
    void runsTheStationAndReleasesTheModule() {
        const QString path = m_plant.freshCopy();
        const Run run = runHost({"--database", path, "--company", "1", "--language", "3", "--workstation",
                                 "ESTACAO-TESTE", "--run-for", "1"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QString::fromUtf8("Estação encerrada.")));
        QCOMPARE(count(path, "select count(*) from zolta.zolta_session"), 0); // the module took its rows
    }

    void choosesTheLineStartsTheStationAndSavesItsPicture() {
        // The line's reader and scale are not there: their warnings are answered and it runs on.
        const QString picture = m_plant.folder() + "/station.png";
        const Run run = runHost({"--database", m_plant.freshCopy(), "--workstation", "ESTACAO-TESTE",
                                 "--line", "4", "--start", "--run-for", "3", "--screenshot", picture});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(
            run.out.contains(QString::fromUtf8("Linha selecionada: LINHA 04 - BALANÇA E LEITOR DE CÓDIGO.")),
            qPrintable(run.out));
        QVERIFY2(run.out.contains(QString::fromUtf8("Situação da estação: ERP Disponível - Aguardando...")),
                 qPrintable(run.out));
        QImage image(picture);
        QVERIFY(!image.isNull() && image.width() > 0);

        // A line the user may not run, or no line number at all, is a bad option.
        QCOMPARE(runHost({"--database", m_plant.freshCopy(), "--line", "99", "--run-for", "1"}).exitCode, 4);
        QCOMPARE(runHost({"--database", m_plant.freshCopy(), "--line", "quatro", "--run-for", "1"}).exitCode,
                 4);
    }

    void failuresEndWithTheirOwnCode() {
        Run run = runHost({"--database", m_plant.folder() + "/nao-existe.db", "--run-for", "1"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QString::fromUtf8("Banco de dados indisponível")));

        // Headless with no end set, nobody could ever close the station.
        run = runHost({"--database", m_plant.freshCopy()});
        QCOMPARE(run.exitCode, 4);

        const QString path = m_plant.freshCopy();
        {
            db::TDatabase database(QStringLiteral("Prepare"));
            database.openSqliteFile(path);
            database.execute("create table zolta.zolta_session_antiga as select * from zolta.zolta_session");
            database.execute("drop table zolta.zolta_session");
            database.execute("create view zolta.zolta_session as select * from zolta.zolta_session_antiga");
        }
        // The host writes its rows through the view and fails: no session table to write.
        run = runHost({"--database", path, "--run-for", "1"});
        QCOMPARE(run.exitCode, 2);

        // A host program without the module beside it.
        const QString lonely = m_plant.folder() + "/station_host";
        QVERIFY(QFile::copy(STATION_HOST_FILE, lonely));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_LIBRARY_PATH", QFileInfo(STATION_HOST_FILE).absolutePath());
        run = runHost({"--database", m_plant.freshCopy(), "--run-for", "1"}, lonely, env);
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.err.contains(QString::fromUtf8("Não foi possível carregar o módulo")));
    }

    void errorsTheModuleShowsAreAnsweredAndCounted() {
        // A language the host cannot give and a role the host routine refuses would need a server;
        // a session table the module cannot delete from shows the same path: the module reports,
        // the host answers the error window and ends with code 1.
        const QString path = m_plant.freshCopy();
        {
            db::TDatabase database(QStringLiteral("Prepare"));
            database.openSqliteFile(path);
            database.execute("create trigger zolta.sessao_protegida before delete on zolta__zolta_session "
                             "begin select raise(abort, 'sessão protegida'); end");
        }
        const Run run = runHost({"--database", path, "--run-for", "1"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QString::fromUtf8("Erro: sessão protegida")), qPrintable(run.err));
    }
};

QTEST_MAIN(TestHost)
#include "tst_host.moc"
