#pragma once
// The line reading thread: built on the user-interface thread when the station starts, it loops
// until asked to stop: clear the turn, wait for one reading from the line equipment, run the box
// cycle on it, let the window refresh.

#include "db/query.h"
#include "db/value.h"
#include "labels/label_record.h"
#include "records/production_records.h"
#include "station/received_text.h"
#include "station/row_snapshot.h"

#include <QPointer>
#include <QThread>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QLineEdit;

namespace labels {
class TConclusaoGeracao;
}

namespace station {

class TF_ProducaoAutomatizada;
class TThreadLeitura;

// The equipment of one supplier mode. Built by the thread's constructor on the user-interface
// thread and always destroyed there (the thread hands it back at the end of its run). Nothing the
// reading thread calls may wait for the user-interface thread once a stop was requested: the window
// waits for its threads when it goes.
class TAquisicao {
public:
    virtual ~TAquisicao() = default;
    // User-interface thread, during construction: connects the equipment. False aborts the start;
    // the reason has been shown to the operator already.
    virtual bool configurar() = 0;
    // Reading thread: waits for one reading string. Empty when nothing new arrived or termination
    // was requested during the wait; equipment-level failures set the thread's vERRO.
    virtual QString obterLeitura() = 0;
    // User-interface thread, when the window stops the thread.
    virtual void desconectarThread() = 0;
    // Reading thread, closing steps of the run: closes every equipment connection of the mode.
    virtual void desconectarPerifericos() = 0;
    // User-interface thread, first step of every stop (before the thread is asked to terminate).
    virtual void aoParar() {}
    // User-interface thread, with the "available" and "processing" status steps. They are queued by
    // the reading thread and may arrive after aoParar(); an implementation then ignores them.
    virtual void aoAguardar() {}
    virtual void aoSincronizar() {}
    // Reading thread: answers the line equipment that sent the reading (a mode without such an
    // answer does nothing). True when the answer was written.
    virtual bool responder(const QString& /*resposta*/) { return false; }
};

// Weights are compared and stored to this many decimals of a kilogram: enough for any scale, and
// free of the binary remainders of sums and differences.
inline constexpr int kCasasPeso = 6;
double emQuilos(double peso);

// Builds the equipment of a thread's supplier mode; an empty result means the mode has no
// equipment this build can drive, and the thread then only waits for its stop.
using TFabricaAquisicao = std::function<std::unique_ptr<TAquisicao>(TThreadLeitura&)>;

class TThreadLeitura : public QThread {
    Q_OBJECT
    // Read by supervision outside the module (the host), through QObject::property.
    Q_PROPERTY(qint64 batimento READ batimento)
    Q_PROPERTY(bool ocupado READ ocupado)
public:
    // User-interface thread. Reads the selected line, copies the window's query templates and sets
    // up the equipment; check abortado() afterwards. A null imprime_etiqueta_erro raises the
    // conversion error (the start is then refused by the caller's error handling).
    TThreadLeitura(TF_ProducaoAutomatizada& janela, QLineEdit* edit, const TFabricaAquisicao& fabrica);
    ~TThreadLeitura() override;

    bool abortado() const { return m_abortado; }
    // The run ended because a turn failed (read by the window's termination handler).
    bool vErroThread() const { return m_erroThread; }
    TF_ProducaoAutomatizada& janela() const { return *m_janela; }

    // Steps of the loop and of the window (see the loop in run()).
    void LimparCiclo();
    // What a box's checks derive from its reading, cleared for every try of the box.
    void LimparCaixa();
    QString ObterLeitura();
    void DesconectarThread();
    // User-interface thread, first step of every stop of the window.
    void AvisarParada();
    void LiberaQuerys();

    // Queued to the user-interface thread; the reading thread never waits for them.
    void Aguardando();
    void Sincronizar();
    void ExecutaBotaoAtualizar();
    void Monitoragem(const QString& texto) const;
    // What an operator must learn of even when nobody watches the log: the window's log and the
    // process's log (warnings of "station.line").
    void Alertar(const QString& texto) const;
    // Reading thread: the answer to line equipment that connects to the station ("200: ..." or
    // "400: ..."), written on its connection from the socket's own thread. Returns at once when a
    // stop was requested.
    bool ResponderEquipamento(const QString& resposta);

    // When the thread last showed it is alive (milliseconds since the epoch): every turn and every
    // polling step of a wait beats. A thread stuck in a call stops beating.
    qint64 batimento() const { return m_batimento.load(); }
    // A reading was handed to the box cycle and its turn is not over yet.
    bool ocupado() const { return m_ocupado.load(); }

signals:
    // Reading thread, at the start of each turn's box cycle: the reading handed over and the
    // equipment-level error that came with it (either may be empty, not both).
    void leituraObtida(const QString& leitura, const QString& erro);
    // Reading thread, at the end of the turn: the box number and net weight of an accepted box
    // (empty and 0 otherwise), the turn's record message and how long the turn took.
    void caixaConcluida(const QString& numeroCaixa, double pesoKg, const QString& mensagem, double duracaoMs);

public:
    // True once the window (or the end of the run) asked the thread to terminate. Waits of the
    // acquisition poll it; aguardarPasso() sleeps one polling step and answers whether to go on.
    bool terminacaoSolicitada() const { return isInterruptionRequested(); }
    bool aguardarPasso() const;
    static constexpr int kPassoEsperaMs = 5;

    // Runs `passo`, and again while the plant database is unavailable (another program holds it
    // locked past the busy timeout), pausing between tries, for as long as the installation's stall
    // bound allows; the status line and the log say so meanwhile. Past the bound, or once a stop
    // was asked for, the unavailability goes on to the caller. `passo` must leave nothing behind
    // when it fails (a transaction rolled back, a read).
    void aguardandoBanco(const QString& etapa, const std::function<void()>& passo);
    // The line a record of this turn names: the last pre-label's, before any the selected line.
    int linhaDoRegistro() const;
    static constexpr int kPausaBancoMs = 1000;

    // Links to the window, captured on the user-interface thread.
    QLineEdit* FEdit = nullptr;
    QString FRetorno;
    std::shared_ptr<TRetornosEquipamento> retornos;
    TRegistro linhaSelecionada;   // the window's selected line (Q_Empresa)
    TRegistro parametros;         // the company's production parameters (Q_Parametros)
    TRegistro parametrosProducao; // the workstation's peripheral parameters (Q_ParametrosProducao)
    TRegistro processo;           // the selected line's current process (Q_Processo)
    QString nomeEstacao;          // the workstation name shown in the window

    // Query copies.
    std::unique_ptr<db::TQuery> Q_Balanca, Q_ListaBalanca, Q_DetalhesProduto, Q_OrdemProducao,
        Q_Prioridade_OP, Q_OrdemProducaoDefault, Q_InsereLoteEntrada, Q_Tara, Q_Aux,
        Q_InsereProducao_Automatica, Q_Layout_Ordem, Q_Layout, Q_LinhaProducao, Q_ValidarEtiqueta,
        Q_DestinoOP, Q_LoteSeparacao, Q_PreEtiquetaQtdAmostra, Q_InsereLoteSeparacao, Q_PreEtiqueta,
        Q_AlteraPreEtiqueta, Q_BuscaOPAtiva;

    // Supplier, line and peripherals.
    QString vEsteira;
    int vLinhaProducao = 0;
    int vLimite = 0;
    int vImprimiEtiquetaErro = 0;
    bool vHabilitado_UE = false;
    bool parametrizado = false;
    std::atomic<bool> pesagemAtiva{false};

    // Cycle state, reset by LimparCiclo.
    QString vERRO;
    QString FCodigoProduto, FSequencialProduto, FNumeroCaixa, FTemperatura, FTipoLinha, FPecas, FPeso;
    db::Value data_producao, data_Validade, data_abate;
    QString numero_op;
    double vIdLoteEntrada = 0;
    // The stock entry of a reading sent again after its box was stocked (see VerificaLeitura).
    double vIdLoteEntradaGravado = 0;
    double vPesoPadraoReal = 0;
    double vIdProcesso = 0;

    // Kept across cycles.
    QString FStringAnterior;
    double Peso_Gravar = 0;

    // Box cycle data.
    db::Value utiliza_rendimento, data_impressa;
    QString Operacao, v_origem, numero_lote, operacao_lote, sexo, numero_caixa, Origem, v_especieMovimento;
    double generica = 0, idioma_padrao = 0, idioma = 0, parametro_lote = 0, codigo_almoxarifado = 0,
           peso_embalagem_externa = 0, tara_embalagem = 0, peso_embalagem_agregado = 0, taraAgregada = 0,
           vUtilizaEmbalagemPlastica = 0, pesopadraoMinimo = 0, pesopadraoMaximo = 0, tipo_movimento = 0,
           peca_minima = 0, peca_maxima = 0, peso_maximo = 0, peso_minimo = 0, p_tara = 0,
           p_pesoCarretilha = 0, p_pesoGancheira = 0;
    bool reimpressao = false, reprocessa = false, producao = false, validaPesoMinimoMaximo = false,
         utilizaControlePC = false;
    db::DateTime p_data{};
    // The company of the pre-label's line, kept for the turn.
    db::Value vEmpresaPreEtiqueta;
    // The company's production parameters as read for the current box (the server's time of day
    // included); the thread's own copy of the window's dataset.
    TRegistro parametrosAtuais;

    // Steps of the box cycle (box_cycle.cpp, production_order.cpp, weight_rules.cpp).
    void CarregaDadosProduto(const QString& codigo);
    void SelecionaOrdemProducao(const QString& codigo);
    void BuscaOrdemPrioridade();
    void CarregaDatas();
    void VerificaQuantidadeProduzida();
    void CalculaTara();
    // Piece window, tare and weight window (each only while no error was raised).
    void VerificaPecasEPeso();
    // The raw-material pieces still available to the order.
    void VerificaSaldoPecas();
    // Separation lot and samples of a box whose destination groups its boxes into lots
    // (lot_separation.cpp): the lot's row and the pre-label's are written; a sample raises ERROR_0020.
    void SeparacaoLote();

protected:
    void run() override; // Execute

private:
    void CriaQuerys();
    std::array<std::unique_ptr<db::TQuery>*, 21> copiasDasConsultas();
    // The box cycle of one turn (empty FRetorno with vERRO set: the rejected-box path only).
    void CicloCaixa();
    // Steps 3 to 9 of the cycle: the parts of the reading, the pre-label, its line and the weight.
    // True when this very reading already stocked its box (the line sent it again).
    bool VerificaLeitura();
    void VerificaPreEtiqueta();
    void CarregaProcessoEOrigem();
    // For a lot of the order: the order's own weight left and the other orders of the line that
    // must be finished first (ERROR_0021, ERROR_0022).
    void VerificaOrdensDaLinha(double idDestino, double ordem, double produto, double media);
    // The newest lot of the order's boxes of the product; 0 when none.
    double LoteDaOrdem(double ordem, double produto);
    // Closes the current lot (0: none) and opens the date's next one with this box; its key.
    double AbreLoteSeparacao(double loteAtual, double produto, double limiteKg, int amostras);
    // Step 14: box number, stock entry, order item, production record.
    void GravaCaixaAceita();
    // A reading that already stocked its box: logged, and answered as the first time.
    void ConfirmaCaixaJaGravada();
    // Step 15: the production record of a rejected box (its key), then its error label and the
    // equipment's answer once the record is committed.
    double GravaRegistroDoErro();
    records::TRegistroProducaoAutomatica registroDoErro() const;
    void ConcluiCaixaRejeitada(double chaveDoErro);
    // Labels (label_requests.cpp): the box label of an accepted box (ERROR_9992 with its record
    // when the request fails), the layout it uses, and the error label of a rejected box.
    void GeraEtiquetaCaixa(int quantidade, const QString& numero);
    // Inside the box's transaction: the box label's request, kept with the box as its pending label
    // (see pending_labels.h). A failure of the request itself leaves the box alone and is reported
    // by GeraEtiquetaCaixa (ERROR_9992); an unavailable database fails the box's transaction.
    void PreparaEtiquetaCaixa(int quantidade, const QString& numero);
    labels::TEtiqueta MontaEtiquetaCaixa(int quantidade, const QString& numero);
    std::optional<labels::TEtiqueta> m_etiquetaCaixa;
    bool m_etiquetaPendenteGravada = false;
    QString m_falhaEtiquetaCaixa;
    // Prints a label kept as pending and records the outcome; false when it did not come out.
    bool ImprimeEtiquetaPendente(double idLoteEntrada, labels::TEtiqueta requisicao);
    // The end of a printing of a pending label: the row goes, or the failure is counted and told.
    void ConcluiEtiquetaPendente(double idLoteEntrada, const QString& numeroCaixa,
                                 const labels::TConclusaoGeracao& conclusao);
    // A box label that did not come out and stays pending, told with its reason.
    void AlertarEtiquetaPendente(const QString& numeroCaixa, const QString& motivo) const;
    double BuscaLayoutEtiqueta();
    bool ImpressaoErro(int qtd, const QString& NumeroCaixa, double idioma);
    // The production date of this turn's box: the server's date, the day before while the
    // company's production day has not begun yet. Read once a turn.
    db::DateTime diaDeProducao();
    std::optional<db::DateTime> m_diaDeProducao;
    // A column of the pre-label's line (Q_LinhaProducao); null before the line was found.
    db::Value linhaDaPreEtiqueta(const QString& coluna) const;
    bool linhaDaPreEtiquetaConhecida() const;
    // The piece count of the reading (an empty count is 0).
    double quantidadePecas() const;
    void RegistrarFalhaDoTurno(const QString& mensagem);
    // A box given up because the database stayed unavailable past the stall bound: its record is
    // kept until the database takes it, the line equipment is answered and the line goes on.
    void AbandonarCaixa(const QString& mensagem);
    // Writes a record after the box's transaction; a database still unavailable past the stall
    // bound keeps it for later instead of failing a box that is already stocked. Its key, or 0.
    double GravarOuGuardarRegistro(const records::TRegistroProducaoAutomatica& registro);
    // The acquisition's own error of this turn's reading (the box cycle may add its checks' error).
    QString m_erroDaAquisicao;
    // Writes the records kept while the database was unavailable (each at most once); with
    // `ultimaVez`, those it still refuses are written to the log in full.
    void GravarRegistrosAtrasados(bool ultimaVez = false);
    std::deque<records::TRegistroProducaoAutomatica> m_registrosAtrasados;
    // The production record of this turn's reading: its line and message, the reading, the
    // pre-label, the stock entry when one was written and the production date (the order is left to
    // each writer).
    records::TRegistroProducaoAutomatica registroDaLeitura(int linha, const QString& mensagem) const;
    // The pre-label part of the reading as a number; null when it is empty or not a number.
    db::Value numeroPreEtiqueta() const;
    std::shared_ptr<TAquisicao> aquisicao() const;
    template <typename Passo> void enfileirar(Passo passo) const;
    void mostrarStatus(const QString& texto) const;

    // The turn's record message: the box's error, or the accepted box's.
    QString mensagemDoTurno() const;
    void bater() const;

    TF_ProducaoAutomatizada* m_janela;
    mutable std::atomic<qint64> m_batimento{0};
    std::atomic<bool> m_ocupado{false};
    bool m_abortado = false;
    std::atomic<bool> m_erroThread{false};
    mutable std::mutex m_aquisicaoMutex;
    std::shared_ptr<TAquisicao> m_aquisicao;
};

} // namespace station
