#pragma once
// The accounting inconsistency window: the inconsistencies a failed online accounting posting left
// in zolta_fis.inconsistencia_contabilizacao, in a grid with their count, and their printed list.
// The error window creates it for each such failure, shows it only when there are rows, and
// releases it.

#include "common/paged_report.h"
#include "db/query.h"
#include "module/base_forms.h"

#include <QString>

class QLabel;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace dialogs {

class TF_ProcessarContabilizacaoInconsistencia : public shell::TF_Single_Form5 {
    Q_OBJECT
public:
    // Reads the company name and the period (today, from the server) for the report header.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

    // (Re)opens Q_Inconsistencia and fills the grid and its footer from it.
    void AbrirInconsistencias();
    bool temInconsistencias() const;

    // The report over the open query's rows, each description whole.
    report::Definition Relatorio() const;

    QToolButton* B_Imprime;
    db::TQuery Q_Inconsistencia;
    QTableView* cxGrid1;
    QStandardItemModel* cxGrid1Model;
    QLabel* L_Total; // the grid's footer: "Total:" and the row count
    QString sEmpresaContabil;
    QString sPeriodoContabil;

public slots:
    // Shows the report in the preview window, from which it is printed.
    void B_ImprimeClick();

protected:
    void retranslateUi() override;
};

} // namespace dialogs
