#include "station/line_controller.h"

#include "common/code_page.h"
#include "common/conventions.h"
#include "peripherals/serial_ports.h"
#include "records/production_records.h"
#include "station/error_codes.h"
#include "station/station_window.h"
#include "station/supplier_modes.h"

#include <QDeadlineTimer>
#include <cmath>
#include <cstring>

namespace station {

TAquisicaoControlador::TAquisicaoControlador(TThreadLeitura& thread, QString pastaBiblioteca)
    : m_thread(thread), m_pastaBiblioteca(std::move(pastaBiblioteca)) {
    myitemhandle.fill(-1);
}

TAquisicaoControlador::~TAquisicaoControlador() {
    // A run that ended on an error was not disconnected by a stop.
    removerTudo();
}

QByteArray TAquisicaoControlador::primeiros100(const QString& texto) {
    // The library takes single-byte texts of at most 100 characters.
    return common::toCodePage1252(texto.left(100));
}

bool TAquisicaoControlador::configurar() {
    TThreadLeitura& t = m_thread;
    QtdeTagLeitura = 31;

    QString falha;
    if (!m_biblioteca.carregar(m_pastaBiblioteca, &falha)) {
        t.vERRO = ERROR_9994;
        registrarErro(t.vERRO, falha);
        return false;
    }
    try {
        db::TQuery& parametros = t.janela().Q_ParametrosPLC;
        parametros.close();
        parametros.paramByName(QStringLiteral("codigo_empresa"))
            .setValue(t.linhaSelecionada.valor(QStringLiteral("CODIGO_EMPRESA")));
        parametros.paramByName(QStringLiteral("estacao")).setAsString(t.nomeEstacao);
        parametros.open();
        const auto coluna = [&parametros](const char* nome) {
            return parametros.isEmpty() ? QString()
                                        : parametros.fieldByName(QString::fromLatin1(nome)).asString();
        };
        TagServer = coluna("plc_tag_server");
        TagIdent = coluna("plc_tag_identificador");
        TagRead = coluna("plc_tag_read_item1");
        TagWrite = coluna("plc_tag_write_item1");
    } catch (const std::exception& erro) {
        t.vERRO = ERROR_9994;
        registrarErro(t.vERRO, QString::fromUtf8(erro.what()));
        return false;
    }

    if (!ConectaOPC(TagServer))
        return false;
    AdicionaTag(TagWrite, kCanalEscrita);
    AdicionaTag(TagIdent, kCanalIdentificador);
    try {
        for (int n = 0; n <= QtdeTagLeitura; ++n)
            AdicionaTag(TagRead + QStringLiteral("[%1]").arg(n), n);
    } catch (const std::exception& erro) {
        t.vERRO = ERROR_9993;
        registrarErro(t.vERRO, QString::fromUtf8(erro.what()));
    }
    t.Monitoragem(QStringLiteral("Controlador da linha %1: %2 tags registradas")
                      .arg(TagServer)
                      .arg(mynumselecteditems));
    return true;
}

bool TAquisicaoControlador::ConectaOPC(const QString& servidor) {
    std::lock_guard lock(m_chamadas);
    mysvrname = primeiros100(servidor);
    myenablebuf = true;
    mybuffer = 100;
    myrate = 0;
    mydeadband = 0.0f;
    mygroupname.clear();
    myconnectionhandle = m_biblioteca.ConnectOPC(mymachinename.constData(), mysvrname.constData(), -1);
    const QString motivo = myconnectionhandle == -1 ? m_biblioteca.ultimoErro() : QString();
    if (myconnectionhandle != -1)
        mygrouphandle =
            m_biblioteca.AddOPCGroup(myconnectionhandle, mygroupname.constData(), &myrate, &mydeadband);
    if (myconnectionhandle == -1) {
        m_thread.vERRO = ERROR_9995;
        m_thread.Alertar(QStringLiteral("%1 (%2: %3)").arg(ERROR_9995, servidor, motivo));
        if (!m_thread.janela().reinicioAutomatico())
            peripherals::Advertencia(ERROR_9995);
        return false;
    }
    if (mygrouphandle == -1) {
        // The start is given up: nothing of the connection stays behind.
        const QString motivoGrupo = m_biblioteca.ultimoErro();
        m_biblioteca.DisconnectOPC(myconnectionhandle);
        myconnectionhandle = -1;
        m_thread.vERRO = ERROR_9995;
        m_thread.Alertar(QStringLiteral("%1 (%2: %3)").arg(ERROR_9995, servidor, motivoGrupo));
        return false;
    }
    return true;
}

void TAquisicaoControlador::AdicionaTag(const QString& nome, int canal) {
    std::lock_guard lock(m_chamadas);
    ++mynumselecteditems;
    myitemname = primeiros100(nome);
    const int32_t handle = m_biblioteca.AddOPCItem(myconnectionhandle, mygrouphandle, myitemname.constData());
    myitemhandle[static_cast<std::size_t>(canal)] = handle;
    if (handle == -1) {
        m_thread.vERRO = ERROR_9996;
        registrarErro(
            m_thread.vERRO,
            QStringLiteral("%1 (canal %2): %3").arg(nome).arg(canal).arg(m_biblioteca.ultimoErro()));
    }
}

bool TAquisicaoControlador::EscreveTag(int canal, const QString& texto, bool avisarFalha) {
    if (m_thread.vEsteira != kAsuan)
        return false;
    std::lock_guard lock(m_chamadas);
    const int32_t item = myitemhandle[static_cast<std::size_t>(canal)];
    if (myconnectionhandle == -1 || item == -1)
        return false;
    OpcVariant valor{};
    valor.vt = OPC_VT_BSTR;
    const QByteArray bytes = texto.toUtf8().left(OPC_VARIANT_TEXT_CAPACITY - 1);
    std::memcpy(valor.text, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (m_biblioteca.WriteOPCItem(myconnectionhandle, mygrouphandle, item, &valor, 0) == 0)
        return true;
    if (avisarFalha)
        m_thread.Alertar(QStringLiteral("Falha ao escrever \"%1\" na tag do canal %2: %3")
                             .arg(texto)
                             .arg(canal)
                             .arg(m_biblioteca.ultimoErro()));
    return false;
}

QString TAquisicaoControlador::LeTag(int canal) {
    std::lock_guard lock(m_chamadas);
    const int32_t item = myitemhandle[static_cast<std::size_t>(canal)];
    if (myconnectionhandle == -1 || item == -1)
        throw TErroTag(QStringLiteral("canal %1 sem tag registrada").arg(canal).toStdString());
    OpcVariant& valor = myitemdata[static_cast<std::size_t>(canal)];
    int64_t horario = 0;
    int32_t qualidade = 0;
    const int32_t resultado =
        m_biblioteca.ReadOPCItem(myconnectionhandle, mygrouphandle, item, &valor, &horario, &qualidade);
    myquality = qualidade;
    if (resultado != 0)
        throw TErroTag(m_biblioteca.ultimoErro().toStdString());
    return textoDaVariante(valor);
}

QString TAquisicaoControlador::textoDaVariante(const OpcVariant& valor) {
    switch (valor.vt) {
    case OPC_VT_EMPTY:
        return QString();
    case OPC_VT_BSTR:
        return QString::fromUtf8(valor.text, static_cast<qsizetype>(strnlen(valor.text, sizeof valor.text)));
    case OPC_VT_R8:
        return common::numberToText(valor.real);
    case OPC_VT_BOOL:
        // As the platform writes a flag.
        return valor.integer ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return QString::number(valor.integer);
    }
}

bool TAquisicaoControlador::LeTagsJuntas(std::vector<TValorTag>& valores) {
    std::lock_guard lock(m_chamadas);
    if (!m_biblioteca.ReadOPCItems)
        return false;
    std::vector<int> canais{kCanalIdentificador};
    for (int n = 0; n <= QtdeTagLeitura; ++n)
        canais.push_back(n);
    std::vector<int32_t> itens;
    for (const int canal : canais) {
        itens.push_back(myitemhandle[static_cast<std::size_t>(canal)]);
        // A tag that was not registered: each is read on its own, and that one fails where it is.
        if (itens.back() == -1)
            return false;
    }
    if (myconnectionhandle == -1)
        throw TErroTag("sem conexão com o controlador");
    const auto quantidade = static_cast<int32_t>(itens.size());
    std::vector<OpcVariant> lidos(itens.size());
    for (std::size_t i = 0; i < canais.size(); ++i)
        lidos[i] = myitemdata[static_cast<std::size_t>(canais[i])];
    std::vector<int32_t> qualidades(itens.size()), resultados(itens.size());
    if (m_biblioteca.ReadOPCItems(myconnectionhandle, mygrouphandle, quantidade, itens.data(), lidos.data(),
                                  nullptr, qualidades.data(), resultados.data()) != 0)
        throw TErroTag(m_biblioteca.ultimoErro().toStdString());
    valores.clear();
    for (std::size_t i = 0; i < canais.size(); ++i) {
        myitemdata[static_cast<std::size_t>(canais[i])] = lidos[i];
        myquality = qualidades[i];
        if (resultados[i] == 0)
            valores.push_back({textoDaVariante(lidos[i]), QString()});
        else
            valores.push_back({QString(), QStringLiteral("tag do canal %1 sem leitura").arg(canais[i])});
    }
    return true;
}

QString TAquisicaoControlador::ObterLeitura() {
    TThreadLeitura& t = m_thread;
    t.Monitoragem(QStringLiteral("Inicio GetValue"));
    t.Monitoragem(
        QStringLiteral("Info: Aguardando DTR = 1 para inciar leitura da tag's \"GetValue myitemdata99\""));
    if (m_encerrando || t.terminacaoSolicitada())
        return QString();

    QString identificador = QStringLiteral("0");
    try {
        // The station's "available" that did not reach the controller: said again while it waits.
        if (m_disponivelPendente && EscreveTag(kCanalEscrita, QStringLiteral("1"), false)) {
            m_disponivelPendente = false;
            t.Alertar(QStringLiteral("DSR: ") + TagWrite + QStringLiteral(" = 1 (repetido)"));
        }
        identificador = LeTag(kCanalIdentificador);
        if (m_identificadorFalhando) {
            m_identificadorFalhando = false;
            t.Alertar(QStringLiteral("Controlador da linha respondendo novamente"));
            // A controller that restarted lost the station's "available": it is said again.
            t.Aguardando();
        }
    } catch (const TErroTag& erro) {
        // A stop removes the tags under the thread's feet: that is no failure of the line.
        if (m_encerrando || t.terminacaoSolicitada())
            return QString();
        const QString motivo = QString::fromUtf8(erro.what());
        if (m_identificadorFalhando) {
            // The outage is on record already; a failed box per poll would bury the day's records.
            t.Monitoragem(QStringLiteral("Tag DTR ainda sem leitura: ") + motivo);
            const QDeadlineTimer pausa(kPausaFalhaMs);
            while (!pausa.hasExpired() && t.aguardarPasso()) {
            }
            return QString();
        }
        m_identificadorFalhando = true;
        t.vERRO = ERROR_9996;
        t.Alertar(QStringLiteral("%1 (%2)").arg(ERROR_9996, motivo));
    }
    t.Monitoragem(QStringLiteral("Valor DTR = ") + identificador);

    QString leitura;
    if (dtrLevantado(identificador)) {
        try {
            t.Monitoragem(QStringLiteral("Try Balança DATA"));
            // DTR and the data of one moment of the controller, when the library can read them in one
            // request: a controller that lowers DTR and writes its next box meanwhile never gives a
            // reading made of two boxes.
            std::vector<TValorTag> juntas;
            if (LeTagsJuntas(juntas) && !dtrLevantado(juntas.front().valor)) {
                t.Monitoragem(QStringLiteral("Valor DTR = ") + juntas.front().valor);
                t.aguardarPasso();
                return QString();
            }
            for (int n = 0; n <= QtdeTagLeitura; ++n) {
                const TValorTag lido =
                    juntas.empty() ? TValorTag{LeTag(n), QString()} : juntas[static_cast<std::size_t>(n) + 1];
                if (!lido.falha.isEmpty())
                    throw TErroTag(lido.falha.toStdString());
                const QString& valor = lido.valor;
                if (!valor.isEmpty()) {
                    bool inteiro = false;
                    const int codigo = valor.toInt(&inteiro);
                    if (!inteiro || codigo < 0 || codigo > 0xFFFF)
                        throw TErroTag(
                            QStringLiteral("\"%1\" não é um código de caractere").arg(valor).toStdString());
                    // A controller's number tags cannot be empty: 0 marks an unused one.
                    if (codigo != 0)
                        leitura += QChar(static_cast<char16_t>(codigo));
                }
                t.Monitoragem(
                    QStringLiteral("\"GetValue myitemdata%1\" : valor retornado %2").arg(n).arg(valor));
            }
            t.Monitoragem(QStringLiteral("String Lida Atual = ") + leitura);
            t.Monitoragem(QStringLiteral("FStringAnterior = ") + t.FStringAnterior);
            if (leitura == t.FStringAnterior) {
                leitura.clear();
                // The controller still shows the box already handled: its reset did not get there.
                if (m_resetPendente && EscreveTag(kCanalIdentificador, QStringLiteral("0"), false)) {
                    m_resetPendente = false;
                    ++m_resetsEscritos;
                    t.Alertar(QStringLiteral("DTR: ") + TagIdent + QStringLiteral(" = 0 (repetido)"));
                }
            } else if (falhaSemReset()) {
                // The box whose data failed at the last poll, read whole now before its reset: it
                // was failed and recorded already.
                leitura.clear();
            }
            t.Monitoragem(QStringLiteral("Valor Retorno Balanca: ") + leitura);
        } catch (const TErroTag& erro) {
            if (m_encerrando || t.terminacaoSolicitada())
                return QString();
            // While DTR stays up with no reset written since a box failed, it is that box again:
            // one box, one record.
            if (falhaSemReset()) {
                leitura.clear();
            } else {
                m_falhaDesdeReset = m_resetsEscritos.load();
                t.vERRO = ERROR_9997;
                t.Alertar(QStringLiteral("%1 (%2; lido: \"%3\")")
                              .arg(ERROR_9997, QString::fromUtf8(erro.what()), leitura));
            }
        }
    } else {
        m_falhaDesdeReset.reset();
    }
    // Nothing new: the next poll after a short pause, not at full speed against the controller.
    if (leitura.isEmpty() && t.vERRO.isEmpty())
        t.aguardarPasso();
    return leitura;
}

void TAquisicaoControlador::aoParar() {
    m_encerrando = true;
    std::lock_guard lock(m_chamadas);
    if (!m_paradaEscrita) {
        m_paradaEscrita = true;
        // The station is no longer available.
        EscreveTag(kCanalEscrita, QStringLiteral("0"));
    }
}

bool TAquisicaoControlador::dtrLevantado(const QString& valor) {
    // "1", or a flag the controller keeps as true.
    return valor == QLatin1String("1") || valor == QLatin1String("True");
}

bool TAquisicaoControlador::falhaSemReset() const {
    return m_falhaDesdeReset && *m_falhaDesdeReset == m_resetsEscritos.load();
}

void TAquisicaoControlador::aoAguardar() {
    if (m_encerrando)
        return;
    // A controller that did not get it would wait for the station forever: the poll says it again.
    m_disponivelPendente = !EscreveTag(kCanalEscrita, QStringLiteral("1"));
    m_thread.Monitoragem(QStringLiteral("DSR: ") + TagWrite + QStringLiteral(" = 1"));
}

void TAquisicaoControlador::aoSincronizar() {
    if (m_encerrando)
        return;
    EscreveTag(kCanalEscrita, QStringLiteral("0"));
    m_thread.Monitoragem(QStringLiteral("DSR: ") + TagWrite + QStringLiteral(" = 0"));
    if (EscreveTag(kCanalIdentificador, QStringLiteral("0"))) {
        m_resetPendente = false;
        ++m_resetsEscritos;
    } else {
        // The controller would keep showing the box: the poll resets it when it sees it again.
        m_resetPendente = true;
    }
    m_thread.Monitoragem(QStringLiteral("DTR: ") + TagIdent + QStringLiteral(" = 0"));
}

void TAquisicaoControlador::DesconectarThread() {
    // Whoever stops the thread without the window's stop step: the controller still learns first
    // that the station is gone.
    aoParar();
    removerTudo();
}

void TAquisicaoControlador::removerTudo() {
    std::lock_guard lock(m_chamadas);
    if (myconnectionhandle == -1 || !m_biblioteca.carregada())
        return;
    for (int32_t& item : myitemhandle) {
        if (item != -1)
            m_biblioteca.RemoveOPCItem(myconnectionhandle, mygrouphandle, item);
        item = -1;
    }
    m_biblioteca.RemoveOPCGroup(myconnectionhandle, mygrouphandle);
    m_biblioteca.DisconnectOPC(myconnectionhandle);
    mynumselecteditems = 0;
    myconnectionhandle = -1;
    mygrouphandle = -1;
}

void TAquisicaoControlador::registrarErro(const QString& erro, const QString& detalhe) {
    TThreadLeitura& t = m_thread;
    t.Alertar(QStringLiteral("%1 (%2)").arg(erro, detalhe));
    records::TRegistroProducaoAutomatica registro;
    registro.id_linha_producao = db::Value(t.linhaDoRegistro());
    registro.mensagem_erro = db::Value(erro);
    records::GravarProducaoAutomatica(*t.Q_Aux, *t.Q_InsereProducao_Automatica, registro);
}

} // namespace station
