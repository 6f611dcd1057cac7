#include "labels/printer_output.h"

#include "common/code_page.h"
#include "common/conventions.h"
#include "labels/label_error.h"
#include "labels/label_run.h"
#include "module/database_services.h"
#include "peripherals/serial_ports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cups/cups.h>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace labels {

namespace {

Q_LOGGING_CATEGORY(lcImpressora, "station.labels.printer")

QString tr(const char* texto) {
    return QCoreApplication::translate("labels", texto);
}

const QString kFimDeLinha = QStringLiteral("\r\n");
const QString kNomeDocumentoBruto = QStringLiteral("Spooler Document Name");

// The printer a raw job chose; it stays the current printer for the whole process. Empty until
// then: the spooler's default destination is current.
std::mutex g_impressoraMutex;
QString g_impressoraEscolhida;

bool portaGenerica(const QString& porta) {
    return porta.toUpper() == QLatin1String("GENERIC");
}

// ---------------------------------------------------------------------------------------------
// The spooler

// The spooler's destinations, in its own order; instances of a destination are left out.
class TDestinos {
public:
    TDestinos() : m_quantidade(cupsGetDests2(CUPS_HTTP_DEFAULT, &m_destinos)) {}
    ~TDestinos() { cupsFreeDests(m_quantidade, m_destinos); }
    TDestinos(const TDestinos&) = delete;
    TDestinos& operator=(const TDestinos&) = delete;

    QStringList nomes() const {
        QStringList nomes;
        for (int i = 0; i < m_quantidade; ++i)
            if (!m_destinos[i].instance)
                nomes.append(QString::fromUtf8(m_destinos[i].name));
        return nomes;
    }
    QString padrao() const {
        const cups_dest_t* destino = cupsGetDest(nullptr, nullptr, m_quantidade, m_destinos);
        return destino ? QString::fromUtf8(destino->name) : QString();
    }

private:
    cups_dest_t* m_destinos = nullptr;
    int m_quantidade = 0;
};

// The steps of a spooler job, in the order they run; a failure names the step it stopped at.
enum class EtapaSpool { Abrir, Adicionar, Transferir, Escalonar };

struct FalhaSpool {
    EtapaSpool etapa;
    int codigo;        // nonzero
    QString descricao; // the spooler's (or the file's) own words
};

bool sucessoIpp(ipp_status_t status) {
    return status < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

FalhaSpool falhaCups(EtapaSpool etapa) {
    const ipp_status_t status = cupsLastError();
    // A failure the library did not classify still needs a code that is not "queued".
    const int codigo = sucessoIpp(status) ? int(IPP_STATUS_ERROR_INTERNAL) : int(status);
    return {etapa, codigo, QString::fromUtf8(cupsLastErrorString())};
}

// Whether the spooler has a destination of that name.
bool destinoExiste(const QByteArray& nome) {
    cups_dest_t* destino =
        nome.isEmpty() ? nullptr : cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome.constData(), nullptr);
    if (!destino)
        return false;
    cupsFreeDests(1, destino);
    return true;
}

// Queues `dados` on the destination as one raw document. No data (a file that could not be read)
// fails the transfer after the job was added, and the job is cancelled: nothing half-made stays in
// the queue.
std::optional<FalhaSpool> enviaTrabalhoBruto(const QString& impressora, const QString& titulo,
                                             const std::optional<QByteArray>& dados,
                                             const QString& motivoSemDados = QString()) {
    const QByteArray nome = impressora.toUtf8();
    const QByteArray tituloUtf8 = titulo.toUtf8();
    if (!destinoExiste(nome))
        return falhaCups(EtapaSpool::Abrir);

    const int trabalho =
        cupsCreateJob(CUPS_HTTP_DEFAULT, nome.constData(), tituloUtf8.constData(), 0, nullptr);
    if (trabalho == 0)
        return falhaCups(EtapaSpool::Adicionar);
    const auto cancelar = [&](const FalhaSpool& falha) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), trabalho, 1);
        return falha;
    };

    if (!dados)
        return cancelar({EtapaSpool::Transferir, int(IPP_STATUS_ERROR_DOCUMENT_ACCESS), motivoSemDados});
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nome.constData(), trabalho, tituloUtf8.constData(),
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        return cancelar(falhaCups(EtapaSpool::Transferir));
    if (!dados->isEmpty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados->constData(),
                                                  size_t(dados->size())) != HTTP_STATUS_CONTINUE) {
        const FalhaSpool falha = falhaCups(EtapaSpool::Transferir);
        cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData());
        return cancelar(falha);
    }
    if (!sucessoIpp(cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData())))
        return cancelar(falhaCups(EtapaSpool::Escalonar));
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Ports

using Codificacao = QByteArray (*)(const QString&);

QByteArray utf8(const QString& texto) {
    return texto.toUtf8();
}

// Where a port name leads. Opening, writing and closing fail separately, so that a caller can tell
// the operator which of them failed.
class TConexaoPorta {
public:
    virtual ~TConexaoPorta() = default;
    virtual bool abrir() = 0;
    virtual bool escrever(const QString& texto) = 0;
    // Also after a failed write; true when nothing was open.
    virtual bool fechar() = 0;
    // Why the printer itself refused the label when opening failed, in the operator's words; empty
    // when it did not say.
    virtual QString recusa() const { return QString(); }
};

// A FIFO whose reader has gone answers a write with SIGPIPE, which would end the whole program.
// While a label is written the signal is held on this thread, and one the write raised is taken
// away before the thread's mask is restored (the write itself fails with EPIPE).
class TSigpipeRetido {
public:
    TSigpipeRetido() {
        sigemptyset(&m_sigpipe);
        sigaddset(&m_sigpipe, SIGPIPE);
        sigset_t pendentes;
        sigemptyset(&pendentes);
        sigpending(&pendentes);
        m_jaPendente = sigismember(&pendentes, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_sigpipe, &m_anterior);
    }
    ~TSigpipeRetido() {
        if (!m_jaPendente) {
            const timespec agora{};
            while (sigtimedwait(&m_sigpipe, nullptr, &agora) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_anterior, nullptr);
    }
    TSigpipeRetido(const TSigpipeRetido&) = delete;
    TSigpipeRetido& operator=(const TSigpipeRetido&) = delete;

private:
    sigset_t m_sigpipe;
    sigset_t m_anterior;
    bool m_jaPendente = false;
};

// A path with its folder resolved (links, "..", the current folder), the name itself as written:
// two spellings of one place compare equal, whether the file is there or not.
QString caminhoResolvido(const QString& caminho) {
    const QFileInfo informacao(caminho);
    const QString pasta = QFileInfo(informacao.absolutePath()).canonicalFilePath();
    return pasta.isEmpty() ? informacao.absoluteFilePath() : pasta + QLatin1Char('/') + informacao.fileName();
}

// The files of the plant database on this machine: the embedded engine's database file and the
// journals it keeps beside it, which a label written over would destroy. None on the server
// engine, nor before the module has its connection (tools that print without a plant).
QStringList arquivosDoBancoDaPlanta() {
    StationHostConnection conexao{0, nullptr};
    try {
        conexao = shell::Data_Base().hostConnection();
    } catch (const std::exception&) {
        return {};
    }
    if (conexao.engine != STATION_ENGINE_SQLITE || !conexao.handle)
        return {};
    // The host keeps its handle open for the module's whole life; the engine answers this under
    // its own lock.
    const char* nome = sqlite3_db_filename(static_cast<sqlite3*>(conexao.handle), "main");
    if (!nome || !*nome)
        return {}; // a database in memory
    const QString arquivo = caminhoResolvido(QFile::decodeName(nome));
    return {arquivo, arquivo + QLatin1String("-journal"), arquivo + QLatin1String("-wal"),
            arquivo + QLatin1String("-shm")};
}

// Whether an open file is one of those files under another name (a hard link).
bool mesmoArquivoQueAlgum(const struct stat& aberto, const QStringList& arquivos) {
    return std::any_of(arquivos.cbegin(), arquivos.cend(), [&](const QString& arquivo) {
        struct stat outro {};
        return ::stat(QFile::encodeName(arquivo).constData(), &outro) == 0 && outro.st_dev == aberto.st_dev &&
               outro.st_ino == aberto.st_ino;
    });
}

// A file, or a device the file system opens (parallel, serial and USB printer ports, FIFOs).
// Nothing here may wait without a bound: a printer that hangs would otherwise hold the label run,
// and with it the line, for ever. So the port is opened without waiting (a FIFO without a reader
// fails at once, a serial line without carrier opens anyway) and every write waits for room at most
// until kTempoEscritaDispositivoMs after the first. Unbuffered: a device that refuses the bytes fails
// the write, not a later close.
class TConexaoArquivo final : public TConexaoPorta {
public:
    // `criar`: a path that does not exist becomes a file. The device a Windows name stands for is
    // never created: one that is not there fails. An empty path stands for nothing and fails.
    TConexaoArquivo(const QString& caminho, Codificacao codificar, bool criar)
        : m_caminho(caminho), m_codificar(codificar), m_criar(criar) {}
    ~TConexaoArquivo() override { fechar(); }
    TConexaoArquivo(const TConexaoArquivo&) = delete;
    TConexaoArquivo& operator=(const TConexaoArquivo&) = delete;

    bool abrir() override {
        if (m_caminho.isEmpty())
            return false;
        // The plant database's own files are refused by name before anything is opened: a journal
        // that is not there at this moment must not be created as a label file either.
        const QStringList banco = arquivosDoBancoDaPlanta();
        if (banco.contains(caminhoResolvido(m_caminho)))
            return false;
        // A file gets each label after the last one, never in place of what it holds.
        const int modo = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        m_fd = abre(m_caminho, modo | O_NOFOLLOW | (m_criar ? O_CREAT : 0));
        // A link is followed to a device or a FIFO only (a udev name of a serial printer), never to
        // a file, and a dangling one does not create what it points at.
        const bool link = m_fd < 0 && errno == ELOOP;
        if (link)
            m_fd = abre(m_caminho, modo);
        if (m_fd < 0)
            return false;
        struct stat aberto {};
        if (::fstat(m_fd, &aberto) != 0 ||
            (S_ISREG(aberto.st_mode) && (link || mesmoArquivoQueAlgum(aberto, banco)))) {
            ::close(std::exchange(m_fd, -1));
            return false;
        }
        // A serial line's driver would turn each LF into CR LF by default: a label goes out as it is.
        termios terminal{};
        if (::isatty(m_fd) && ::tcgetattr(m_fd, &terminal) == 0 && (terminal.c_oflag & OPOST)) {
            terminal.c_oflag &= ~tcflag_t(OPOST);
            if (::tcsetattr(m_fd, TCSANOW, &terminal) != 0)
                return false;
        }
        return true;
    }
    bool escrever(const QString& texto) override {
        const QByteArray bytes = m_codificar(texto);
        const TSigpipeRetido semSigpipe;
        const QDeadlineTimer prazo(kTempoEscritaDispositivoMs);
        qsizetype escritos = 0;
        while (escritos < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + escritos, size_t(bytes.size() - escritos));
            if (n > 0) {
                escritos += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            // The printer takes nothing more now: wait for room, within the bound. A reader that went
            // away or a device error wakes the wait, and the next write reports it.
            pollfd espera{m_fd, POLLOUT, 0};
            const qint64 restante = prazo.remainingTime();
            if (restante <= 0)
                return false;
            if (::poll(&espera, 1, int(restante)) == 0)
                return false;
        }
        // Accepted is not sent: a serial line holds the bytes in its queue, and a USB printer's
        // driver has the last transfer still going, which a close would cut short. The label is
        // out once they are gone, within the same bound.
        if (!esvaziado(prazo)) {
            m_descartar = true;
            return false;
        }
        return true;
    }
    bool fechar() override {
        if (m_fd < 0)
            return true;
        // What a hung serial printer did not take is dropped, so that the close does not wait for it.
        if (m_descartar && ::isatty(m_fd))
            ::tcflush(m_fd, TCOFLUSH);
        // The descriptor is gone after close whatever it answers; a failure may mean lost bytes.
        return ::close(std::exchange(m_fd, -1)) == 0;
    }

private:
    static int abre(const QString& caminho, int modo) {
        const QByteArray nome = QFile::encodeName(caminho);
        int fd;
        do
            fd = ::open(nome.constData(), modo, 0666);
        while (fd < 0 && errno == EINTR);
        return fd;
    }

    // Waits until a device has sent what it accepted: a terminal's output queue is empty, or any
    // other character device is ready for more (for a USB printer: its last transfer is over).
    bool esvaziado(const QDeadlineTimer& prazo) const {
        // Bytes in a file or a FIFO are there for their reader already.
        struct stat tipo {};
        if (::fstat(m_fd, &tipo) != 0 || !S_ISCHR(tipo.st_mode))
            return true;
        if (::isatty(m_fd)) {
            for (;;) {
                int naFila = 0;
                if (::ioctl(m_fd, TIOCOUTQ, &naFila) != 0 || naFila == 0)
                    return true;
                if (prazo.hasExpired())
                    return false;
                ::usleep(kPassoEsvaziamentoUs);
            }
        }
        pollfd espera{m_fd, POLLOUT, 0};
        int pronto = 0;
        do
            pronto = ::poll(&espera, 1, int(std::max<qint64>(0, prazo.remainingTime())));
        while (pronto < 0 && errno == EINTR);
        return pronto > 0 && (espera.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
    }
    static constexpr useconds_t kPassoEsvaziamentoUs = 5000;

    QString m_caminho;
    Codificacao m_codificar;
    bool m_criar;
    int m_fd = -1;
    bool m_descartar = false;
};

// A spooler queue named the Windows way ("\\server\queue"): the label is one raw job on it. A queue
// the spooler does not have fails the opening.
class TConexaoFila : public TConexaoPorta {
public:
    TConexaoFila(const QString& fila, Codificacao codificar) : m_fila(fila), m_codificar(codificar) {}
    bool abrir() override { return destinoExiste(m_fila.toUtf8()); }
    bool escrever(const QString& texto) override {
        return !enviaTrabalhoBruto(m_fila, kNomeDocumentoBruto, m_codificar(texto));
    }
    bool fechar() override { return true; }

private:
    QString m_fila;
    Codificacao m_codificar;
};

// ---------------------------------------------------------------------------------------------
// The host status of a network label printer

// The most of a status answer that is read: its three strings take about a hundred bytes.
constexpr qsizetype kLimiteRespostaStatus = 256;

struct EstadoImpressora {
    bool semPapel = false;
    bool pausa = false;
    bool cabecaAberta = false;
    bool semFita = false;
};

enum class LeituraStatus { Incompleta, Invalida, Completa };

// The answer to ~HS read so far: three strings, each STX text ETX CR LF. The first string's second
// and third fields are the paper out and pause flags, the second string's third and fourth the head
// open and ribbon out flags; a flag is "0" or "1". The third string is not looked at.
LeituraStatus leRespostaStatus(const QByteArray& resposta, EstadoImpressora& estado) {
    constexpr char stx = '\x02';
    constexpr char etx = '\x03';
    QByteArrayList textos;
    qsizetype i = 0;
    while (textos.size() < 3) {
        if (i == resposta.size())
            return LeituraStatus::Incompleta;
        if (resposta.at(i) != stx)
            return LeituraStatus::Invalida;
        const qsizetype fim = resposta.indexOf(etx, i + 1);
        const QByteArray texto = resposta.mid(i + 1, fim < 0 ? -1 : fim - i - 1);
        if (texto.contains(stx))
            return LeituraStatus::Invalida;
        if (fim < 0)
            return LeituraStatus::Incompleta;
        const QByteArray fimDeLinha = resposta.mid(fim + 1, 2);
        if (!QByteArrayLiteral("\r\n").startsWith(fimDeLinha))
            return LeituraStatus::Invalida;
        if (fimDeLinha.size() < 2)
            return LeituraStatus::Incompleta;
        textos.append(texto);
        i = fim + 3;
    }
    if (i != resposta.size())
        return LeituraStatus::Invalida; // nothing was asked for after the third string
    const QByteArrayList primeiro = textos.at(0).split(',');
    const QByteArrayList segundo = textos.at(1).split(',');
    if (primeiro.size() < 12 || segundo.size() < 11)
        return LeituraStatus::Invalida;
    const auto sinal = [](const QByteArray& campo, bool& valor) {
        const QByteArray texto = campo.trimmed();
        valor = texto == "1";
        return valor || texto == "0";
    };
    const bool legivel = sinal(primeiro.at(1), estado.semPapel) && sinal(primeiro.at(2), estado.pausa) &&
                         sinal(segundo.at(2), estado.cabecaAberta) && sinal(segundo.at(3), estado.semFita);
    return legivel ? LeituraStatus::Completa : LeituraStatus::Invalida;
}

// What keeps the printer from printing, for the operator; empty when nothing does.
QString defeitosDaImpressora(const EstadoImpressora& estado) {
    QStringList defeitos;
    if (estado.semPapel)
        defeitos << tr("Impressora sem papel");
    if (estado.cabecaAberta)
        defeitos << tr("Cabeça da impressora aberta");
    if (estado.semFita)
        defeitos << tr("Impressora sem fita");
    if (estado.pausa)
        defeitos << tr("Impressora em pausa");
    return defeitos.join(QStringLiteral(", "));
}

// A printer that gave no readable answer to the status query (an older one) is not asked again
// for a while.
constexpr qint64 kReconsultaSilenciosaMs = 10 * 60 * 1000;

// Where a network printer is, as its status is kept: "host:port".
QString enderecoDaImpressora(const QUrl& url) {
    return QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

bool urlDeImpressoraValida(const QUrl& url) {
    const int numero = url.port(0);
    return url.isValid() && !url.host().isEmpty() && numero > 0 && numero <= 65535;
}

// How a status query ended.
struct RespostaStatus {
    enum class Tipo { Respondeu, SemResposta, Inalcancavel } tipo;
    EstadoImpressora estado;
};

// The step of every wait of a query in the background, so that the query ends soon once asked to.
constexpr int kPassoConsultaMs = 50;

// Asks the printer for its host status on `socket`, a connection of its own: ~HS, then its answer
// within `esperaMs`. The printer is not sent anything else on it. `parar` ends the query early (as
// if the printer had not been reached). The caller closes the connection once the answer is kept,
// so that whoever sees it closed finds the answer in force.
RespostaStatus perguntaEstado(QTcpSocket& socket, const QUrl& url, int esperaMs,
                              const std::atomic<bool>& parar) {
    using T = RespostaStatus::Tipo;
    const auto aguarda = [&](const QDeadlineTimer& prazo, const auto& passo) {
        // A connection that failed or was closed answers every wait at once: nothing more comes.
        while (!parar && !prazo.hasExpired() && socket.state() != QAbstractSocket::UnconnectedState)
            if (passo(int(std::clamp<qint64>(prazo.remainingTime(), 0, kPassoConsultaMs))))
                return true;
        return false;
    };
    socket.setReadBufferSize(kLimiteRespostaStatus);
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!aguarda(QDeadlineTimer(kTempoConexaoRedeMs), [&](int ms) { return socket.waitForConnected(ms); }))
        return {T::Inalcancavel, {}};
    const QDeadlineTimer prazo(esperaMs);
    socket.write(QByteArrayLiteral("~HS"));
    QByteArray resposta;
    RespostaStatus lida{T::SemResposta, {}};
    while (socket.bytesToWrite() > 0)
        if (!aguarda(prazo, [&](int ms) { return socket.waitForBytesWritten(ms); }))
            return lida;
    for (bool fim = false; !fim;) {
        resposta += socket.read(kLimiteRespostaStatus - resposta.size());
        switch (leRespostaStatus(resposta, lida.estado)) {
        case LeituraStatus::Completa:
            lida.tipo = T::Respondeu;
            fim = true;
            break;
        case LeituraStatus::Invalida:
            fim = true;
            break;
        case LeituraStatus::Incompleta:
            fim = resposta.size() >= kLimiteRespostaStatus ||
                  (socket.bytesAvailable() == 0 &&
                   (socket.state() != QAbstractSocket::ConnectedState ||
                    !aguarda(prazo, [&](int ms) { return socket.waitForReadyRead(ms); })));
            break;
        }
    }
    return lida;
}

// What the station knows of its network printers' status: each one's last answer, refreshed in the
// background after each label, so that a label never waits for a printer to answer. The label that
// finds a last answer naming faults is refused with them (and the answer asked again); a printer
// that never answered, or whose last query got no readable answer, gets its labels unchecked. One
// that gives no readable answer is not asked again for 10 minutes and is told to the log once per
// address: an older printer that does not know the query is spared its connections.
class TEstadosImpressoras {
public:
    static TEstadosImpressoras& todas() {
        static TEstadosImpressoras estados;
        return estados;
    }
    ~TEstadosImpressoras() {
        {
            std::lock_guard trava(m_mutex);
            m_parar = true;
        }
        m_pedido.notify_all();
        if (m_consultas.joinable())
            m_consultas.join();
    }
    TEstadosImpressoras(const TEstadosImpressoras&) = delete;
    TEstadosImpressoras& operator=(const TEstadosImpressoras&) = delete;

    // What keeps the printer from printing by its last answer; empty when nothing does or it gave
    // none. Never waits for the printer.
    QString defeitos(const QUrl& url) {
        std::lock_guard trava(m_mutex);
        const auto conhecida = m_impressoras.constFind(enderecoDaImpressora(url));
        return conhecida != m_impressoras.cend() && conhecida->ultimo
                   ? defeitosDaImpressora(*conhecida->ultimo)
                   : QString();
    }

    // Asks the printer again on the thread of the queries, unless it is being asked already or was
    // silent lately. Returns at once.
    void renova(const QUrl& url) {
        std::lock_guard trava(m_mutex);
        Impressora& impressora = m_impressoras[enderecoDaImpressora(url)];
        if (m_parar || impressora.pedida || poupada(impressora))
            return;
        impressora.pedida = true;
        m_fila.push_back(url);
        if (!m_consultas.joinable())
            m_consultas = std::thread([this] { consulta(); });
        m_pedido.notify_one();
    }

    // Asks the printer now, on the caller's thread, and keeps its answer.
    bool consultaAgora(const QUrl& url, int esperaMs) {
        const std::atomic<bool> nunca{false};
        QTcpSocket socket;
        return registra(url, esperaMs, perguntaEstado(socket, url, esperaMs, nunca));
    }

private:
    TEstadosImpressoras() = default;

    struct Impressora {
        std::optional<EstadoImpressora> ultimo; // its last readable answer
        bool pedida = false;                    // a query is queued or under way
        qint64 silenciosaDesde = -1;            // when a query last got no readable answer
        bool avisada = false;                   // the log has told of its silence
    };

    static bool poupada(const Impressora& impressora) {
        return impressora.silenciosaDesde >= 0 &&
               QDateTime::currentMSecsSinceEpoch() - impressora.silenciosaDesde < kReconsultaSilenciosaMs;
    }

    bool registra(const QUrl& url, int esperaMs, const RespostaStatus& resposta) {
        const QString endereco = enderecoDaImpressora(url);
        bool avisar = false;
        {
            std::lock_guard trava(m_mutex);
            Impressora& impressora = m_impressoras[endereco];
            impressora.pedida = false;
            switch (resposta.tipo) {
            case RespostaStatus::Tipo::Respondeu:
                impressora.ultimo = resposta.estado;
                impressora.silenciosaDesde = -1;
                break;
            case RespostaStatus::Tipo::SemResposta:
                impressora.ultimo.reset();
                impressora.silenciosaDesde = QDateTime::currentMSecsSinceEpoch();
                avisar = !std::exchange(impressora.avisada, true);
                break;
            case RespostaStatus::Tipo::Inalcancavel:
                break; // a printer that is off says nothing of its paper: its last answer stands
            }
        }
        if (avisar)
            qCWarning(lcImpressora).noquote()
                << "printer" << endereco << "gave no readable answer to the status query within" << esperaMs
                << "ms; its labels are sent without a status check (asked again every 10 minutes)";
        return resposta.tipo == RespostaStatus::Tipo::Respondeu;
    }

    void consulta() {
        std::unique_lock trava(m_mutex);
        for (;;) {
            m_pedido.wait(trava, [&] { return m_parar || !m_fila.empty(); });
            if (m_parar)
                return;
            const QUrl url = m_fila.front();
            m_fila.pop_front();
            trava.unlock();
            const int espera = TempoStatusRedeMs();
            {
                QTcpSocket socket;
                const RespostaStatus resposta = perguntaEstado(socket, url, espera, m_parar);
                if (!m_parar)
                    registra(url, espera, resposta);
                socket.abort(); // nothing was printed on it: what is left unread may go
            }
            trava.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_pedido;
    QHash<QString, Impressora> m_impressoras;
    std::deque<QUrl> m_fila;
    std::atomic<bool> m_parar{false};
    std::thread m_consultas;
};

// Whether a label is ZPL: it holds a label format's start (^XA, commands in any letter case). Only
// such a label makes the printer be asked its status: a printer of another language (the plain
// records of the record-and-field layouts) would print the query's bytes as text on its label.
bool etiquetaZpl(const QString& texto) {
    return texto.contains(QLatin1String("^XA"), Qt::CaseInsensitive);
}

// A network label printer: "tcp://host:port", the bytes as they are, unless its last status
// answer names faults.
class TConexaoRede : public TConexaoPorta {
public:
    // `perguntarEstado`: the label is ZPL, the language the status query is written in.
    TConexaoRede(const QString& porta, Codificacao codificar, bool perguntarEstado)
        : m_url(porta), m_codificar(codificar),
          m_perguntarEstado(perguntarEstado && urlDeImpressoraValida(m_url) && TempoStatusRedeMs() > 0) {
        // Nothing is read here: a printer that talks on cannot fill the memory.
        m_socket.setReadBufferSize(kLimiteRespostaStatus);
    }
    bool abrir() override {
        if (m_perguntarEstado) {
            m_recusa = TEstadosImpressoras::todas().defeitos(m_url);
            if (!m_recusa.isEmpty()) {
                // Asked again, so that the label that comes after the printer was mended goes out.
                TEstadosImpressoras::todas().renova(m_url);
                return false;
            }
        }
        if (!urlDeImpressoraValida(m_url))
            return false;
        m_socket.connectToHost(m_url.host(), quint16(m_url.port()));
        return m_socket.waitForConnected(kTempoConexaoRedeMs);
    }
    bool escrever(const QString& texto) override {
        const QByteArray bytes = m_codificar(texto);
        if (m_socket.write(bytes) != bytes.size())
            return false;
        const QDeadlineTimer prazo(kTempoEscritaRedeMs);
        while (m_socket.bytesToWrite() > 0)
            if (!m_socket.waitForBytesWritten(int(prazo.remainingTime())))
                return false;
        return true;
    }
    bool fechar() override {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        // Closing with unread bytes (anything the printer said) would reset the connection, and a
        // reset may cost the printer the end of the label.
        descartaRecebido();
        m_socket.disconnectFromHost();
        const bool fechada = m_socket.state() == QAbstractSocket::UnconnectedState ||
                             m_socket.waitForDisconnected(kTempoEscritaRedeMs);
        // The printer is asked once the label's connection is closed: one that takes a connection
        // at a time answers between labels.
        if (m_perguntarEstado)
            TEstadosImpressoras::todas().renova(m_url);
        return fechada;
    }
    QString recusa() const override { return m_recusa; }

private:
    // What the printer sent and nobody reads, within a bound: a printer that talks on is let be.
    void descartaRecebido() {
        for (int i = 0; i < 16 && (m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(0)); ++i)
            m_socket.skip(m_socket.bytesAvailable());
    }

    QUrl m_url;
    Codificacao m_codificar;
    bool m_perguntarEstado;
    QTcpSocket m_socket;
    QString m_recusa;
};

// The printer text device: the text printed as page content on the current printer, in a fixed
// pitch font, one printed line per line of the text, as many pages as it takes.
class TDispositivoTexto : public TConexaoPorta {
public:
    bool abrir() override {
        const QString impressora = ImpressoraAtual();
        if (impressora.isEmpty())
            return false;
        m_impressora = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_impressora->setPrinterName(impressora);
        if (!m_impressora->isValid() || m_impressora->printerName() != impressora)
            return false;
        m_impressora->setDocName(QStringLiteral("Etiqueta"));
        if (!m_pintor.begin(m_impressora.get()))
            return false;
        QFont fonte(QStringLiteral("Monospace"), 10);
        fonte.setStyleHint(QFont::TypeWriter);
        m_pintor.setFont(fonte);
        return true;
    }
    bool escrever(const QString& texto) override {
        static const QRegularExpression fimDeLinha(QStringLiteral("\r\n|\r|\n"));
        const QFontMetricsF medidas(m_pintor.font(), m_impressora.get());
        const qreal alturaPagina = m_impressora->pageRect(QPrinter::DevicePixel).height();
        qreal topo = 0;
        for (const QString& linha : texto.split(fimDeLinha)) {
            if (topo + medidas.height() > alturaPagina && topo > 0) {
                if (!m_impressora->newPage())
                    return false;
                topo = 0;
            }
            m_pintor.drawText(QPointF(0, topo + medidas.ascent()), linha);
            topo += medidas.lineSpacing();
        }
        return true;
    }
    bool fechar() override {
        if (!m_pintor.isActive())
            return true;
        // Ending the painting hands the document to the spooler.
        return m_pintor.end() && m_impressora->printerState() != QPrinter::Error;
    }

private:
    std::unique_ptr<QPrinter> m_impressora;
    QPainter m_pintor;
};

// The n-th of an order of devices; empty (nothing) beyond it.
QString dispositivoDaOrdem(const QStringList& ordem, int numero) {
    return numero >= 1 && numero <= ordem.size() ? ordem.at(numero - 1) : QString();
}

// Where a Windows port name leads on this machine (see the header): a device, or a spooler queue.
// A device with an empty path: a Windows name that stands for nothing here.
struct DestinoWindows {
    enum class Tipo { Dispositivo, Fila } tipo;
    QString alvo;
};

std::optional<DestinoWindows> destinoWindows(const QString& porta) {
    using T = DestinoWindows::Tipo;
    // "\\server\queue" (or with forward slashes, "//server/queue"): a queue of the spooler.
    static const QRegularExpression compartilhamento(
        QStringLiteral(R"(^(?:\\\\|//)([^\\/]+)[\\/]([^\\/]+)[\\/]?$)"));
    const QLatin1String espacoDispositivos("\\\\.\\"); // "\\.\COM2": the device COM2
    QString nome = porta.trimmed();
    const bool unc = nome.startsWith(QLatin1String("\\\\"));
    if (nome.startsWith(espacoDispositivos)) {
        nome.remove(0, espacoDispositivos.size());
    } else if (const QRegularExpressionMatch m = compartilhamento.match(nome); m.hasMatch()) {
        return DestinoWindows{T::Fila, m.captured(2)};
    } else if (unc) {
        return DestinoWindows{T::Dispositivo, QString()}; // "\\server" alone, a folder of a share
    }

    const QStringList serial = peripherals::OrdemSondagemPortas();
    const QStringList paralelas = OrdemPortasParalelas();
    if (const auto numero = peripherals::NumeroDaPortaPlanta(nome, QLatin1String("COM")))
        return DestinoWindows{T::Dispositivo, dispositivoDaOrdem(serial, *numero)};
    if (const auto numero = peripherals::NumeroDaPortaPlanta(nome, QLatin1String("LPT")))
        return DestinoWindows{T::Dispositivo, dispositivoDaOrdem(paralelas, *numero)};
    if (nome.endsWith(QLatin1Char(':')))
        nome.chop(1);
    nome = nome.toUpper();
    if (nome == QLatin1String("PRN"))
        return DestinoWindows{T::Dispositivo, dispositivoDaOrdem(paralelas, 1)};
    if (nome == QLatin1String("AUX"))
        return DestinoWindows{T::Dispositivo, dispositivoDaOrdem(serial, 1)};
    if (nome == QLatin1String("NUL"))
        return DestinoWindows{T::Dispositivo, QStringLiteral("/dev/null")};
    if (unc || nome == QLatin1String("CON"))
        return DestinoWindows{T::Dispositivo, QString()};
    return std::nullopt;
}

// `texto`: what the label will carry, which says whether a network printer is asked its status.
std::unique_ptr<TConexaoPorta> conexaoDaPorta(const QString& porta, bool dispositivoTexto,
                                              Codificacao codificar, const QString& texto) {
    if (dispositivoTexto)
        return std::make_unique<TDispositivoTexto>();
    if (porta.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive))
        return std::make_unique<TConexaoRede>(porta, codificar, etiquetaZpl(texto));
    if (const std::optional<DestinoWindows> windows = destinoWindows(porta)) {
        if (windows->tipo == DestinoWindows::Tipo::Fila)
            return std::make_unique<TConexaoFila>(windows->alvo, codificar);
        return std::make_unique<TConexaoArquivo>(windows->alvo, codificar, false);
    }
    // A device that is not there (a printer unplugged) is a printer that cannot be opened, not a
    // file to create among the devices.
    const bool dispositivo = QDir::cleanPath(porta).startsWith(QLatin1String("/dev/"));
    return std::make_unique<TConexaoArquivo>(porta, codificar, !dispositivo);
}

} // namespace

bool ConsultaEstadoImpressoraRede(const QString& porta) {
    const QUrl url(porta);
    const int espera = TempoStatusRedeMs();
    return porta.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive) && urlDeImpressoraValida(url) &&
           espera > 0 && TEstadosImpressoras::todas().consultaAgora(url, espera);
}

int TempoStatusRedeMs() {
    bool ok = false;
    const int valor = qEnvironmentVariableIntValue("STATION_PRINTER_STATUS_MS", &ok);
    return ok && valor >= 0 ? valor : kTempoStatusRedeMs;
}

QStringList OrdemPortasParalelas() {
    QStringList padrao;
    for (int i = 0; i < 4; ++i)
        padrao << QStringLiteral("/dev/lp%1").arg(i);
    for (int i = 0; i < 16; ++i)
        padrao << QStringLiteral("/dev/usb/lp%1").arg(i);
    return peripherals::OrdemDispositivos("STATION_PARALLEL_DEVICES", padrao);
}

QString ImpressoraAtual() {
    {
        std::lock_guard trava(g_impressoraMutex);
        if (!g_impressoraEscolhida.isEmpty())
            return g_impressoraEscolhida;
    }
    return TDestinos().padrao();
}

namespace {

// A label the printer refused, with the faults it named.
QString mensagemRecusa(const QString& recusa, const QString& porta) {
    return tr("%1 - etiqueta não enviada para a porta %2").arg(recusa, porta);
}

// EnviaImpressoraDireta with its outcome: true when the spooler took the job.
bool enviaDireta(const QString& fragmento, const QString& texto) {
    const QString procurado = fragmento.toUpper();
    for (const QString& nome : TDestinos().nomes()) {
        if (nome.toUpper().contains(procurado)) {
            std::lock_guard trava(g_impressoraMutex);
            g_impressoraEscolhida = nome;
            break;
        }
    }
    return !enviaTrabalhoBruto(ImpressoraAtual(), kNomeDocumentoBruto, texto.toUtf8());
}

} // namespace

void EnviaImpressoraDireta(const QString& fragmento, const QString& texto) {
    enviaDireta(fragmento, texto);
}

void EnviaPorta(const QString& texto, const QString& porta) {
    if (common::trimBlanksAndControls(texto).isEmpty())
        return;
    bool enviado = false;
    QString recusa;
    try {
        // A label the spooler did not take is not printed: the port's error, not silence.
        if (portaGenerica(porta)) {
            if (enviaDireta(QStringLiteral("Generic"), texto))
                return;
            throw ErroEtiqueta(porta);
        }
        const auto conexao = conexaoDaPorta(porta, porta == QLatin1String("TSPRN"), &utf8, texto);
        enviado = conexao->abrir() && conexao->escrever(texto + kFimDeLinha);
        recusa = conexao->recusa();
        enviado = conexao->fechar() && enviado;
    } catch (const std::exception&) {
        enviado = false;
    }
    if (!enviado && !recusa.isEmpty())
        throw ErroEtiqueta(mensagemRecusa(recusa, porta));
    if (!enviado)
        throw ErroEtiqueta(tr("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta));
}

int TExecucaoEtiqueta::ImprimeArquivoPorta(const QString& arquivo, const QString& porta) {
    disparaSomErro = false;
    const QFileInfo informacao(arquivo);
    if (!informacao.exists())
        return 1;

    bool falhou = false;
    const auto problema = [&](const QString& texto) {
        mostraProblema(texto, 20);
        falhou = true;
    };

    // The file's lines joined with nothing between them: the port gets the label as one line.
    QString texto;
    if (!informacao.isFile()) {
        problema(tr("Problemas ao acessar o arquivo de impressão \"%1\"!").arg(arquivo));
    } else {
        QFile entrada(arquivo);
        QByteArray conteudo;
        if (entrada.open(QIODevice::ReadOnly))
            conteudo = entrada.readAll();
        if (!entrada.isOpen() || entrada.error() != QFileDevice::NoError)
            problema(tr("Problemas ao ler o arquivo de impressão \"%1\"!").arg(arquivo));
        texto = common::fromCodePage1252(conteudo);
        texto.remove(QLatin1Char('\r'));
        texto.remove(QLatin1Char('\n'));
    }

    if (!texto.isEmpty()) {
        try {
            if (portaGenerica(porta)) {
                if (!enviaDireta(porta, texto))
                    problema(tr("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta));
            } else {
                const bool dispositivoTexto =
                    porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN");
                const auto conexao = conexaoDaPorta(porta, dispositivoTexto, &common::toCodePage1252, texto);
                if (!conexao->abrir()) {
                    const QString recusa = conexao->recusa();
                    problema(recusa.isEmpty() ? tr("Problemas ao abrir a porta %1 da impressora !").arg(porta)
                                              : mensagemRecusa(recusa, porta));
                } else {
                    if (!conexao->escrever(texto + kFimDeLinha))
                        problema(tr("Problemas ao enviar dados para a impressora !"));
                    if (!conexao->fechar())
                        problema(tr("Problemas ao fechar a conexão com a impressora !"));
                }
            }
        } catch (const std::exception&) {
            problema(tr("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta));
        }
    }

    disparaSomErro = falhou;
    return falhou ? 1 : 0;
}

int TExecucaoEtiqueta::ImprimeArquivoSpool(const QString& arquivo, const QString& impressora) {
    const QString destino = impressora.isEmpty() ? ImpressoraAtual() : impressora;

    // The file goes to the spooler byte for byte, line ends included.
    std::optional<QByteArray> dados;
    QFile entrada(arquivo);
    if (entrada.open(QIODevice::ReadOnly)) {
        dados = entrada.readAll();
        if (entrada.error() != QFileDevice::NoError)
            dados.reset();
    }

    const std::optional<FalhaSpool> falha =
        enviaTrabalhoBruto(destino, QFileInfo(arquivo).fileName(), dados, entrada.errorString());
    if (!falha)
        return 0;

    const QString codigo = falha->descricao.isEmpty()
                               ? QString::number(falha->codigo)
                               : QStringLiteral("%1 (%2)").arg(falha->codigo).arg(falha->descricao);
    QString mensagem;
    switch (falha->etapa) {
    case EtapaSpool::Abrir:
        mensagem =
            tr("Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
               "impressão diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!");
        break;
    case EtapaSpool::Adicionar:
        mensagem =
            tr("Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => %1")
                .arg(codigo);
        break;
    case EtapaSpool::Transferir:
        mensagem = tr("Problemas ao transferir dados da impressão para fila de Impressão!\r\rCódigo Técnico "
                      "do Erro => %1")
                       .arg(codigo);
        break;
    case EtapaSpool::Escalonar:
        mensagem =
            tr("Problemas ao escalonar impressão na fila de Impressão!\r\rCódigo Técnico do Erro => %1")
                .arg(codigo);
        break;
    }
    mostraProblema(mensagem, 9);
    return falha->codigo;
}

} // namespace labels
