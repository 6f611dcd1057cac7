#pragma once
// The automated production station window: the window an operator leaves open beside a boxing
// line. The operator picks line and production date and presses one start/stop button; the reading
// thread does the work while the window shows its status, an optional log and the day's boxes.

#include "db/query.h"
#include "station/pending_labels.h"
#include "station/reading_thread.h"
#include "station/received_text.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QIODevice;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

namespace labels {
class TConclusaoGeracao;
}

namespace station {

class TMainTableModel;

class TF_ProducaoAutomatizada : public QDialog {
    Q_OBJECT
    // Read by supervision outside the module (the host), through QObject::property.
    Q_PROPERTY(bool emExecucao READ emExecucao)
public:
    explicit TF_ProducaoAutomatizada(QWidget* parent = nullptr);
    ~TF_ProducaoAutomatizada() override;

    // Panel colours of the start button: can start, running, disabled.
    static QColor corPodeIniciar() { return QColor(0, 128, 0); }
    static QColor corEmExecucao() { return QColor(204, 0, 0); }
    static QColor corDesabilitado() { return QColor(128, 128, 128); }
    static constexpr int kIntervaloReinicioMs = 1'500'000; // 25 minutes
    // A restart the equipment refused (a controller restarting at that moment) is tried again.
    static constexpr int kIntervaloNovaTentativaMs = 30'000;
    static constexpr int kIntervaloReimpressaoMs = 50; // how often a reprint's end is looked for

    // Controls.
    QLabel* lblLinha;
    QComboBox* DBLookupComboBox1;
    QLabel* lblData;
    QDateEdit* cxDateEdit1;
    QLabel* lblEstacao;
    QLineEdit* edtestacao;
    QLineEdit* edtprogresso;
    QFrame* pnInicio;
    QPushButton* btnInicio;
    QToolButton* btnatualizar;
    QToolButton* btnTabelaErros;
    QTableView* cxGrid1;
    TMainTableModel* cxGrid1DBTableView1;
    QFrame* pnLegenda;
    QLabel* lblLegendas;
    QFrame* pnERROR_9999;
    QLabel* lblErrosGerais;
    QFrame* pnERROR_0005;
    QLabel* lblCaixaUtilizada;
    QFrame* pnEtiquetaPendente;
    QLabel* lblEtiquetaPendente;
    // Labels not seen printed: how many, and the reprint of one by its box number.
    QLabel* lblEtiquetasPendentes;
    QLineEdit* edtCaixaReimpressao;
    QPushButton* btnReimprimir;
    QPushButton* btnReimprimirPendentes;
    QLabel* lblReimpressao;
    QCheckBox* cbMonitorar;
    QFrame* pnlLog;
    QPlainTextEdit* mmMonitorar;
    QTimer* TimerThread;

    // Datasets, all on Data_Base.
    db::TQuery Q_Empresa;
    db::TQuery Q_ValidaTodasLinhasAplipack;
    db::TQuery Q_Parametros;
    db::TQuery Q_ParametrosProducao;
    db::TQuery Q_Processo;
    db::TQuery MainTable;
    db::TQuery Q_ListError;
    db::TQuery Q_ParametrosPLC;
    // The template the reading thread copies under that name.
    db::TQuery& modeloDaThread(const QString& nome);

    // Received-text slots and the last equipment message consumed; shared with the reading threads.
    std::shared_ptr<TRetornosEquipamento> retornos;

    TThreadLeitura* threadAtual() const { return m_threadAtual; }
    bool emExecucao() const { return m_emExecucao; }
    // The timer is restarting the station: nobody may be at the window to answer a warning box.
    bool reinicioAutomatico() const { return m_reinicioAutomatico; }
    // Which equipment a new reading thread drives (by default the equipment of its supplier mode).
    void setFabricaAquisicao(TFabricaAquisicao fabrica) { m_fabricaAquisicao = std::move(fabrica); }

    // Operations of the window.
    void FormShow();
    void AtualizaBotaoInicio();
    void Q_EmpresaAfterScroll();
    void btnInicioClick();
    void ControlaProcesso(bool emExecucao);
    void TimerThreadTimer();
    void ExecutarDepoisThread(TThreadLeitura* thread);
    void btnatualizarClick();
    void btnTabelaErrosClick();
    // Prints again the pending label of the box numbered in edtCaixaReimpressao, on this
    // workstation's label printer; lblReimpressao tells how it went, once the printing is over.
    void btnReimprimirClick();
    // Prints again, one after the other, every pending label this workstation asked for; what came
    // out and what failed again is told in lblReimpressao once the last is over.
    void btnReimprimirPendentesClick();
    bool reimprimindo() const { return static_cast<bool>(m_reimpressao) || m_reimprimindoPendentes; }
    void AtualizaEtiquetasPendentes();
    void cbMonitorarClick();
    void edtprogressoChange();
    // Any thread: appends a time-stamped line while "Monitorar" is checked; lines of other threads
    // are appended on the user-interface thread in the order they were produced.
    void Monitoragem(const QString& texto);

    // Equipment events. A reader or serial scale packet replaces its slot's whole value; a network
    // scale's stream is kept in order; each whole message of a packing machine or of line equipment
    // joins its slot's queue.
    void DataPacketLeitorPacket(const QString& pacote);
    void DataPacketBalancaPacket(const QString& pacote);
    void ssClientBalancaRead(QIODevice* socket);
    void ssClientAutomatizacaoRead(const QString& mensagem);
    void ssServerAutomatizacaoClientRead(const QString& mensagem);
    // Socket errors stop nothing: the acquisition sees no text and waits on (logged when monitored).
    void ssClientBalancaError(const QString& mensagem);
    void ssClientAutomatizacaoError(const QString& mensagem);
    void ssServerAutomatizacaoClientError(const QString& mensagem);
    // The most of a network scale's stream its slot keeps while nobody weighs.
    static constexpr qsizetype kLimiteFluxoBalanca = 4096;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criarControles();
    void retranslateUi();
    void pintarPainelInicio(const QColor& cor);
    void preencherListaDeLinhas();
    void acrescentarLog(const QString& linha, int geracao);
    void registrarErroDeComunicacao(const QString& mensagem);
    QString textoBotaoIniciar() const;
    QString textoBotaoParar() const;

    void concluirReimpressao();

    std::map<QString, std::unique_ptr<db::TQuery>> m_modelosDaThread;
    // The reprint under way: its run, its box, and the timer that looks for its end.
    std::shared_ptr<labels::TConclusaoGeracao> m_reimpressao;
    double m_loteReimpressao = 0;
    QString m_caixaReimpressao;
    // The reprint of every pending label: the stock entries still to print, and how it went so far.
    bool m_reimprimindoPendentes = false;
    std::vector<double> m_filaReimpressao;
    int m_pendentesReimpressas = 0;
    int m_pendentesNaoImpressas = 0;
    QString m_ultimaFalhaReimpressao;
    // Starts the printing of a pending label; the reason when it cannot start (held by another).
    std::optional<QString> iniciarReimpressao(const TEtiquetaPendente& pendente);
    // The next label of the reprint of every pending label, or its end.
    void proximaPendente();
    QTimer* m_timerReimpressao = nullptr;
    TFabricaAquisicao m_fabricaAquisicao;
    QPointer<TThreadLeitura> m_threadAtual;
    bool m_emExecucao = false;
    bool m_reinicioAutomatico = false;
    bool m_iniciando = false;        // a reading thread is being built (its set-up runs events)
    bool m_fecharAposInicio = false; // a close came meanwhile: it happens once the set-up is over
    bool m_preenchendoLinhas = false;
    bool m_legendaAsuan = true; // the caption chosen at show, kept across language changes
    // Whether log lines are kept, and which checking of "Monitorar" they belong to: a line produced
    // before the log was cleared never appears after it.
    std::atomic<bool> m_monitorando{false};
    std::atomic<int> m_geracaoLog{0};
};

} // namespace station
