/*
 * Builds and runs modal search dialogs: a database statement's rows in a grid, narrowed by a
 * search text, from which a row is chosen. The shared base assembles the window for the variant
 * given to its constructor and keeps one path for the data: the statement is set on Query, reabrir
 * runs it, and the grid model copies the result. A search or a click on a header rewrites the
 * statement and goes through reabrir again. The Open methods prepare the dialog, run it modally
 * and read the chosen values before the query is closed, since closing it also empties the model.
 */
#include "dialogs/global_search.h"

#include "common/conventions.h"
#include "db/errors.h"
#include "module/database_services.h"
#include "module/exception_handler.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace dialogs {

namespace {

// Both markers are SQL comments, so a statement that gets no clause stays valid with them in it.
// They are looked up as whole lines, so each must remain a line of its own in the statement.
const QString kMarcaWhere = QStringLiteral("/* Clausula WHERE */");
const QString kMarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");
const QString kParametro = QStringLiteral("WordSearch");
const QString kRowId = QStringLiteral("ROWID");

// A quote inside the name is doubled: a"b becomes "a""b". A quoted name is matched by the server
// with its exact case, so callers pass the name as the result spells it.
QString aspas(const QString& nome) {
    QString quoted = nome;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// '!' escapes the pattern characters, so a search text is matched literally.
QString semCuringas(const QString& texto) {
    QString escaped;
    for (QChar c : texto) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return escaped;
}

// The lowest byte is red and the third is blue, the reverse of the usual RGB notation: 0x0000FF
// gives pure red and 0xFF0000 pure blue.
QColor corDelphi(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

// --- grid model -----------------------------------------------------------------------------------

TGradePesquisaModel::TGradePesquisaModel(db::TQuery& query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query) {}

// Takes a copy of the open query's columns and rows, or becomes empty when the query is closed.
// Call it after each open and close of the query; the grid shows the copy, not the query itself.
void TGradePesquisaModel::recarregar() {
    beginResetModel();
    m_columns.clear();
    m_rows.clear();
    if (m_query.active()) {
        m_columns = m_query.columns();
        m_rows = m_query.result().rows;
    }
    // Marks live apart from the rows and are rebuilt here, so a new search or sort drops what the
    // user ticked. The starting mark comes from the selection column: a cell whose text is "1"
    // starts ticked, whatever else starts clear.
    m_selected.assign(m_rows.size(), false);
    if (m_colunaSelecao >= 0 && m_colunaSelecao < static_cast<int>(m_columns.size()))
        for (std::size_t row = 0; row < m_rows.size(); ++row)
            m_selected[row] = m_rows[row][static_cast<std::size_t>(m_colunaSelecao)].asString() == "1";
    endResetModel();
}

// Column numbers are positions in the result, with -1 for none. The marks are not recomputed here,
// so recarregar has to follow when the selection column changes, as prepararColunas does.
void TGradePesquisaModel::configurar(int colunaSelecao, int colunaAtivo, bool filtroAtivo) {
    beginResetModel();
    m_colunaSelecao = colunaSelecao;
    m_colunaAtivo = colunaAtivo;
    m_filtroAtivo = filtroAtivo;
    endResetModel();
}

// Any position outside the copied rows yields a null value instead of failing, so callers may pass
// row -1 for "no row" or a column number that the result doesn't have. The reference points into
// the model's copy and must not be kept across a reload.
const db::Value& TGradePesquisaModel::valor(int row, int column) const {
    static const db::Value null;
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return null;
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Changes the mark only; valor still returns what the database gave for that cell. Without a
// selection column, or for a row out of range, nothing happens.
void TGradePesquisaModel::setSelecionado(int row, bool value) {
    if (row < 0 || row >= rowCount() || m_colunaSelecao < 0)
        return;
    m_selected[static_cast<std::size_t>(row)] = value;
    const QModelIndex cell = index(row, m_colunaSelecao);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

// Sets, clears or inverts the marks of all rows, then tells the view once for the whole column.
// The early return matters for an empty grid, which has no first and last cell to announce.
void TGradePesquisaModel::marcar(Marcacao how) {
    if (m_rows.empty() || m_colunaSelecao < 0)
        return;
    for (std::size_t row = 0; row < m_selected.size(); ++row)
        m_selected[row] = how == Marcacao::Todos ? true : how == Marcacao::Nenhum ? false : !m_selected[row];
    emit dataChanged(index(0, m_colunaSelecao), index(rowCount() - 1, m_colunaSelecao), {Qt::CheckStateRole});
}

// A table has no children, so a valid parent must give 0, here and in columnCount.
int TGradePesquisaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TGradePesquisaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TGradePesquisaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // The selection column is drawn as a check box alone: its text is withheld and its state comes
    // from the marks.
    const bool flag = index.column() == m_colunaSelecao;
    switch (role) {
    case Qt::DisplayRole:
        return flag ? QVariant() : QVariant(valor(index.row(), index.column()).asString());
    case Qt::CheckStateRole:
        if (flag)
            return selecionado(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // Rows whose active column holds anything but "1", null included, are written in red. The
        // column itself is hidden in the grid, so the colour is what tells the user the row's
        // state.
        if (m_filtroAtivo && m_colunaAtivo >= 0 && valor(index.row(), m_colunaAtivo).asString() != "1")
            return QColor(Qt::red);
        return QColor(Qt::black);
    default:
        return {};
    }
}

// The check box is the one thing that can be edited. Returning false for other cells and roles
// tells the view that nothing changed.
bool TGradePesquisaModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != m_colunaSelecao || role != Qt::CheckStateRole)
        return false;
    setSelecionado(index.row(), value.toInt() == Qt::Checked);
    return true;
}

// NoEditTriggers on the grid doesn't block check boxes; this flag is what lets the user toggle
// them, and only in the selection column.
Qt::ItemFlags TGradePesquisaModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_colunaSelecao)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// The selection column gets a blank title, while row numbers and the other roles are left to the
// base class.
QVariant TGradePesquisaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == m_colunaSelecao ? QString() : m_columns[static_cast<std::size_t>(section)].name;
}

// --- shared frame ---------------------------------------------------------------------------------

TPesquisaBase::TPesquisaBase(Membro membro, QWidget* parent) : QDialog(parent), m_membro(membro) {
    montarJanela();
}

TPesquisaBase::~TPesquisaBase() = default;

QString TPesquisaBase::textoOperador(Operador op) const {
    switch (op) {
    case Operador::Iniciado:
        return tr("Iniciado");
    case Operador::Finalizado:
        return tr("Finalizado");
    case Operador::Contendo:
        return tr("Contendo");
    case Operador::Igual:
        return QStringLiteral("=");
    case Operador::Menor:
        return QStringLiteral("<");
    case Operador::MenorIgual:
        return QStringLiteral("<=");
    case Operador::Maior:
        return QStringLiteral(">");
    case Operador::MaiorIgual:
        return QStringLiteral(">=");
    case Operador::Diferente:
        return QStringLiteral("<>");
    }
    return {};
}

// Runs once, from the constructor. Widgets that belong to another variant are not created, which
// is why later code tests ComboBox1 and pnlAtivo before using them.
void TPesquisaBase::montarJanela() {
    setWindowTitle(tr("Pesquisa "));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* toolStrip = new QWidget(this);
    toolStrip->setAutoFillBackground(true);
    QPalette stripPalette = toolStrip->palette();
    stripPalette.setColor(QPalette::Window, Qt::white);
    toolStrip->setPalette(stripPalette);
    auto* toolLayout = new QHBoxLayout(toolStrip);
    auto toolButton = [&](const QString& name, const QString& text) {
        auto* button = new QToolButton(toolStrip);
        button->setObjectName(name);
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolLayout->addWidget(button);
        return button;
    };
    B_OK = toolButton(QStringLiteral("B_OK"), tr("&OK"));
    B_Cancela = toolButton(QStringLiteral("B_Cancela"), tr("&Cancela"));
    B_Tabela = toolButton(QStringLiteral("B_Tabela"), tr("&Tabela")); // no action of its own
    toolLayout->addStretch();
    layout->addWidget(toolStrip);

    pnlPesquisa = new QWidget(this);
    pnlPesquisa->setObjectName(QStringLiteral("pnlPesquisa"));
    auto* searchLayout = new QHBoxLayout(pnlPesquisa);
    Word_Search = new QLineEdit(pnlPesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Localiza = new QPushButton(tr("&Localizar"), pnlPesquisa);
    B_Localiza->setObjectName(QStringLiteral("B_Localiza"));
    // Starts disabled to match the empty search text; the textChanged connection below keeps the
    // two in step.
    B_Localiza->setEnabled(false);
    // Enter in the search text already searches through returnPressed. As an automatic default
    // button this one would be pressed by the same key and the search would run twice.
    B_Localiza->setAutoDefault(false);
    auto* options = new QGroupBox(pnlPesquisa);
    auto* optionsLayout = new QHBoxLayout(options);
    auto radio = [&](const QString& name, const QString& text) {
        auto* button = new QRadioButton(text, options);
        button->setObjectName(name);
        optionsLayout->addWidget(button);
        return button;
    };
    // This variant searches with the caller's own statement, so the user chooses just where the
    // wildcards go. The others choose a column, an operator and how letter case is treated.
    if (m_membro == Membro::Global) {
        rbConteudo = radio(QStringLiteral("rbConteudo"), tr("Conteúdo"));
        rbIniciadoPor = radio(QStringLiteral("rbIniciadoPor"), tr("Iniciado por"));
        rbFinalizadoPor = radio(QStringLiteral("rbFinalizadoPor"), tr("Finalizado por"));
        rbConteudo->setChecked(true);
        searchLayout->addWidget(Word_Search, 1);
    } else {
        ComboBox1 = new QComboBox(pnlPesquisa);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox2 = new QComboBox(pnlPesquisa);
        ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
        // The order matters to callers: the default operator they pass is a position in this list,
        // counted from 1. Position 1 is "Contendo" for Global2 and "Iniciado" for the others,
        // while position 4 is "=" for both.
        std::vector<Operador> order{Operador::Iniciado, Operador::Finalizado, Operador::Contendo};
        if (m_membro == Membro::Global2)
            order = {Operador::Contendo, Operador::Iniciado, Operador::Finalizado};
        for (Operador op : {Operador::Igual, Operador::Menor, Operador::MenorIgual, Operador::Maior,
                            Operador::MaiorIgual, Operador::Diferente})
            order.push_back(op);
        // The operator travels as the item's data, so reading the user's choice depends on neither
        // the list order nor the translated text.
        for (Operador op : order)
            ComboBox2->addItem(textoOperador(op), static_cast<int>(op));
        rbMaiusculas = radio(QStringLiteral("rbMaiusculas"), tr("&Maiúsculas"));
        rbMinusculas = radio(QStringLiteral("rbMinusculas"), tr("Mi&núsculas"));
        rbIdentico = radio(QStringLiteral("rbIdentico"), tr("&Idêntico"));
        rbMaiusculas->setChecked(true);
        searchLayout->addWidget(ComboBox1);
        searchLayout->addWidget(ComboBox2);
        searchLayout->addWidget(Word_Search, 1);
    }
    searchLayout->addWidget(options);
    searchLayout->addWidget(B_Localiza);
    layout->addWidget(pnlPesquisa);

    if (m_membro == Membro::Global5Report) {
        auto* extras = new QHBoxLayout;
        pnlAtivo = new QWidget(this);
        pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
        auto* activeLayout = new QHBoxLayout(pnlAtivo);
        chkAtivos = new QCheckBox(tr("Ativos"), pnlAtivo);
        chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
        chkInativos = new QCheckBox(tr("Inativos"), pnlAtivo);
        chkInativos->setObjectName(QStringLiteral("chkInativos"));
        activeLayout->addWidget(chkAtivos);
        activeLayout->addWidget(chkInativos);
        extras->addWidget(pnlAtivo);
        pnlMultiplasSelecao = new QWidget(this);
        pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
        auto* selectionLayout = new QHBoxLayout(pnlMultiplasSelecao);
        auto button = [&](const QString& name, const QString& text, TGradePesquisaModel::Marcacao how) {
            auto* b = new QPushButton(text, pnlMultiplasSelecao);
            b->setObjectName(name);
            b->setAutoDefault(false);
            selectionLayout->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, how] { marcar(how); });
            return b;
        };
        btnSelecionarTodos = button(QStringLiteral("btnSelecionarTodos"), tr("Selecionar Todos"),
                                    TGradePesquisaModel::Marcacao::Todos);
        btnDesmarcarTodos = button(QStringLiteral("btnDesmarcarTodos"), tr("Desmarcar Todos"),
                                   TGradePesquisaModel::Marcacao::Nenhum);
        btnInverterSelecao = button(QStringLiteral("btnInverterSelecao"), tr("Inverter Seleção"),
                                    TGradePesquisaModel::Marcacao::Inverter);
        extras->addWidget(pnlMultiplasSelecao);
        extras->addStretch();
        layout->addLayout(extras);
    }

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Modelo = new TGradePesquisaModel(Query, this);
    Grid->setModel(Modelo);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette gridPalette = Grid->palette();
    // The inactive group gets the same colours, so the chosen row stays clearly marked while the
    // focus is in the search text.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        gridPalette.setColor(group, QPalette::Highlight, corDelphi(kCorDestaque));
        gridPalette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    Grid->setPalette(gridPalette);
    Grid->horizontalHeader()->setSectionsClickable(true);
    // Lets eventFilter see the grid's keys before the grid handles them.
    Grid->installEventFilter(this);
    layout->addWidget(Grid, 1);

    PopupMenu = new QMenu(this);
    auto* actionSearch =
        PopupMenu->addAction(m_membro == Membro::Global ? tr("&Pesquisar") : tr("&Localizar"));
    actionSearch->setShortcut(Qt::Key_F3);
    actionSearch->setShortcutContext(Qt::WindowShortcut);
    // Enter in the grid presses OK through the grid's key filter; in the search text it searches.
    auto* actionOk = PopupMenu->addAction(tr("OK"));
    auto* actionCancel = PopupMenu->addAction(tr("Cancela"));
    actionCancel->setShortcut(Qt::Key_Escape);
    actionCancel->setShortcutContext(Qt::WindowShortcut);
    // Being in a popup menu is not enough for a shortcut to work while the menu is closed; adding
    // the actions to the dialog makes F3 and Escape work anywhere in the window.
    addAction(actionSearch);
    addAction(actionCancel);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(Grid->viewport()->mapToGlobal(at)); });
    // F3 has to respect the style the dialog was opened with: when the search panel is hidden
    // there is no search to start.
    connect(actionSearch, &QAction::triggered, this, [this] {
        if (B_Localiza->isEnabled() && pnlPesquisa->isVisible())
            B_Localiza->click();
    });
    connect(actionOk, &QAction::triggered, B_OK, &QToolButton::click);
    connect(actionCancel, &QAction::triggered, B_Cancela, &QToolButton::click);

    connect(B_OK, &QToolButton::clicked, this, &TPesquisaBase::pressionarOK);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(B_Localiza, &QPushButton::clicked, this,
            [this] { shell::guarded(this, [this] { B_LocalizaClick(); }); });
    // Blanks alone enable the button, but the search trims them and then runs as if no text was
    // given. Enter doesn't look at the button, so it searches with an empty field too.
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    connect(Word_Search, &QLineEdit::returnPressed, this,
            [this] { shell::guarded(this, [this] { B_LocalizaClick(); }); });
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TPesquisaBase::duploClique);
    // Global5Report has no sorting by title; in the others a click passes the column's name, not
    // its position, to OrdenaPorTitulo.
    if (m_membro != Membro::Global5Report)
        connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            if (section >= 0 && section < Modelo->columnCount())
                OrdenaPorTitulo(Modelo->colunas()[static_cast<std::size_t>(section)].name);
        });
    resize(720, 420);
}

// Runs at each showing, so a reused dialog is centred again, starts with its text selected, and,
// for Global5Report, goes back to active records only before the automatic search reads the check
// boxes.
void TPesquisaBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (m_membro == Membro::Global5Report) {
        chkAtivos->setChecked(true);
        chkInativos->setChecked(false);
    }
    Word_Search->setFocus();
    Word_Search->selectAll();
    if (m_pesquisaNoShow) {
        // After the show completes, so an automatic OK closes a dialog already running modally.
        QTimer::singleShot(0, this, [this] { shell::guarded(this, [this] { B_LocalizaClick(); }); });
    }
}

// Both the main Enter key and the one on the keypad count as OK. The key is consumed, so neither
// the grid nor the dialog's default button handles it a second time.
bool TPesquisaBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            B_OK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the statement from m_sql, discarding an earlier WHERE and any order set by a title
// click. For Global5 with the order field NOME the lines are: SELECT * FROM (, the caller's
// statement, ) T, the WHERE marker, the ORDER BY marker, ORDER BY "NOME". It doesn't run the
// statement; reabrir must follow.
void TPesquisaBase::MontaConsultaBase() {
    // Bound at use: the dialogs exist before the module's connection does.
    Query.setDatabase(&shell::Data_Base());
    QStringList lines;
    switch (m_membro) {
    case Membro::Global:
        return; // the caller's own statement
    case Membro::Global2:
    case Membro::Global5:
        // The derived table is named: the server refuses one without a name.
        lines << QStringLiteral("SELECT * FROM (") << m_sql << QStringLiteral(") T") << kMarcaWhere
              << kMarcaOrderBy;
        if (m_membro == Membro::Global5 && !m_colunaOrdem.isEmpty())
            lines << QStringLiteral("ORDER BY ") + aspas(m_colunaOrdem);
        break;
    case Membro::Global5Report:
        lines << QStringLiteral("SELECT T.*  FROM (") << m_sql << QStringLiteral(") T ") << kMarcaWhere
              << kMarcaOrderBy;
        break;
    }
    Query.setSqlLines(lines);
}

// Runs the statement now set on Query and refreshes the grid. The scope guard restores the cursor
// on failure too, before the exception reaches code that shows a message.
void TPesquisaBase::reabrir() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    Query.close();
    try {
        Query.open();
    } catch (...) {
        // The old rows belong to a query that is already closed, so the model is brought in line
        // with it before the error goes on to the caller.
        Modelo->recarregar();
        throw;
    }
    Modelo->recarregar();
    // The first row becomes current, so OK has a row to return without a click. With multiple
    // selection column 0 holds the check box, so the current cell is placed in column 1.
    if (Modelo->rowCount() > 0)
        Grid->setCurrentIndex(Modelo->index(0, m_multipla ? 1 : 0));
}

// Values needed from the grid must be read before this call, because the model is empty after it.
void TPesquisaBase::fecharConsulta() {
    Query.close();
    Modelo->recarregar();
}

// Falls back to the first row when no cell is current, and gives -1 for an empty grid, which valor
// turns into null.
int TPesquisaBase::linhaAtual() const {
    const QModelIndex current = Grid->currentIndex();
    if (current.isValid())
        return current.row();
    return Modelo->rowCount() > 0 ? 0 : -1;
}

// Going through coluna means that a name absent from the result raises an error here and never
// reaches the statement.
QString TPesquisaBase::identificador(const QString& nome) const {
    return aspas(coluna(nome).name);
}

// Needs an open query, since the columns come from its result. The model is configured first and
// reloaded after, so that the marks are read from the right column.
void TPesquisaBase::prepararColunas() {
    const std::vector<db::Column>& columns = Query.columns();
    const int activeColumn = m_colunaAtivo.isEmpty() ? -1 : Query.columnIndex(m_colunaAtivo);
    Modelo->configurar(m_multipla ? 0 : -1, activeColumn, activeColumn >= 0);
    Modelo->recarregar();
    if (ComboBox1) {
        ComboBox1->clear();
        // Hidden columns are left out of the list, so positions in it can differ from positions in
        // the result. With the columns ROWID and NOME in Global5, default field 1 means NOME,
        // while result field 1 means ROWID.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QString& name = columns[i].name;
            const bool hidden = static_cast<int>(i) == activeColumn || (m_multipla && i == 0) ||
                                ((m_membro == Membro::Global5 || m_membro == Membro::Global5Report) &&
                                 name.compare(kRowId, Qt::CaseInsensitive) == 0);
            if (!hidden)
                ComboBox1->addItem(name, name);
        }
    }
    // Hidden columns remain in the model: ROWID can still be returned as the result and the active
    // column still decides the row colour. The selection column, unlike in the list above, stays
    // visible.
    for (int i = 0; i < Modelo->columnCount(); ++i) {
        const QString& name = columns[static_cast<std::size_t>(i)].name;
        const bool hidden =
            i == activeColumn || ((m_membro == Membro::Global5 || m_membro == Membro::Global5Report) &&
                                  name.compare(kRowId, Qt::CaseInsensitive) == 0);
        Grid->setColumnHidden(i, hidden);
    }
    // Up to three searchable columns share the grid's width; from four on each is as wide as its
    // contents. The check box column is then set apart, so it isn't stretched.
    const int listed = ComboBox1 ? ComboBox1->count() : Modelo->columnCount();
    Grid->horizontalHeader()->setSectionResizeMode(listed > 3 ? QHeaderView::ResizeToContents
                                                              : QHeaderView::Stretch);
    if (m_multipla)
        Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

// The comparison is exact, letter case included, and the first of two columns with the same name
// wins. A missing name raises DatabaseError.
const db::Column& TPesquisaBase::coluna(const QString& nome) const {
    for (const db::Column& column : Query.columns())
        if (column.name == nome)
            return column;
    throw db::DatabaseError(tr("Coluna inexistente na pesquisa: %1").arg(nome));
}

// Builds one condition and the value for its parameter without touching Query. A text that can't
// be read as the column's kind raises here, before the shown statement changes. For "Contendo" on
// the text column NOME with "10%" and upper case: UPPER("NOME") LIKE UPPER(:WordSearch) ESCAPE
// '!', with the value %10!%%.
TPesquisaBase::TPredicado TPesquisaBase::Predicado(Operador op, const QString& texto) const {
    const db::Column& escolhida = coluna(ComboBox1->currentData().toString());
    const QString column = aspas(escolhida.name);
    const bool data = escolhida.kind == db::FieldKind::DateTime;
    const bool numero = escolhida.kind == db::FieldKind::Integer || escolhida.kind == db::FieldKind::Float;
    // Applied to the column and to the parameter alike; changing the case of just one side would
    // lose matches. "Idêntico" leaves both as they are.
    const auto comCaixa = [&](const QString& expression) {
        if (rbMaiusculas->isChecked())
            return QStringLiteral("UPPER(%1)").arg(expression);
        if (rbMinusculas->isChecked())
            return QStringLiteral("LOWER(%1)").arg(expression);
        return expression;
    };
    const QString parameter = QLatin1Char(':') + kParametro;
    // A date or a number is compared as a value of its kind, read from the text as the grid writes
    // it; a text column as text, in the case chosen.
    auto compare = [&](const char* symbol) {
        // The value is bound as a date-time, so the order is by time and not by the characters of
        // the text. A date typed without a time means midnight: "=" with it doesn't find a row of
        // the same day at 10:00.
        if (data)
            return TPredicado{QStringLiteral("%1 %2 %3").arg(column, QLatin1String(symbol), parameter),
                              db::Value(db::Value(texto).asDateTime())};
        if (numero)
            return TPredicado{QStringLiteral("%1 %2 %3").arg(column, QLatin1String(symbol), parameter),
                              db::Value(common::textToNumber(texto))};
        return TPredicado{
            QStringLiteral("%1 %2 %3").arg(comCaixa(column), QLatin1String(symbol), comCaixa(parameter)),
            db::Value(texto)};
    };
    // The patterns match the text the grid shows: a date as its short date (with the time when it
    // has one), a number as its digits. Neither engine has a pattern match of its own for them.
    const QString textoDaColuna =
        data ? QStringLiteral("CASE WHEN %1 = trunc(%1) THEN to_char(%1, 'DD/MM/YYYY') "
                              "ELSE to_char(%1, 'DD/MM/YYYY HH24:MI:SS') END")
                   .arg(column)
        : numero ? QStringLiteral("to_char(%1)").arg(column)
                 : column;
    // All three pattern operators pass through here, so the ESCAPE clause always accompanies the
    // escaped text, and the wildcards added around it keep their meaning.
    auto like = [&](const QString& pattern) {
        return TPredicado{
            QStringLiteral("%1 LIKE %2 ESCAPE '!'").arg(comCaixa(textoDaColuna), comCaixa(parameter)),
            db::Value(pattern)};
    };
    switch (op) {
    case Operador::Iniciado:
        return like(semCuringas(texto) + QLatin1Char('%'));
    case Operador::Finalizado:
        return like(QLatin1Char('%') + semCuringas(texto));
    case Operador::Contendo:
        return like(QLatin1Char('%') + semCuringas(texto) + QLatin1Char('%'));
    case Operador::Igual:
        return compare("=");
    case Operador::Menor:
        return compare("<");
    case Operador::MenorIgual:
        return compare("<=");
    case Operador::Maior:
        return compare(">");
    case Operador::MaiorIgual:
        return compare(">=");
    case Operador::Diferente:
        return compare("<>");
    }
    return compare("=");
}

// Runs a search in one of two ways: Global fills the parameter of the caller's statement, the
// others rebuild theirs with a new WHERE. It can throw, so the signals call it through
// shell::guarded.
void TPesquisaBase::B_LocalizaClick() {
    const QString text = Word_Search->text().trimmed();
    if (m_membro == Membro::Global) {
        // The caller's statement holds the pattern parameter; its wildcards are the user's to use.
        if (db::TParam* parameter = Query.findParam(kParametro)) {
            // For the text "ana" the three choices give %ANA%, ANA% and %ANA. An empty text gives
            // only wildcards. A statement without the parameter is simply run again.
            QString pattern = text.toUpper();
            if (rbConteudo->isChecked())
                pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
            else if (rbIniciadoPor->isChecked())
                pattern += QLatin1Char('%');
            else
                pattern.prepend(QLatin1Char('%'));
            parameter->setAsString(pattern);
        }
        reabrir();
        emit pesquisaConcluida();
        return;
    }
    // isHidden asks about the panel itself. isVisible would also be false while the dialog isn't
    // on screen, and the filter would then be skipped.
    const bool activeFilter = pnlAtivo && !pnlAtivo->isHidden();
    // With neither box checked no row could qualify, so the user is told and the statement and
    // rows stay as they were.
    if (activeFilter && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        QMessageBox box(QMessageBox::Information, windowTitle(),
                        tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("MensagemSituacao"));
        box.exec();
        return;
    }
    // Resolve the column before touching the statement, so a refused search keeps the rows shown.
    QStringList conditions;
    std::optional<db::Value> value;
    // With no text, or no column chosen in the list, the search has no text condition and shows
    // all rows the other filter lets through.
    if (!text.isEmpty() && ComboBox1->currentIndex() >= 0) {
        const TPredicado predicate = Predicado(static_cast<Operador>(ComboBox2->currentData().toInt()), text);
        conditions << predicate.condicao;
        value = predicate.valor;
    }
    // Both boxes checked means no condition at all. With one checked the column must equal 1 or 0,
    // so a row with null there appears only when both are checked.
    if (activeFilter && chkAtivos->isChecked() != chkInativos->isChecked())
        conditions << QStringLiteral("%1 = %2").arg(
            identificador(m_colunaAtivo), chkAtivos->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    MontaConsultaBase();
    if (!conditions.isEmpty()) {
        QStringList lines = Query.sqlLines();
        // The clause goes right after its marker and therefore before the ORDER BY marker. With a
        // text and active records only, it reads WHERE UPPER("NOME") LIKE UPPER(:WordSearch)
        // ESCAPE '!' AND "ATIVO" = 1.
        lines.insert(lines.indexOf(kMarcaWhere) + 1, QStringLiteral("WHERE ") + conditions.join(" AND "));
        Query.setSqlLines(lines);
    }
    // The parameter is looked up after the new statement is set, because it is that statement
    // which names it. The value is bound by its kind, so dates and numbers don't go through text.
    if (value) {
        db::TParam& parameter = Query.paramByName(kParametro);
        if (value->kind() == db::ValueKind::DateTime)
            parameter.setAsDateTime(value->dateTime());
        else if (value->kind() == db::ValueKind::Float)
            parameter.setAsFloat(value->floating());
        else
            parameter.setAsString(value->asString());
    }
    reabrir();
    emit pesquisaConcluida();
    // A single match is taken as the answer and closes the dialog, even when it comes from the
    // automatic search at opening.
    if (m_membro == Membro::Global5Report && Modelo->rowCount() == 1)
        B_OK->click();
}

// Sorts by the clicked column and runs the statement again. The previous lines are kept first, so
// a failed sort can be undone; an unknown column raises before anything is changed.
void TPesquisaBase::OrdenaPorTitulo(const QString& coluna) {
    const QStringList previous = Query.sqlLines();
    const QString quoted = identificador(coluna);
    if (m_membro == Membro::Global) {
        const QString text = Query.sql();
        const int orderAt = text.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
        const QString head = orderAt < 0 ? text : text.left(orderAt);
        // The 8 is the length of "order by"; what follows it is the current ordering, compared
        // below with the clicked column.
        const QString ordering = orderAt < 0 ? QString() : text.mid(orderAt + 8).trimmed();
        QString rebuilt = head.trimmed();
        // Clicks alternate the direction: no ordering gives "NOME" ASC, then DESC, then ASC again.
        // If the statement orders by the bare column name, the first click removes the ordering
        // and the next one gives ASC.
        if (ordering.compare(quoted, Qt::CaseInsensitive) != 0 &&
            ordering.compare(coluna, Qt::CaseInsensitive) != 0) {
            const bool wasAscending =
                ordering.compare(quoted + QStringLiteral(" ASC"), Qt::CaseInsensitive) == 0;
            rebuilt += QStringLiteral("\nORDER BY %1 %2").arg(quoted, wasAscending ? "DESC" : "ASC");
        }
        Query.setSql(rebuilt); // parameter values stay with their names
    } else {
        QStringList lines = previous;
        const int marker = lines.indexOf(kMarcaOrderBy);
        if (marker < 0)
            return;
        // Whatever follows the marker is replaced, including the default order of Global5. The
        // WHERE clause stands before the marker and survives, as do the parameter values it needs.
        // This order is always ascending.
        lines = lines.mid(0, marker + 1);
        lines << QStringLiteral("ORDER BY ") + quoted;
        Query.setSqlLines(lines);
    }
    try {
        reabrir();
    } catch (...) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), tr("Erro no filtro!"), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("MensagemFiltro"));
        box.exec();
        // Puts back the statement that worked and runs it, so the user gets the former rows again.
        // This second run is guarded because it may fail as well, for instance when the connection
        // is lost.
        Query.setSqlLines(previous);
        shell::guarded(this, [this] { reabrir(); });
    }
}

// Without an open query there is no row to return, so OK does nothing. Global may close all the
// same; its Open checks the query and returns null.
void TPesquisaBase::pressionarOK() {
    if (Query.active() || m_membro == Membro::Global)
        accept();
}

// With multiple selection the double-clicked row is marked first, since the result is gathered
// from the marks. Rows already marked are returned along with it.
void TPesquisaBase::duploClique(const QModelIndex& index) {
    if (!index.isValid())
        return;
    if (m_multipla)
        Modelo->setSelecionado(index.row(), true);
    B_OK->click();
}

void TPesquisaBase::marcar(TGradePesquisaModel::Marcacao how) {
    const QModelIndex current = Grid->currentIndex();
    Modelo->marcar(how);
    if (current.isValid())
        Grid->setCurrentIndex(current);
}

// --- TF_PesquisaGlobal ------------------------------------------------------------------------------

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TPesquisaBase(Membro::Global, parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    // The query isn't opened before the dialog appears; the search started by showEvent is what
    // fills the grid, using the text Open put in the field.
    m_pesquisaNoShow = true;
}

// The caller sets the statement on Query, and WordSearch and ResultField, beforehand. A database
// already chosen for the query is respected. Cancelling, or accepting with no rows, returns null
// and leaves m_linha empty.
db::Value TF_PesquisaGlobal::Open() {
    m_linha.clear();
    if (!Query.database())
        Query.setDatabase(&shell::Data_Base());
    Word_Search->setText(WordSearch);
    auto closeQuery = qScopeGuard([this] { fecharConsulta(); });
    if (exec() != QDialog::Accepted || !Query.active() || Query.isEmpty())
        return {};
    const int row = linhaAtual();
    if (row < 0)
        return {};
    // The whole row is copied, so GetResults can still give its other columns after Open has
    // closed the query.
    for (int column = 0; column < Modelo->columnCount(); ++column)
        m_linha.push_back(Modelo->valor(row, column));
    return GetResults(ResultField);
}

// Counts from 1, so index 2 is the second column. Index 0 or one past the last column gives null.
db::Value TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > static_cast<int>(m_linha.size()))
        return {};
    return m_linha[static_cast<std::size_t>(index - 1)];
}

// --- TF_PesquisaGlobal2 and 5 -------------------------------------------------------------------------

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaGlobal2(Membro::Global2, parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

// Lets a derived dialog reuse this class with another variant; the public constructor passes
// through here too and then sets its own object name.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(Membro membro, QWidget* parent) : TPesquisaBase(membro, parent) {}

db::Value TF_PesquisaGlobal2::Open(const QString& sql, int resultField, int defaultField, int defaultOperator,
                                   pgStyle style) {
    return abrir(sql, resultField, defaultField, defaultOperator, style);
}

// Opens the query without a filter before showing the dialog, because the column list can be
// filled only from a result. Errors up to that point go to the caller as exceptions.
db::Value TF_PesquisaGlobal2::abrir(const QString& sql, int resultField, int defaultField,
                                    int defaultOperator, pgStyle style) {
    m_sql = sql;
    auto closeQuery = qScopeGuard([this] { fecharConsulta(); });
    MontaConsultaBase();
    reabrir();
    prepararColunas();
    // Positions count from 1 and are held within the list: with four columns, 9 selects the last.
    // A default field of 0 selects none, and searches then ignore the text until the user picks a
    // column. The operator falls back to the first one instead.
    ComboBox1->setCurrentIndex(std::clamp(defaultField - 1, -1, ComboBox1->count() - 1));
    ComboBox2->setCurrentIndex(std::clamp(defaultOperator - 1, 0, ComboBox2->count() - 1));
    pnlPesquisa->setVisible(style == pgStyle::pgWordSearch);
    Word_Search->clear();
    if (exec() != QDialog::Accepted)
        return {};
    // The value is copied into the return value before closeQuery runs and empties the model. With
    // no rows the line is -1 and the result is null.
    return Modelo->valor(linhaAtual(), resultField - 1);
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : TF_PesquisaGlobal2(Membro::Global5, parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
}

db::Value TF_PesquisaGlobal5::Open(const QString& sql, int resultField, int defaultField, int defaultOperator,
                                   pgStyle style, const QString& orderField) {
    // Must be set before abrir, which builds the statement from it. The name goes in quotes, so
    // its letter case has to match the column's. A later search restores this order after a title
    // click.
    m_colunaOrdem = orderField;
    return abrir(sql, resultField, defaultField, defaultOperator, style);
}

// --- TF_PesquisaGlobal5Report -------------------------------------------------------------------------

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : TPesquisaBase(Membro::Global5Report, parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    m_pesquisaNoShow = true;
    LimpaParametros();
}

// Returns a null pointer when the user cancels or an error occurs; errors are reported here and
// don't reach the caller. An accepted dialog gives a list, which is empty when several rows are
// shown and none is marked. LimpaParametros runs on each way out.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    auto closeQuery = qScopeGuard([this] { fecharConsulta(); });
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        m_sql = p.Sql;
        // Set before the query is opened, because reabrir and prepararColunas both depend on it.
        // In this mode the first column of the caller's statement serves as the check box.
        m_multipla = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(m_multipla);
        // The active column is guessed only when the caller named none. The difference matters
        // below: a missing column named by the caller is an error, a wrong guess is not.
        const bool guessed = p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO"));
        if (guessed)
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        MontaConsultaBase();
        // This first run has no filter and serves to learn the columns. The rows the user sees
        // come from the search that showEvent starts, with active records only when there is an
        // active column.
        reabrir();
        // The active column by its name in the result, whatever its case there. A guess from the
        // statement's text ("INATIVO" in a condition, say) that names no column means no filter.
        m_colunaAtivo.clear();
        if (!p.nomeCampoAtivo.isEmpty()) {
            const int column = Query.columnIndex(p.nomeCampoAtivo);
            if (column >= 0)
                m_colunaAtivo = Query.columns()[static_cast<std::size_t>(column)].name;
            else if (!guessed)
                throw db::DatabaseError(tr("Coluna inexistente na pesquisa: %1").arg(p.nomeCampoAtivo));
        }
        pnlAtivo->setVisible(!m_colunaAtivo.isEmpty());
        prepararColunas();
        ComboBox1->setCurrentIndex(
            std::clamp(static_cast<int>(p.DefaultField.asInteger()) - 1, -1, ComboBox1->count() - 1));
        ComboBox2->setCurrentIndex(
            std::clamp(static_cast<int>(p.DefaultOperator.asInteger()) - 1, 0, ComboBox2->count() - 1));
        pnlPesquisa->setVisible(p.Style == pgStyle::pgWordSearch);
        Word_Search->clear();
        if (exec() != QDialog::Accepted) {
            LimpaParametros();
            return {};
        }
        auto result = std::make_unique<QStringList>();
        // ResultField counts from 1 without the check box column. ResultField 1 is thus column 1
        // with multiple selection, where column 0 holds the marks, and column 0 without it.
        const int resultColumn = static_cast<int>(p.ResultField.asInteger()) - (m_multipla ? 0 : 1);
        // A lone row is returned whether or not it is marked, which is what lets the automatic OK
        // on a single match work with multiple selection. Without multiple selection an empty grid
        // gives a list with one empty text.
        if (m_multipla && Modelo->rowCount() != 1) {
            for (int row = 0; row < Modelo->rowCount(); ++row)
                if (Modelo->selecionado(row))
                    result->append(Modelo->valor(row, resultColumn).asString());
        } else {
            result->append(Modelo->valor(linhaAtual(), resultColumn).asString());
        }
        LimpaParametros();
        return result;
    } catch (...) {
        // The parameters are reset before the error is shown, so a failed call doesn't leave its
        // settings for the next one.
        LimpaParametros();
        shell::reportException(this, std::current_exception());
        return {};
    }
}

} // namespace dialogs
