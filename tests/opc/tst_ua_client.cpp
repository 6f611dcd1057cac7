// The OPC UA client against a real server (tests/opc/opc_test_server.js on node-opcua) and
// against a hostile peer that answers the handshake with broken messages.
#include "opc/ua/ua_client.h"
#include "opc_server_process.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using namespace opcua;

namespace {

// Drives UaClient over real sockets, first against a server process that stays up between tests,
// then against a local QTcpServer that replays canned replies. initTestCase starts the process and
// cleanupTestCase stops it, so the tests share server_ and the tag values earlier tests left in
// it. Each test builds its own client and connects it before expecting calls to work. Table-driven
// tests take their rows from the slot of the same name ending in _data. The canned replies are
// built with the codec's own Encoder, and each row names a fragment that the client's error text
// must contain.
QString dataTag(int i) {
    return QString("Linha01.Dados%1").arg(i, 2, 10, QChar('0'));
}

// Runs a blocking client call on a worker thread while this thread keeps serving events.
template <typename F> auto runInWorker(F&& f) {
    // The peer's sockets live on the calling thread, so a blocking connect made here would stop
    // the peer from accepting or answering, and the client could only time out. The 5 ms waits
    // alternate with event processing until the call is done.
    auto future = std::async(std::launch::async, std::forward<F>(f));
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Hands back the call's result, or rethrows on this thread an exception the worker threw.
    return future.get();
}

// Builds a complete Acknowledge: 4 bytes of type, 4 of size and five 32-bit fields, so 8 + 5 * 4 =
// 28. The size is written as a constant and must change if a field is added or removed.
std::string acknowledge(uint32_t receive, uint32_t send) {
    Encoder e;
    e.writeRaw("ACKF");
    e.writeUInt32(28);
    e.writeUInt32(0);
    e.writeUInt32(receive);
    e.writeUInt32(send);
    e.writeUInt32(0);
    e.writeUInt32(0);
    return e.take();
}

} // namespace

class TestUaClient : public QObject {
    Q_OBJECT

    opctest::ServidorOpc server_{OPC_TEST_DIR};

    QString endpoint() const { return server_.endereco(); }
    // Reads the endpoint when called, so it belongs after initTestCase has started the server. A
    // client keeps the settings it was built with, which is why the restart test brings the server
    // back on the same port.
    ClientSettings settings(int timeoutMs = 3000) const {
        return ClientSettings{endpoint().toStdString(), timeoutMs};
    }

private slots:
    void initTestCase() {
        // A failed check here makes Qt Test skip the test functions, so a machine without the
        // server's requirements reports what is lacking once instead of failing in each test.
        const QString missing = server_.faltando();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(server_.iniciar());
    }
    void cleanupTestCase() { server_.parar(); }

    void writtenValuesAreReadBack() {
        UaClient writer(settings());
        const CallResult connected = writer.connect();
        QVERIFY2(connected.ok, connected.error.c_str());
        QVERIFY(writer.isConnected());

        // All tags in one Write, one of them large enough to need several chunks each way.
        std::vector<std::pair<NodeId, Value>> values;
        // Grows in step with values, so index i stands for the same tag in nodes, values, results
        // and read. The comparisons below depend on that order.
        std::vector<NodeId> nodes;
        for (int i = 1; i <= 32; ++i) {
            std::string text = "lote " + std::to_string(i) + " Lingüiça ç";
            if (i == 7)
                text = std::string(200000, 'x');
            // An empty text must come back as an empty string and not as a null value: comparing
            // two Values compares the type they hold as well as the content.
            if (i == 8)
                text.clear();
            nodes.push_back(NodeId::stringId(1, dataTag(i).toStdString()));
            values.emplace_back(nodes.back(), text);
        }
        std::vector<uint32_t> results;
        const CallResult written = writer.write(values, results);
        QVERIFY2(written.ok, written.error.c_str());
        QCOMPARE(results.size(), values.size());
        // The call's own result covers the request as a whole; each node's outcome comes
        // separately, so a tag that was refused would show only here.
        for (uint32_t status : results)
            QCOMPARE(status, 0u);

        // A second connection sees what the first wrote.
        UaClient reader(settings());
        const CallResult readerConnected = reader.connect();
        QVERIFY2(readerConnected.ok, readerConnected.error.c_str());
        std::vector<DataValue> read;
        const CallResult wasRead = reader.read(nodes, read);
        QVERIFY2(wasRead.ok, wasRead.error.c_str());
        QCOMPARE(read.size(), nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            QCOMPARE(read[i].status, 0u);
            QVERIFY2(read[i].value == values[i].second, dataTag(int(i) + 1).toUtf8());
        }

        // The handshake tags by name, through each way of naming a node.
        QVERIFY(writer.writeTag("Linha01.DTR", std::string("1")).ok);
        // The two tags cross the naming forms: DTR is written by plain name and read by full node
        // id, DSR the other way round. A plain name mapped to another namespace would break one
        // half of each pair.
        QVERIFY(writer.writeTag("ns=1;s=Linha01.DSR", std::string("0")).ok);
        Value dtr, dsr;
        QVERIFY(reader.readTag("ns=1;s=Linha01.DTR", dtr).ok);
        QVERIFY(reader.readTag("Linha01.DSR", dsr).ok);
        QVERIFY(dtr == Value{std::string("1")});
        QVERIFY(dsr == Value{std::string("0")});
        // A standard node in namespace 0: the server's state is an Int32 enumeration.
        Value state;
        const CallResult stateRead = reader.readTag("i=2259", state);
        QVERIFY2(stateRead.ok, stateRead.error.c_str());
        QVERIFY(std::holds_alternative<int32_t>(state));
        reader.disconnect();
        QVERIFY(!reader.isConnected());
    }

    void badStatusesFailTheCall_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("write");
        QTest::addColumn<uint32_t>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("read of a missing node")
            << "Linha01.NaoExiste" << false << 0x80340000u << "0x80340000";
        QTest::newRow("write of a missing node")
            << "ns=1;s=Linha01.NaoExiste" << true << 0x80340000u << "0x80340000";
        QTest::newRow("write of the wrong type") << "Linha01.DTR" << true << 0x80740000u << "0x80740000";
    }
    // Writes an Int32 5 or reads, depending on the row, and expects the node's status both as a
    // number in status and as hexadecimal text in error. For the wrong type row the tag exists but
    // holds text, so the server refuses the value and not the node.
    void badStatusesFailTheCall() {
        QFETCH(QString, tag);
        QFETCH(bool, write);
        QFETCH(uint32_t, status);
        QFETCH(QString, text);
        UaClient client(settings());
        QVERIFY(client.connect().ok);
        Value v;
        const CallResult r = write ? client.writeTag(tag.toStdString(), Value{int32_t{5}})
                                   : client.readTag(tag.toStdString(), v);
        QVERIFY(!r.ok);
        QCOMPARE(r.status, status);
        QVERIFY2(QString::fromStdString(r.error).contains(text), r.error.c_str());
        // A bad node status leaves the session usable.
        QVERIFY(client.readTag("Linha01.DTR", v).ok);
    }

    void securityTokenIsRenewed() {
        ClientSettings s = settings();
        // Asks for a short lifetime so that renewal happens within the test. The server decides
        // what it grants, so the waiting time below follows the granted value, and a grant above
        // 10 seconds skips the test instead of stalling the run.
        s.requestedTokenLifetimeMs = 2000;
        UaClient client(s);
        QVERIFY(client.connect().ok);
        const uint32_t lifetime = client.tokenLifetimeMs();
        if (lifetime > 10000)
            QSKIP("the server does not grant short token lifetimes");
        const uint32_t firstToken = client.securityTokenId();
        QElapsedTimer timer;
        timer.start();
        // Keeps reading past the first token's expiry: a granted 2000 ms gives 4000 ms of reads,
        // about one each 200 ms. A read that fails around a renewal fails the test, so the change
        // of token has to go unnoticed by callers.
        while (timer.elapsed() < 2 * qint64(lifetime)) {
            Value v;
            const CallResult r = client.readTag("Linha01.DTR", v);
            QVERIFY2(r.ok, r.error.c_str());
            QTest::qWait(200);
        }
        // Without this check, a server that tolerates expired tokens would let the loop pass with
        // no renewal at all.
        QVERIFY(client.securityTokenId() != firstToken);
        QVERIFY(client.writeTag("Linha01.DTR", std::string("renovado")).ok);
    }

    void callsFromSeveralThreadsShareOneConnection() {
        UaClient client(settings());
        QVERIFY(client.connect().ok);
        std::vector<std::thread> threads;
        // The threads only count failures, because a QVERIFY inside the lambda would return from
        // the lambda alone. The total is checked on the test's thread after the joins, which also
        // keep client and failures alive while the threads use them.
        std::atomic<int> failures{0};
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                // Each thread has a tag of its own, Dados20 to Dados23, so nobody else overwrites
                // it between the write and the read. A value such as "2/5" names its thread and
                // round, which makes a response handed to the wrong caller show up as a mismatch.
                const std::string tag = dataTag(20 + t).toStdString();
                for (int i = 0; i < 20; ++i) {
                    const std::string text = std::to_string(t) + "/" + std::to_string(i);
                    Value back;
                    if (!client.writeTag(tag, text).ok || !client.readTag(tag, back).ok ||
                        back != Value{text})
                        ++failures;
                }
            });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
    }

    void aDeadServerFailsFastAndTheClientReconnects() {
        UaClient client(settings(2000));
        QVERIFY(client.connect().ok);
        QVERIFY(client.writeTag("Linha01.DSR", std::string("antes")).ok);

        server_.parar(true);
        QElapsedTimer timer;
        timer.start();
        Value v;
        const CallResult lost = client.readTag("Linha01.DSR", v);
        QVERIFY(!lost.ok);
        // The limit is the client's 2000 ms timeout plus 500 ms of slack for a busy machine.
        QVERIFY2(timer.elapsed() < 2000 + 500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!client.isConnected());
        // One timer covers both the second read and the refused connect, so together they must fit
        // in a single timeout.
        timer.restart();
        QVERIFY(!client.readTag("Linha01.DSR", v).ok);
        QVERIFY(!client.connect().ok);
        QVERIFY(timer.elapsed() < 2000 + 500);

        // The same client object is connected again, so the old port is needed. The new text
        // differs from "antes", so a value kept from before the restart could not pass.
        QVERIFY(server_.iniciar(server_.porta()));
        const CallResult again = client.connect();
        QVERIFY2(again.ok, again.error.c_str());
        QVERIFY(client.writeTag("Linha01.DSR", std::string("depois")).ok);
        QVERIFY(client.readTag("Linha01.DSR", v).ok);
        QVERIFY(v == Value{std::string("depois")});
    }

    void aHostilePeerFailsTheConnect_data() {
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<QString>("error");
        // Passes the size explicitly because the messages contain zero bytes, which would end a
        // plain C string early.
        const auto raw = [](const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); };
        const QByteArray ack = raw(acknowledge(65536, 65536));

        QTest::newRow("garbage") << QList<QByteArray>{QByteArray(64, '\xA5')} << true
                                 << "unknown message type";
        Encoder huge;
        // Only the header makes the claim, followed by 100 bytes, and the peer stays connected.
        // The client has to refuse on the size field itself, since waiting for the announced 2 GB
        // would end in a timeout with another text.
        huge.writeRaw("ACKF");
        huge.writeUInt32(0x7FFFFFFF);
        QTest::newRow("oversized acknowledge") << QList<QByteArray>{raw(huge.bytes()) + QByteArray(100, '\0')}
                                               << false << "exceeds the receive limit";
        // This row and the next send the same 14 of 28 bytes; what differs is whether the peer
        // then closes. The client must tell a lost connection from a silent one.
        QTest::newRow("truncated acknowledge, peer closes")
            << QList<QByteArray>{ack.left(14)} << true << "connection closed";
        QTest::newRow("truncated acknowledge, peer silent")
            << QList<QByteArray>{ack.left(14)} << false << "timeout";
        Encoder tiny;
        tiny.writeRaw("ACKF");
        // A size counts the 8 header bytes too, so 4 is impossible; subtracting the header from it
        // would go below zero.
        tiny.writeUInt32(4);
        QTest::newRow("size smaller than the header")
            << QList<QByteArray>{raw(tiny.bytes())} << false << "shorter";
        Encoder shortAck;
        shortAck.writeRaw("ACKF");
        // The size is honest here: 8 header bytes plus one 32-bit field. The message arrives
        // whole, but the fields after the first are absent.
        shortAck.writeUInt32(12);
        shortAck.writeUInt32(0);
        QTest::newRow("acknowledge without its fields")
            << QList<QByteArray>{raw(shortAck.bytes())} << false << "malformed Acknowledge";
        QTest::newRow("buffers below the minimum")
            << QList<QByteArray>{raw(acknowledge(1024, 1024))} << false << "below the minimum";
        QTest::newRow("send buffer above what was offered")
            << QList<QByteArray>{raw(acknowledge(65536, 1 << 24))} << false << "larger than offered";
        Encoder error;
        error.writeRaw("ERRF");
        // Header, status code, string length and the five characters of the text: 21 bytes in
        // total.
        error.writeUInt32(8 + 4 + 4 + 5);
        error.writeUInt32(0x80070000u);
        error.writeString("nope!");
        QTest::newRow("error message") << QList<QByteArray>{raw(error.bytes())} << false << "0x80070000";

        // Past the handshake: the OpenSecureChannel response is broken.
        Encoder lyingString;
        lyingString.writeRaw("OPNF");
        // The frame's size of 20 is correct, so the client reads it whole and meets the lie
        // inside: a string that claims 0x7FFFFF00 bytes where 4 remain.
        lyingString.writeUInt32(8 + 4 + 4 + 4);
        lyingString.writeUInt32(1);
        lyingString.writeInt32(0x7FFFFF00);
        lyingString.writeRaw("abcd");
        QTest::newRow("security header with a lying length")
            << QList<QByteArray>{ack, raw(lyingString.bytes())} << false << "malformed message";
        Encoder abort;
        abort.writeRaw("OPNA");
        // Holds the place of the size, which is patched in at offset 4 once the rest is written
        // and the length is known.
        abort.writeUInt32(0);
        abort.writeUInt32(0);
        abort.writeString("http://opcfoundation.org/UA/SecurityPolicy#None");
        abort.writeInt32(-1);
        abort.writeInt32(-1);
        abort.writeUInt32(1);
        abort.writeUInt32(1);
        abort.writeUInt32(0x80AB0000u);
        abort.writeString("aborted");
        abort.patchUInt32(4, uint32_t(abort.size()));
        QTest::newRow("aborted response")
            << QList<QByteArray>{ack, raw(abort.bytes())} << false << "0x80AB0000";
        Encoder bigChunk;
        bigChunk.writeRaw("OPNF");
        // One byte over the 65536 in the Acknowledge, and just the header is sent, so the refusal
        // cannot depend on the body arriving.
        bigChunk.writeUInt32(65536 + 1);
        QTest::newRow("chunk above the negotiated size")
            << QList<QByteArray>{ack, raw(bigChunk.bytes())} << false << "exceeds the receive limit";
        Encoder garbageBody;
        garbageBody.writeRaw("OPNF");
        garbageBody.writeUInt32(0);
        garbageBody.writeUInt32(0);
        garbageBody.writeString("http://opcfoundation.org/UA/SecurityPolicy#None");
        garbageBody.writeInt32(-1);
        garbageBody.writeInt32(-1);
        garbageBody.writeUInt32(1);
        garbageBody.writeUInt32(1);
        // The explicit count of 8 keeps the zero byte inside the literal. The bytes hold a
        // four-byte node id, numeric 449, and then four more, where a response header needs far
        // more.
        garbageBody.writeRaw(std::string("\x01\x00\xC1\x01\xFF\xFF\xFF\xFF", 8));
        garbageBody.patchUInt32(4, uint32_t(garbageBody.size()));
        QTest::newRow("response body cut short")
            << QList<QByteArray>{ack, raw(garbageBody.bytes())} << false << "malformed response";
    }
    void aHostilePeerFailsTheConnect() {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(bool, closeAfter);
        QFETCH(QString, error);
        // Declared before peer because the slots capture them by reference: peer and its sockets
        // are destroyed first, so no slot can run on a dead buffer.
        QByteArray received;
        QTcpSocket* socket = nullptr;
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            socket = peer.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [&] {
                received += socket->readAll();
                // Answer each whole message the client sent with the next reply.
                while (received.size() >= 8) {
                    // The size sits at offset 4 in little-endian order. A message split over
                    // several reads stays in received until it is complete, so one client message
                    // uses up exactly one reply.
                    const quint32 size = qFromLittleEndian<quint32>(received.constData() + 4);
                    if (quint32(received.size()) < size)
                        break;
                    received.remove(0, size);
                    if (!replies.isEmpty())
                        socket->write(replies.takeFirst());
                    // Closes after the last reply only; disconnectFromHost sends pending data
                    // first, so the client still gets those bytes before the close.
                    if (replies.isEmpty() && closeAfter)
                        socket->disconnectFromHost();
                }
            });
        });
        ClientSettings s{QString("opc.tcp://127.0.0.1:%1").arg(peer.serverPort()).toStdString(), 800};
        UaClient client(s);
        QElapsedTimer timer;
        timer.start();
        const CallResult r = runInWorker([&] { return client.connect(); });
        QVERIFY(!r.ok);
        QVERIFY(!client.isConnected());
        QVERIFY2(QString::fromStdString(r.error).contains(error), r.error.c_str());
        // Even the silent peer must be given up within the 800 ms timeout plus slack.
        QVERIFY(timer.elapsed() < 800 + 500);
    }
};

QTEST_MAIN(TestUaClient)
#include "tst_ua_client.moc"
