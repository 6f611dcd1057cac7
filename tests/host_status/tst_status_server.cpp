// The status server over real sockets on 127.0.0.1: what each path and method answers, and that
// clients which send too much, too slowly or too many at once are cut off while others are served.

#include "status_server.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/socket.h>

using station_status::StatusModel;
using station_status::StatusServer;

namespace {

// How long a test waits for something that must happen; far above any deadline it sets.
constexpr int kPatienceMs = 5000;

// What rawExchange could make of an answer. A status of 0 means that no complete head arrived,
// whether the connection failed, was closed without a word or ran out of time.
struct RawReply {
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    bool closedByServer = false;
};

// Reads from `socket` until the server closes it (or patience runs out), keeping the event loop
// running so that the server on this thread can answer.
QByteArray readUntilClosed(QTcpSocket& socket, bool* closed = nullptr) {
    // Gathers the bytes in a lambda while a local event loop runs. The loop ends on disconnection
    // or on the timer, whichever comes first.
    QByteArray all;
    QEventLoop loop;
    // The loop is the context object of this connection, so the lambda, which refers to locals, is
    // disconnected when the function returns and the socket lives on.
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { all += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    // If the server has closed already, no further disconnected signal would come and the loop
    // would sit out the whole patience time.
    if (socket.state() == QAbstractSocket::ConnectedState)
        loop.exec();
    // Also picks up what had arrived before the handler was connected; received bytes stay
    // readable after a disconnection.
    all += socket.readAll();
    // A socket still connected at this point means that the timer ended the wait, not the server.
    if (closed)
        *closed = socket.state() != QAbstractSocket::ConnectedState;
    return all;
}

// Sends `request` as raw bytes and reads until the server closes the connection.
RawReply rawExchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    RawReply reply;
    // Blocking is harmless here although the server shares the thread: the system completes the
    // connection for a listening socket before the server accepts it. Waiting for an answer this
    // way would not work.
    if (!socket.waitForConnected(kPatienceMs))
        return reply;
    // The bytes are still to be sent by Qt; the event loop in readUntilClosed takes care of that.
    socket.write(request);
    const QByteArray all = readUntilClosed(socket, &reply.closedByServer);
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    // Splitting at the line feed leaves a carriage return at the end of each line, which trimmed()
    // removes from the headers. In "HTTP/1.1 200 OK" the status is the second word, and value()
    // gives an empty default where a word is missing.
    const QList<QByteArray> lines = all.left(end).split('\n');
    reply.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon separates name and value, so a value may contain colons itself.
        const qsizetype colon = lines[i].indexOf(':');
        reply.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Skips the four bytes of the blank line that ends the head.
    reply.body = all.mid(end + 4);
    return reply;
}

} // namespace

// Server and clients share one thread, so a test that waits for the server has to keep the event
// loop running, through readUntilClosed, QSignalSpy::wait, qWait or the QTRY macros. A blocking
// read would leave the server no chance to answer.
class TestStatusServer : public QObject {
    Q_OBJECT

private:
    // Each server is given a reference to this model. The servers are locals of the tests, so they
    // are gone before init() puts a new model in place.
    std::unique_ptr<StatusModel> m_model;

    // Returns null if listening fails, and the tests check for that before they use the server.
    // QVERIFY cannot stand here, because it leaves with a plain return, which a function with a
    // result does not allow. No port is passed, so tests ask serverPort().
    std::unique_ptr<StatusServer> startServer(StatusServer::Limits limits = {}) {
        auto server = std::make_unique<StatusServer>(*m_model, limits);
        if (!server->listen())
            return nullptr;
        return server;
    }

private slots:
    // Qt Test calls this before each test and each data row, so the counts always start from the
    // same single box. Its message begins with a code, and the metrics row below expects it as one
    // rejection under that code.
    void init() {
        m_model = std::make_unique<StatusModel>();
        m_model->setLine(QStringLiteral("L3"), QStringLiteral("Linha 3"));
        m_model->boxDone(QDateTime::currentDateTime(), QStringLiteral("000124"), 19.5,
                         QStringLiteral("ERROR_0020: peso"), 1400);
    }

    void listensOnLoopbackByDefault() {
        auto server = startServer();
        QVERIFY(server);
        QCOMPARE(server->serverAddress(), QHostAddress(QHostAddress::LocalHost));
        QVERIFY(server->serverPort() != 0);
    }

    // Through a real HTTP client: status, type, length and a body of the right kind.
    void answersRequests_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("bodyHas");
        QTest::newRow("GET /") << QByteArray("GET") << "/" << 200 << QByteArray("text/html; charset=utf-8")
                               << QByteArray("Caixas por hora");
        QTest::newRow("GET /status") << QByteArray("GET") << "/status" << 200
                                     << QByteArray("application/json") << QByteArray("\"lastBox\"");
        // The query is not part of the path lookup, so this answers like /status.
        QTest::newRow("GET /status?x=1") << QByteArray("GET") << "/status?x=1" << 200
                                         << QByteArray("application/json") << QByteArray("\"lastBox\"");
        QTest::newRow("GET /metrics")
            << QByteArray("GET") << "/metrics" << 200
            << QByteArray("text/plain; version=0.0.4; charset=utf-8")
            << QByteArray("station_boxes_total{outcome=\"rejected\",code=\"ERROR_0020\"} 1");
        QTest::newRow("HEAD /metrics")
            << QByteArray("HEAD") << "/metrics" << 200
            << QByteArray("text/plain; version=0.0.4; charset=utf-8") << QByteArray();
        QTest::newRow("GET /nope") << QByteArray("GET") << "/nope" << 404
                                   << QByteArray("text/plain; charset=utf-8") << QByteArray();
        // Paths are matched exactly; a slash at the end makes it another, unknown path.
        QTest::newRow("GET /status/") << QByteArray("GET") << "/status/" << 404
                                      << QByteArray("text/plain; charset=utf-8") << QByteArray();
        // The path exists but the method is not served, so the answer is 405 and not 404.
        QTest::newRow("POST /status") << QByteArray("POST") << "/status" << 405
                                      << QByteArray("text/plain; charset=utf-8") << QByteArray();
        QTest::newRow("PUT /") << QByteArray("PUT") << "/" << 405 << QByteArray("text/plain; charset=utf-8")
                               << QByteArray();
        QTest::newRow("DELETE /metrics") << QByteArray("DELETE") << "/metrics" << 405
                                         << QByteArray("text/plain; charset=utf-8") << QByteArray();
    }
    void answersRequests() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, bodyHas);
        auto server = startServer();
        QVERIFY(server);
        QNetworkAccessManager manager;
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->serverPort()).arg(path)));
        request.setTransferTimeout(kPatienceMs);
        QNetworkReply* reply = nullptr;
        if (method == "GET") {
            reply = manager.get(request);
        } else if (method == "HEAD") {
            reply = manager.head(request);
        } else {
            // A body too: the server must answer without reading it and the client still gets the answer.
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            reply = manager.sendCustomRequest(request, method, QByteArray(2000, 'x'));
        }
        // Made after the request was sent but before control returns to the event loop, where the
        // reply finishes, so the signal is not missed.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(kPatienceMs));
        const QByteArray body = reply->readAll();
        // If no HTTP answer came, the attribute is invalid and converts to 0, which matches no
        // row.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->rawHeader("Content-Type"), contentType);
        QCOMPARE(reply->rawHeader("Connection").toLower(), QByteArray("close"));
        // An answer to HEAD has no body but still states a length, so here the two must differ,
        // while for other methods they must agree.
        if (method == "HEAD") {
            QVERIFY(body.isEmpty());
            QVERIFY(reply->rawHeader("Content-Length").toInt() > 0);
        } else {
            QCOMPARE(reply->rawHeader("Content-Length").toLongLong(), body.size());
        }
        // HTTP asks a 405 answer to name the methods that are allowed.
        if (status == 405)
            QCOMPARE(reply->rawHeader("Allow"), QByteArray("GET, HEAD"));
        QVERIFY2(body.contains(bodyHas), body.left(300).constData());
        // Takes in the row with the query, while the /status/ row is kept out by its 404.
        if (status == 200 && path.startsWith(QStringLiteral("/status")))
            QCOMPARE(QJsonDocument::fromJson(body).object()[u"line"][u"name"].toString(),
                     QStringLiteral("Linha 3"));
        delete reply;
    }

    // Raw requests a browser would not send; each gets its answer and the connection is closed.
    void answersRawRequests_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("HTTP/1.0") << QByteArray("GET /status HTTP/1.0\r\n\r\n") << 200;
        // Lines may end in a line feed alone, so two of them in a row end the head.
        QTest::newRow("bare line feeds") << QByteArray("GET /metrics HTTP/1.1\nHost: x\n\n") << 200;
        // The head is 16 + 7 + 8000 + 4 = 8027 bytes, and 9027 in the next row, so the limit has
        // to lie between the two. If the limit changes, both sizes must be chosen anew.
        QTest::newRow("head just under the limit")
            << QByteArray("GET / HTTP/1.1\r\nX-Pad: " + QByteArray(8000, 'a') + "\r\n\r\n") << 200;
        QTest::newRow("head over the limit")
            << QByteArray("GET / HTTP/1.1\r\nX-Pad: " + QByteArray(9000, 'a') + "\r\n\r\n") << 431;
        // No blank line ever comes, so the server has to refuse on size alone and not wait for the
        // end of the head.
        QTest::newRow("endless head") << QByteArray("GET / HTTP/1.1\r\n" + QByteArray(100000, 'a')) << 431;
        // The length is given because the data contains a zero byte, at which a plain C string
        // would end.
        QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\x00\r\n\r\n", 9) << 400;
        // The request line has two words where method, target and version are needed.
        QTest::newRow("no target") << QByteArray("GET HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("absolute target") << QByteArray("GET http://x/status HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("other version") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505;
        // Method names are case-sensitive, so this is a well-formed request with a method that is
        // not served: 405, not 400.
        QTest::newRow("lower-case method") << QByteArray("get / HTTP/1.1\r\n\r\n") << 405;
        // The target * gives 400 although OPTIONS is not served either, so a bad target outweighs
        // an unknown method.
        QTest::newRow("OPTIONS") << QByteArray("OPTIONS * HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("POST with body")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello") << 405;
    }
    void answersRawRequests() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        auto server = startServer();
        QVERIFY(server);
        const RawReply reply = rawExchange(server->serverPort(), request);
        QCOMPARE(reply.status, status);
        // Tells an orderly close by the server from a wait that ran out of patience.
        QVERIFY(reply.closedByServer);
        QCOMPARE(reply.headers.value("connection"), QByteArray("close"));
        QCOMPARE(reply.headers.value("content-length").toLongLong(), reply.body.size());
        // The server may notice the end of the connection only when its events are handled, so the
        // count is polled, not read once.
        QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), 0, kPatienceMs);
    }

    // A head that arrives a few bytes at a time is still one request.
    void readsHeadInPieces() {
        auto server = startServer();
        QVERIFY(server);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
        QVERIFY(socket.waitForConnected(kPatienceMs));
        const QByteArray request = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // The 41 bytes go out as five pieces of 7 and one of 6. The first line's carriage return
        // is byte 20 and its line feed byte 21, so they fall into different pieces and the server
        // has to cope with a split line end.
        for (qsizetype i = 0; i < request.size(); i += 7) {
            socket.write(request.mid(i, 7));
            QVERIFY(socket.waitForBytesWritten(kPatienceMs));
            // Lets the server read this piece before the next one is sent; without it the pieces
            // could pile up and arrive as one.
            QTest::qWait(5);
        }
        const QByteArray all = readUntilClosed(socket);
        QVERIFY2(all.startsWith("HTTP/1.1 200 OK\r\n"), all.left(100).constData());
    }

    // A client that closes its sending side right after the request still gets the whole answer.
    void answersClientThatClosesItsSide() {
        auto server = startServer();
        QVERIFY(server);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
        QVERIFY(socket.waitForConnected(kPatienceMs));
        socket.write("GET /metrics HTTP/1.1\r\n\r\n");
        // The request must have left Qt's own buffer before the sending side is shut below, or it
        // could no longer be sent.
        QVERIFY(socket.waitForBytesWritten(kPatienceMs));
        // Done on the descriptor, since closing the QTcpSocket would give up reading as well.
        QCOMPARE(::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR), 0);
        const QByteArray all = readUntilClosed(socket);
        QVERIFY2(all.startsWith("HTTP/1.1 200 OK\r\n"), all.left(100).constData());
        // The last line of the metrics, so the answer was not cut short. It is 0 because the model
        // was never told about a printer.
        QVERIFY(all.endsWith("station_printer_reachable 0\n"));
    }

    // A client that never finishes its head is dropped at the deadline; meanwhile others are served.
    void dropsSlowClientAndServesOthers() {
        StatusServer::Limits limits;
        // Short enough to pass well within the patience of 5000 ms.
        limits.deadlineMs = 300;
        auto server = startServer(limits);
        QVERIFY(server);
        QTcpSocket slow;
        // Set up before connecting, so that a disconnection is recorded whenever it happens.
        QSignalSpy slowGone(&slow, &QTcpSocket::disconnected);
        slow.connectToHost(QHostAddress::LocalHost, server->serverPort());
        QVERIFY(slow.waitForConnected(kPatienceMs));
        slow.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"); // and never the blank line
        // Makes sure that the server has taken on the slow client before the second one asks.
        QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), 1, kPatienceMs);

        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/metrics").arg(server->serverPort())))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(kPatienceMs));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

        // The deadline may already have passed while the other reply was awaited. The count is
        // looked at first, because wait() only reacts to a further signal, which would not come.
        QVERIFY(slowGone.count() > 0 || slowGone.wait(kPatienceMs));
        QVERIFY(slow.readAll().isEmpty()); // no answer to a head never finished
        QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), 0, kPatienceMs);
    }

    // Beyond the limit connections are closed at once; when one frees up, new ones are served again.
    void limitsSimultaneousConnections() {
        StatusServer::Limits limits;
        limits.maxConnections = 3;
        limits.deadlineMs = 60000; // the idle ones must stay for the whole test
        auto server = startServer(limits);
        QVERIFY(server);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // Fills each slot with a client that connects and sends nothing.
        for (int i = 0; i < limits.maxConnections; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, server->serverPort());
            QVERIFY(idle.back()->waitForConnected(kPatienceMs));
        }
        // Connecting succeeds before the server accepts, so the test waits for the count.
        // Otherwise the next client could take a slot meant for an idle one.
        QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), limits.maxConnections, kPatienceMs);

        // Status 0 together with closedByServer means connected and then closed without an answer;
        // if the connection had failed, closedByServer would still be false.
        const RawReply refused = rawExchange(server->serverPort(), "GET /status HTTP/1.1\r\n\r\n");
        QCOMPARE(refused.status, 0);
        QVERIFY(refused.closedByServer);
        // The refused client must neither be counted nor push out one of those already there.
        QCOMPARE(server->openConnections(), limits.maxConnections);
        for (const auto& socket : idle)
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);

        // Drops the connection at once, and the server learns of it through the event loop. The
        // count then goes from 3 to 2, which leaves room for the request below.
        idle.front()->abort();
        QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), limits.maxConnections - 1, kPatienceMs);
        QCOMPARE(rawExchange(server->serverPort(), "GET /status HTTP/1.1\r\n\r\n").status, 200);

        // Two idle clients are still connected. The count is read without polling, so close() has
        // to let go of them before it returns.
        server->close();
        QCOMPARE(server->openConnections(), 0);
    }
};

// The core application made here provides the event dispatching that the sockets and timers of
// both sides depend on.
QTEST_GUILESS_MAIN(TestStatusServer)
#include "tst_status_server.moc"
