#include "station/reading_thread.h"

#include "common/conventions.h"
#include "db/errors.h"
#include "module/database_services.h"
#include "module/exception_handler.h"
#include "module/installation_settings.h"
#include "records/production_records.h"
#include "station/station_queries.h"
#include "station/station_window.h"
#include "station/supplier_modes.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QScopeGuard>

namespace station {

namespace {
Q_LOGGING_CATEGORY(lcLinha, "station.line")
} // namespace

TThreadLeitura::TThreadLeitura(TF_ProducaoAutomatizada& janela, QLineEdit* edit,
                               const TFabricaAquisicao& fabrica)
    : QThread(&janela), m_janela(&janela) {
    FRetorno.clear();
    FEdit = edit;
    retornos = janela.retornos;
    linhaSelecionada = TRegistro::doAtual(janela.Q_Empresa);
    parametros = TRegistro::doAtual(janela.Q_Parametros);
    parametrosProducao = TRegistro::doAtual(janela.Q_ParametrosProducao);
    processo = TRegistro::doAtual(janela.Q_Processo);
    parametrosAtuais = parametros;
    nomeEstacao = janela.edtestacao->text();

    vEsteira = linhaSelecionada.valor(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString();
    const db::Value imprimeEtiquetaErro = linhaSelecionada.valor(QStringLiteral("IMPRIME_ETIQUETA_ERRO"));
    if (imprimeEtiquetaErro.isNull())
        throw common::ConversionError(
            "Não foi possível converter o valor nulo em inteiro (imprime_etiqueta_erro)");
    vImprimiEtiquetaErro = static_cast<int>(imprimeEtiquetaErro.asInteger());

    janela.mmMonitorar->clear();
    CriaQuerys();

    // The equipment of the supplier mode; a mode without equipment of its own only waits for the stop.
    if (fabrica) {
        std::shared_ptr<TAquisicao> aquisicao = fabrica(*this);
        if (aquisicao && !aquisicao->configurar())
            m_abortado = true;
        std::lock_guard lock(m_aquisicaoMutex);
        m_aquisicao = std::move(aquisicao);
    }
}

TThreadLeitura::~TThreadLeitura() {
    // A thread that never ran (its start was refused) still holds its copies.
    LiberaQuerys();
}

std::array<std::unique_ptr<db::TQuery>*, 21> TThreadLeitura::copiasDasConsultas() {
    // In the order of sql::consultasDaThread().
    return {&Q_Balanca,
            &Q_ListaBalanca,
            &Q_DetalhesProduto,
            &Q_OrdemProducao,
            &Q_Prioridade_OP,
            &Q_OrdemProducaoDefault,
            &Q_InsereLoteEntrada,
            &Q_Tara,
            &Q_Aux,
            &Q_InsereProducao_Automatica,
            &Q_Layout_Ordem,
            &Q_Layout,
            &Q_LinhaProducao,
            &Q_ValidarEtiqueta,
            &Q_DestinoOP,
            &Q_LoteSeparacao,
            &Q_PreEtiquetaQtdAmostra,
            &Q_InsereLoteSeparacao,
            &Q_PreEtiqueta,
            &Q_AlteraPreEtiqueta,
            &Q_BuscaOPAtiva};
}

void TThreadLeitura::CriaQuerys() {
    const QStringList& nomes = sql::consultasDaThread();
    const auto copias = copiasDasConsultas();
    for (std::size_t i = 0; i < copias.size(); ++i)
        *copias[i] = m_janela->modeloDaThread(nomes.at(static_cast<qsizetype>(i))).copyWithoutValues();
}

void TThreadLeitura::LiberaQuerys() {
    for (auto* copia : copiasDasConsultas())
        copia->reset();
    std::shared_ptr<TAquisicao> aquisicao;
    {
        std::lock_guard lock(m_aquisicaoMutex);
        aquisicao = std::exchange(m_aquisicao, nullptr);
    }
    // The equipment lives on the user-interface thread and is destroyed there: the queued step owns
    // the last reference (if the window goes first, its pending steps are destroyed on that thread).
    if (aquisicao && QThread::currentThread() != m_janela->thread())
        QMetaObject::invokeMethod(
            m_janela, [liberar = std::move(aquisicao)]() mutable { liberar.reset(); }, Qt::QueuedConnection);
}

std::shared_ptr<TAquisicao> TThreadLeitura::aquisicao() const {
    std::lock_guard lock(m_aquisicaoMutex);
    return m_aquisicao;
}

void TThreadLeitura::LimparCiclo() {
    retornos->vRetornoComPortLeitor.limpar();
    retornos->vRetornoComPortBalanca.limpar();
    vERRO.clear();
    m_erroDaAquisicao.clear();
    FNumeroCaixa.clear();
    FRetorno.clear();
    LimparCaixa();
}

void TThreadLeitura::LimparCaixa() {
    FCodigoProduto.clear();
    FTemperatura.clear();
    FTipoLinha.clear();
    FPecas.clear();
    FPeso.clear();
    FSequencialProduto.clear();
    data_producao = db::Value();
    data_Validade = db::Value();
    data_abate = db::Value();
    numero_op.clear();
    m_diaDeProducao.reset();
    vIdLoteEntrada = 0;
    vIdLoteEntradaGravado = 0;
    vPesoPadraoReal = 0;
    vIdProcesso = 0;
}

void TThreadLeitura::bater() const {
    m_batimento.store(QDateTime::currentMSecsSinceEpoch());
}

bool TThreadLeitura::aguardarPasso() const {
    bater();
    if (terminacaoSolicitada())
        return false;
    QThread::msleep(kPassoEsperaMs);
    return !terminacaoSolicitada();
}

QString TThreadLeitura::ObterLeitura() {
    if (const auto equipamento = aquisicao())
        return equipamento->obterLeitura();
    aguardarPasso();
    return QString();
}

void TThreadLeitura::run() {
    Aguardando();
    FStringAnterior.clear();
    try {
        while (!terminacaoSolicitada()) {
            bater();
            LimparCiclo();
            QElapsedTimer turno;
            const auto fimDoTurno = qScopeGuard([this] { m_ocupado = false; });
            try {
                FRetorno = ObterLeitura();
                m_erroDaAquisicao = vERRO;
                // An empty reading with an acquisition error is a rejected box; without, a new turn.
                if (!FRetorno.isEmpty() || !vERRO.isEmpty()) {
                    m_ocupado = true;
                    turno.start();
                    emit leituraObtida(FRetorno, vERRO);
                    CicloCaixa();
                    // The database took this box: it takes what was kept while it could not.
                    GravarRegistrosAtrasados();
                    const bool aceita = vERRO.isEmpty();
                    emit caixaConcluida(aceita ? numero_caixa : QString(), aceita ? Peso_Gravar : 0,
                                        mensagemDoTurno(), double(turno.nsecsElapsed()) / 1e6);
                }
            } catch (const db::DatabaseUnavailableError& falha) {
                AbandonarCaixa(QString::fromUtf8(falha.what()));
                // The box given up is the record AbandonarCaixa kept.
                if (turno.isValid())
                    emit caixaConcluida(QString(), 0, m_registrosAtrasados.back().mensagem_erro.asString(),
                                        double(turno.nsecsElapsed()) / 1e6);
            }
        }
    } catch (const std::exception& falha) {
        RegistrarFalhaDoTurno(QString::fromUtf8(falha.what()));
    } catch (...) {
        RegistrarFalhaDoTurno(QStringLiteral("Erro desconhecido"));
    }

    GravarRegistrosAtrasados(true);
    pesagemAtiva = false;
    if (const auto equipamento = aquisicao()) {
        try {
            equipamento->desconectarPerifericos();
        } catch (...) {
            // Closing a connection never keeps the run from ending.
        }
    }
    Monitoragem(QStringLiteral("Finally do execute \"LiberaQuerys\""));
    LiberaQuerys();
    Monitoragem(QStringLiteral("Finally do execute \"Terminate\""));
    if (!terminacaoSolicitada())
        requestInterruption();
}

void TThreadLeitura::RegistrarFalhaDoTurno(const QString& mensagem) {
    Monitoragem(QStringLiteral("ERRO: \"except on E : Exception do\"") + mensagem);
    // Nobody may be at the window: what ended the line's reading goes to the log too.
    Alertar(QStringLiteral("Leitura da linha encerrada por erro: ") + mensagem);
    m_erroThread = true;
    try {
        records::GravarProducaoAutomatica(*Q_Aux, *Q_InsereProducao_Automatica,
                                          registroDaLeitura(linhaDoRegistro(), vERRO));
    } catch (const std::exception& falha) {
        // The database that failed the turn may fail its record too; the log keeps both.
        Monitoragem(QStringLiteral("ERRO: ") + QString::fromUtf8(falha.what()));
    }
    ExecutaBotaoAtualizar();
}

void TThreadLeitura::aguardandoBanco(const QString& etapa, const std::function<void()>& passo) {
    // The bound is read at the first unavailability only: a box that meets none pays nothing for it.
    qint64 limiteMs = 0;
    QElapsedTimer espera;
    for (int tentativa = 1;; ++tentativa) {
        try {
            passo();
            if (espera.isValid()) {
                Alertar(QStringLiteral("Banco de dados disponível novamente (%1) após %2 s")
                            .arg(etapa)
                            .arg(espera.elapsed() / 1000));
                Sincronizar();
            }
            return;
        } catch (const db::DatabaseUnavailableError& falha) {
            if (!espera.isValid()) {
                espera.start();
                limiteMs = qint64{shell::databaseStallLimitSeconds()} * 1000;
            }
            const QString texto = QString::fromUtf8(falha.what());
            if (terminacaoSolicitada() || espera.elapsed() >= limiteMs) {
                Alertar(QStringLiteral("Banco de dados indisponível (%1) há %2 s: desistindo (%3)")
                            .arg(etapa)
                            .arg(espera.elapsed() / 1000)
                            .arg(texto));
                throw;
            }
            Alertar(QStringLiteral("Banco de dados indisponível (%1), tentativa %2: %3")
                        .arg(etapa)
                        .arg(tentativa)
                        .arg(texto));
            mostrarStatus(tr("Banco de dados indisponível - aguardando (tentativa %1)...").arg(tentativa));
            const QDeadlineTimer pausa(kPausaBancoMs);
            while (!pausa.hasExpired())
                if (!aguardarPasso())
                    break;
        }
    }
}

void TThreadLeitura::AbandonarCaixa(const QString& mensagem) {
    // A box the equipment had already failed keeps that code. Any other is recorded as not stocked:
    // what its checks decided in a try that was rolled back (a sample pulled, say) was never kept,
    // so it is no answer to give the line.
    const QString texto =
        !m_erroDaAquisicao.isEmpty()
            ? m_erroDaAquisicao
            : QStringLiteral("Banco de dados indisponível: caixa não gravada (%1)").arg(mensagem);
    Alertar(QStringLiteral("Caixa não gravada, registro guardado até o banco voltar: ") + texto);
    m_registrosAtrasados.push_back(registroDaLeitura(linhaDoRegistro(), texto));
    if (vEsteira == kTorfresma)
        ResponderEquipamento(QStringLiteral("400: ") + texto);
    if (vEsteira == kAsuan || vEsteira == kTorfresma)
        FStringAnterior = FRetorno;
    Aguardando();
    ExecutaBotaoAtualizar();
}

double TThreadLeitura::GravarOuGuardarRegistro(const records::TRegistroProducaoAutomatica& registro) {
    double chave = 0;
    try {
        aguardandoBanco(QStringLiteral("registro"), [&] {
            chave = records::GravarProducaoAutomatica(*Q_Aux, *Q_InsereProducao_Automatica, registro);
        });
    } catch (const db::DatabaseUnavailableError&) {
        Alertar(QStringLiteral("Registro guardado até o banco voltar: ") + registro.mensagem_erro.asString());
        m_registrosAtrasados.push_back(registro);
    }
    return chave;
}

void TThreadLeitura::GravarRegistrosAtrasados(bool ultimaVez) {
    bool bancoRecusou = false;
    while (!m_registrosAtrasados.empty()) {
        const records::TRegistroProducaoAutomatica& registro = m_registrosAtrasados.front();
        QString falha;
        bool indisponivel = false;
        try {
            // Once the database refused one, the others are not tried: each would wait as long.
            if (bancoRecusou)
                falha = QStringLiteral("banco de dados indisponível");
            else
                records::GravarProducaoAutomatica(*Q_Aux, *Q_InsereProducao_Automatica, registro);
        } catch (const db::DatabaseUnavailableError& erro) {
            falha = QString::fromUtf8(erro.what());
            indisponivel = true;
        } catch (const std::exception& erro) {
            // A record the database refuses for itself would never be taken: the log keeps it.
            falha = QString::fromUtf8(erro.what());
        }
        if (!falha.isEmpty()) {
            if (!ultimaVez && indisponivel)
                return; // kept for the next box the database takes
            bancoRecusou = bancoRecusou || indisponivel;
            // Given up (the run ends, or the database refuses it for itself): the log keeps it.
            Alertar(QStringLiteral("ERRO: registro não gravado (%1): linha %2, leitura \"%3\", %4")
                        .arg(falha, registro.id_linha_producao.asString(), registro.string_plc.asString(),
                             registro.mensagem_erro.asString()));
        }
        m_registrosAtrasados.pop_front();
    }
}

records::TRegistroProducaoAutomatica TThreadLeitura::registroDaLeitura(int linha,
                                                                       const QString& mensagem) const {
    records::TRegistroProducaoAutomatica registro;
    registro.id_linha_producao = db::Value(linha);
    registro.string_plc = db::Value(FRetorno);
    registro.mensagem_erro = db::Value(mensagem);
    registro.id_pre_etiqueta = numeroPreEtiqueta();
    if (vIdLoteEntrada > 0)
        registro.id_lote_entrada = db::Value(vIdLoteEntrada);
    registro.data_producao = data_producao;
    return registro;
}

int TThreadLeitura::linhaDoRegistro() const {
    // The line of the last pre-label found; before any, the line selected in the window.
    return vLinhaProducao != 0
               ? vLinhaProducao
               : static_cast<int>(linhaSelecionada.valor(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
}

void TThreadLeitura::DesconectarThread() {
    if (vEsteira != kAsuan && vEsteira != kAplipack && vEsteira != kTorfresma)
        pesagemAtiva = false;
    if (const auto equipamento = aquisicao())
        equipamento->desconectarThread();
}

bool TThreadLeitura::ResponderEquipamento(const QString& resposta) {
    const auto equipamento = aquisicao();
    const bool respondido = equipamento && equipamento->responder(resposta);
    Monitoragem(
        (respondido ? QStringLiteral("Resposta enviada: ") : QStringLiteral("Resposta não enviada: ")) +
        resposta);
    return respondido;
}

void TThreadLeitura::AvisarParada() {
    if (const auto equipamento = aquisicao())
        equipamento->aoParar();
}

template <typename Passo> void TThreadLeitura::enfileirar(Passo passo) const {
    // The window waits for its threads before it goes, so it outlives every step queued here.
    TF_ProducaoAutomatizada* janela = m_janela;
    QMetaObject::invokeMethod(
        janela, [janela, passo] { shell::guarded(janela, [&] { passo(*janela); }); }, Qt::QueuedConnection);
}

void TThreadLeitura::mostrarStatus(const QString& texto) const {
    QLineEdit* edit = FEdit;
    enfileirar([edit, texto](TF_ProducaoAutomatizada&) {
        if (edit)
            edit->setText(texto);
    });
}

void TThreadLeitura::Aguardando() {
    if (vEsteira == kAplipack)
        mostrarStatus(tr("ERP Disponível - Aguardando Retorno Server Aplipack..."));
    else if (vEsteira == kAsuan)
        mostrarStatus(tr("ERP Disponível - Aguardando Retorno..."));
    else
        mostrarStatus(tr("ERP Disponível - Aguardando..."));
    if (std::weak_ptr<TAquisicao> equipamento = aquisicao(); !equipamento.expired())
        enfileirar([equipamento](TF_ProducaoAutomatizada&) {
            if (const auto vivo = equipamento.lock())
                vivo->aoAguardar();
        });
}

void TThreadLeitura::Sincronizar() {
    if (vEsteira == kAplipack)
        mostrarStatus(tr("Executando Processo..."));
    else if (vEsteira == kAsuan)
        mostrarStatus(tr("Processando Retorno..."));
    else
        mostrarStatus(tr("Lendo Peso..."));
    if (std::weak_ptr<TAquisicao> equipamento = aquisicao(); !equipamento.expired())
        enfileirar([equipamento](TF_ProducaoAutomatizada&) {
            if (const auto vivo = equipamento.lock())
                vivo->aoSincronizar();
        });
}

void TThreadLeitura::ExecutaBotaoAtualizar() {
    enfileirar([](TF_ProducaoAutomatizada& janela) {
        // A database held by another program makes the refresh wait for its next chance, not put
        // up an error window per box.
        try {
            janela.btnatualizarClick();
        } catch (const db::DatabaseUnavailableError& falha) {
            janela.Monitoragem(QStringLiteral("Lista não atualizada: ") + QString::fromUtf8(falha.what()));
        }
    });
}

void TThreadLeitura::Monitoragem(const QString& texto) const {
    m_janela->Monitoragem(texto);
}

void TThreadLeitura::Alertar(const QString& texto) const {
    qCWarning(lcLinha).noquote() << nomeEstacao << texto;
    Monitoragem(texto);
}

} // namespace station
