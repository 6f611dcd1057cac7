// Waiting for the next box on the reading thread and turning what the equipment sent into the
// reading string of the box cycle (product, pre-label, temperature, line type, pieces, weight), or
// into an equipment-level error of the box.
#include "common/code_page.h"
#include "common/conventions.h"
#include "peripherals/line_server.h"
#include "peripherals/text_helpers.h"
#include "station/equipment_acquisition.h"
#include "station/error_codes.h"
#include "station/station_queries.h"
#include "station/supplier_modes.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QThread>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <optional>

namespace station {

namespace {

using peripherals::Copiar;

QString aparado(const QString& texto) {
    return common::trimBlanksAndControls(texto);
}

// The sentinel reading of a reader packet that does not have the size of one.
const QString kLeituraTamanhoInvalido = QString(29, QLatin1Char('0')) + QLatin1Char('g');
constexpr int kTamanhoPacoteLeitor = 25;
constexpr int kDigitosPreEtiqueta = 10;

// A whole number field of an equipment message, written without leading zeros; none when the field
// is not a number (anything but digits, blanks around them aside). Equipment that sends such a field
// sent a box the station cannot read: the box is rejected, the line goes on.
std::optional<QString> inteiroSemZeros(const QString& campo) {
    const QString texto = campo.trimmed();
    bool ok = !texto.isEmpty() && peripherals::SomenteNumeros(texto) == texto;
    const qulonglong valor = ok ? texto.toULongLong(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return QString::number(valor);
}

// A weight as the equipment or the scale wrote it, in the workstation's format; none when it is not
// a number.
std::optional<double> pesoLido(const QString& texto) {
    const double peso =
        common::textToNumber(texto, std::numeric_limits<double>::quiet_NaN(), common::formatSettings());
    return std::isnan(peso) ? std::nullopt : std::optional<double>(peso);
}

// The failure line equipment reports instead of a reading; empty for anything else.
QString erroDoEquipamento(const QString& mensagem) {
    if (mensagem.contains(QLatin1String("ERRO1")))
        return ERROR_0024;
    if (mensagem.contains(QLatin1String("ERRO2")))
        return ERROR_0025;
    if (mensagem.contains(QLatin1String("ERRO3")))
        return ERROR_0026;
    if (mensagem.contains(QLatin1String("ERRO4")))
        return ERROR_0027;
    return QString();
}

} // namespace

QStringList separarLeiturasJuntas(const QString& texto) {
    static const QRegularExpression leitura(QStringLiteral("\\d{19}R.{4}%[0-9.,]+g"));
    QStringList mensagens;
    qsizetype inicio = 0;
    for (;;) {
        const QRegularExpressionMatch inteira = leitura.match(texto, inicio, QRegularExpression::NormalMatch,
                                                              QRegularExpression::AnchorAtOffsetMatchOption);
        if (!inteira.hasMatch() || inteira.capturedEnd() >= texto.size())
            break;
        mensagens << texto.mid(inicio, inteira.capturedEnd() - inicio);
        inicio = inteira.capturedEnd();
    }
    mensagens << texto.mid(inicio);
    return mensagens;
}

QString TAquisicaoEquipamentos::CompletaZeros(const QString& texto, int tamanho) {
    return texto.size() >= tamanho ? texto : QString(tamanho - texto.size(), QLatin1Char('0')) + texto;
}

QString TAquisicaoEquipamentos::ObterLeitura() {
    m_thread.vERRO.clear();
    m_thread.Monitoragem(QStringLiteral("Inicio GetValue"));
    if (m_thread.vEsteira == kAplipack)
        return ObterLeituraEmbaladora();
    if (m_thread.vEsteira == kTorfresma)
        return ObterLeituraEquipamentoLinha();
    return ObterLeituraBalancaLeitor();
}

template <typename Teste> QString TAquisicaoEquipamentos::aguardarMensagem(Teste novaMensagem) {
    for (;;) {
        const QString mensagem = novaMensagem();
        if (!mensagem.isEmpty())
            return mensagem;
        if (!m_thread.aguardarPasso())
            return QString();
    }
}

bool TAquisicaoEquipamentos::LocalizarPreEtiqueta(bool porIdAlfa, const db::Value& chave, QString* numero) {
    // Reads only: a database another program keeps locked is waited for like a box's writes.
    bool achou = false;
    m_thread.aguardandoBanco(QStringLiteral("pré-etiqueta"), [&] {
        db::TQuery& q = *m_thread.Q_Aux;
        q.close();
        q.setSql(sql::Q_PreEtiquetaEquipamento(porIdAlfa));
        if (porIdAlfa)
            q.paramByName(QStringLiteral("vIdAlfanumerico")).setAsString(chave.asString());
        else
            q.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(chave.asFloat());
        q.open();
        achou = !q.isEmpty();
        if (!achou)
            return;
        if (numero)
            *numero = q.fieldByName(QStringLiteral("id_pre_etiqueta")).asString();
        m_thread.vLinhaProducao =
            static_cast<int>(q.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
    });
    return achou;
}

bool TAquisicaoEquipamentos::LocalizarLinha(bool lerLimite) {
    bool achou = false;
    m_thread.aguardandoBanco(QStringLiteral("linha da pré-etiqueta"), [&] {
        db::TQuery& q = *m_thread.Q_LinhaProducao;
        q.close();
        q.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(m_thread.vLinhaProducao);
        q.open();
        achou = !q.isEmpty();
        if (!achou)
            return;
        if (lerLimite)
            m_thread.vLimite = static_cast<int>(q.fieldByName(QStringLiteral("timeout_pesagem")).asInteger());
        m_thread.vImprimiEtiquetaErro =
            static_cast<int>(q.fieldByName(QStringLiteral("imprime_etiqueta_erro")).asInteger());
    });
    return achou;
}

QString TAquisicaoEquipamentos::gramas(double quilos) const {
    return common::numberToText(quilos * 1000);
}

QString TAquisicaoEquipamentos::ObterLeituraEmbaladora() {
    TThreadLeitura& t = m_thread;
    // Messages are taken in order; one equal to the last consumed is the same box sent again.
    const QString mensagem = aguardarMensagem([this] {
        while (const std::optional<QString> recebida = m_retornos.vRetornossClientAutomatizacao.retirar()) {
            const QString texto = aparado(*recebida);
            if (!texto.isEmpty() && texto != m_retornos.vControleValor.ler())
                return texto;
        }
        return QString();
    });
    if (mensagem.isEmpty())
        return QString();
    t.Monitoragem(QStringLiteral("Retorno PLC: ") + mensagem);

    if (mensagem.contains(QLatin1String("NO LEIDO"))) {
        t.vERRO = ERROR_0023;
        m_retornos.vControleValor.gravar(mensagem); // reported once
        return QString();
    }
    m_retornos.vControleValor.gravar(mensagem);

    // A field that is not a number makes the message no box: it is rejected, and its record keeps
    // the message as it came.
    const std::optional<QString> produto = inteiroSemZeros(Copiar(mensagem, 11, 6));
    const QString pecas = Copiar(mensagem, 17, 3);
    QString campoPeso = Copiar(mensagem, 21, 5);
    if (const qsizetype ponto = campoPeso.indexOf(QLatin1Char('.')); ponto >= 0)
        campoPeso[ponto] = common::formatSettings().decimalSeparator;
    const std::optional<double> quilos = pesoLido(campoPeso);
    if (!produto)
        t.vERRO = ERROR_0001;
    else if (!pecas.trimmed().isEmpty() && !inteiroSemZeros(pecas))
        t.vERRO = ERROR_0010;
    else if (!quilos)
        t.vERRO = ERROR_0002;
    if (!t.vERRO.isEmpty())
        return mensagem;

    // A database failure fails the turn; its record keeps the message.
    t.FRetorno = mensagem;
    const QString id = Copiar(mensagem, 3, 7);
    if (id.isEmpty() || id == QLatin1String("000000"))
        t.vERRO = ERROR_0001;
    QString preEtiqueta;
    if (t.vERRO.isEmpty() &&
        !LocalizarPreEtiqueta(true, db::Value(id.isEmpty() ? QStringLiteral("0") : id), &preEtiqueta))
        t.vERRO = ERROR_0004;
    // A pre-label number that does not fit its ten places would shift every field after it.
    if (t.vERRO.isEmpty() && preEtiqueta.size() > kDigitosPreEtiqueta)
        t.vERRO = ERROR_0019 + QStringLiteral(": ") + preEtiqueta;
    if (t.vERRO.isEmpty() && !LocalizarLinha(false))
        t.vERRO = ERROR_0014;
    QString leitura;
    if (t.vERRO.isEmpty())
        leitura = CompletaZeros(*produto, 9) + CompletaZeros(preEtiqueta, kDigitosPreEtiqueta) +
                  QStringLiteral("R1") + pecas + QStringLiteral("%") + gramas(*quilos) + QStringLiteral("g");
    t.FRetorno.clear();
    return leitura;
}

QString TAquisicaoEquipamentos::ObterLeituraEquipamentoLinha() {
    TThreadLeitura& t = m_thread;
    const QString mensagem = aguardarMensagem([this, &t] {
        while (const std::optional<QString> recebida = m_retornos.vRetornossServerAutomatizacao.retirar()) {
            const QString texto = aparado(*recebida);
            if (const QString erro = erroDoEquipamento(texto); !erro.isEmpty()) {
                // An error report is a failed box every time it comes.
                t.vERRO = erro;
                m_retornos.vControleValor.limpar();
            }
            if (!texto.isEmpty() && texto != m_retornos.vControleValor.ler())
                return texto;
        }
        return QString();
    });
    if (mensagem.isEmpty())
        return QString();
    // The same reading twice running is one box.
    const QString leitura = mensagem != t.FStringAnterior ? mensagem : QString();
    m_retornos.vControleValor.gravar(mensagem);
    t.Monitoragem(QStringLiteral("FStringAnterior   = ") + t.FStringAnterior);
    t.Monitoragem(QStringLiteral("String Lida Atual = ") + mensagem);
    return leitura;
}

QString TAquisicaoEquipamentos::ObterLeituraBalancaLeitor() {
    TThreadLeitura& t = m_thread;
    // As with the serial scale, only what the network scale sends during this turn counts.
    m_retornos.vRetornossClientBalanca.limpar();
    const QString pacote =
        aguardarMensagem([this] { return aparado(m_retornos.vRetornoComPortLeitor.ler()); });
    if (pacote.isEmpty())
        return QString();

    if (pacote.size() != kTamanhoPacoteLeitor) {
        t.vERRO = ERROR_0019 + QStringLiteral(": ") + pacote;
        limparBuffersSeriais();
        return kLeituraTamanhoInvalido;
    }
    const QString codigo = pacote;
    // A box field that is empty, zero or not a number names no pre-label: the box is rejected with
    // the packet as its reading, and nothing is weighed. A database failure fails the turn; its
    // record keeps the packet.
    t.FRetorno = codigo;
    const std::optional<QString> caixa = inteiroSemZeros(Copiar(codigo, 10, 10));
    if (!caixa || *caixa == QLatin1String("0"))
        t.vERRO = ERROR_0001;
    if (t.vERRO.isEmpty()) {
        if (!LocalizarPreEtiqueta(false, db::Value(caixa->toDouble()), nullptr))
            t.vERRO = ERROR_0004;
        else if (!LocalizarLinha(true))
            t.vERRO = ERROR_0014;
    }
    QString leitura = codigo;
    if (t.vERRO.isEmpty())
        leitura = pesar(codigo);
    t.FRetorno.clear();
    limparBuffersSeriais();
    return leitura;
}

QString TAquisicaoEquipamentos::pesar(const QString& codigo) {
    TThreadLeitura& t = m_thread;
    t.pesagemAtiva = true;
    t.Sincronizar();

    // The window is elapsed time, not the wall clock: one that spans midnight or a clock change
    // lasts its length. It runs to its end even when a stop is asked for meanwhile; from then on no
    // weight counts.
    const bool rede = parametroPeriferico.balancaComunicacao == QLatin1String("I");
    QElapsedTimer janela;
    janela.start();
    QString peso;
    for (;;) {
        QString texto;
        if (rede) {
            objBalanca->setUltimaLeituraBalanca(common::nowDayCount());
            // Every piece of the stream reaches the decoder once, in order.
            texto = objBalanca->geraStringLeitura(m_retornos.vRetornossClientBalanca.retirar());
        } else {
            texto = aparado(m_retornos.vRetornoComPortBalanca.ler());
        }
        if (!texto.isEmpty())
            peso = LeituraGenerica(texto);
        else if (!pesando())
            peso.clear();
        if (janela.elapsed() >= t.vLimite)
            break;
        QThread::msleep(TThreadLeitura::kPassoEsperaMs);
    }

    QString leitura = codigo;
    if (const std::optional<double> quilos = pesoLido(peso))
        leitura = codigo + gramas(*quilos) + QStringLiteral("g");
    else
        t.vERRO = ERROR_0002;
    t.pesagemAtiva = false;
    return leitura;
}

bool TAquisicaoEquipamentos::pesando() const {
    // A stop clears the flag; one asked for just before the weighing began counts the same.
    return m_thread.pesagemAtiva && !m_thread.terminacaoSolicitada();
}

QString TAquisicaoEquipamentos::LeituraGenerica(const QString& textoBalanca) {
    TThreadLeitura& t = m_thread;
    if (!pesando())
        return QString();
    t.Peso_Gravar = 0;
    QThread::msleep(static_cast<unsigned long>(std::max(0, parametroPeriferico.TempoEspera)));
    objBalanca->processarString(textoBalanca);
    // A frame the decoder could not read gives no weight (the decoder keeps its previous one).
    if (!objBalanca->StringProcessada() || !pesando())
        return QString();
    t.Peso_Gravar = objBalanca->Peso();
    return common::numberToText(objBalanca->Peso());
}

void TAquisicaoEquipamentos::limparBuffersSeriais() {
    // The ports live on the user-interface thread: the clearing is queued there.
    for (const QPointer<QSerialPort>& porta : {ComPortLeitor, ComPortBalanca})
        if (porta)
            QMetaObject::invokeMethod(
                porta.data(),
                [porta] {
                    if (porta && porta->isOpen())
                        porta->clear(QSerialPort::AllDirections);
                },
                Qt::QueuedConnection);
}

bool TAquisicaoEquipamentos::responder(const QString& resposta) {
    const QPointer<peripherals::TServidorEquipamento> servidor = ssServerAutomatizacao;
    if (!servidor)
        return false;
    // Written on the socket's own thread; the reading thread waits for it unless a stop comes (the
    // window may then be waiting for this very thread).
    // The promise lives only in the queued step: if the server goes before the step runs, the step
    // is dropped with it and the wait below sees a broken promise.
    auto escrito = std::make_shared<std::promise<bool>>();
    std::future<bool> resultado = escrito->get_future();
    const QByteArray bytes = common::toCodePage1252(resposta);
    QMetaObject::invokeMethod(
        servidor.data(),
        [servidor, bytes, escrito = std::move(escrito)] {
            escrito->set_value(servidor && servidor->enviarAoPrimeiroCliente(bytes));
        },
        Qt::QueuedConnection);
    while (resultado.wait_for(std::chrono::milliseconds(TThreadLeitura::kPassoEsperaMs)) !=
           std::future_status::ready)
        if (m_thread.terminacaoSolicitada())
            return false;
    try {
        return resultado.get();
    } catch (const std::future_error&) {
        return false; // the server went before it could write
    }
}

} // namespace station
