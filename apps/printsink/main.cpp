// A network label printer stand-in: listens on a loopback port, appends every byte it receives to
// a file (one connection after another, or side by side), and on its way out tells how many bytes
// and how many ZPL labels (^XA ... ^XZ) it took. The demo points the workstation's printer port at
// it ("tcp://127.0.0.1:PORT"), so every label of a run stays in one file.
#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> g_parar{false};

void pedirParada(int) {
    g_parar.store(true);
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("printsink"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Takes raw print jobs on a loopback port and keeps them in one file."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("The port to listen on (9100)."), QStringLiteral("PORT")},
        {QStringLiteral("output"), QStringLiteral("The file the jobs are appended to (emptied first)."),
         QStringLiteral("FILE")},
    });
    parser.process(app);
    bool numero = true;
    const uint porta = parser.isSet(QStringLiteral("listen"))
                           ? parser.value(QStringLiteral("listen")).toUInt(&numero)
                           : 9100u;
    if (!numero || porta == 0 || porta > 65535 || !parser.isSet(QStringLiteral("output"))) {
        err() << "printsink: --output FILE is needed, and --listen takes a port from 1 to 65535\n";
        return 2;
    }
    QFile saida(parser.value(QStringLiteral("output")));
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        err() << "printsink: cannot write " << saida.fileName() << ": " << saida.errorString() << "\n";
        return 1;
    }
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::LocalHost, static_cast<quint16>(porta))) {
        err() << "printsink: cannot listen on 127.0.0.1:" << porta << ": " << servidor.errorString() << "\n";
        return 1;
    }
    err() << "printsink: listening on 127.0.0.1:" << porta << ", jobs go to " << saida.fileName() << "\n";
    err().flush();

    qint64 bytes = 0;
    QObject::connect(&servidor, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* conexao = servidor.nextPendingConnection()) {
            QObject::connect(conexao, &QTcpSocket::readyRead, [&, conexao] {
                const QByteArray dados = conexao->readAll();
                bytes += dados.size();
                saida.write(dados);
                saida.flush();
            });
            QObject::connect(conexao, &QTcpSocket::disconnected, conexao, &QObject::deleteLater);
        }
    });

    std::signal(SIGTERM, pedirParada);
    std::signal(SIGINT, pedirParada);
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (g_parar.load())
            app.quit();
    });
    vigia.start(100);
    app.exec();

    saida.close();
    QFile lida(saida.fileName());
    qsizetype etiquetas = 0;
    if (lida.open(QIODevice::ReadOnly))
        etiquetas = lida.readAll().count("^XZ");
    QTextStream(stdout) << "printsink: " << bytes << " bytes, " << etiquetas << " ZPL labels in "
                        << saida.fileName() << "\n";
    return 0;
}
