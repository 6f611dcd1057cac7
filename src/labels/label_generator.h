#pragma once
// The label generator: a worker thread that takes one label request and, for each label it asks
// for, numbers the box, records it, prints its label(s) and updates the calling window. It is freed
// on the main thread when its run is over; whoever waits for it holds the run's completion object
// instead, which stays readable after the generator is gone.

#include "labels/label_run.h"

#include <QStringList>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace labels {

// The end of one run, shared by the generator and whoever waits for it.
class TConclusaoGeracao {
public:
    bool FprocessoTerminado() const { return m_terminado.load(std::memory_order_acquire); }
    // The outcome of the last label: valid and, where printing was asked for, printed.
    bool retornoValidacaoTesteira() const { return m_retorno.load(std::memory_order_acquire); }
    // Asks the run to end before its next label (the generator itself may already be gone).
    void solicitarTermino() { m_terminoSolicitado.store(true, std::memory_order_release); }
    bool terminoSolicitado() const { return m_terminoSolicitado.load(std::memory_order_acquire); }
    // Waits at most `espera` for the end of the run; true once it has ended. The waiter checks
    // again at that pace, and an end that comes sooner wakes it at once.
    bool aguardarTermino(std::chrono::milliseconds espera) const;
    // The problems the run reported, in order (every one, whether or not it was shown).
    QStringList problemas() const;

private:
    friend class TGeraEtiquetaTesteira;
    void terminar(bool retorno);
    void acrescentarProblema(const QString& texto);
    mutable std::mutex m_mutex;
    QStringList m_problemas;
    mutable std::condition_variable m_terminou;
    std::atomic<bool> m_terminoSolicitado{false};
    std::atomic<bool> m_terminado{false};
    std::atomic<bool> m_retorno{false};
};

// Waits, serving the main thread's events, until every label run of the process has ended and its
// generator has been freed (the module is being released: nothing of a run may be left queued on
// the main thread). Every run is asked to end first, and runs asked to end show no more messages.
void AguardarGeradores();
// How many generators are started and not freed yet, in the whole process.
int GeradoresVivos();

// Where a run's problems go: a message the operator closes, or only the run's completion and the
// log (a station that runs with nobody at the keyboard must not wait for someone to close it).
enum class TAvisosGeracao { NaTela, SemEspera };

// Serialises every run that prints to a port (not through the spooler), across the process: such
// a run holds it from its first step to its end, messages on screen included.
std::mutex& SecaoCriticaImpressao();

class TGeraEtiquetaTesteira : public QThread, public TExecucaoEtiqueta {
    Q_OBJECT
public:
    // Copies the request, starts the run and hands back its completion. The generator belongs to
    // the main thread from then on and is deleted there when its run has ended. Throws when the
    // thread cannot be started.
    static std::shared_ptr<TConclusaoGeracao> CriarEtq(const TEtiqueta& etq, bool etqInterna,
                                                       TAvisosGeracao avisos = TAvisosGeracao::NaTela);

    void MostraMensagem() override;

protected:
    void run() override;

private:
    TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna, TAvisosGeracao avisos);
    // Main thread, once the run's thread has finished: the generator leaves the registry of live
    // generators and is deleted.
    static void recolher(TGeraEtiquetaTesteira* gerador);

    void InicializaProcesso();
    void produzEtiqueta(bool primeira);

    // Runs `operacao` on the main thread and waits for it (directly when already there).
    static void naThreadPrincipal(const std::function<void()>& operacao);
    // Closes and reopens a dataset of the calling window there; refresh errors are ignored.
    static void reabreNaThreadPrincipal(db::TQuery* consulta);

    void IniciaStatus();
    void IniciaBarraProgresso();
    void AvancaBarraProgresso();
    void AtualizaStatusImpressao();
    void AtualizaRastreabilidade();
    void AtualizaResumo();
    void AtualizaPallet();
    void AtualizaSaldoProducao();
    void MostraConfirmacaoPesagem();
    void OcultaConfirmacaoPesagem();

    std::shared_ptr<TConclusaoGeracao> m_conclusao = std::make_shared<TConclusaoGeracao>();
    TAvisosGeracao m_avisos;
};

} // namespace labels
