/*
 * Lists the rows of the accounting inconsistency table in a grid and prints the same rows as a
 * report. The constructor builds the controls and the statement but leaves the query closed;
 * AbrirInconsistencias runs it and copies its rows into the grid's model. The emptiness test and
 * the report read that same query, not the grid, so it has to be opened before them. One column
 * table drives the grid, its headings and the report.
 */
#include "dialogs/accounting_inconsistency.h"

#include "common/conventions.h"
#include "dialogs/report_preview.h"
#include "module/database_services.h"
#include "module/exception_handler.h"

#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace dialogs {

namespace {

// The grid's and the report's columns: query column, title, share of the report's width.
struct Coluna {
    const char* campo;
    // Source text, not yet translated: QT_TRANSLATE_NOOP just marks it, and tr() looks it up at
    // each use under the class name given as context.
    const char* titulo;
    double largura;
};
// The order here is the column order of both grid and report. The shares add up to 1.00 (0.10 +
// 0.10 + 0.13 + 0.10 + 0.12 + 0.45), so a new column has to take its width from the others.
constexpr Coluna kColunas[] = {
    {"CODIGO_EMPRESA", QT_TRANSLATE_NOOP("dialogs::TF_ProcessarContabilizacaoInconsistencia", "Empresa"),
     0.10},
    {"DATA", QT_TRANSLATE_NOOP("dialogs::TF_ProcessarContabilizacaoInconsistencia", "Data"), 0.10},
    {"CHAVE", QT_TRANSLATE_NOOP("dialogs::TF_ProcessarContabilizacaoInconsistencia", "Chave"), 0.13},
    {"ESPECIE", QT_TRANSLATE_NOOP("dialogs::TF_ProcessarContabilizacaoInconsistencia", "Espécie"), 0.10},
    {"DOCUMENTO", QT_TRANSLATE_NOOP("dialogs::TF_ProcessarContabilizacaoInconsistencia", "Documento"), 0.12},
    {"DESCRICAO", QT_TRANSLATE_NOOP("dialogs::TF_ProcessarContabilizacaoInconsistencia", "Descrição"), 0.45},
};
// Index of DESCRICAO in kColunas, to be kept in step when columns move: AbrirInconsistencias sizes
// the columns before it, and Relatorio swaps its field for the full text.
constexpr int kDescricao = 5;

// A cell's text: dates in the short date format, the rest as they read.
QString textoDoCampo(const db::TQuery& query, const char* campo) {
    const db::Value& value = query.fieldByName(QString::fromLatin1(campo)).value();
    if (value.isNull())
        return QString();
    if (value.kind() == db::ValueKind::DateTime)
        return common::shortDateText(value.asDateTime().days);
    return value.asString();
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), Q_Inconsistencia(&shell::Data_Base()) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(900, 480);

    B_Imprime = new QToolButton(ToolBar1);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setAutoRaise(true);
    B_Imprime->setFixedSize(75, 26);
    B_Imprime->setFont(B_Sair->font());
    B_Imprime->setPalette(B_Sair->palette());
    // The button goes in front of the toolbar's last action, so ToolBar1 must already hold at
    // least one.
    ToolBar1->insertWidget(ToolBar1->actions().constLast(), B_Imprime);
    connect(B_Imprime, &QToolButton::clicked, this,
            [this] { shell::guarded(this, [this] { B_ImprimeClick(); }); });

    // i.* keeps DESCRICAO_ERRO whole for the report, while the added descricao column carries its
    // first 250 characters for the grid.
    Q_Inconsistencia.setSqlLines({QStringLiteral("select i.*,"),
                                  QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                                  QStringLiteral("  from zolta_fis.inconsistencia_contabilizacao i"),
                                  QStringLiteral("order by i.data,"), QStringLiteral("         i.especie")});

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    cxGrid1 = new QTableView(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setWordWrap(false);
    cxGrid1Model = new QStandardItemModel(0, int(std::size(kColunas)), this);
    cxGrid1->setModel(cxGrid1Model);
    layout->addWidget(cxGrid1, 1);
    L_Total = new QLabel(clientArea());
    L_Total->setObjectName(QStringLiteral("L_Total"));
    QFont bold = L_Total->font();
    bold.setBold(true);
    L_Total->setFont(bold);
    layout->addWidget(L_Total);

    // Called once the button, the model and the label exist, because it writes to all three.
    retranslateUi();

    sEmpresaContabil = shell::NomeEmpresa(double(shell::EmpresaAtual().asInteger()));
    // Both ends of the period are the server's current date, taken once when the window is
    // created.
    const QString hoje = common::shortDateText(shell::DataHoraServidor().days);
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::retranslateUi() {
    TF_Single_Form5::retranslateUi();
    setWindowTitle(tr("Inconsistências Contábeis"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    QStringList titulos;
    for (const Coluna& coluna : kColunas)
        titulos.append(tr(coluna.titulo));
    cxGrid1Model->setHorizontalHeaderLabels(titulos);
    // The count is read from the model again, so a change of language keeps the total of a filled
    // grid.
    L_Total->setText(tr("Total: %1").arg(cxGrid1Model->rowCount()));
}

void TF_ProcessarContabilizacaoInconsistencia::AbrirInconsistencias() {
    // Closing first makes open() run the statement again, so a second call shows the table as it
    // is by then.
    Q_Inconsistencia.close();
    Q_Inconsistencia.open();
    // Removing the rows keeps the headings, which clear() on the model would drop too.
    cxGrid1Model->removeRows(0, cxGrid1Model->rowCount());
    for (Q_Inconsistencia.first(); !Q_Inconsistencia.eof(); Q_Inconsistencia.next()) {
        QList<QStandardItem*> linha;
        for (const Coluna& coluna : kColunas)
            linha.append(new QStandardItem(textoDoCampo(Q_Inconsistencia, coluna.campo)));
        // The model takes ownership of the items in the row.
        cxGrid1Model->appendRow(linha);
    }
    Q_Inconsistencia.first();
    // Stops short of the description, the last section, which stretches over the width that is
    // left.
    for (int column = 0; column < kDescricao; ++column)
        cxGrid1->resizeColumnToContents(column);
    L_Total->setText(tr("Total: %1").arg(cxGrid1Model->rowCount()));
}

bool TF_ProcessarContabilizacaoInconsistencia::temInconsistencias() const {
    return !Q_Inconsistencia.isEmpty();
}

report::Definition TF_ProcessarContabilizacaoInconsistencia::Relatorio() const {
    report::Definition relatorio;
    relatorio.title = tr("Relação Inconsistências Contabilização");
    relatorio.headerNotes = {tr("Empresa:") + QLatin1Char(' ') + sEmpresaContabil,
                             tr("Período:") + QLatin1Char(' ') + sPeriodoContabil};
    QList<int> colunas;
    for (int c = 0; c < int(std::size(kColunas)); ++c) {
        relatorio.columns.append(
            {tr(kColunas[c].titulo), kColunas[c].largura, c == 0 ? Qt::AlignRight : Qt::AlignLeft});
        // Positions are looked up once, before the rows are walked. The description comes from
        // DESCRICAO_ERRO instead of the shortened column.
        colunas.append(Q_Inconsistencia.columnIndex(
            c == kDescricao ? QStringLiteral("DESCRICAO_ERRO") : QString::fromLatin1(kColunas[c].campo)));
    }
    // The rows are the query's own: the printed description is the whole text, not the grid's cut.
    for (const auto& row : Q_Inconsistencia.result().rows) {
        QStringList textos;
        for (const int column : colunas) {
            // A column the result lacks has a negative index and prints as blank cells.
            const db::Value value = column >= 0 ? row.at(std::size_t(column)) : db::Value();
            textos.append(value.isNull() ? QString()
                          : value.kind() == db::ValueKind::DateTime
                              ? common::shortDateText(value.asDateTime().days)
                              : value.asString());
        }
        relatorio.rows.append(textos);
    }
    relatorio.pageSize = QPageSize(QPageSize::A4);
    // The print time is the workstation's clock, unlike the period, which comes from the server.
    relatorio.printedAt = QDateTime::currentDateTime();
    relatorio.printedAtPattern = QStringLiteral("dd/MM/yyyy");
    relatorio.printedAtCaption = tr("Emissão:") + QStringLiteral(" %1");
    relatorio.pageCaption = tr("Pag.:") + QStringLiteral(" %1");
    relatorio.footerNote = QStringLiteral("Zolta - Sistemas Corporativos - RB");
    relatorio.bodyPointSize = 8;
    return relatorio;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    const report::PagedReport relatorio(Relatorio());
    auto* preview = new TF_Preview(this);
    // Frees the preview even when Execute throws; as a mere child it would stay until this window
    // is destroyed. Being declared after the report, the guard also runs before the report goes
    // away.
    const auto liberar = qScopeGuard([preview] { delete preview; });
    preview->Execute(relatorio);
}

} // namespace dialogs
