#include "labels/label_generator.h"

#include "db/query.h"
#include "module/message_window.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>
#include <chrono>
#include <map>
#include <stdexcept>

namespace labels {

namespace {

Q_LOGGING_CATEGORY(lcGerador, "station.labels")

constexpr auto kTempoConfirmacao = std::chrono::milliseconds(800);

// The generators started and not freed yet, in the whole process. A generator is freed only by
// the main thread, under this lock, so whoever holds it may still look at any generator listed.
std::mutex g_geradoresMutex;
std::map<TGeraEtiquetaTesteira*, std::shared_ptr<TConclusaoGeracao>> g_geradores;

// Window refreshes are best effort: a dataset that cannot be reopened leaves the run going.
template <typename Work> void ignorandoErros(Work&& work) {
    try {
        work();
    } catch (const std::exception& erro) {
        qCDebug(lcGerador) << "window refresh failed:" << erro.what();
    }
}

void reabre(db::TQuery& consulta) {
    consulta.close();
    consulta.open();
}

} // namespace

bool TConclusaoGeracao::aguardarTermino(std::chrono::milliseconds espera) const {
    std::unique_lock lock(m_mutex);
    return m_terminou.wait_for(lock, espera, [this] { return FprocessoTerminado(); });
}

QStringList TConclusaoGeracao::problemas() const {
    std::lock_guard lock(m_mutex);
    return m_problemas;
}

void TConclusaoGeracao::acrescentarProblema(const QString& texto) {
    std::lock_guard lock(m_mutex);
    m_problemas.append(texto);
}

void TConclusaoGeracao::terminar(bool retorno) {
    {
        std::lock_guard lock(m_mutex);
        m_retorno.store(retorno, std::memory_order_release);
        m_terminado.store(true, std::memory_order_release);
    }
    m_terminou.notify_all();
}

std::mutex& SecaoCriticaImpressao() {
    static std::mutex secao;
    return secao;
}

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna, TAvisosGeracao avisos)
    : TExecucaoEtiqueta(etq, etqInterna), m_avisos(avisos) {}

std::shared_ptr<TConclusaoGeracao> TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta& etq, bool etqInterna,
                                                                   TAvisosGeracao avisos) {
    auto gerador = std::unique_ptr<TGeraEtiquetaTesteira>(new TGeraEtiquetaTesteira(etq, etqInterna, avisos));
    std::shared_ptr<TConclusaoGeracao> conclusao = gerador->m_conclusao;
    // The generator is freed on the main thread once its run has ended; the creating thread (the
    // reading thread) runs no event loop that could do it.
    QCoreApplication* aplicacao = QCoreApplication::instance();
    const auto iniciar = [&] {
        gerador->start();
        if (!gerador->isRunning() && !gerador->isFinished())
            throw std::runtime_error("the label generator thread could not be started");
    };
    // Without an application nobody would free it: the run is waited for here.
    if (!aplicacao) {
        iniciar();
        gerador->wait();
        return conclusao;
    }
    gerador->moveToThread(aplicacao->thread());
    TGeraEtiquetaTesteira* endereco = gerador.get();
    connect(
        gerador.get(), &QThread::finished, aplicacao, [endereco] { recolher(endereco); },
        Qt::QueuedConnection);
    // Listed as it starts and checked under the lock: the main thread cannot free it meanwhile,
    // however soon its run ends.
    std::lock_guard lock(g_geradoresMutex);
    iniciar();
    g_geradores.emplace(gerador.release(), conclusao);
    return conclusao;
}

void TGeraEtiquetaTesteira::recolher(TGeraEtiquetaTesteira* gerador) {
    {
        std::lock_guard lock(g_geradoresMutex);
        if (g_geradores.erase(gerador) == 0)
            return;
    }
    gerador->wait();
    delete gerador;
}

int GeradoresVivos() {
    std::lock_guard lock(g_geradoresMutex);
    return static_cast<int>(g_geradores.size());
}

void AguardarGeradores() {
    {
        std::lock_guard lock(g_geradoresMutex);
        for (const auto& [gerador, conclusao] : g_geradores)
            conclusao->solicitarTermino();
    }
    for (;;) {
        {
            std::lock_guard lock(g_geradoresMutex);
            if (g_geradores.empty())
                return;
        }
        // The ended runs are freed by their queued completion step, which runs here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

void TGeraEtiquetaTesteira::run() {
    std::unique_lock travaImpressao(SecaoCriticaImpressao(), std::defer_lock);
    try {
        if (!etiqueta.usaSpoolImpressora)
            travaImpressao.lock();
        InicializaProcesso();
        const std::int32_t quantidade = etiqueta.qtdEtiquetas;
        for (std::int32_t i = 0; i < quantidade; ++i) {
            if (isInterruptionRequested() || m_conclusao->terminoSolicitado())
                break;
            produzEtiqueta(i == 0);
            if (etiqueta.etiquetaRetornoMateriaPrima && etiqueta.validaTesteira && !validouEtq)
                break;
        }
    } catch (const std::exception& erro) {
        // The step that failed has already told the operator; the run just ends, and the label it
        // was making did not come out.
        qCWarning(lcGerador) << "label run ended by an error:" << erro.what();
        etiqueta.retornoValidacaoTesteira = false;
    } catch (...) {
        qCWarning(lcGerador) << "label run ended by an unknown error";
        etiqueta.retornoValidacaoTesteira = false;
    }
    if (travaImpressao.owns_lock())
        travaImpressao.unlock();
    m_conclusao->terminar(etiqueta.retornoValidacaoTesteira);
}

void TGeraEtiquetaTesteira::InicializaProcesso() {
    etiqueta.iteracaoEtiquetas = 0;
    IniciaStatus();
    etiqueta.qtdEtiquetas = quantidadeEfetiva(etiqueta.qtdEtiquetas);
    IniciaBarraProgresso();
}

void TGeraEtiquetaTesteira::produzEtiqueta(bool primeira) {
    ++etiqueta.iteracaoEtiquetas;
    m_caixaCancelada = false;
    if (!caixaIsenta(etiqueta.numeroCaixa) && (etiqueta.numeroCaixa.isEmpty() || !primeira))
        etiqueta.numeroCaixa = GeraNumeroCaixa();

    validouEtq = true;
    etiqueta.retornoValidacaoTesteira = true;
    if (etiqueta.validaTesteira) {
        ValidaEtiqueta();
        if (etiqueta.etiquetaRetornoMateriaPrima) {
            etiqueta.pesoRetornoMateriaPrima -= etiqueta.pesoLiquido;
            etiqueta.qtdeEtiquetaRetorno -= 1;
            // A return that does not pass ends the run here: nothing more for this label or after,
            // and the caller learns that it did not come out.
            if (!validouEtq) {
                etiqueta.retornoValidacaoTesteira = false;
                return;
            }
        }
    }
    if (validouEtq && etiqueta.geraLoteEntrada) {
        etiqueta.producao = 1;
        GravaLoteEntrada();
    }
    if (etiqueta.atualizaLoteAbate == 1)
        GravaLoteAbate();
    if (validouEtq && etiqueta.atualizaPrateleira)
        EnderecaPrateleira();
    if (validouEtq && etiqueta.imprimeTesteira) {
        if (etiqueta.seta2ViaImpressa)
            MarcaSegundaVia();
        const bool impressa = ImprimeEtiqueta(false) && ImprimeEtiqueta(true);
        if (!impressa && etiqueta.seta2ViaImpressa)
            DesmarcaSegundaVia();
    }
    etiqueta.retornoValidacaoTesteira = validouEtq;

    AvancaBarraProgresso();
    AtualizaStatusImpressao();
    AtualizaRastreabilidade();
    AtualizaResumo();
    AtualizaPallet();
    AtualizaSaldoProducao();

    if (validouEtq && (etiquetaImpressa || !etiqueta.imprimeTesteira)) {
        // Nothing to show without a confirmation panel, so the line does not wait for it either.
        if (etiqueta.pnlConfirmaPesagem) {
            MostraConfirmacaoPesagem();
            QThread::msleep(static_cast<unsigned long>(kTempoConfirmacao.count()));
            OcultaConfirmacaoPesagem();
        }
    } else {
        etiqueta.retornoValidacaoTesteira = etiquetaImpressa;
    }
}

void TGeraEtiquetaTesteira::naThreadPrincipal(const std::function<void()>& operacao) {
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() == aplicacao->thread())
        operacao();
    else
        QMetaObject::invokeMethod(aplicacao, operacao, Qt::BlockingQueuedConnection);
}

void TGeraEtiquetaTesteira::MostraMensagem() {
    const QString texto = mensagemSincronizada;
    const int tamanho = tamanhoFonteMsg;
    const bool som = disparaSomErro;
    qCInfo(lcGerador) << "message:" << texto;
    const auto conclusao = m_conclusao;
    conclusao->acrescentarProblema(texto);
    if (m_avisos == TAvisosGeracao::SemEspera)
        return;
    // A run asked to end (its station is stopping) tells the log only: nobody may be left to
    // close the message, and the station's window may be waiting for its threads.
    naThreadPrincipal([&] {
        if (!conclusao->terminoSolicitado())
            shell::ExibirMensagem(texto, tamanho, som);
    });
}

void TGeraEtiquetaTesteira::IniciaStatus() {
    if (QStatusBar* barra = etiqueta.BarraStatus) {
        const QString texto = QStringLiteral("Etiquetas : 1 de ") + QString::number(etiqueta.qtdEtiquetas);
        naThreadPrincipal([barra, texto] {
            for (QWidget* painel : barra->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                barra->removeWidget(painel);
            barra->showMessage(texto);
        });
    }
}

void TGeraEtiquetaTesteira::IniciaBarraProgresso() {
    if (QProgressBar* barra = etiqueta.BarraProgressao) {
        const int maximo = etiqueta.qtdEtiquetas;
        naThreadPrincipal([barra, maximo] {
            barra->setMaximum(maximo);
            barra->setValue(0);
        });
    }
}

void TGeraEtiquetaTesteira::AvancaBarraProgresso() {
    if (QProgressBar* barra = etiqueta.BarraProgressao)
        naThreadPrincipal([barra] { barra->setValue(barra->value() + 1); });
}

void TGeraEtiquetaTesteira::AtualizaStatusImpressao() {
    if (QStatusBar* barra = etiqueta.BarraStatus) {
        const QString texto = QStringLiteral("Etiquetas Impressas: ") +
                              QString::number(etiqueta.iteracaoEtiquetas) + QStringLiteral(" de ") +
                              QString::number(etiqueta.qtdEtiquetas);
        naThreadPrincipal([barra, texto] { barra->showMessage(texto); });
    }
}

void TGeraEtiquetaTesteira::reabreNaThreadPrincipal(db::TQuery* consulta) {
    if (consulta)
        naThreadPrincipal([consulta] { ignorandoErros([consulta] { reabre(*consulta); }); });
}

void TGeraEtiquetaTesteira::AtualizaRastreabilidade() {
    reabreNaThreadPrincipal(etiqueta.Q_Rastreabilidade);
}

void TGeraEtiquetaTesteira::AtualizaResumo() {
    reabreNaThreadPrincipal(etiqueta.Q_Resumo);
}

void TGeraEtiquetaTesteira::AtualizaPallet() {
    db::TQuery* consulta = etiqueta.Q_BuscaPallet;
    if (!consulta)
        return;
    bool falhou = false;
    naThreadPrincipal([consulta, &falhou] {
        ignorandoErros([consulta] { consulta->close(); });
        try {
            consulta->open();
        } catch (const std::exception&) {
            falhou = true;
        }
    });
    if (falhou)
        mostraProblema(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20);
}

void TGeraEtiquetaTesteira::AtualizaSaldoProducao() {
    db::TQuery* consulta = etiqueta.Q_SaldoProducao;
    if (!consulta)
        return;
    naThreadPrincipal([consulta] {
        ignorandoErros([consulta] {
            const QString coluna = QStringLiteral("CODIGO_PRODUTO");
            QString codigo;
            if (consulta->active() && !consulta->isEmpty())
                codigo = consulta->fieldByName(coluna).asString();
            reabre(*consulta);
            if (!codigo.isEmpty())
                consulta->locate(coluna, db::Value(codigo));
            if (consulta->isEmpty())
                consulta->close();
        });
    });
}

void TGeraEtiquetaTesteira::MostraConfirmacaoPesagem() {
    QWidget* painel = etiqueta.pnlConfirmaPesagem;
    naThreadPrincipal([painel] {
        painel->setVisible(true);
        painel->repaint();
    });
}

void TGeraEtiquetaTesteira::OcultaConfirmacaoPesagem() {
    QWidget* painel = etiqueta.pnlConfirmaPesagem;
    naThreadPrincipal([painel] { painel->setVisible(false); });
}

} // namespace labels
