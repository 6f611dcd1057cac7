// The command-line simulator as a person runs it: against a server standing for the station, with
// bad usage, and a serial scale and reader ended by SIGTERM.
#include "demo_plant.h"
#include "simulated_equipment.h"

#include <QProcess>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace linesim;

namespace {

// LINESIM_FILE has to be a string literal set by the build, as QStringLiteral does not take a
// variable.
const QString kLinesim = QStringLiteral(LINESIM_FILE);

// Returns the path of the written file. A failure ends the run through qFatal, because QVERIFY
// expands to a plain return and cannot be used in a function that returns a value. The file is
// closed when the function returns, so its contents are complete before the simulator is started
// on it.
QString escrever(const QTemporaryDir& pasta, const QString& nome, const QByteArray& texto) {
    const QString caminho = pasta.filePath(nome);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(caminho));
    arquivo.write(texto);
    return caminho;
}

} // namespace

// Each test starts the built program as a child process and judges it by its exit code, its two
// output streams and what arrives on the other end of its connection. A finished or interrupted
// run exits with 0, a refused one with 2.
class TestLinesimCli : public QObject {
    Q_OBJECT

    DemoPlant m_plant;

private slots:
    void torfresmaContraOServidorDaEstacao() {
        QTemporaryDir pasta;
        const QString cenario =
            escrever(pasta, QStringLiteral("cenario.txt"),
                     "# three boxes\n"
                     "preetiqueta=100025 alfa=A100025 produto=1005 pecas=12 peso=19.87\n"
                     "preetiqueta=100026 produto=1005 pecas=10 peso=22.4 falha=erro2\n"
                     "preetiqueta=100027 produto=1005 pecas=11 peso=24.1 falha=noleido\n");
        // The station: answers every reading it gets.
        QTcpServer estacao;
        // Without a port argument the system picks a free one, which serverPort() then passes to
        // the command line. The server must be listening before the program starts.
        QVERIFY(estacao.listen(QHostAddress::LocalHost));
        QByteArray recebido;
        // The station lives in the test's own event loop, so these handlers run only while that
        // loop turns.
        connect(&estacao, &QTcpServer::newConnection, &estacao, [&] {
            QTcpSocket* conexao = estacao.nextPendingConnection();
            // The socket pointer is captured by value because it is a local of the outer handler,
            // which has returned by the time data arrives. recebido belongs to the test and
            // outlives both.
            connect(conexao, &QTcpSocket::readyRead, conexao, [&recebido, conexao] {
                // TCP keeps no message boundaries, so the bytes are gathered and compared as a
                // whole at the end.
                recebido += conexao->readAll();
                conexao->write("OK");
            });
        });

        QProcess linesim;
        linesim.start(kLinesim,
                      {QStringLiteral("torfresma"), QStringLiteral("--scenario"), cenario,
                       QStringLiteral("--connect"), QStringLiteral("127.0.0.1:%1").arg(estacao.serverPort()),
                       QStringLiteral("--interval"), QStringLiteral("100"), QStringLiteral("--linger"),
                       QStringLiteral("300")});
        // QTRY keeps the event loop turning while it waits. A blocking waitForFinished would leave
        // the station deaf and the readings unanswered.
        QTRY_COMPARE_WITH_TIMEOUT(linesim.state(), QProcess::NotRunning, 15000);
        const QString saida = QString::fromUtf8(linesim.readAllStandardOutput());
        const QString erros = QString::fromUtf8(linesim.readAllStandardError());
        // Checked first, since the exit code means something only after a normal exit.
        QCOMPARE(linesim.exitStatus(), QProcess::NormalExit);
        QVERIFY2(linesim.exitCode() == 0, qPrintable(erros));

        // The expected boxes are built by hand, not read with the scenario parser, so a parsing
        // mistake cannot cancel itself out. The id is left out because a reading does not contain
        // it.
        Caixa primeira;
        primeira.preEtiqueta = 100025;
        primeira.codigoProduto = 1005;
        primeira.pecas = 12;
        primeira.pesoKg = 19.87;
        Caixa terceira = primeira;
        terceira.preEtiqueta = 100027;
        terceira.pecas = 11;
        terceira.pesoKg = 24.1;
        // The second box sends the text ERRO2 in place of its reading. The third has a fault this
        // mode does not know and goes out as a normal reading: 0000010050000100027R1011%24100g.
        // Nothing separates one message from the next.
        QCOMPARE(recebido,
                 (leituraDaCaixa(primeira) + QStringLiteral("ERRO2") + leituraDaCaixa(terceira)).toLatin1());
        // An inapplicable fault is a warning, not a refusal; the exit code above is still 0. Boxes
        // are numbered from 1.
        QVERIFY2(erros.contains(QStringLiteral("box 3: fault \"noleido\" does not apply to torfresma")),
                 qPrintable(erros));
        // The box with the fault is logged like the others. In the summary the third box counts as
        // good, since its fault was not played.
        QCOMPARE(saida.count(QStringLiteral("] box ")), 3);
        QVERIFY2(saida.contains(QStringLiteral("answer \"OK")), qPrintable(saida));
        QVERIFY2(
            saida.contains(QStringLiteral("summary: 3 of 3 boxes played, 2 good, 1 with faults (erro2 1)")),
            qPrintable(saida));
    }

    // Two marks are filled in by the test: "@" becomes the temporary folder and "%PLANT%" a fresh
    // demo database. The scenario "x" is a file the test does not create, so these rows also
    // expect the options to be judged before the scenario is opened.
    void usoErrado_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no mode") << QStringList{"--scenario", "x"} << "which mode?";
        QTest::newRow("unknown mode")
            << QStringList{"conveyor", "--scenario", "x"} << "unknown mode \"conveyor\"";
        QTest::newRow("unknown option") << QStringList{"aplipack", "--speed", "3"} << "speed";
        QTest::newRow("no boxes") << QStringList{"torfresma"} << "--scenario FILE or --from-database FILE";
        // Giving both sources is refused with the same message as giving none.
        QTest::newRow("two sources") << QStringList{"torfresma", "--scenario", "a", "--from-database", "b"}
                                     << "--scenario FILE or --from-database FILE";
        QTest::newRow("option of another mode")
            << QStringList{"torfresma", "--listen", "5000", "--scenario", "x"}
            << "--listen is an option of aplipack only";
        QTest::newRow("controller's option to another mode")
            << QStringList{"torfresma", "--opc", "opc.tcp://127.0.0.1:4840", "--scenario", "x"}
            << "--opc is an option of controller only";
        QTest::newRow("take timeout to another mode")
            << QStringList{"aplipack", "--take-timeout", "500", "--scenario", "x"}
            << "--take-timeout is an option of controller only";
        QTest::newRow("controller address without opc.tcp")
            << QStringList{"controller", "--opc", "127.0.0.1:47101", "--scenario", "x"}
            << "--opc takes opc.tcp://HOST:PORT, not \"127.0.0.1:47101\"";
        // QProcess hands over the arguments without a shell, so the empty string arrives as an
        // argument of its own.
        QTest::newRow("empty tag prefix") << QStringList{"controller", "--tags", "", "--scenario", "x"}
                                          << "--tags takes a line's tag prefix";
        QTest::newRow("bad take timeout")
            << QStringList{"controller", "--take-timeout", "0", "--scenario", "x"}
            << "--take-timeout takes a whole number from 1";
        QTest::newRow("bad interval") << QStringList{"aplipack", "--interval", "soon", "--scenario", "x"}
                                      << "--interval takes a whole number";
        // Only a number will do; service names are not looked up.
        QTest::newRow("bad port") << QStringList{"torfresma", "--connect", "127.0.0.1:http", "--scenario",
                                                 "x"}
                                  << "is not a port";
        QTest::newRow("count without database") << QStringList{"aplipack", "--scenario", "x", "--count", "3"}
                                                << "--count goes with --from-database";
        QTest::newRow("line without database") << QStringList{"torfresma", "--scenario", "x", "--line", "3"}
                                               << "--line goes with --from-database";
        // A real database, so that the line number is the only thing wrong.
        QTest::newRow("bad line") << QStringList{"torfresma", "--from-database", "%PLANT%", "--line", "0"}
                                  << "--line takes a whole number from 1";
        // 9 is a valid number, but the demo has no pre-labels on that line. The scenario function
        // returns an empty list without an error, and it is the program that turns this into a
        // refusal.
        QTest::newRow("line without pre-labels")
            << QStringList{"torfresma", "--from-database", "%PLANT%", "--line", "9"}
            << "holds no box to play on line 9";
        QTest::newRow("unreadable scenario")
            << QStringList{"aplipack", "--scenario", "@/missing.txt"} << "cannot read the scenario";
        QTest::newRow("malformed scenario") << QStringList{"aplipack", "--scenario", "@/ruim.txt"}
                                            << "ruim.txt: line 2: unknown fault \"boom\"";
        QTest::newRow("missing database")
            << QStringList{"aplipack", "--from-database", "@/missing.db"} << "plant database not found";
    }
    void usoErrado() {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, mensagem);
        QTemporaryDir pasta;
        escrever(pasta, QStringLiteral("ruim.txt"), "preetiqueta=1\npreetiqueta=2 falha=boom\n");
        for (QString& argumento : argumentos) {
            // Replaces the mark anywhere in an argument, so a row cannot use "@" for anything
            // else.
            argumento.replace(QStringLiteral("@"), pasta.path());
            // The database mark has to be the whole argument, and a copy is made only for the rows
            // that ask for it.
            if (argumento == QLatin1String("%PLANT%"))
                argumento = m_plant.freshCopy();
        }
        QProcess linesim;
        linesim.start(kLinesim, argumentos);
        // A blocking wait is enough here, as the program needs nothing from the test. It also
        // shows that bad usage ends the program by itself.
        QVERIFY(linesim.waitForFinished(10000));
        const QString erros = QString::fromUtf8(linesim.readAllStandardError());
        QCOMPARE(linesim.exitCode(), 2);
        QVERIFY2(erros.contains(mensagem), qPrintable(erros));
    }

    void balancaELeitorSeriaisAteOSigterm() {
        QTemporaryDir pasta;
        const QString cenario = escrever(pasta, QStringLiteral("cenario.txt"),
                                         "preetiqueta=100041 produto=1002 pecas=9 peso=12.5\n");
        const QString linkBalanca = pasta.filePath(QStringLiteral("balanca"));
        const QString linkLeitor = pasta.filePath(QStringLiteral("leitor"));
        QProcess linesim;
        // The start delay leaves time to open both ports before the box is played. The linger of a
        // minute keeps the program alive afterwards, so that it is the signal that ends it.
        linesim.start(kLinesim,
                      {QStringLiteral("scale-reader"), QStringLiteral("--scale-serial"), linkBalanca,
                       QStringLiteral("--reader-serial"), linkLeitor, QStringLiteral("--scenario"), cenario,
                       QStringLiteral("--start-delay"), QStringLiteral("1500"), QStringLiteral("--linger"),
                       QStringLiteral("60000")});
        // The program creates the two links itself, some time after it starts, and the ports
        // cannot be opened before that.
        QTRY_VERIFY(QFileInfo(linkBalanca).isSymLink() && QFileInfo(linkLeitor).isSymLink());

        QSerialPort balanca(linkBalanca);
        QSerialPort leitor(linkLeitor);
        QVERIFY2(balanca.open(QIODevice::ReadWrite), qPrintable(balanca.errorString()));
        QVERIFY2(leitor.open(QIODevice::ReadWrite), qPrintable(leitor.errorString()));
        QByteArray pesos;
        QByteArray lido;
        // Serial data comes in pieces of any size, so both streams are gathered and searched, not
        // compared read by read.
        connect(&balanca, &QSerialPort::readyRead, &balanca, [&] { pesos += balanca.readAll(); });
        connect(&leitor, &QSerialPort::readyRead, &leitor, [&] { lido += leitor.readAll(); });

        // Zero before the box, then the box's weight, and the reader's packet with its stop text.
        QTRY_VERIFY(pesos.contains(quadroBalanca(0)));
        // 12.5 kg gives the frame with 0012500. contains() is used because the scale goes on
        // sending and other frames surround this one.
        QTRY_VERIFY_WITH_TIMEOUT(pesos.contains(quadroBalanca(12.5)), 10000);
        // Compared in full, which also proves that the packet came once: product 000001002,
        // pre-label 0000100041, R1 and 009 pieces. The line end is added on sending; pacoteLeitor
        // does not include it.
        QTRY_COMPARE_WITH_TIMEOUT(lido, QByteArray("0000010020000100041R1009%\r\n"), 10000);

        // On Unix this sends SIGTERM.
        linesim.terminate();
        QTRY_COMPARE(linesim.state(), QProcess::NotRunning);
        // A process killed by the signal's default action would be reported as CrashExit, so this
        // shows that the program caught it and shut down in order.
        QCOMPARE(linesim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(linesim.exitCode(), 0);
        // isSymLink is also true for a link whose target is gone, so a leftover link would be
        // noticed even after its device has closed.
        QVERIFY(!QFileInfo(linkBalanca).isSymLink());
        QVERIFY(!QFileInfo(linkLeitor).isSymLink());
        const QString saida = QString::fromUtf8(linesim.readAllStandardOutput());
        // The box had been played before the signal came, so the summary still counts it.
        QVERIFY2(saida.contains(QStringLiteral("interrupted")) &&
                     saida.contains(QStringLiteral("summary: 1 of 1")),
                 qPrintable(saida));
    }
};

QTEST_GUILESS_MAIN(TestLinesimCli)
#include "tst_linesim_cli.moc"
