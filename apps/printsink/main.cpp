// A network label printer stand-in: listens on a loopback port, appends every byte it receives to
// a file (one connection after another, or side by side), and on its way out tells how many bytes
// and how many ZPL labels (^XA ... ^XZ) it took. The demo points the workstation's printer port at
// it ("tcp://127.0.0.1:PORT"), so every label of a run stays in one file.
//
// Like a network label printer it answers the host status query (~HS) with its three strings, and
// can play a printer that is out of paper, has its head open, is out of ribbon or paused (--fault),
// or an older printer that never answers (--no-status). The query is not kept in the file.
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
#include <memory>

namespace {

std::atomic<bool> g_parar{false};

void pedirParada(int) {
    g_parar.store(true);
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

const QByteArray kConsultaStatus = QByteArrayLiteral("~HS");

// The faults --fault plays, each the flag it raises in the status answer.
struct Defeitos {
    bool semPapel = false;
    bool pausa = false;
    bool cabecaAberta = false;
    bool semFita = false;
};

bool marcaDefeito(const QString& nome, Defeitos& defeitos) {
    bool* sinal = nome == QLatin1String("paper-out")    ? &defeitos.semPapel
                  : nome == QLatin1String("head-open")  ? &defeitos.cabecaAberta
                  : nome == QLatin1String("ribbon-out") ? &defeitos.semFita
                  : nome == QLatin1String("pause")      ? &defeitos.pausa
                                                        : nullptr;
    if (sinal)
        *sinal = true;
    return sinal != nullptr;
}

// The three strings of the answer to ~HS, each STX ... ETX CR LF: communication settings, paper
// out, pause, label length, formats waiting and the rest of the first; function settings, unused,
// head up, ribbon out and the rest of the second; the password and one more field in the third.
QByteArray respostaStatus(const Defeitos& d) {
    const auto sinal = [](bool valor) { return valor ? '1' : '0'; };
    const QByteArray primeiro = QByteArrayLiteral("030,") + sinal(d.semPapel) + ',' + sinal(d.pausa) +
                                QByteArrayLiteral(",1218,000,0,0,0,000,0,0,0");
    const QByteArray segundo = QByteArrayLiteral("000,0,") + sinal(d.cabecaAberta) + ',' + sinal(d.semFita) +
                               QByteArrayLiteral(",1,2,6,0,00000000,1,000");
    QByteArray resposta;
    for (const QByteArray& texto : {primeiro, segundo, QByteArrayLiteral("1234,0")})
        resposta += '\x02' + texto + QByteArrayLiteral("\x03\r\n");
    return resposta;
}

// The bytes of a connection with the status queries taken out. A query may arrive split across
// reads: an end that could be its beginning waits in `pendente` for the next read.
QByteArray semConsultas(QByteArray& pendente, const QByteArray& chegados, int& consultas) {
    QByteArray dados = pendente + chegados;
    pendente.clear();
    for (qsizetype i; (i = dados.indexOf(kConsultaStatus)) >= 0; ++consultas)
        dados.remove(i, kConsultaStatus.size());
    for (qsizetype n = kConsultaStatus.size() - 1; n > 0; --n)
        if (dados.endsWith(kConsultaStatus.left(n))) {
            pendente = dados.right(n);
            dados.chop(n);
            break;
        }
    return dados;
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
        {QStringLiteral("fault"),
         QStringLiteral("A fault the status answer reports: paper-out, head-open, ribbon-out or pause "
                        "(repeatable)."),
         QStringLiteral("FAULT")},
        {QStringLiteral("no-status"),
         QStringLiteral("Never answer the status query, like an older printer.")},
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
    Defeitos defeitos;
    for (const QString& nome : parser.values(QStringLiteral("fault")))
        if (!marcaDefeito(nome, defeitos)) {
            err() << "printsink: --fault takes paper-out, head-open, ribbon-out or pause, not " << nome
                  << "\n";
            return 2;
        }
    const bool responde = !parser.isSet(QStringLiteral("no-status"));
    const QByteArray resposta = respostaStatus(defeitos);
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
    const auto guarda = [&](const QByteArray& dados) {
        bytes += dados.size();
        saida.write(dados);
        saida.flush();
    };
    QObject::connect(&servidor, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* conexao = servidor.nextPendingConnection()) {
            const auto pendente = std::make_shared<QByteArray>();
            QObject::connect(conexao, &QTcpSocket::readyRead, [&, conexao, pendente] {
                int consultas = 0;
                guarda(semConsultas(*pendente, conexao->readAll(), consultas));
                for (; responde && consultas > 0; --consultas)
                    conexao->write(resposta);
            });
            // What waited for the rest of a query that never came is the job's.
            QObject::connect(conexao, &QTcpSocket::disconnected, conexao, [&, conexao, pendente] {
                int consultas = 0;
                const QByteArray resto = semConsultas(*pendente, conexao->readAll(), consultas);
                guarda(resto + *pendente);
                conexao->deleteLater();
            });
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
