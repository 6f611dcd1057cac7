#include "peripherals/serial_ports.h"

#include "db/query.h"
#include "module/database_services.h"
#include "peripherals/packet_splitter.h"
#include "peripherals/text_helpers.h"

#include <QApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QMessageBox>
#include <QSerialPort>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <array>
#include <span>

namespace peripherals {

namespace {

using P = TParidadePeriferico;
using C = TControleFluxo;

const QString kArquivoPorta = QStringLiteral("PORT.INI");
// The client's destination, kept on the socket for the check that follows its opening: a socket
// that failed to connect no longer reports its peer's port.
constexpr const char* kDestino = "destinoBalanca";

constexpr std::array kVelocidadesBalanca{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                         19200, 38400, 56000, 57600, 115200, 128000, 256000};
constexpr std::array kVelocidadesLeitor{2400, 4800, 9600, 14400, 19200, 38400};

struct ConfiguracaoSerial {
    QString porta;
    int velocidade = 0;
    int bitsDados = 0;
    double bitsParada = 0;
    P paridade = P::ppNenhum;
    C controleFluxo = C::cfNenhum;
};

// A rate outside the accepted list, or data bits outside 5 to 8, leave the port's own setting.
void configurar(QSerialPort& porta, const ConfiguracaoSerial& c, std::span<const int> velocidadesAceitas) {
    porta.setPortName(DispositivoDaPorta(c.porta));
    if (std::find(velocidadesAceitas.begin(), velocidadesAceitas.end(), c.velocidade) !=
        velocidadesAceitas.end())
        porta.setBaudRate(c.velocidade);
    if (c.bitsDados >= 5 && c.bitsDados <= 8)
        porta.setDataBits(static_cast<QSerialPort::DataBits>(c.bitsDados));
    if (c.bitsParada == 1)
        porta.setStopBits(QSerialPort::OneStop);
    else if (c.bitsParada == 1.5)
        porta.setStopBits(QSerialPort::OneAndHalfStop);
    else
        porta.setStopBits(QSerialPort::TwoStop); // 2, or 0 from an empty column
    switch (c.paridade) {
    case P::ppNenhum:
        porta.setParity(QSerialPort::NoParity);
        break;
    case P::ppPar:
        porta.setParity(QSerialPort::EvenParity);
        break;
    case P::ppImpar:
        porta.setParity(QSerialPort::OddParity);
        break;
    case P::ppMarca:
        porta.setParity(QSerialPort::MarkParity);
        break;
    case P::ppEspaco:
        porta.setParity(QSerialPort::SpaceParity);
        break;
    }
    switch (c.controleFluxo) {
    case C::cfNenhum:
        porta.setFlowControl(QSerialPort::NoFlowControl);
        break;
    case C::cfHardware:
        porta.setFlowControl(QSerialPort::HardwareControl);
        break;
    case C::cfSoftware:
        porta.setFlowControl(QSerialPort::SoftwareControl);
        break;
    }
}

// The device a QSerialPort stands on (it reports names under /dev without that folder).
QString dispositivo(const QSerialPort& porta) {
    const QString nome = porta.portName();
    return nome.isEmpty() || nome.startsWith(QLatin1Char('/')) ? nome : QStringLiteral("/dev/") + nome;
}

// Texts of this namespace are filed under its name in the translation files.
QString tr(const char* texto) {
    return QCoreApplication::translate("peripherals", texto);
}

// Opens a port known to be present, with both buffers cleared. A port that vanished or was taken
// since it was looked at is reported like an absent one and left closed.
bool abrir(QSerialPort& porta, const QString& nome) {
    if (porta.open(QIODevice::ReadWrite)) {
        porta.clear(QSerialPort::AllDirections);
        return true;
    }
    porta.close();
    AvisarPortaIndisponivel(nome);
    return false;
}

QString textoBitsParada(QSerialPort::StopBits bits) {
    switch (bits) {
    case QSerialPort::OneStop:
        return QStringLiteral("1");
    case QSerialPort::OneAndHalfStop:
        return QStringLiteral("1.5");
    case QSerialPort::TwoStop:
        break;
    }
    return QStringLiteral("2");
}

P paridadeDaPorta(QSerialPort::Parity paridade) {
    switch (paridade) {
    case QSerialPort::EvenParity:
        return P::ppPar;
    case QSerialPort::OddParity:
        return P::ppImpar;
    case QSerialPort::MarkParity:
        return P::ppMarca;
    case QSerialPort::SpaceParity:
        return P::ppEspaco;
    case QSerialPort::NoParity:
        break;
    }
    return P::ppNenhum;
}

C controleDaPorta(QSerialPort::FlowControl controle) {
    switch (controle) {
    case QSerialPort::HardwareControl:
        return C::cfHardware;
    case QSerialPort::SoftwareControl:
        return C::cfSoftware;
    case QSerialPort::NoFlowControl:
        break;
    }
    return C::cfNenhum;
}

// Empty when the work directory is wanted and none can be had: such a file is neither read nor written.
QString caminhoArquivo(const QString& diretorio, const QString& arquivo) {
    QString pasta = diretorio.trimmed().isEmpty() ? DiretorioTrabalho() : diretorio;
    if (pasta.isEmpty())
        return QString();
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta.append(QLatin1Char('/'));
    return pasta + arquivo;
}

const QString kGrupo = QStringLiteral("PortaSerial");

} // namespace

void MostrarAviso(const QString& titulo, const QString& texto) {
    // A carriage return is the line break of these messages.
    QString exibido = texto;
    exibido.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s", qPrintable(exibido)); // no windows in this program
        return;
    }
    QMessageBox caixa(QMessageBox::Warning, titulo, exibido, QMessageBox::Ok);
    caixa.setObjectName(QStringLiteral("AvisoPeriferico"));
    caixa.exec();
}

void Advertencia(const QString& texto) {
    MostrarAviso(tr(".:: Advertência ::."), texto);
}

void AvisarPortaIndisponivel(const QString& porta) {
    Advertencia(tr("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.").arg(porta));
}

std::optional<int> NumeroDaPortaPlanta(const QString& porta, QLatin1String prefixo) {
    QString nome = porta.trimmed();
    if (!nome.startsWith(prefixo, Qt::CaseInsensitive))
        return std::nullopt;
    nome.remove(0, prefixo.size());
    if (nome.endsWith(QLatin1Char(':')))
        nome.chop(1);
    // A handful of digits at most: a longer run is no port number, and must not overflow.
    if (nome.isEmpty() || nome.size() > 4)
        return std::nullopt;
    for (const QChar c : nome)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return nome.toInt();
}

QStringList OrdemDispositivos(const char* variavel, const QStringList& padrao) {
    const QString configurada = qEnvironmentVariable(variavel);
    if (configurada.trimmed().isEmpty())
        return padrao.mid(0, kPortasSondadas);
    QStringList ordem;
    for (const QString& caminho : configurada.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        ordem << caminho.trimmed();
    return ordem.mid(0, kPortasSondadas);
}

QStringList OrdemSondagemPortas() {
    QStringList padrao;
    for (int i = 0; i < 4; ++i)
        padrao << QStringLiteral("/dev/ttyS%1").arg(i);
    for (int i = 0; i < 8; ++i)
        padrao << QStringLiteral("/dev/ttyUSB%1").arg(i);
    for (int i = 0; i < 8; ++i)
        padrao << QStringLiteral("/dev/ttyACM%1").arg(i);
    return OrdemDispositivos("STATION_SERIAL_DEVICES", padrao);
}

QString DispositivoDaPorta(const QString& porta) {
    const std::optional<int> numero = NumeroDaPortaPlanta(porta, QLatin1String("COM"));
    if (!numero)
        return porta;
    const QStringList ordem = OrdemSondagemPortas();
    return *numero >= 1 && *numero <= ordem.size() ? ordem.at(*numero - 1) : porta;
}

bool PortaSerialExiste(const QString& porta) {
    const QString caminho = DispositivoDaPorta(porta);
    if (caminho.trimmed().isEmpty())
        return false;
    // QSerialPort opens exclusively (lock file and exclusive mode), so a device that anyone holds,
    // this program included, fails here as it should.
    QSerialPort sonda;
    sonda.setPortName(caminho);
    const bool aberta = sonda.open(QIODevice::ReadWrite);
    sonda.close();
    return aberta;
}

bool ConectarPeriferico(QObject* dispositivo, const TParametrizacaoPeriferico& p) {
    DiretorioTrabalho();
    DesconectarPeriferico(dispositivo);
    if (auto* porta = qobject_cast<QSerialPort*>(dispositivo)) {
        if (p.Parametrizado)
            configurar(
                *porta,
                {p.PortaComunicacao, p.BitsSegundos, p.BitsDados, p.BitsParada, p.Paridade, p.ControleFluxo},
                kVelocidadesBalanca);
        else
            CarregarConfiguracaoPorta(porta, QString(), kArquivoPorta);
        if (p.PortaComunicacao.isEmpty())
            return false;
        if (!PortaSerialExiste(p.PortaComunicacao)) {
            AvisarPortaIndisponivel(p.PortaComunicacao);
            return false;
        }
        return abrir(*porta, p.PortaComunicacao);
    }
    if (auto* cliente = qobject_cast<QTcpSocket*>(dispositivo)) {
        QString erro;
        if (!AbrirConexaoCliente(cliente, p.balancaIP, p.balancaIpPorta, &erro))
            Advertencia(tr("Não foi possível abrir a porta de comunicação \"%1:%2\r%3")
                            .arg(p.balancaIP, QString::number(p.balancaIpPorta), erro));
        return false;
    }
    Advertencia(tr("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));
    return false;
}

bool AbrirConexaoCliente(QTcpSocket* cliente, const QString& host, qint64 porta, QString* erro) {
    if (!cliente)
        return false;
    cliente->disconnectFromHost();
    cliente->abort();
    QThread::msleep(250); // lets the equipment see the old connection go before the new one
    cliente->setProperty(kDestino, QStringLiteral("%1:%2").arg(host).arg(porta));
    QString motivo;
    // A name is looked up here, as the connection is asked for, so that a wrong address is
    // reported now instead of as a connection that never comes.
    if (QHostAddress endereco; !endereco.setAddress(host)) {
        const QHostInfo busca = QHostInfo::fromName(host);
        if (busca.error() != QHostInfo::NoError)
            motivo = busca.errorString();
        else if (busca.addresses().isEmpty())
            motivo = tr("Endereço não encontrado.");
    }
    if (motivo.isEmpty() && (porta <= 0 || porta > 65535))
        motivo = tr("Porta TCP inválida.");
    if (motivo.isEmpty()) {
        cliente->connectToHost(host, static_cast<quint16>(porta));
        if (cliente->state() == QAbstractSocket::UnconnectedState)
            motivo = cliente->errorString();
    }
    if (erro)
        *erro = motivo;
    return motivo.isEmpty();
}

bool ConectarLeitor(QSerialPort* porta, TSeparadorPacotes* separador, TParametrizacaoPeriferico& p) {
    if (!porta)
        return false;
    DiretorioTrabalho();
    DesconectarPeriferico(porta);
    if (!p.Parametrizado) {
        CarregarConfiguracaoPorta(porta, QString(), kArquivoPorta);
        p.PortaComunicacaoLeitor = dispositivo(*porta);
    }
    if (!PortaSerialExiste(p.PortaComunicacaoLeitor)) {
        AvisarPortaIndisponivel(p.PortaComunicacaoLeitor);
        return false;
    }
    if (p.Parametrizado)
        configurar(*porta,
                   {p.PortaComunicacaoLeitor, p.BitsSegundosLeitor, p.BitsDadosLeitor, p.BitsParadaLeitor,
                    p.ParidadeLeitor, p.ControleFluxoLeitor},
                   kVelocidadesLeitor);
    if (separador) {
        separador->setDispositivo(porta);
        separador->setStringInicio(p.StringInicioLeitor);
        separador->setStringFim(p.StringFimLeitor);
    }
    return abrir(*porta, p.PortaComunicacaoLeitor);
}

void DesconectarPeriferico(QObject* dispositivo) {
    if (!dispositivo)
        return;
    // A device is closed on the thread it lives on (the user-interface thread): from the reading
    // thread's stop path the close is queued there, never waited for (the window may be waiting
    // for that very thread), and dropped if the device is gone by then.
    if (dispositivo->thread() != QThread::currentThread()) {
        QMetaObject::invokeMethod(
            dispositivo, [dispositivo] { DesconectarPeriferico(dispositivo); }, Qt::QueuedConnection);
        return;
    }
    if (auto* porta = qobject_cast<QSerialPort*>(dispositivo)) {
        if (!porta->isOpen())
            return;
        GravarConfiguracaoPorta(porta, QString(), kArquivoPorta);
        porta->clear(QSerialPort::AllDirections);
        porta->close();
    } else if (auto* cliente = qobject_cast<QTcpSocket*>(dispositivo)) {
        if (cliente->state() == QAbstractSocket::UnconnectedState)
            return;
        cliente->disconnectFromHost();
        cliente->close();
    } else if (auto* servidor = qobject_cast<QTcpServer*>(dispositivo)) {
        if (!servidor->isListening())
            return;
        for (QTcpSocket* conexao : servidor->findChildren<QTcpSocket*>())
            conexao->disconnectFromHost();
        servidor->close();
    }
}

void GravarConfiguracaoPorta(QSerialPort* porta, const QString& diretorio, const QString& arquivo) {
    const QString caminho = caminhoArquivo(diretorio, arquivo);
    if (!porta || caminho.isEmpty())
        return;
    QSettings ini(caminho, QSettings::IniFormat);
    ini.beginGroup(kGrupo);
    ini.setValue(QStringLiteral("Porta"), dispositivo(*porta));
    ini.setValue(QStringLiteral("Velocidade"), porta->baudRate());
    ini.setValue(QStringLiteral("BitsDados"), static_cast<int>(porta->dataBits()));
    ini.setValue(QStringLiteral("BitsParada"), textoBitsParada(porta->stopBits()));
    ini.setValue(QStringLiteral("Paridade"), TextoDaParidade(paridadeDaPorta(porta->parity())));
    ini.setValue(QStringLiteral("ControleFluxo"),
                 TextoDoControleFluxo(controleDaPorta(porta->flowControl())));
    ini.endGroup();
    ini.sync(); // a file that cannot be written is not the station's concern
}

void CarregarConfiguracaoPorta(QSerialPort* porta, const QString& diretorio, const QString& arquivo) {
    const QString caminho = caminhoArquivo(diretorio, arquivo);
    if (!porta || caminho.isEmpty())
        return;
    QSettings ini(caminho, QSettings::IniFormat);
    ini.beginGroup(kGrupo);
    if (!ini.contains(QStringLiteral("Porta")))
        return; // no settings saved yet: the port keeps its own
    auto lido = [&ini](const char* chave, const QString& atual) {
        return ini.value(QLatin1String(chave), atual).toString();
    };
    ConfiguracaoSerial c;
    c.porta = lido("Porta", dispositivo(*porta));
    // A damaged file never breaks the port: a value that is no number keeps the port's own.
    const auto numero = [](const QString& texto, int atual) {
        bool ok = false;
        const int valor = texto.toInt(&ok);
        return ok && valor > 0 ? valor : atual;
    };
    c.velocidade = numero(lido("Velocidade", QString()), porta->baudRate());
    c.bitsDados = numero(lido("BitsDados", QString()), porta->dataBits());
    c.bitsParada = lido("BitsParada", textoBitsParada(porta->stopBits())).toDouble();
    c.paridade = ParidadeDoTexto(lido("Paridade", TextoDaParidade(paridadeDaPorta(porta->parity()))));
    c.controleFluxo = ControleFluxoDoTexto(
        lido("ControleFluxo", TextoDoControleFluxo(controleDaPorta(porta->flowControl()))));
    // The file holds a rate this port had, whatever it is.
    configurar(*porta, c, std::span<const int>(&c.velocidade, 1));
}

bool VerificarConexaoSocket(QTcpSocket* cliente) {
    if (!cliente)
        return false;
    for (int i = 0; i < 2; ++i) {
        QThread::msleep(300);
        QCoreApplication::processEvents();
    }
    if (cliente->state() == QAbstractSocket::ConnectedState)
        return true;
    QString destino = cliente->property(kDestino).toString();
    if (destino.isEmpty())
        destino = QStringLiteral("%1:%2").arg(cliente->peerName()).arg(cliente->peerPort());
    AvisarPortaIndisponivel(destino);
    return false;
}

QString LerPortaSerial(QSerialPort* porta, const QString& nomePorta) {
    if (!porta)
        return QString();
    porta->close();
    porta->setPortName(DispositivoDaPorta(nomePorta));
    if (!porta->open(QIODevice::ReadWrite))
        return QString();
    QByteArray lido;
    for (int tentativa = 0; tentativa < 31 && lido.isEmpty(); ++tentativa) {
        porta->waitForReadyRead(4);
        lido = porta->read(1024);
    }
    return QString::fromLatin1(lido);
}

void DetectarPortaSerialBalanca(const TParametrizacaoPeriferico& p, QSerialPort* porta) {
    if (p.detectar_porta_serial != 1 || !porta)
        return;
    if (!LerPortaSerial(porta, dispositivo(*porta)).isEmpty())
        return; // the configured port is the scale's
    for (const QString& candidata : OrdemSondagemPortas()) {
        if (LerPortaSerial(porta, candidata).isEmpty())
            continue;
        if (candidata != DispositivoDaPorta(p.PortaComunicacao))
            SalvarPortaSerialBalanca(p, candidata);
        return;
    }
    MostrarAviso(tr("Aviso"), tr("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                 "conectada na Estação de Trabalho!!"));
}

void SalvarPortaSerialBalanca(const TParametrizacaoPeriferico& p, const QString& porta) {
    if (porta.trimmed().isEmpty())
        return;
    db::TQuery q(&shell::Data_Base());
    q.addSql(QStringLiteral(" begin  "));
    q.addSql(QStringLiteral(
        "   zolta_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, "));
    q.addSql(
        QStringLiteral("                                                                   :p_porta); "));
    q.addSql(QStringLiteral(" end; "));
    q.paramByName(QStringLiteral("p_id_parametro_balanca_item"))
        .setAsFloat(p.id_parametro_balanca_item.asFloat());
    q.paramByName(QStringLiteral("p_porta")).setAsString(porta);
    q.execSql();
}

} // namespace peripherals
