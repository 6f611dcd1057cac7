// Label printer output against real ports: files and devices, a raw TCP listener standing for a
// network label printer, and a private CUPS spooler whose raw queues print to listeners of the test.
#include "common/code_page.h"
#include "label_run_probe.h"
#include "labels/label_error.h"
#include "labels/printer_output.h"
#include "private_cups.h"
#include "raw_listener.h"

#include <QtTest>

namespace {

// The spooler's queues: the default one, and two whose names contain "generic" in another case.
// The spooler lists destinations by name, so "a_etiquetas_generic" comes first although it is
// configured last.
const QString kEscritorio = QStringLiteral("escritorio");
const QString kGenericB = QStringLiteral("B_Generic_Zebra");
const QString kGenericA = QStringLiteral("a_etiquetas_generic");

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The text of a PDF, as a reader extracts it.
QString pdfText(const QByteArray& pdf) {
    QProcess extractor;
    extractor.start(QStringLiteral("pdftotext"), {QStringLiteral("-"), QStringLiteral("-")});
    if (!extractor.waitForStarted(10000))
        return QStringLiteral("<pdftotext is not installed: scripts/install-deps.sh installs poppler-utils>");
    extractor.write(pdf);
    extractor.closeWriteChannel();
    extractor.waitForFinished(20000);
    return QString::fromUtf8(extractor.readAllStandardOutput());
}

} // namespace

class TestPrinterOutput : public QObject {
    Q_OBJECT

    RawListener m_escritorio;
    RawListener m_genericA;
    RawListener m_genericB;
    PrivateCups m_cups;
    QTemporaryDir m_dir;

    RawListener& listenerOf(const QString& queue) {
        return queue == kGenericA ? m_genericA : queue == kGenericB ? m_genericB : m_escritorio;
    }
    void clearListeners() {
        m_escritorio.clear();
        m_genericA.clear();
        m_genericB.clear();
    }

    // A port of a kind the tables name, made real in the test's folder.
    QString port(const QString& kind, RawListener& printer) {
        if (kind == "file")
            return m_dir.filePath(
                QStringLiteral("porta-%1.prn").arg(QTest::currentDataTag()).replace(' ', '-'));
        if (kind == "tcp")
            return printer.url();
        if (kind == "unreachable")
            return QStringLiteral("tcp://127.0.0.1:%1").arg(unusedPort());
        if (kind == "missing folder")
            return m_dir.filePath(QStringLiteral("nao-existe/porta.prn"));
        return kind; // a device, or a name opened as it stands
    }
    QByteArray received(const QString& kind, const QString& portName, RawListener& printer) {
        if (kind == "tcp")
            return printer.waitFor(1) ? printer.payloads().front() : QByteArray();
        return readFile(portName);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path())); // names that are no path are opened here
        QString error;
        QVERIFY2(m_cups.start({{kEscritorio, m_escritorio.port()},
                               {kGenericB, m_genericB.port()},
                               {kGenericA, m_genericA.port()}},
                              &error),
                 qPrintable(error));
    }
    void init() { clearListeners(); }

    // The current printer starts as the spooler's default; "GENERIC" in any case sends the label raw
    // to the first destination whose name contains the word, which stays current for the process.
    void currentPrinterFollowsGeneric() {
        QCOMPARE(labels::ImpressoraAtual(), kEscritorio);
        const QString file = m_dir.filePath("etiqueta_atual");
        QVERIFY(writeFile(file, "ANTES\r\n"));
        ProbeRun run;
        QCOMPARE(run.ImprimeArquivoSpool(file, QString()), 0);
        QVERIFY(m_escritorio.waitFor(1));
        QCOMPARE(m_escritorio.payloads().front(), QByteArray("ANTES\r\n"));

        const QString zpl = QStringLiteral("^XA^FDCoração^FS^XZ");
        labels::EnviaPorta(zpl, QStringLiteral("generic"));
        QVERIFY(m_genericA.waitFor(1));
        QCOMPARE(m_genericA.payloads().front(), zpl.toUtf8()); // raw: the text alone, in UTF-8
        QCOMPARE(labels::ImpressoraAtual(), kGenericA);

        // No destination matches: the current printer stays.
        labels::EnviaImpressoraDireta(QStringLiteral("nenhuma-assim"), QStringLiteral("DEPOIS"));
        QCOMPARE(run.ImprimeArquivoSpool(file, QString()), 0);
        QVERIFY(m_genericA.waitFor(3));
        QCOMPARE(m_genericA.payloads()[1], QByteArray("DEPOIS"));
        QCOMPARE(m_genericA.payloads()[2], QByteArray("ANTES\r\n"));
        QVERIFY(run.messages.empty());
        QCOMPARE(m_genericB.payloads().size(), size_t(0));
        QCOMPARE(m_escritorio.payloads().size(), size_t(1));
    }

    // A spool job carries the file byte for byte, line ends and all.
    void spoolJobKeepsTheFile() {
        const QByteArray bytes = QByteArray("linha 1\r\n") + common::toCodePage1252("ação\n") + "\r\nfim" +
                                 QByteArray(1, '\0') + "\x1a";
        const QString file = m_dir.filePath("etiqueta_0001");
        QVERIFY(writeFile(file, bytes));
        ProbeRun run;
        QCOMPARE(run.ImprimeArquivoSpool(file, kGenericB), 0);
        QVERIFY(m_genericB.waitFor(1));
        QCOMPARE(m_genericB.payloads().front(), bytes);
        QVERIFY(run.messages.empty());
    }

    void spoolFailures_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such printer")
            << "nao_existe" << true
            << "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
               "impressão "
               "diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!";
        QTest::newRow("no label file") << kGenericB << false
                                       << "Problemas ao transferir dados da impressão para fila de "
                                          "Impressão!\r\rCódigo Técnico do Erro => ";
    }
    void spoolFailures() {
        QFETCH(QString, printer);
        QFETCH(bool, fileExists);
        QFETCH(QString, message);
        const QString file = m_dir.filePath("etiqueta_falha");
        QFile::remove(file);
        if (fileExists)
            QVERIFY(writeFile(file, "X\r\n"));
        ProbeRun run;
        QVERIFY(run.ImprimeArquivoSpool(file, printer) != 0);
        QCOMPARE(run.messages.size(), size_t(1));
        QVERIFY2(run.messages[0].text.startsWith(message), qPrintable(run.messages[0].text));
        QCOMPARE(run.messages[0].fontSize, 9);
        QVERIFY(run.messages[0].sound);
        // A job that got no file is not left queued; the queue's earlier job may still be finishing.
        QTRY_COMPARE_WITH_TIMEOUT(PrivateCups::unfinishedJobs(kGenericB), 0, 10000);
    }

    // "TSPRN" (and "PRN" for label files) prints the text as page content on the current printer.
    void textDevicePrintsPages() {
        RawListener& current = listenerOf(labels::ImpressoraAtual());
        // Labels are printed on the generator's own thread.
        QString failure;
        std::unique_ptr<QThread> generator(QThread::create([&failure] {
            try {
                labels::EnviaPorta(QStringLiteral("CAIXA 00001234\r\nPESO 24,350 KG"),
                                   QStringLiteral("TSPRN"));
            } catch (const labels::ErroEtiqueta& error) {
                failure = error.message();
            }
        }));
        generator->start();
        QVERIFY(generator->wait(30000));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(current.waitFor(1));
        QByteArray pdf = current.payloads().front();
        QVERIFY(pdf.startsWith("%PDF"));
        QString text = pdfText(pdf);
        QVERIFY2(text.contains("CAIXA 00001234") && text.contains("PESO 24,350 KG"), qPrintable(text));

        const QString file = m_dir.filePath("etiqueta_prn");
        QVERIFY(writeFile(file, "PRODUTO 1005\r\nLOTE 7\r\n"));
        ProbeRun run;
        QCOMPARE(run.ImprimeArquivoPorta(file, QStringLiteral("PRN")), 0);
        QVERIFY(current.waitFor(2));
        text = pdfText(current.payloads()[1]);
        QVERIFY2(text.contains("PRODUTO 1005LOTE 7"), qPrintable(text)); // the lines joined
    }

    // A label text reaches a port in UTF-8 with one CR LF; any failure is the one message.
    void enviaPorta_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected"); // empty: nothing reaches the port
        QTest::addColumn<bool>("fails");
        const QString zpl = QStringLiteral("^XA^FDAçúcar^FS^XZ");
        const QByteArray bytes = zpl.toUtf8() + "\r\n";
        QTest::newRow("file") << "file" << zpl << bytes << false;
        QTest::newRow("tsprn in lower case is a file name") << "tsprn" << zpl << bytes << false;
        QTest::newRow("network printer") << "tcp" << zpl << bytes << false;
        QTest::newRow("blank text") << "file" << QStringLiteral(" \r\n\t ") << QByteArray() << false;
        QTest::newRow("device refuses the bytes") << "/dev/full" << zpl << QByteArray() << true;
        QTest::newRow("missing folder") << "missing folder" << zpl << QByteArray() << true;
        QTest::newRow("unreachable network printer") << "unreachable" << zpl << QByteArray() << true;
        QTest::newRow("network port without a port number")
            << "tcp://127.0.0.1" << zpl << QByteArray() << true;
    }
    void enviaPorta() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QFETCH(bool, fails);
        RawListener printer;
        const QString portName = port(kind, printer);
        try {
            labels::EnviaPorta(text, portName);
            QVERIFY(!fails);
        } catch (const labels::ErroEtiqueta& error) {
            QVERIFY2(fails, qPrintable(error.message()));
            QCOMPARE(error.message(),
                     "Problemas ao abrir conexão com a porta " + portName + " da impressora !");
        }
        if (!expected.isEmpty())
            QCOMPARE(received(kind, portName, printer), expected);
        else if (kind == "file")
            QVERIFY(!QFile::exists(portName));
    }

    // A label file reaches a port as one line in the ANSI code page, then CR LF; each problem is
    // shown with its own message and makes the status 1.
    void imprimeArquivoPorta_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file; "<folder>": a folder
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QStringList>("messages"); // with <file> and <port> standing for them
        const QByteArray lines = common::toCodePage1252("AÇÚCAR 1\r\nLinha 2\nfim\r\n");
        const QByteArray joined = common::toCodePage1252("AÇÚCAR 1Linha 2fim\r\n");
        QTest::newRow("three lines joined") << lines << "file" << joined << QStringList();
        QTest::newRow("network printer") << lines << "tcp" << joined << QStringList();
        QTest::newRow("empty file") << QByteArray("") << "file" << QByteArray() << QStringList();
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << "file" << QByteArray() << QStringList();
        QTest::newRow("no file") << QByteArray() << "file" << QByteArray() << QStringList();
        QTest::newRow("a folder") << QByteArray("<folder>") << "file" << QByteArray()
                                  << QStringList{"Problemas ao acessar o arquivo de impressão \"<file>\"!"};
        QTest::newRow("device refuses the bytes")
            << lines << "/dev/full" << QByteArray()
            << QStringList{"Problemas ao enviar dados para a impressora !"};
        QTest::newRow("missing folder") << lines << "missing folder" << QByteArray()
                                        << QStringList{"Problemas ao abrir a porta <port> da impressora !"};
        QTest::newRow("unreachable network printer")
            << lines << "unreachable" << QByteArray()
            << QStringList{"Problemas ao abrir a porta <port> da impressora !"};
    }
    void imprimeArquivoPorta() {
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        QFETCH(QByteArray, expected);
        QFETCH(QStringList, messages);
        RawListener printer;
        const QString portName = port(kind, printer);
        const QString file = m_dir.filePath(QStringLiteral("etiqueta_%1").arg(QTest::currentDataTag()));
        if (content == "<folder>")
            QVERIFY(QDir().mkpath(file));
        else if (!content.isNull())
            QVERIFY(writeFile(file, content));

        ProbeRun run;
        run.disparaSomErro = true;
        const int status = run.ImprimeArquivoPorta(file, portName);
        QStringList shown;
        for (const ShownMessage& message : run.messages) {
            shown << message.text;
            QCOMPARE(message.fontSize, 20);
            QVERIFY(message.sound);
        }
        for (QString& message : messages)
            message.replace("<file>", file).replace("<port>", portName);
        QCOMPARE(shown, messages);
        const bool printed = messages.isEmpty() && !content.isNull();
        QCOMPARE(status, printed ? 0 : 1);
        QCOMPARE(run.disparaSomErro, !messages.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(received(kind, portName, printer), expected);
        else if (kind == "file")
            QVERIFY(!QFile::exists(portName));
    }
};

QTEST_MAIN(TestPrinterOutput)
#include "tst_printer_output.moc"
