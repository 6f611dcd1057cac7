/*
 * Runs the production station's window: it builds the controls, starts and stops a reading thread
 * for the chosen line, and reprints labels left pending. A start constructs the thread, which sets
 * up the equipment, and only an accepted thread is kept as the current one and run. Equipment
 * handlers leave what they receive in a shared set of slots and queues for the reading thread to
 * take, while log lines travel back to the window as queued calls. Reprints go one at a time,
 * started by a button and finished by a polling timer. Showing the window loads its data; closing
 * or destroying it stops the threads.
 */
#include "station/station_window.h"

#include "common/code_page.h"
#include "common/conventions.h"
#include "labels/label_error.h"
#include "labels/label_generator.h"
#include "module/database_services.h"
#include "module/exception_handler.h"
#include "module/window_keys.h"
#include "station/equipment_acquisition.h"
#include "station/error_codes.h"
#include "station/line_controller.h"
#include "station/main_table_model.h"
#include "station/pending_labels.h"
#include "station/station_queries.h"
#include "station/supplier_modes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace station {

namespace {

// The station's monitoring log, as the window's "Monitorar" shows it.
Q_LOGGING_CATEGORY(lcMonitor, "station.monitor", QtInfoMsg)

// Lines the log keeps: a station monitored all day must not grow without bound.
constexpr int kLinhasDoLog = 5000;

// Builds one colour swatch of the legend. The colour sits in the palette's Window role, which a
// child frame paints only because autoFillBackground is on.
QFrame* amostraDeCor(const QColor& cor, QWidget* parent, const QString& nome) {
    auto* amostra = new QFrame(parent);
    amostra->setObjectName(nome);
    amostra->setFixedSize(24, 16);
    amostra->setFrameShape(QFrame::Box);
    amostra->setAutoFillBackground(true);
    QPalette paleta = amostra->palette();
    paleta.setColor(QPalette::Window, cor);
    amostra->setPalette(paleta);
    return amostra;
}

} // namespace

// Binds each dataset to the shared database with its statement but opens none: that waits for
// FormShow. The slots are held by a shared_ptr so that a reading thread can keep them alive by
// itself. The acquisition factory is only stored here; btnInicioClick hands it to each new thread,
// so the choice by vEsteira is made per thread and not per window.
TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      Q_Empresa(&shell::Data_Base(), sql::Q_Empresa()),
      Q_ValidaTodasLinhasAplipack(&shell::Data_Base(), sql::Q_ValidaTodasLinhasAplipack()),
      Q_Parametros(&shell::Data_Base(), sql::Q_Parametros()),
      Q_ParametrosProducao(&shell::Data_Base(), sql::Q_ParametrosProducao()),
      Q_Processo(&shell::Data_Base(), sql::Q_Processo()),
      MainTable(&shell::Data_Base(), sql::MainTable(false)),
      Q_ListError(&shell::Data_Base(), sqlTabelaErros()),
      Q_ParametrosPLC(&shell::Data_Base(), sql::Q_ParametrosPLC()),
      retornos(std::make_shared<TRetornosEquipamento>()),
      m_fabricaAquisicao([](TThreadLeitura& thread) -> std::unique_ptr<TAquisicao> {
          // Lines with a line controller are driven through its tags, not by this equipment.
          if (thread.vEsteira == kAsuan)
              return std::make_unique<TAquisicaoControlador>(thread, QCoreApplication::applicationDirPath());
          return std::make_unique<TAquisicaoEquipamentos>(thread);
      }) {
    setObjectName(QStringLiteral("F_ProducaoAutomatizada"));
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(1024, 700);

    // One template object per name, created before any thread exists, so modeloDaThread finds
    // every name of consultasDaThread. Some may hold an empty statement.
    for (const QString& nome : sql::consultasDaThread())
        m_modelosDaThread.emplace(
            nome, std::make_unique<db::TQuery>(&shell::Data_Base(), sql::textoDoModelo(nome)));
    // The handler touches controls that criarControles has yet to create. Hooking it here works
    // because Q_Empresa is first opened in FormShow, after construction.
    Q_Empresa.setAfterScroll([this](db::TQuery&) { Q_EmpresaAfterScroll(); });

    // The order matters: retranslateUi writes into the labels, buttons and table model that
    // criarControles creates.
    criarControles();
    retranslateUi();
    // The window sees every key before its controls (F10 starts and stops from any control).
    qApp->installEventFilter(this);
}

// Stops and joins the reading threads before the members they use go away. The threads are found
// as direct children of the window rather than through m_threadAtual, because after a restart or a
// close a thread may still be ending while m_threadAtual is null or names its successor.
TF_ProducaoAutomatizada::~TF_ProducaoAutomatizada() {
    // Threads read the window's slots and queue steps to it: none may outlive it.
    const auto threads = findChildren<TThreadLeitura*>(Qt::FindDirectChildrenOnly);
    // A thread that has finished or was already asked to stop is not disconnected again; the
    // second loop just waits for it.
    for (TThreadLeitura* thread : threads) {
        if (!thread->isFinished() && !thread->isInterruptionRequested()) {
            // Disconnected here, on the equipment's own thread, so no wait of the thread depends on it.
            shell::guarded(this, [thread] { thread->DesconectarThread(); });
            thread->requestInterruption();
        }
    }
    // A separate loop, so that the threads have all been asked to stop before the first wait: they
    // wind down side by side instead of one after the other.
    for (TThreadLeitura* thread : threads)
        thread->wait();
}

// An unknown name throws std::out_of_range from at() instead of creating an empty template. The
// reference stays valid for the life of the window, which owns the query.
db::TQuery& TF_ProducaoAutomatizada::modeloDaThread(const QString& nome) {
    return *m_modelosDaThread.at(nome);
}

// Creates the controls without their captions, which retranslateUi supplies, and connects the
// signals last, so that the values set while building trigger no handler.
void TF_ProducaoAutomatizada::criarControles() {
    auto* principal = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    // Stacks a label above its control and adds the pair to the top row. The label pointer is
    // taken by reference because the lambda creates the label and fills in the window's member.
    // The buddy link lets a mnemonic in the label move the focus to the control.
    const auto campo = [&](QLabel*& rotulo, QWidget* controle, const char* nome) {
        auto* coluna = new QVBoxLayout;
        rotulo = new QLabel(this);
        rotulo->setObjectName(QLatin1String(nome));
        rotulo->setBuddy(controle);
        coluna->addWidget(rotulo);
        coluna->addWidget(controle);
        topo->addLayout(coluna);
    };
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(320);
    campo(lblLinha, DBLookupComboBox1, "lblLinha");
    cxDateEdit1 = new QDateEdit(this);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setCalendarPopup(true);
    cxDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo(lblData, cxDateEdit1, "lblData");
    edtestacao = new QLineEdit(this);
    edtestacao->setObjectName(QStringLiteral("edtestacao"));
    edtestacao->setEnabled(false);
    campo(lblEstacao, edtestacao, "lblEstacao");
    topo->addStretch();
    btnatualizar = new QToolButton(this);
    btnatualizar->setObjectName(QStringLiteral("btnatualizar"));
    btnatualizar->setAutoRaise(true);
    btnatualizar->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnatualizar->setIconSize(QSize(32, 32));
    topo->addWidget(btnatualizar, 0, Qt::AlignBottom);
    btnTabelaErros = new QToolButton(this);
    btnTabelaErros->setObjectName(QStringLiteral("btnTabelaErros"));
    btnTabelaErros->setAutoRaise(true);
    btnTabelaErros->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnTabelaErros->setIconSize(QSize(32, 32));
    topo->addWidget(btnTabelaErros, 0, Qt::AlignBottom);
    principal->addLayout(topo);

    auto* estado = new QHBoxLayout;
    edtprogresso = new QLineEdit(this);
    edtprogresso->setObjectName(QStringLiteral("edtprogresso"));
    edtprogresso->setReadOnly(true);
    QFont fonteStatus = edtprogresso->font();
    fonteStatus.setPixelSize(32);
    edtprogresso->setFont(fonteStatus);
    estado->addWidget(edtprogresso, 1);
    // The panel carries the state colour (running, ready, disabled) and the flat, borderless
    // button lets it show through. The button is a child of the panel, so disabling the panel
    // disables the button as well.
    pnInicio = new QFrame(this);
    pnInicio->setObjectName(QStringLiteral("pnInicio"));
    pnInicio->setAutoFillBackground(true);
    pnInicio->setMinimumSize(180, 56);
    auto* painel = new QHBoxLayout(pnInicio);
    btnInicio = new QPushButton(pnInicio);
    btnInicio->setObjectName(QStringLiteral("btnInicio"));
    btnInicio->setFlat(true);
    // A click leaves the keyboard focus in the control the operator was using.
    btnInicio->setFocusPolicy(Qt::NoFocus);
    QFont fonteBotao = btnInicio->font();
    fonteBotao.setBold(true);
    fonteBotao.setPixelSize(22);
    btnInicio->setFont(fonteBotao);
    btnInicio->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; }"));
    painel->addWidget(btnInicio);
    estado->addWidget(pnInicio);
    principal->addLayout(estado);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The model reads the window's own MainTable dataset and belongs to the view, so it is deleted
    // with it.
    cxGrid1DBTableView1 = new TMainTableModel(MainTable, cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->setModel(cxGrid1DBTableView1);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1->setWordWrap(true);
    cxGrid1->verticalHeader()->setVisible(false);
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    principal->addWidget(cxGrid1, 1);

    pnLegenda = new QFrame(this);
    pnLegenda->setObjectName(QStringLiteral("pnLegenda"));
    auto* legenda = new QHBoxLayout(pnLegenda);
    lblLegendas = new QLabel(pnLegenda);
    legenda->addWidget(lblLegendas);
    // The swatches take their colours from the table model, so the legend follows when a row
    // colour is changed there.
    pnERROR_9999 = amostraDeCor(TMainTableModel::corErroGeral(), pnLegenda, QStringLiteral("pnERROR_9999"));
    legenda->addWidget(pnERROR_9999);
    lblErrosGerais = new QLabel(pnLegenda);
    legenda->addWidget(lblErrosGerais);
    pnERROR_0005 =
        amostraDeCor(TMainTableModel::corCaixaUtilizada(), pnLegenda, QStringLiteral("pnERROR_0005"));
    legenda->addWidget(pnERROR_0005);
    lblCaixaUtilizada = new QLabel(pnLegenda);
    legenda->addWidget(lblCaixaUtilizada);
    pnEtiquetaPendente =
        amostraDeCor(TMainTableModel::corEtiquetaPendente(), pnLegenda, QStringLiteral("pnEtiquetaPendente"));
    legenda->addWidget(pnEtiquetaPendente);
    lblEtiquetaPendente = new QLabel(pnLegenda);
    legenda->addWidget(lblEtiquetaPendente);
    legenda->addStretch();
    lblEtiquetasPendentes = new QLabel(pnLegenda);
    lblEtiquetasPendentes->setObjectName(QStringLiteral("lblEtiquetasPendentes"));
    legenda->addWidget(lblEtiquetasPendentes);
    edtCaixaReimpressao = new QLineEdit(pnLegenda);
    edtCaixaReimpressao->setObjectName(QStringLiteral("edtCaixaReimpressao"));
    edtCaixaReimpressao->setMaxLength(30);
    edtCaixaReimpressao->setMinimumWidth(140);
    edtCaixaReimpressao->setMaximumWidth(200);
    legenda->addWidget(edtCaixaReimpressao);
    btnReimprimir = new QPushButton(pnLegenda);
    btnReimprimir->setObjectName(QStringLiteral("btnReimprimir"));
    legenda->addWidget(btnReimprimir);
    btnReimprimirPendentes = new QPushButton(pnLegenda);
    btnReimprimirPendentes->setObjectName(QStringLiteral("btnReimprimirPendentes"));
    legenda->addWidget(btnReimprimirPendentes);
    lblReimpressao = new QLabel(pnLegenda);
    lblReimpressao->setObjectName(QStringLiteral("lblReimpressao"));
    legenda->addWidget(lblReimpressao);
    cbMonitorar = new QCheckBox(pnLegenda);
    cbMonitorar->setObjectName(QStringLiteral("cbMonitorar"));
    legenda->addWidget(cbMonitorar);
    principal->addWidget(pnLegenda);

    pnlLog = new QFrame(this);
    pnlLog->setObjectName(QStringLiteral("pnlLog"));
    auto* log = new QVBoxLayout(pnlLog);
    log->setContentsMargins(0, 0, 0, 0);
    mmMonitorar = new QPlainTextEdit(pnlLog);
    mmMonitorar->setObjectName(QStringLiteral("mmMonitorar"));
    mmMonitorar->setReadOnly(true);
    mmMonitorar->setMaximumBlockCount(kLinhasDoLog);
    log->addWidget(mmMonitorar);
    // The log starts hidden; cbMonitorarClick shows the frame and the editor together.
    pnlLog->setVisible(false);
    mmMonitorar->setVisible(false);
    principal->addWidget(pnlLog, 1);

    // Only the interval is set here. iniciarReimpressao starts this timer and concluirReimpressao
    // stops it, so it ticks only while a reprint is under way.
    m_timerReimpressao = new QTimer(this);
    m_timerReimpressao->setInterval(kIntervaloReimpressaoMs);

    // Left stopped: ControlaProcesso starts it for lines with a line controller, and
    // TimerThreadTimer starts it again after a refused restart.
    TimerThread = new QTimer(this);
    TimerThread->setObjectName(QStringLiteral("TimerThread"));
    TimerThread->setInterval(kIntervaloReinicioMs);

    // textChanged is not connected yet, so the colour that goes with this first text has to be
    // applied by hand.
    edtprogresso->setText(tr("Parado"));
    edtprogressoChange();
    btnInicio->setText(textoBotaoIniciar());

    // Wraps a step so that it runs inside shell::guarded: Qt does not support exceptions that
    // leave a slot and cross its event loop. The step is captured by value because the connection
    // outlives this method.
    const auto guardado = [this](auto passo) { return [this, passo] { shell::guarded(this, passo); }; };
    connect(btnInicio, &QPushButton::clicked, this, guardado([this] { btnInicioClick(); }));
    connect(btnatualizar, &QToolButton::clicked, this, guardado([this] { btnatualizarClick(); }));
    connect(btnTabelaErros, &QToolButton::clicked, this, guardado([this] { btnTabelaErrosClick(); }));
    connect(cbMonitorar, &QCheckBox::clicked, this, guardado([this] { cbMonitorarClick(); }));
    connect(btnReimprimir, &QPushButton::clicked, this, guardado([this] { btnReimprimirClick(); }));
    connect(btnReimprimirPendentes, &QPushButton::clicked, this,
            guardado([this] { btnReimprimirPendentesClick(); }));
    connect(edtCaixaReimpressao, &QLineEdit::returnPressed, this, guardado([this] { btnReimprimirClick(); }));
    connect(m_timerReimpressao, &QTimer::timeout, this, guardado([this] { concluirReimpressao(); }));
    // A row whose label is pending offers its box for the reprint.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                // The current row also becomes invalid when the table loses its rows; the box
                // number already typed or offered then stays as it is.
                if (!atual.isValid())
                    return;
                if (!cxGrid1DBTableView1->valor(atual.row(), QStringLiteral("ETIQUETA_PENDENTE")).isNull())
                    edtCaixaReimpressao->setText(
                        cxGrid1DBTableView1->valor(atual.row(), QStringLiteral("NUMERO_CAIXA")).asString());
            });
    connect(edtprogresso, &QLineEdit::textChanged, this, [this] { edtprogressoChange(); });
    connect(TimerThread, &QTimer::timeout, this, guardado([this] { TimerThreadTimer(); }));
    connect(cxDateEdit1, &QDateEdit::dateChanged, this, guardado([this] { AtualizaBotaoInicio(); }));
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // clear, addItem and setCurrentIndex all emit this signal while the list is being filled.
        // Without the flag, rebuilding the list would move Q_Empresa away from its current record.
        if (m_preenchendoLinhas)
            return;
        shell::guarded(this, [&] {
            // Items are added in row order, so the list index is also the zero-based record
            // position. The bounds are checked because the index is -1 when nothing is selected
            // and the dataset may be closed.
            if (indice >= 0 && Q_Empresa.active() && indice < Q_Empresa.recordCount())
                Q_Empresa.moveTo(indice);
            // Called even when no record was moved to, as with index -1, so that the panel still
            // follows an emptied selection.
            AtualizaBotaoInicio();
        });
    });
}

// Sets every fixed caption again from the present state, so it can run at any time: at
// construction, at show and on a language change. The title depends on m_legendaAsuan and the
// start button on m_emExecucao, hence FormShow calls it after deciding the former.
void TF_ProducaoAutomatizada::retranslateUi() {
    setWindowTitle(m_legendaAsuan ? tr("Produção Automática - Asuan")
                                  : tr("Produção Automática - Conexão Balança/Leitor Serial"));
    lblLinha->setText(tr("Linha de Produção"));
    lblData->setText(tr("Data de Produção"));
    lblEstacao->setText(tr("Estação de Trabalho"));
    btnatualizar->setToolTip(tr("Atualiza Informações"));
    btnTabelaErros->setToolTip(tr("Tabela de Erros PLC/ERP"));
    lblLegendas->setText(tr("Legendas:"));
    lblErrosGerais->setText(tr("Erros gerais"));
    lblCaixaUtilizada->setText(tr("Caixa já utilizada"));
    lblEtiquetaPendente->setText(tr("Etiqueta não impressa"));
    edtCaixaReimpressao->setPlaceholderText(tr("Número da caixa"));
    btnReimprimir->setText(tr("Reimprimir etiqueta"));
    btnReimprimirPendentes->setText(tr("Reimprimir pendentes"));
    cbMonitorar->setText(tr("Monitorar"));
    btnInicio->setText(m_emExecucao ? textoBotaoParar() : textoBotaoIniciar());
    cxGrid1DBTableView1->retraduzir();
}

QString TF_ProducaoAutomatizada::textoBotaoIniciar() const {
    return tr("Iniciar");
}
QString TF_ProducaoAutomatizada::textoBotaoParar() const {
    return tr("Parar");
}

// Works through the palette because pnInicio fills its own background. The callers choose the
// colour for the state; nothing is remembered here.
void TF_ProducaoAutomatizada::pintarPainelInicio(const QColor& cor) {
    QPalette paleta = pnInicio->palette();
    paleta.setColor(QPalette::Window, cor);
    pnInicio->setPalette(paleta);
}

// Rebuilds the list from the rows Q_Empresa already holds, keeping item order equal to row order.
// The handler of the list's index change relies on that order to turn an index into a record.
void TF_ProducaoAutomatizada::preencherListaDeLinhas() {
    m_preenchendoLinhas = true;
    DBLookupComboBox1->clear();
    const int descricao = Q_Empresa.columnIndex(QStringLiteral("DESCRICAO"));
    const int id = Q_Empresa.columnIndex(QStringLiteral("ID_LINHA_PRODUCAO"));
    for (const auto& linha : Q_Empresa.result().rows)
        DBLookupComboBox1->addItem(linha[descricao].asString(), QVariant::fromValue(linha[id].asInteger()));
    // recNo counts from 1 and the list from 0: record 3 selects item 2. An empty dataset selects
    // nothing.
    DBLookupComboBox1->setCurrentIndex(Q_Empresa.isEmpty() ? -1 : Q_Empresa.recNo() - 1);
    m_preenchendoLinhas = false;
}

// Loads the data when the program shows the window, not when the window system does, as on
// restoring from minimised. A running station is left alone too, because FormShow would reset its
// status, its date and its restart timer.
void TF_ProducaoAutomatizada::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && !m_emExecucao)
        shell::guarded(this, [this] { FormShow(); });
}

// Loads the window in order of dependency: the lines first, since the company code comes from the
// current one; the date and station name next, since the production parameters and the table are
// read by them; the table last.
void TF_ProducaoAutomatizada::FormShow() {
    setWindowState(windowState() | Qt::WindowMaximized);

    Q_Empresa.close();
    Q_Empresa.open();
    preencherListaDeLinhas();
    Q_ValidaTodasLinhasAplipack.close();
    Q_ValidaTodasLinhasAplipack.open();
    // The caption follows the supplier of the line that is current at show.
    m_legendaAsuan = Q_Empresa.isEmpty() ||
                     Q_Empresa.fieldByName(QStringLiteral("FORNECEDOR_ESTEIRA_AUTOMAT")).asString() == kAsuan;
    retranslateUi();

    // The day comes from the server, so a wrong workstation clock does not shift the production
    // date. A day count carries the time as its fraction, and floor drops it: 45000.75 becomes
    // 45000.
    cxDateEdit1->setDate(common::fromDayCount(std::floor(shell::DataHoraServidor().days)).date());
    edtestacao->setText(shell::NomeEstacao());
    AtualizaBotaoInicio();

    // With no production line there is no company to read, so both parameter queries are opened
    // with company 0.
    const std::int64_t empresa =
        Q_Empresa.isEmpty() ? 0 : Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
    Q_Parametros.close();
    Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(empresa);
    Q_Parametros.open();
    Q_ParametrosProducao.close();
    Q_ParametrosProducao.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    Q_ParametrosProducao.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(edtestacao->text());
    Q_ParametrosProducao.open();

    edtprogresso->setText(tr("Aguardando iniciar o processo..."));
    // A refused restart leaves the timer on its retry interval, because QTimer::start with a time
    // also changes the interval. Showing the window therefore sets the normal one again.
    TimerThread->stop();
    TimerThread->setInterval(kIntervaloReinicioMs);
    btnatualizarClick();
}

// Enables the start panel only when station, line and date all have text, and paints it to match.
// It decides F10 as well: eventFilter asks whether this panel is enabled.
void TF_ProducaoAutomatizada::AtualizaBotaoInicio() {
    if (!edtestacao->text().isEmpty() && !DBLookupComboBox1->currentText().isEmpty() &&
        !cxDateEdit1->text().isEmpty()) {
        pnInicio->setEnabled(true);
        if (m_emExecucao) {
            btnInicio->setText(textoBotaoParar());
            pintarPainelInicio(corEmExecucao());
        } else {
            pintarPainelInicio(corPodeIniciar());
        }
    } else {
        pintarPainelInicio(corDesabilitado());
        pnInicio->setEnabled(false);
    }
}

// Keeps Q_Processo on the line Q_Empresa now stands on. A parameter takes effect only when the
// query is opened, hence the close, the new value and the open. With no line the id is 0.
void TF_ProducaoAutomatizada::Q_EmpresaAfterScroll() {
    AtualizaBotaoInicio();
    Q_Processo.close();
    Q_Processo.paramByName(QStringLiteral("ID_LINHA_PRODUCAO"))
        .setAsInteger(
            Q_Empresa.isEmpty() ? 0 : Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
    Q_Processo.open();
}

// Toggles the station. The button, F10 and the automatic restart all come through here, so the
// guards against a second start hold for each of them. A start is refused without an exception
// when the thread reports abortado; m_threadAtual and the controls then stay as they were.
void TF_ProducaoAutomatizada::btnInicioClick() {
    // Setting up the equipment waits for connections and shows warnings, so events run meanwhile:
    // a second press is ignored and a close waits for the set-up to end.
    if (m_iniciando)
        return;
    if (m_emExecucao) {
        ControlaProcesso(false);
        return;
    }
    // The constructor sets up the equipment; it may refuse the start (its reason is shown already).
    std::unique_ptr<TThreadLeitura> thread;
    bool fechamentoPedido = false;
    {
        m_iniciando = true;
        // Runs when the constructor throws as well: a leftover m_iniciando would block every later
        // start and every close. A close postponed by closeEvent is queued rather than called
        // directly, so it runs after this method has returned. The local copy is kept because the
        // member is cleared here and the check below still needs the answer.
        const auto fim = qScopeGuard([this, &fechamentoPedido] {
            m_iniciando = false;
            fechamentoPedido = std::exchange(m_fecharAposInicio, false);
            if (fechamentoPedido)
                QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        });
        // Held by a unique_ptr until it is accepted: a thread that refused the start, or whose
        // window was asked to close meanwhile, is destroyed on return.
        thread = std::make_unique<TThreadLeitura>(*this, edtprogresso, m_fabricaAquisicao);
    }
    // A window closed during the set-up does not start: the thread goes unstarted.
    if (fechamentoPedido || thread->abortado())
        return;
    // From here the thread is freed by deleteLater once it has finished, no longer by the
    // unique_ptr.
    TThreadLeitura* iniciada = thread.release();
    // The handler captures this very thread instead of reading m_threadAtual, which may name a
    // newer one by then. With the window as context, the handler runs on the window's thread.
    connect(iniciada, &QThread::finished, this, [this, iniciada] {
        shell::guarded(this, [&] { ExecutarDepoisThread(iniciada); });
        iniciada->deleteLater();
    });
    // Must come before ControlaProcesso, which reads m_threadAtual to prepare and start the
    // thread.
    m_threadAtual = iniciada;
    ControlaProcesso(true);
}

// Moves the window, the restart timer and the current thread to running or stopped together. A
// stop does not wait for the thread: it asks for the end and returns, and ExecutarDepoisThread
// runs when the thread has finished. There may be no current thread, so each use of it is checked.
void TF_ProducaoAutomatizada::ControlaProcesso(bool emExecucao) {
    TThreadLeitura* thread = m_threadAtual;
    const bool asuan = thread && thread->vEsteira == kAsuan;
    m_emExecucao = emExecucao;
    if (emExecucao) {
        edtprogresso->setText(tr("Aguardando a pesagem..."));
        btnInicio->setText(textoBotaoParar());
        pintarPainelInicio(corEmExecucao());
        // Only a line with a line controller is restarted periodically. Giving the interval here
        // also replaces the retry interval a refused restart may have left.
        if (asuan)
            TimerThread->start(kIntervaloReinicioMs);
        if (thread) {
            // The cycle state and these settings are written before start(), so the new thread
            // finds them in place and no lock is needed for them.
            thread->LimparCiclo();
            // A setting that is not there counts as 0.
            const db::Value rendimento = shell::ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
            thread->utiliza_rendimento = rendimento.isNull() ? db::Value(0) : rendimento;
            thread->idioma = 0;
            if (!thread->isRunning() && !thread->isFinished())
                thread->start();
        }
        // The line and the date stay locked while the station runs, so the window keeps showing
        // the ones it was started with.
        DBLookupComboBox1->setEnabled(false);
        cxDateEdit1->setEnabled(false);
        return;
    }

    // The stop half. The status is written before the thread has really ended;
    // ExecutarDepoisThread writes the same text again later, unless a newer thread has taken over.
    edtprogresso->setText(tr("Parado"));
    btnInicio->setText(textoBotaoIniciar());
    pintarPainelInicio(corPodeIniciar());
    if (asuan)
        TimerThread->stop();
    if (thread) {
        thread->AvisarParada();
        // The interruption request doubles as the mark of a thread already stopped, so that a
        // second call does not disconnect the equipment twice.
        if (!thread->isInterruptionRequested()) {
            thread->DesconectarThread();
            thread->requestInterruption();
        }
        Monitoragem(QStringLiteral("Finalizando Processo"));
    }
    DBLookupComboBox1->setEnabled(true);
    cxDateEdit1->setEnabled(true);
}

// Restarts the station by pressing the start button twice in code: the first call stops a running
// station, the second starts a new thread. The old thread may still be ending then, which is why
// the code that runs at a thread's end compares it with m_threadAtual. After a refused restart the
// station is already stopped, so only the second call is made.
void TF_ProducaoAutomatizada::TimerThreadTimer() {
    // A stop and a new start. Nobody may be at the window: a start the equipment refuses (the
    // controller restarting at that very moment) shows no warning box and is tried again shortly.
    if (m_emExecucao)
        btnInicioClick();
    m_reinicioAutomatico = true;
    // Cleared by a guard, so a start that throws cannot leave the next manual start marked as
    // automatic.
    const auto fim = qScopeGuard([this] { m_reinicioAutomatico = false; });
    btnInicioClick();
    // m_iniciando is still set here when the timer fires during another set-up: btnInicioClick
    // then returned at once, which is no refusal, and that set-up decides the outcome.
    if (!m_emExecucao && !m_iniciando) {
        edtprogresso->setText(
            tr("Reinício recusado - nova tentativa em %1 s").arg(kIntervaloNovaTentativaMs / 1000));
        // Replaces the timer's interval until a start succeeds: ControlaProcesso then gives the
        // normal one back. A close stops these retries.
        TimerThread->start(kIntervaloNovaTentativaMs);
    }
}

// Runs on the window's thread when a reading thread has ended, be it stopped, failed or replaced.
// A null m_threadAtual, as after a close, is treated like the current thread, since no newer one
// can be disturbed.
void TF_ProducaoAutomatizada::ExecutarDepoisThread(TThreadLeitura* thread) {
    // After a restart the thread that ends is no longer the current one: the station runs on, and
    // "Parado" would stand over the running station's status until its next box.
    if (!m_threadAtual || m_threadAtual == thread)
        edtprogresso->setText(tr("Parado"));
    // Only an error of the current thread stops the station; one of a thread a restart replaced
    // leaves the new thread running.
    if (thread->vErroThread() && (!m_threadAtual || m_threadAtual == thread))
        ControlaProcesso(false);
    // Cleared last: ControlaProcesso above still needs the pointer to know whether the restart
    // timer has to be stopped. The caller deletes the thread right after this, so the pointer must
    // not survive.
    if (m_threadAtual == thread)
        m_threadAtual = nullptr;
}

// Reloads the table for the chosen date and the current line, with 0 standing in when there is
// none, then recounts the pending labels. The end of a reprint calls it too, so the row colours
// and the counts catch up with what was printed.
void TF_ProducaoAutomatizada::btnatualizarClick() {
    cxGrid1DBTableView1->carregar(db::DateTime{common::toDayCount(cxDateEdit1->date())},
                                  Q_Empresa.active() && !Q_Empresa.isEmpty()
                                      ? Q_Empresa.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger()
                                      : 0);
    AtualizaEtiquetasPendentes();
}

// Shows two counts of different scope: the label covers every line, the button only this station.
// With five labels pending, two of them this station's, the label reads 5 and the button (2).
void TF_ProducaoAutomatizada::AtualizaEtiquetasPendentes() {
    // Of every line: a label is printed again wherever its box was weighed.
    const int pendentes = ContarEtiquetasPendentes(shell::Data_Base(), 0);
    lblEtiquetasPendentes->setText(tr("Etiquetas pendentes: %1").arg(pendentes));
    QPalette paleta = lblEtiquetasPendentes->palette();
    // At zero the colour is taken from the window's palette, which undoes an earlier red.
    paleta.setColor(QPalette::WindowText,
                    pendentes > 0 ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    lblEtiquetasPendentes->setPalette(paleta);
    const auto daEstacao = EtiquetasPendentesDaEstacao(shell::Data_Base(), shell::NomeEstacao()).size();
    btnReimprimirPendentes->setText(tr("Reimprimir pendentes (%1)").arg(daEstacao));
}

// Reprints the pending label of one box, given by its number. What stops it (no number, an
// unreadable request, nothing pending, a label held elsewhere) is told beside the button instead
// of in a message box. On success iniciarReimpressao writes the status and the timer finishes the
// job.
void TF_ProducaoAutomatizada::btnReimprimirClick() {
    if (reimprimindo())
        return; // one at a time: the button is back once this one is over
    const QString numero = edtCaixaReimpressao->text().trimmed();
    if (numero.isEmpty()) {
        lblReimpressao->setText(tr("Informe o número da caixa"));
        return;
    }
    std::optional<TEtiquetaPendente> pendente;
    try {
        pendente = EtiquetaPendenteDaCaixa(shell::Data_Base(), numero);
    } catch (const labels::ErroEtiqueta& erro) {
        lblReimpressao->setText(erro.message());
        return;
    }
    if (!pendente) {
        lblReimpressao->setText(tr("A caixa %1 não tem etiqueta pendente").arg(numero));
        return;
    }
    if (const std::optional<QString> recusa = iniciarReimpressao(*pendente))
        lblReimpressao->setText(*recusa);
}

// Starts a batch over this station's pending labels. It is a chain and not a loop over prints:
// proximaPendente starts one, the timer calls concluirReimpressao at its end, and that calls
// proximaPendente again. The window stays responsive in between, and m_reimprimindoPendentes tells
// concluirReimpressao that more may follow.
void TF_ProducaoAutomatizada::btnReimprimirPendentesClick() {
    if (reimprimindo())
        return;
    m_filaReimpressao = EtiquetasPendentesDaEstacao(shell::Data_Base(), shell::NomeEstacao());
    // Taken from the front, oldest first.
    std::reverse(m_filaReimpressao.begin(), m_filaReimpressao.end());
    // Flag, totals and last failure are reset before the first print, so the summary speaks of
    // this batch alone. The list above was reversed because the queue is taken with pop_back: 11,
    // 12, 13 is stored as 13, 12, 11 and gives 11 first.
    m_reimprimindoPendentes = true;
    m_pendentesReimpressas = 0;
    m_pendentesNaoImpressas = 0;
    m_ultimaFalhaReimpressao.clear();
    btnReimprimir->setEnabled(false);
    btnReimprimirPendentes->setEnabled(false);
    Monitoragem(
        QStringLiteral("Reimprimindo as etiquetas pendentes da estação: %1").arg(m_filaReimpressao.size()));
    proximaPendente();
}

// Starts the next label that can be printed and returns, or ends the batch when the queue is
// empty. The queue holds only ids, and each row is read again at its turn, because another window
// or the station may have printed it since the batch began.
void TF_ProducaoAutomatizada::proximaPendente() {
    while (!m_filaReimpressao.empty()) {
        const double lote = m_filaReimpressao.back();
        m_filaReimpressao.pop_back();
        std::optional<TEtiquetaPendente> pendente;
        try {
            pendente = EtiquetaPendenteDoLote(shell::Data_Base(), lote);
        } catch (const labels::ErroEtiqueta& erro) {
            ++m_pendentesNaoImpressas; // its kept request cannot be read: it stays, for the log
            m_ultimaFalhaReimpressao = erro.message();
            continue;
        }
        if (!pendente)
            continue; // printed meanwhile (by the station, or another window)
        // A label refused here is skipped and enters neither total; the loop goes on with the next
        // one.
        const std::optional<QString> recusa = iniciarReimpressao(*pendente);
        if (!recusa)
            return; // its end goes on with the next
        // Held by a printing under way elsewhere: that one decides it.
    }
    m_reimprimindoPendentes = false;
    // The failure text goes in with the last arg call, so a percent sequence inside it is not
    // taken for a placeholder.
    const QString resultado = m_pendentesNaoImpressas == 0
                                  ? tr("Etiquetas pendentes reimpressas: %1").arg(m_pendentesReimpressas)
                                  : tr("Etiquetas pendentes reimpressas: %1; continuam pendentes: %2 (%3)")
                                        .arg(m_pendentesReimpressas)
                                        .arg(m_pendentesNaoImpressas)
                                        .arg(m_ultimaFalhaReimpressao);
    // Reached with an empty queue as well, so a batch that found nothing to print still gives the
    // buttons back.
    btnReimprimir->setEnabled(true);
    btnReimprimirPendentes->setEnabled(true);
    lblReimpressao->setText(resultado);
    Monitoragem(resultado);
    shell::guarded(this, [this] { btnatualizarClick(); });
}

// Reserves the label, then starts printing it without waiting. Returns the reason when the label
// is held elsewhere, or nothing when the print is under way. The reservation comes first: printing
// before it could put the same label out twice.
std::optional<QString> TF_ProducaoAutomatizada::iniciarReimpressao(const TEtiquetaPendente& pendente) {
    // The station (or another window) may be printing it right now: one printing at a time.
    if (!ReservarEtiquetaPendente(shell::Data_Base(), pendente.idLoteEntrada))
        return tr("A etiqueta da caixa %1 já está sendo impressa").arg(pendente.numeroCaixa);
    // A copy, because the printer port is changed for this print only. Without production
    // parameters for the station the port kept in the request is used.
    labels::TEtiqueta requisicao = pendente.requisicao;
    // Printed where this workstation prints now.
    requisicao.portaImpressora =
        Q_ParametrosProducao.active() && !Q_ParametrosProducao.isEmpty()
            ? Q_ParametrosProducao.fieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString()
            : requisicao.portaImpressora;
    Monitoragem(QStringLiteral("Reimprimindo a etiqueta da caixa ") + pendente.numeroCaixa);
    // The generator works on while this method returns; m_timerReimpressao polls it for its end.
    // The object is kept in a member because it has to outlive this call.
    m_reimpressao =
        labels::TGeraEtiquetaTesteira::CriarEtq(requisicao, false, labels::TAvisosGeracao::SemEspera);
    // The id and the box number are copied because the pending record belongs to the caller and is
    // gone when the print ends.
    m_loteReimpressao = pendente.idLoteEntrada;
    m_caixaReimpressao = pendente.numeroCaixa;
    btnReimprimir->setEnabled(false);
    btnReimprimirPendentes->setEnabled(false);
    lblReimpressao->setText(tr("Reimprimindo a etiqueta da caixa %1...").arg(pendente.numeroCaixa));
    m_timerReimpressao->start();
    return std::nullopt;
}

// Called at every tick of the reprint timer and does nothing until the generator reports its end.
// Then it records the outcome, and either goes on with the batch or gives the buttons back.
void TF_ProducaoAutomatizada::concluirReimpressao() {
    if (!m_reimpressao || !m_reimpressao->FprocessoTerminado())
        return;
    // Stopped before anything else, so that no later tick handles the same print a second time.
    m_timerReimpressao->stop();
    QString resultado;
    // Stays false when recording the outcome throws, so a batch counts that box as not printed and
    // ends there.
    bool impressa = false;
    try {
        impressa = RegistrarImpressao(shell::Data_Base(), m_loteReimpressao, *m_reimpressao);
        // The two-argument form of arg replaces both places in one pass, so a percent sequence in
        // the failure reason is left as text.
        resultado = impressa ? tr("Etiqueta da caixa %1 reimpressa").arg(m_caixaReimpressao)
                             : tr("Etiqueta da caixa %1 não impressa: %2")
                                   .arg(m_caixaReimpressao, motivoDaFalha(*m_reimpressao));
    } catch (const std::exception& erro) {
        // The row stays held until its hold runs out; then it may be printed again.
        resultado = tr("Resultado da reimpressão da caixa %1 não registrado: %2")
                        .arg(m_caixaReimpressao, QString::fromUtf8(erro.what()));
    }
    // Released only after its result and failure reason have been read, and before proximaPendente
    // puts a new print in its place.
    m_reimpressao.reset();
    Monitoragem(resultado);
    if (m_reimprimindoPendentes) {
        if (impressa) {
            ++m_pendentesReimpressas;
        } else {
            // The printer that failed one would fail the rest the same way: they stay pending for
            // the next reprint, instead of each waiting out the failure again.
            m_pendentesNaoImpressas += 1 + static_cast<int>(m_filaReimpressao.size());
            // Emptied only after its size was added above. Of five labels, two printed and the
            // third failing leaves two queued, so 1 + 2 = 3 stay pending. With nothing queued,
            // proximaPendente goes straight to the summary.
            m_filaReimpressao.clear();
            m_ultimaFalhaReimpressao = resultado;
        }
        shell::guarded(this, [this] { proximaPendente(); });
        return;
    }
    // A single reprint ends here; in a batch the buttons stay disabled until proximaPendente
    // closes it.
    btnReimprimir->setEnabled(true);
    btnReimprimirPendentes->setEnabled(true);
    lblReimpressao->setText(resultado);
    shell::guarded(this, [this] { btnatualizarClick(); });
}

// Turns the on-screen log on or off. m_monitorando is set first, so Monitoragem stops preparing
// lines for the screen as soon as the box is unticked.
void TF_ProducaoAutomatizada::cbMonitorarClick() {
    m_monitorando = cbMonitorar->isChecked();
    if (cbMonitorar->isChecked()) {
        // Lines sent by another thread may still be queued from an earlier session. Each carries
        // the generation it was written in: after a change from 1 to 2, a late line marked 1 is
        // dropped by acrescentarLog and does not appear in the cleared log.
        ++m_geracaoLog;
        mmMonitorar->clear();
        pnlLog->setVisible(true);
        mmMonitorar->setVisible(true);
    } else {
        mmMonitorar->setVisible(false);
        pnlLog->setVisible(false);
    }
}

// Shows the stopped status in red and any other in black, judged by the text itself, so the code
// that changes the status need not care about the colour.
void TF_ProducaoAutomatizada::edtprogressoChange() {
    QPalette paleta = edtprogresso->palette();
    paleta.setColor(QPalette::Text,
                    edtprogresso->text() == tr("Parado") ? QColor(Qt::red) : QColor(Qt::black));
    edtprogresso->setPalette(paleta);
}

// May be called from the window's thread or a reading thread. The stamp is taken here, when the
// line is written, so a queued line shows its own time and not that of its display.
void TF_ProducaoAutomatizada::Monitoragem(const QString& texto) {
    // The process's log has every line too, at debug level (off unless asked for: a line controller's
    // poll writes several lines every few milliseconds).
    qCDebug(lcMonitor).noquote() << texto;
    if (!m_monitorando)
        return;
    const QString linha = common::logStampText(QDateTime::currentDateTime()) + QStringLiteral(": ") + texto;
    const int geracao = m_geracaoLog;
    // A widget may be touched only on its own thread. Lines from other threads are therefore
    // posted to the window, with the text and generation copied into the call.
    if (QThread::currentThread() == thread())
        acrescentarLog(linha, geracao);
    else
        QMetaObject::invokeMethod(
            this, [this, linha, geracao] { acrescentarLog(linha, geracao); }, Qt::QueuedConnection);
}

// Runs on the window's thread. Both conditions are tested again, since monitoring may have been
// switched off or restarted while the line was queued.
void TF_ProducaoAutomatizada::acrescentarLog(const QString& linha, int geracao) {
    if (m_monitorando && geracao == m_geracaoLog)
        mmMonitorar->appendPlainText(linha);
}

// The slot holds one reading: a new packet replaces one not yet taken, so the thread sees the
// latest barcode.
void TF_ProducaoAutomatizada::DataPacketLeitorPacket(const QString& pacote) {
    retornos->vRetornoComPortLeitor.gravar(common::trimBlanksAndControls(pacote));
}

// The latest weight wins here as well, because an older one that nobody took has no further use.
void TF_ProducaoAutomatizada::DataPacketBalancaPacket(const QString& pacote) {
    retornos->vRetornoComPortBalanca.gravar(common::trimBlanksAndControls(pacote));
}

// Unlike the packets above, the pieces are not trimmed: a blank or control character at a cut may
// belong to the middle of a frame. Code page 1252 uses one byte per character, so a cut cannot
// split one. Past kLimiteFluxoBalanca characters the oldest text is dropped.
void TF_ProducaoAutomatizada::ssClientBalancaRead(QIODevice* socket) {
    // A network scale sends a stream that reads cut into pieces anywhere: the pieces are kept in
    // order until the weighing takes them, so that no frame is made of pieces of two.
    retornos->vRetornossClientBalanca.acrescentar(common::fromCodePage1252(socket->readAll()),
                                                  kLimiteFluxoBalanca);
}

// Queued instead of overwritten, because each message counts and several may arrive before the
// thread takes the first.
void TF_ProducaoAutomatizada::ssClientAutomatizacaoRead(const QString& mensagem) {
    retornos->vRetornossClientAutomatizacao.acrescentar(common::trimBlanksAndControls(mensagem));
}

// One message may hold several readings run together. They are separated here, so the thread takes
// one reading at a time from the queue.
void TF_ProducaoAutomatizada::ssServerAutomatizacaoClientRead(const QString& mensagem) {
    for (const QString& cada : separarLeiturasJuntas(mensagem))
        retornos->vRetornossServerAutomatizacao.acrescentar(cada);
}

void TF_ProducaoAutomatizada::ssClientBalancaError(const QString& mensagem) {
    registrarErroDeComunicacao(mensagem);
}

void TF_ProducaoAutomatizada::ssClientAutomatizacaoError(const QString& mensagem) {
    registrarErroDeComunicacao(mensagem);
}

void TF_ProducaoAutomatizada::ssServerAutomatizacaoClientError(const QString& mensagem) {
    registrarErroDeComunicacao(mensagem);
}

// Communication errors of the network connections are only logged: the station keeps running and
// its status line is left as it is.
void TF_ProducaoAutomatizada::registrarErroDeComunicacao(const QString& mensagem) {
    Monitoragem(QStringLiteral("Erro de comunicação: ") + mensagem);
}

// Decides between postponing, refusing and accepting a close. An accepted one asks the thread to
// stop but does not wait for it; the destructor does the waiting.
void TF_ProducaoAutomatizada::closeEvent(QCloseEvent* event) {
    if (m_iniciando) {
        // Remembered for the guard in btnInicioClick, which repeats the close after the set-up.
        // Closing now would let the window go while the thread's constructor is still using it.
        m_fecharAposInicio = true;
        event->ignore();
        return;
    }
    // While the line runs the window cannot be closed from its title bar; a close asked by the
    // program (the host ending, the module released) still goes through and stops the thread.
    if (m_emExecucao && event->spontaneous()) {
        event->ignore();
        return;
    }
    shell::guarded(this, [this] {
        if (m_threadAtual && !m_threadAtual->isInterruptionRequested())
            m_threadAtual->requestInterruption();
        // With no current thread, the finished handler of the ending one finds nothing newer to
        // protect and only tidies up.
        m_threadAtual = nullptr;
        // A closed station is a stopped one: no restart may bring a thread back behind it.
        TimerThread->stop();
        // Also lets a later show run FormShow again, which showEvent skips while the station
        // counts as running.
        m_emExecucao = false;
    });
    QDialog::closeEvent(event);
}

void TF_ProducaoAutomatizada::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TF_ProducaoAutomatizada::keyPressEvent(QKeyEvent* event) {
    // A stray Escape must not close a station that runs a line.
    if (!shell::consumeEscape(event))
        QDialog::keyPressEvent(event);
}

// Installed on the application, so it sees the events of every window. It acts only on F10 for
// this window or a widget inside it and passes other keys on.
bool TF_ProducaoAutomatizada::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10) {
        // A held key must not toggle the station on and off.
        if (static_cast<QKeyEvent*>(event)->isAutoRepeat())
            return true;
        // The key first reaches the native window object, which is no widget: the cast gives null
        // and the event goes on to the focused control, where it is handled once.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Consumed where it is first delivered, so it never reaches a parent a second time.
        if (widget && (widget == this || isAncestorOf(widget))) {
            // F10 obeys the same condition as the button. The key is consumed even when the panel
            // is disabled, so no control gives it another meaning.
            if (pnInicio->isEnabled())
                shell::guarded(this, [this] { btnInicioClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace station
