/*
 * Produces the printed error table and shows it in a preview when the button is clicked. The click
 * handler reopens the error list, fetches the logo and passes both to the builder, which walks the
 * query and returns a report definition. That definition is laid out in pages before the preview
 * receives it.
 */
#include "station/error_table_report.h"

#include "db/query.h"
#include "dialogs/report_preview.h"
#include "module/database_services.h"
#include "station/station_window.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace station {

// Needs an open query and moves its cursor: the loop rewinds it first and leaves it at the end.
report::Definition relatorioTabelaErros(db::TQuery& Q_ListError, const QImage& logotipo) {
    report::Definition definicao;
    definicao.title =
        QCoreApplication::translate("station::TF_ProducaoAutomatizada", "Tabela de Erros do PLC / ERP");
    definicao.logo = logotipo;
    definicao.columns = {
        {QCoreApplication::translate("station::TF_ProducaoAutomatizada", "Código DataMatrix"), 0.5,
         Qt::AlignLeft},
        {QCoreApplication::translate("station::TF_ProducaoAutomatizada", "Descrição do Erro"), 0.5,
         Qt::AlignLeft}};
    definicao.pageSize = QPageSize(QPageSize::Letter);
    definicao.printedAt = QDateTime::currentDateTime();
    for (Q_ListError.first(); !Q_ListError.eof(); Q_ListError.next()) {
        // The code with the reading samples below it; the description beside them.
        QStringList codigo{Q_ListError.fieldByName(QStringLiteral("CODIGO")).asString()};
        // Empty samples are skipped, so a code without them takes one line instead of three.
        for (const char* amostra : {"LABEL1", "LABEL2"}) {
            const QString texto = Q_ListError.fieldByName(QLatin1String(amostra)).asString();
            if (!texto.isEmpty())
                codigo.append(texto);
        }
        definicao.rows.append({codigo.join(QLatin1Char('\n')),
                               Q_ListError.fieldByName(QStringLiteral("DESCRICAO")).asString()});
    }
    return definicao;
}

void TF_ProducaoAutomatizada::btnTabelaErrosClick() {
    Q_ListError.close();
    Q_ListError.open();
    QImage logotipo;
    try {
        logotipo = shell::LogotipoEmpresa();
    } catch (...) {
        // The report goes out without the logo.
    }
    const report::PagedReport relatorio(relatorioTabelaErros(Q_ListError, logotipo));
    auto* preview = new dialogs::TF_Preview(this);
    // Deletes the preview even if Execute throws. Being declared after the report, the guard runs
    // first, so the preview goes before the pages it shows.
    const auto liberar = qScopeGuard([preview] { delete preview; });
    preview->Execute(relatorio);
}

} // namespace station
