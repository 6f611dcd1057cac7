// Serial devices as pseudo-terminals and network scales on 127.0.0.1: opening with the record's
// settings, the warnings for devices that are absent, busy or gone, "PORT.INI", the reader's packets,
// the probe and the detection of a scale's port with its writing back to a real plant database.
#include "demo_plant.h"
#include "modal_answer.h"
#include "module/database_services.h"
#include "module/module_library.h"
#include "peripherals/packet_splitter.h"
#include "peripherals/peripheral_parameters.h"
#include "peripherals/serial_ports.h"
#include "peripherals/text_helpers.h"
#include "pty_pair.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSerialPort>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <thread>

using namespace peripherals;
using P = TParidadePeriferico;
using C = TControleFluxo;

// QVariant can carry these enums only once they are declared as metatypes. The parity and flow
// columns of settingsOfTheRecord_data and the matching QFETCH calls depend on it. The macro has to
// stand outside any namespace, hence the qualified names.
Q_DECLARE_METATYPE(peripherals::TParidadePeriferico)
Q_DECLARE_METATYPE(peripherals::TControleFluxo)

namespace {

// Answers every warning box with OK and keeps its caption and text.
struct Warnings {
    // The two lists grow together, one entry per box, so comparing a whole list also checks how
    // many boxes appeared. They are declared before the answer so that they are destroyed after
    // it, and the handler never outlives what it writes to.
    QStringList captions;
    QStringList texts;
    // The lambda captures this, so the object must stay where it was built. A failed check returns
    // from the lambda alone, before OK is clicked. Caption and text are taken before the click
    // because the click ends the box.
    ModalAnswer answer{[this](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        captions << box->windowTitle();
        texts << box->text();
        box->button(QMessageBox::Ok)->click();
    }};
};

const QString kCaption = QString::fromUtf8(".:: Advertência ::.");

// The port appears in the text as the record writes it, not as the device it resolves to: a record
// with "COM19" is expected to be reported as "COM19". Network scales use the same text with
// "address:port".
QString unavailable(const QString& port) {
    return QString::fromUtf8("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.")
        .arg(port);
}

// A scale record on a serial device at 8N1, the framing a pseudo-terminal takes.
TParametrizacaoPeriferico serialScale(const QString& port) {
    // Parity and flow control are not set here and keep the defaults of the record type. A test
    // that wants other values assigns them afterwards.
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = port;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    return p;
}

// On Linux QSerialPort drops a leading "/dev/" from the name it reports, so a port set to
// "/dev/pts/3" answers "pts/3". The prefix is put back here to make the name comparable with a
// pseudo-terminal's path. A name that still starts with a slash is already complete.
QString deviceOf(const QSerialPort& port) {
    return port.portName().startsWith(QLatin1Char('/')) ? port.portName()
                                                        : QStringLiteral("/dev/") + port.portName();
}

} // namespace

// Each test function, and each row of a table, runs between init and cleanup with its own copy of
// the plant database, no "PORT.INI" and no probe order in the environment. What one test writes
// back or saves therefore cannot decide the result of the next.
class TestSerialPorts : public QObject {
    Q_OBJECT

    QTemporaryDir m_temporary;
    DemoPlant m_plant;
    std::unique_ptr<db::TDatabase> m_host;

    // Reads the stored port of row 2, the row that detectingScale names in its record, through the
    // shell's database. Detection tests compare this value before and after to see whether a port
    // was written back.
    QString demoScalePort() {
        return shell::BuscaValorCampo(QStringLiteral("zolta_pcp.parametro_balanca_item"),
                                      QStringLiteral("porta"), QStringLiteral("id_parametro_balanca_item"),
                                      db::Value(2))
            .asString();
    }
    // The demo's serial scale item, with detection on.
    TParametrizacaoPeriferico detectingScale(const QString& configuredPort) {
        // The configured port is changed in memory only; the row in the database keeps the demo's
        // port until detection writes to it. The id must stay 2, or demoScalePort would look at
        // another row than the one updated.
        TParametrizacaoPeriferico p = serialScale(configuredPort);
        p.detectar_porta_serial = 1;
        p.id_parametro_balanca_item = db::Value(2.0);
        return p;
    }

private slots:
    // The environment is set before the module is loaded, so the work directory already resolves
    // to this test's folder from the first use on.
    void initTestCase() {
        // "PORT.INI" goes to the work directory under the runtime folder (or, without one, the
        // temporary folder): this test's own.
        qputenv("XDG_RUNTIME_DIR", m_temporary.path().toLocal8Bit());
        qputenv("TMPDIR", m_temporary.path().toLocal8Bit());
        shell::CarregarModulo();
    }
    // The database copy is opened first because the shell's database attaches to its connection
    // handle.
    void init() {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_host->open(m_plant.freshCopy());
        shell::Data_Base().attachHandle(m_host->hostConnection());
        // A file left by an earlier test would supply port settings to a record without
        // parameters.
        QFile::remove(DiretorioTrabalho() + QStringLiteral("PORT.INI"));
        // Cleared here and not just at the end of the tests that set it, because a failed check
        // returns early and would leave the variable behind.
        qunsetenv("STATION_SERIAL_DEVICES");
    }
    // The shell's database is closed before the connection whose handle it was given is destroyed.
    // Qt Test calls this after a failed test too.
    void cleanup() {
        shell::Data_Base().close();
        m_host.reset();
    }
    void cleanupTestCase() { shell::LiberarModulo(); }

    void opensThePseudoTerminalOfTheScale() {
        PtyPair scale;
        // Sent before the port is opened, so these bytes must not turn up in what is read later.
        scale.send("stale");
        QSerialPort port;
        Warnings warnings;
        QVERIFY(ConectarPeriferico(&port, serialScale(scale.path())));
        QVERIFY(port.isOpen());
        QCOMPARE(deviceOf(port), scale.path());
        scale.send("\x02S012345\r");
        QByteArray received;
        // The condition is evaluated again on each try, so the fragments add up until the carriage
        // return arrives. A single read could return just part of the frame.
        QTRY_VERIFY((received += port.readAll()).contains('\r'));
        QCOMPARE(received, QByteArray("\x02S012345\r")); // what came before opening was cleared
        port.write("P");
        QByteArray answered;
        QTRY_COMPARE(answered += scale.received(), QByteArray("P"));
        QVERIFY(warnings.texts.isEmpty());
    }

    // The settings land on the port object; the port is absent, so it is warned about and stays
    // closed (a pseudo-terminal would refuse parity and other framings once open).
    void settingsOfTheRecord_data() {
        // The first five columns go into the record and the last five are what the port must then
        // report. The port starts at 2400 baud and 6 data bits, so those figures in an expected
        // column mean that the record's value was not taken.
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<double>("stopBits");
        QTest::addColumn<P>("parity");
        QTest::addColumn<C>("flow");
        QTest::addColumn<int>("portBaud");
        QTest::addColumn<int>("portDataBits");
        QTest::addColumn<int>("portStopBits");
        QTest::addColumn<int>("portParity");
        QTest::addColumn<int>("portFlow");
        QTest::newRow("9600 8N1") << 9600 << 8 << 1.0 << P::ppNenhum << C::cfNenhum << 9600 << 8
                                  << int(QSerialPort::OneStop) << int(QSerialPort::NoParity)
                                  << int(QSerialPort::NoFlowControl);
        // 1000 is not an accepted rate, so the port stays at the 2400 it was given beforehand,
        // while the other settings of the record are still applied.
        QTest::newRow("rate off the list keeps the port's")
            << 1000 << 8 << 1.0 << P::ppNenhum << C::cfNenhum << 2400 << 8 << int(QSerialPort::OneStop)
            << int(QSerialPort::NoParity) << int(QSerialPort::NoFlowControl);
        QTest::newRow("56000, 7 even, 1.5 stops, hardware")
            << 56000 << 7 << 1.5 << P::ppPar << C::cfHardware << 56000 << 7
            << int(QSerialPort::OneAndHalfStop) << int(QSerialPort::EvenParity)
            << int(QSerialPort::HardwareControl);
        QTest::newRow("odd, 2 stops, software")
            << 19200 << 5 << 2.0 << P::ppImpar << C::cfSoftware << 19200 << 5 << int(QSerialPort::TwoStop)
            << int(QSerialPort::OddParity) << int(QSerialPort::SoftwareControl);
        QTest::newRow("mark, empty stop bits are two")
            << 115200 << 6 << 0.0 << P::ppMarca << C::cfNenhum << 115200 << 6 << int(QSerialPort::TwoStop)
            << int(QSerialPort::MarkParity) << int(QSerialPort::NoFlowControl);
        // 9 data bits are not taken over and the port keeps its 6; the rate of 4800 and the space
        // parity from the same record do land.
        QTest::newRow("space, 9 data bits keep the port's")
            << 4800 << 9 << 1.0 << P::ppEspaco << C::cfNenhum << 4800 << 6 << int(QSerialPort::OneStop)
            << int(QSerialPort::SpaceParity) << int(QSerialPort::NoFlowControl);
    }
    void settingsOfTheRecord() {
        QFETCH(int, baud);
        QFETCH(int, dataBits);
        QFETCH(double, stopBits);
        QFETCH(P, parity);
        QFETCH(C, flow);
        // The path lies in the test's own folder and nothing creates it, so opening fails on any
        // machine, whatever serial hardware it has.
        TParametrizacaoPeriferico p = serialScale(m_temporary.filePath(QStringLiteral("no-such-tty")));
        p.BitsSegundos = baud;
        p.BitsDados = dataBits;
        p.BitsParada = stopBits;
        p.Paridade = parity;
        p.ControleFluxo = flow;
        QSerialPort port;
        port.setBaudRate(2400);
        port.setDataBits(QSerialPort::Data6);
        Warnings warnings;
        QVERIFY(!ConectarPeriferico(&port, p));
        QVERIFY(!port.isOpen());
        // QTEST compares with the named column of the current row. The settings are checked
        // although connecting returned false: they reach the port object even when the device
        // cannot be opened.
        QTEST(port.baudRate(), "portBaud");
        QTEST(int(port.dataBits()), "portDataBits");
        QTEST(int(port.stopBits()), "portStopBits");
        QTEST(int(port.parity()), "portParity");
        QTEST(int(port.flowControl()), "portFlow");
        QCOMPARE(warnings.captions, QStringList{kCaption});
        QCOMPARE(warnings.texts, QStringList{unavailable(p.PortaComunicacao)});
    }

    void unusablePortIsReportedAndLeftClosed_data() {
        QTest::addColumn<QString>("why");
        QTest::newRow("absent") << "absent";
        QTest::newRow("held open by another port") << "busy";
        QTest::newRow("device gone") << "gone";
    }
    void unusablePortIsReportedAndLeftClosed() {
        QFETCH(QString, why);
        PtyPair device;
        QString path = device.path();
        QSerialPort holder;
        if (why == QLatin1String("absent"))
            path = m_temporary.filePath(QStringLiteral("ttyNONE"));
        // QSerialPort opens a device for exclusive use, so a second port cannot have it while the
        // holder is open. The holder is declared at function level to keep the device taken until
        // the test ends.
        if (why == QLatin1String("busy")) {
            holder.setPortName(path);
            QVERIFY(holder.open(QIODevice::ReadWrite));
        }
        if (why == QLatin1String("gone"))
            device.closeEquipment();
        // False is expected for the busy device as well, although its path exists: the function
        // answers whether the port can be used, not whether the name is there.
        QVERIFY(!PortaSerialExiste(path));
        QSerialPort port;
        Warnings warnings;
        QVERIFY(!ConectarPeriferico(&port, serialScale(path)));
        QVERIFY(!port.isOpen());
        QCOMPARE(warnings.texts, QStringList{unavailable(path)});
    }

    void plantPortNamesStandForTheProbeOrder() {
        PtyPair first, second;
        // The number in a "COM" name is a one-based position in this colon-separated list: with
        // two entries COM1 is the first and COM2 the second. Letter case, surrounding blanks and a
        // trailing colon do not matter, and a number past the end comes back unchanged.
        qputenv("STATION_SERIAL_DEVICES", (first.path() + QLatin1Char(':') + second.path()).toLocal8Bit());
        QCOMPARE(DispositivoDaPorta(QStringLiteral("COM2")), second.path());
        QCOMPARE(DispositivoDaPorta(QStringLiteral("com1")), first.path());
        QCOMPARE(DispositivoDaPorta(QStringLiteral(" COM2: ")), second.path()); // as workstations write it
        QCOMPARE(DispositivoDaPorta(QStringLiteral("COM3")), QStringLiteral("COM3")); // beyond the order
        QCOMPARE(DispositivoDaPorta(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
        QSerialPort port;
        QVERIFY(ConectarPeriferico(&port, serialScale(QStringLiteral("COM2"))));
        QCOMPARE(deviceOf(port), second.path());
        // Without the variable the built-in order applies. Index 4 is the first USB adapter, so
        // four entries are probed before it.
        qunsetenv("STATION_SERIAL_DEVICES");
        const QStringList standard = OrdemSondagemPortas();
        QCOMPARE(standard.size(), kPortasSondadas);
        QCOMPARE(standard.first(), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(standard.at(4), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(standard.last(), QStringLiteral("/dev/ttyACM7"));
    }

    void portIniRoundTrip() {
        PtyPair device;
        QSerialPort configured;
        // The port is never opened; saving works from the settings held by the object. All the
        // values chosen differ from the defaults of a new QSerialPort (9600, 8 data bits, one stop
        // bit, no parity, no flow control), so a setting that was not restored shows up.
        configured.setPortName(device.path());
        configured.setBaudRate(19200);
        configured.setDataBits(QSerialPort::Data7);
        configured.setStopBits(QSerialPort::OneAndHalfStop);
        configured.setParity(QSerialPort::OddParity);
        configured.setFlowControl(QSerialPort::SoftwareControl);
        GravarConfiguracaoPorta(&configured, QStringLiteral("  "),
                                QStringLiteral("PORT.INI")); // blank: work directory
        QVERIFY(QFile::exists(DiretorioTrabalho() + QStringLiteral("PORT.INI")));

        // A record without parameters takes its port's settings from the file; with no port name in
        // the record nothing is opened.
        QSerialPort port;
        Warnings warnings;
        // The result is false because nothing was opened, yet the settings checked below were
        // loaded, and no warning appears.
        QVERIFY(!ConectarPeriferico(&port, TParametrizacaoPeriferico{}));
        QVERIFY(!port.isOpen());
        QCOMPARE(deviceOf(port), device.path());
        QCOMPARE(port.baudRate(), 19200);
        QCOMPARE(port.dataBits(), QSerialPort::Data7);
        QCOMPARE(port.stopBits(), QSerialPort::OneAndHalfStop);
        QCOMPARE(port.parity(), QSerialPort::OddParity);
        QCOMPARE(port.flowControl(), QSerialPort::SoftwareControl);
        QVERIFY(warnings.texts.isEmpty());

        // Another folder, and a file that is not there: the port keeps its own settings.
        GravarConfiguracaoPorta(&configured, m_temporary.path(), QStringLiteral("OTHER.INI"));
        QSerialPort other;
        CarregarConfiguracaoPorta(&other, m_temporary.path(), QStringLiteral("OTHER.INI"));
        QCOMPARE(other.parity(), QSerialPort::OddParity);
        QSerialPort untouched;
        // 4800 differs from the 9600 of a new port, so neither a reset to defaults nor a value
        // from the file could pass unnoticed.
        untouched.setBaudRate(4800);
        CarregarConfiguracaoPorta(&untouched, m_temporary.path(), QStringLiteral("MISSING.INI"));
        QCOMPARE(untouched.baudRate(), 4800);
        QCOMPARE(untouched.portName(), QString());
    }

    void closingSavesTheSettings() {
        PtyPair scale;
        QSerialPort port;
        QVERIFY(ConectarPeriferico(&port, serialScale(scale.path())));
        // Closing also writes the port's name and settings to "PORT.INI" in the work directory,
        // which the next read picks up through the empty folder name.
        DesconectarPeriferico(&port);
        QVERIFY(!port.isOpen());
        QSerialPort restored;
        CarregarConfiguracaoPorta(&restored, QString(), QStringLiteral("PORT.INI"));
        QCOMPARE(deviceOf(restored), scale.path());
        QCOMPARE(restored.baudRate(), 9600);
        DesconectarPeriferico(&port); // already closed: nothing happens
        QVERIFY(!port.isOpen());
    }

    void closingFromTheReadingThreadClosesOnTheDevicesThread() {
        PtyPair scale;
        QSerialPort port;
        QVERIFY(ConectarPeriferico(&port, serialScale(scale.path())));
        // Called from another thread, the function leaves the closing to the thread the port
        // belongs to. The join returns before that thread has processed events, so the port is
        // still open right after it; QTRY_VERIFY then runs the event loop and the close takes
        // place.
        std::thread reading([&] { DesconectarPeriferico(&port); });
        reading.join();
        QVERIFY(port.isOpen()); // nothing touched from the other thread
        QTRY_VERIFY(!port.isOpen());
    }

    void deviceVanishingWhileOpen() {
        auto scale = std::make_unique<PtyPair>();
        QSerialPort port;
        QVERIFY(ConectarPeriferico(&port, serialScale(scale->path())));
        // The path is copied before the pseudo-terminal is destroyed, since it is still needed for
        // the read.
        const QString path = scale->path();
        scale.reset(); // both ends gone
        // Reading from a vanished device gives an empty string and leaves the port closed. The
        // disconnect that follows must cope with that state.
        QCOMPARE(LerPortaSerial(&port, path), QString());
        QVERIFY(!port.isOpen());
        DesconectarPeriferico(&port);
        QVERIFY(!port.isOpen());
    }

    void readerPacketsThroughTheSplitter() {
        PtyPair reader;
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        // The reader has its own set of fields in the record, separate from the scale's. The port
        // is preset to 1200 baud so that 9600 can only have come from them.
        p.PortaComunicacaoLeitor = reader.path();
        p.BitsSegundosLeitor = 9600;
        p.BitsDadosLeitor = 8;
        p.BitsParadaLeitor = 1;
        p.StringInicioLeitor = QStringLiteral("\x02");
        p.StringFimLeitor = QStringLiteral("\r\n");
        QSerialPort port;
        port.setBaudRate(1200);
        TSeparadorPacotes splitter;
        QSignalSpy packets(&splitter, &TSeparadorPacotes::pacote);
        QVERIFY(ConectarLeitor(&port, &splitter, p));
        QCOMPARE(port.baudRate(), 9600);
        // The literal is split because the digits would otherwise be read as part of the hex
        // escape. The packet comes in two writes: "noise" before the start mark is dropped, the 19
        // digits and "A01" are joined to 22 characters, and the last start mark opens a packet
        // that never ends, so the count stays at 1.
        reader.send("noise\x02"
                    "0000000120000012345");
        reader.send("A01\r\n\x02");
        QTRY_COMPARE(packets.count(), 1);
        QCOMPARE(packets.at(0).at(0).toString(), QStringLiteral("0000000120000012345A01"));

        // Not parametrised: the port of "PORT.INI" (saved by closing) becomes the reader's.
        DesconectarPeriferico(&port);
        TParametrizacaoPeriferico fromFile;
        QSerialPort again;
        // The record is passed by reference and comes back with the port name found in the file.
        QVERIFY(ConectarLeitor(&again, &splitter, fromFile));
        QCOMPARE(fromFile.PortaComunicacaoLeitor, reader.path());
        QVERIFY(again.isOpen());
    }

    void readerRatesOffItsListAndAbsentReader() {
        PtyPair reader;
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacaoLeitor = reader.path();
        p.BitsSegundosLeitor = 115200; // a scale's rate, not a reader's
        p.BitsDadosLeitor = 8;
        p.BitsParadaLeitor = 1;
        QSerialPort port;
        // A rate outside the reader's list does not prevent the connection; the port simply keeps
        // this preset.
        port.setBaudRate(4800);
        TSeparadorPacotes splitter;
        QVERIFY(ConectarLeitor(&port, &splitter, p));
        QCOMPARE(port.baudRate(), 4800);
        DesconectarPeriferico(&port);

        p.PortaComunicacaoLeitor = QStringLiteral("COM19"); // nothing stands for it here
        // The order holds a single device, so COM19 has no entry and stays a name that cannot be
        // opened. The warning quotes it as configured.
        qputenv("STATION_SERIAL_DEVICES", reader.path().toLocal8Bit());
        Warnings warnings;
        QVERIFY(!ConectarLeitor(&port, &splitter, p));
        QCOMPARE(warnings.texts, QStringList{unavailable(QStringLiteral("COM19"))});
        QVERIFY(!port.isOpen());
    }

    void probeReadsWhatArrives() {
        PtyPair scale, silent;
        // The frame is repeated so that one arrives while the probe is listening. The result is
        // searched and not compared whole, since the probe may catch several frames or part of
        // one.
        scale.sendContinuously("\x02S012345\r");
        QSerialPort port;
        QVERIFY(LerPortaSerial(&port, scale.path()).contains(QStringLiteral("S012345")));
        QVERIFY(port.isOpen());
        // Probing moves the same port object from device to device. A silent device yields an
        // empty string but stays open, whereas one that cannot be opened leaves the port closed,
        // so the empty result alone does not tell the two apart.
        QCOMPARE(LerPortaSerial(&port, silent.path()), QString());
        QVERIFY(port.isOpen()); // stays open on the port probed last
        QCOMPARE(LerPortaSerial(&port, m_temporary.filePath(QStringLiteral("ttyNONE"))), QString());
        QVERIFY(!port.isOpen());
    }

    void detectsTheScaleOnTheThirdDeviceAndWritesItBack() {
        PtyPair configured, first, second, third;
        qputenv("STATION_SERIAL_DEVICES",
                QStringList{first.path(), second.path(), third.path()}.join(QLatin1Char(':')).toLocal8Bit());
        third.sendContinuously("\x02S012345\r");
        // The record is const, so the detected port reaches the caller through the port object and
        // the database, not through this copy. The record has to be loaded again to see the new
        // name, as the last comparison does.
        const TParametrizacaoPeriferico p = detectingScale(configured.path());
        QSerialPort port;
        QVERIFY(ConectarPeriferico(&port, p));
        Warnings warnings;
        // The configured device and the first two of the order are silent, so detection has to
        // pass all three before it finds frames on the third.
        DetectarPortaSerialBalanca(p, &port);
        QVERIFY(port.isOpen());
        QCOMPARE(deviceOf(port), third.path());
        QCOMPARE(demoScalePort(), third.path());
        QCOMPARE(CarregarParametrizacaoPeriferico(1, QStringLiteral("ESTACAO-TESTE"), 2).PortaComunicacao,
                 third.path());
        QVERIFY(warnings.texts.isEmpty());
    }

    void scaleOnTheConfiguredPortWritesNothing() {
        PtyPair configured, first;
        qputenv("STATION_SERIAL_DEVICES", first.path().toLocal8Bit());
        configured.sendContinuously("\x02S012345\r");
        first.sendContinuously("\x02S000000\r"); // another scale further down the order
        const QString before = demoScalePort();
        const TParametrizacaoPeriferico p = detectingScale(configured.path());
        QSerialPort port;
        QVERIFY(ConectarPeriferico(&port, p));
        // The configured port is heard first and already delivers frames, so the device in the
        // probe order is not chosen and the stored row stays as it was.
        DetectarPortaSerialBalanca(p, &port);
        QCOMPARE(deviceOf(port), configured.path());
        QCOMPARE(demoScalePort(), before);
    }

    void detectionOffOrNoScale() {
        PtyPair configured, first;
        qputenv("STATION_SERIAL_DEVICES", first.path().toLocal8Bit());
        first.sendContinuously("\x02S012345\r");
        const QString before = demoScalePort();
        TParametrizacaoPeriferico p = detectingScale(configured.path());
        // A scale is sending on the probe order's device, so the port would move there if the
        // switch were ignored.
        p.detectar_porta_serial = 0;
        QSerialPort port;
        QVERIFY(ConectarPeriferico(&port, p));
        DetectarPortaSerialBalanca(p, &port);
        QCOMPARE(deviceOf(port), configured.path()); // not probed at all
        QCOMPARE(demoScalePort(), before);

        PtyPair silent; // a scale that stopped would still have frames waiting in its line
        qputenv("STATION_SERIAL_DEVICES", silent.path().toLocal8Bit());
        // Detection is on again, but neither the configured device nor the one in the order sends
        // anything. The outcome is one box with a caption of its own, and the stored port is kept.
        p.detectar_porta_serial = 1;
        Warnings warnings;
        DetectarPortaSerialBalanca(p, &port);
        QCOMPARE(warnings.captions, QStringList{QStringLiteral("Aviso")});
        QCOMPARE(warnings.texts,
                 QStringList{QString::fromUtf8("Atenção! Balança não localizada! Verifique se a Balança "
                                               "está ligada e conectada na Estação de Trabalho!!")});
        QCOMPARE(demoScalePort(), before);
    }

    void networkScaleConnectsAndCloses() {
        QTcpServer scale;
        // With no port given the system picks a free one, which is then read back for the record.
        QVERIFY(scale.listen(QHostAddress::LocalHost));
        TParametrizacaoPeriferico p;
        p.balancaIP = QStringLiteral("127.0.0.1");
        p.balancaIpPorta = scale.serverPort();
        QTcpSocket client;
        Warnings warnings;
        // For a client socket the result is false even when the connection succeeds, so it says
        // nothing about success. VerificarConexaoSocket gives the real answer.
        QVERIFY(!ConectarPeriferico(&client, p)); // a client is checked separately
        QVERIFY(VerificarConexaoSocket(&client));
        QTRY_VERIFY(scale.hasPendingConnections());
        // The socket belongs to the server object and must not be deleted here.
        QTcpSocket* line = scale.nextPendingConnection();
        line->write("\x02S012345\r");
        QByteArray weighed;
        QTRY_COMPARE(weighed += client.readAll(), QByteArray("\x02S012345\r"));

        QVERIFY(!ConectarPeriferico(&client, p)); // connecting again replaces the connection
        // The scale's end of the first connection drops when the client connects again, which
        // shows that the old line was closed and not merely abandoned.
        QTRY_COMPARE(line->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(VerificarConexaoSocket(&client));
        DesconectarPeriferico(&client);
        QCOMPARE(client.state(), QAbstractSocket::UnconnectedState);
        DesconectarPeriferico(&scale);
        QVERIFY(!scale.isListening());
        QVERIFY(warnings.texts.isEmpty());
    }

    void networkScaleNotThere() {
        QTcpServer closed;
        // Listening and closing again yields a port number that was free a moment ago and has no
        // listener, so the connection attempt is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        TParametrizacaoPeriferico p;
        p.balancaIP = QStringLiteral("127.0.0.1");
        p.balancaIpPorta = port;
        QTcpSocket client;
        Warnings warnings;
        // The result is not checked because it is false for a client in either case; the warning
        // comes with the check that follows.
        ConectarPeriferico(&client, p);
        QVERIFY(!VerificarConexaoSocket(&client));
        QCOMPARE(warnings.captions, QStringList{kCaption});
        QCOMPARE(warnings.texts, QStringList{unavailable(QStringLiteral("127.0.0.1:%1").arg(port))});
    }

    void networkScaleThatCannotBeOpened_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no address") << "" << 4000 << "";
        // 70000 lies above the 65535 limit of TCP. Cut to 16 bits it would become 4464, a
        // valid-looking port, so the full number has to be judged and shown in the message.
        QTest::newRow("port out of range")
            << "127.0.0.1" << 70000 << QString::fromUtf8("Porta TCP inválida.");
        QTest::newRow("no port") << "127.0.0.1" << 0 << QString::fromUtf8("Porta TCP inválida.");
    }
    void networkScaleThatCannotBeOpened() {
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, reason);
        TParametrizacaoPeriferico p;
        p.balancaIP = address;
        p.balancaIpPorta = port;
        QTcpSocket client;
        Warnings warnings;
        QVERIFY(!ConectarPeriferico(&client, p));
        QCOMPARE(client.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(warnings.captions, QStringList{kCaption});
        const QString opening = QString::fromUtf8("Não foi possível abrir a porta de comunicação \"%1:%2\n")
                                    .arg(address)
                                    .arg(port);
        // The count is compared first because a failure returns here, before the first text is
        // accessed.
        QCOMPARE(warnings.texts.size(), 1);
        QVERIFY2(warnings.texts[0].startsWith(opening), qPrintable(warnings.texts[0]));
        QVERIFY(warnings.texts[0].size() > opening.size()); // the reason follows
        // The row without an address leaves the reason empty: there it is enough that some text
        // follows the opening.
        if (!reason.isEmpty())
            QCOMPARE(warnings.texts[0].mid(opening.size()), reason);
    }

    void unknownDevice() {
        QTcpServer server;
        Warnings warnings;
        // A listening socket can be closed by DesconectarPeriferico but is not a device that can
        // be connected, so it serves as the unknown type.
        QVERIFY(!ConectarPeriferico(&server, TParametrizacaoPeriferico{}));
        QCOMPARE(warnings.captions, QStringList{kCaption});
        QCOMPARE(warnings.texts, QStringList{QString::fromUtf8(
                                     "Dispositivo desconhecido.\nEntre em contato com o suporte técnico!")});
        DesconectarPeriferico(&server); // not listening, nothing else: left alone
        DesconectarPeriferico(nullptr);
    }
};

// With widgets in use this macro creates a QApplication, which the message boxes need. The moc
// include after it is required because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestSerialPorts)
#include "tst_serial_ports.moc"
