// The Debian package as the project's build makes it (cpack): what it holds and declares, and its
// host run from a scratch root against a demo plant made by its own plant tool.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the package with cpack into a temporary folder, checks its control data and file tree
// with dpkg-deb, then runs the unpacked programs. Each external program goes through one helper
// that returns its exit code and combined output, and a failed check ends the test there. The
// steps build on each other: the package found after packing is unpacked, and the plant database
// made by the unpacked tool is the one the host opens.
struct Run {
    int exitCode = -1;
    QString out;
};

// Blocks until the program ends or the timeout passes, five minutes by default. A program that
// crashes or is killed at the timeout gives -1, so a comparison with 0 fails.
Run run(const QString& program, const QStringList& arguments, const QString& folder = QString(),
        int timeoutMs = 300000) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // Error output joins standard output, so failure messages show both and the text checks search
    // both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    // After a kill the exit status is only known once the process has been reaped; after a normal
    // end this returns at once.
    process.waitForFinished(5000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

private slots:
    void theHostOfThePackageRunsAStation() {
        // Deleted with everything in it when the test returns, also when a check fails midway.
        QTemporaryDir dir;
        // Not compressed: the test only unpacks it.
        const Run packed =
            run(QStringLiteral("cpack"), {"-G", "DEB", "--config", QStringLiteral(CPACK_CONFIG_FILE), "-B",
                                          dir.path(), "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=none"});
        QVERIFY2(packed.exitCode == 0, qPrintable(packed.out));
        const QStringList packages = QDir(dir.path()).entryList({QStringLiteral("automated-station_*.deb")});
        // Also guards the first() below, which needs a non-empty list.
        QCOMPARE(packages.size(), 1);
        const QString package = dir.filePath(packages.first());

        const Run control = run(QStringLiteral("dpkg-deb"), {"--info", package});
        QCOMPARE(control.exitCode, 0);
        // Its libraries' packages come from the binaries; the configuration is the plant's to edit.
        QVERIFY2(control.out.contains(QStringLiteral("libqt6widgets6")), qPrintable(control.out));
        QVERIFY2(control.out.contains(QStringLiteral("adduser")), qPrintable(control.out));
        const QString controlFolder = dir.filePath(QStringLiteral("control"));
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {"-e", package, controlFolder}).exitCode, 0);
        QFile conffiles(controlFolder + QStringLiteral("/conffiles"));
        QVERIFY(conffiles.open(QIODevice::ReadOnly));
        // The whole file is compared, so a second configuration file listed there would fail too.
        QCOMPARE(conffiles.readAll().trimmed(), QByteArray("/etc/automated-station/station.conf"));
        QVERIFY(QFileInfo(controlFolder + QStringLiteral("/postinst")).isExecutable());

        const QString root = dir.filePath(QStringLiteral("root"));
        // Only unpacks the files: no maintainer script runs and nothing is installed on the
        // machine.
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {"-x", package, root}).exitCode, 0);
        const QString programs = root + QStringLiteral("/usr/lib/automated-station/");
        for (const char* file :
             {"station_host", "libstation_module.so", "WTClient.so", "plantdb", "linesim", "printsink"})
            QVERIFY2(QFileInfo::exists(programs + QLatin1String(file)), file);
        // True even for a dangling link; starting the host through this path below is what follows
        // it.
        QVERIFY(QFileInfo(root + QStringLiteral("/usr/bin/station_host")).isSymLink());
        QVERIFY(
            QFileInfo::exists(root + QStringLiteral("/usr/lib/systemd/system/automated-station.service")));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/etc/automated-station/station.conf")));

        // The unpacked programs on a demo plant of their own, as a plant would try them.
        const QString plant = dir.filePath(QStringLiteral("plant.db"));
        QCOMPARE(run(programs + QStringLiteral("plantdb"), {"create", plant}).exitCode, 0);
        // The workstation name must be the one passed to the host below.
        QCOMPARE(run(programs + QStringLiteral("plantdb"), {"demo", plant, "ESTACAO-TESTE"}).exitCode, 0);
        const Run host = run(root + QStringLiteral("/usr/bin/station_host"),
                             {"--database", plant, "--workstation", "ESTACAO-TESTE", "--line", "3", "--start",
                              "--run-for", "3"},
                             dir.path());
        QVERIFY2(host.exitCode == 0, qPrintable(host.out));
        QVERIFY2(host.out.contains(QStringLiteral("Início pedido")), qPrintable(host.out));
        QVERIFY2(host.out.contains(QStringLiteral("Estação encerrada.")), qPrintable(host.out));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
