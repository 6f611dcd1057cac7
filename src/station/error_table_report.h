#pragma once
// The error table report: every code the station can show with its description and the sample
// readings of the codes the line equipment can cause.

#include "common/paged_report.h"

namespace db {
class TQuery;
}

namespace station {

// Builds the report from the open error list (columns CODIGO, DESCRICAO, LABEL1, LABEL2), with the
// given logo in the header (a null image leaves the header without one).
report::Definition relatorioTabelaErros(db::TQuery& Q_ListError, const QImage& logotipo);

} // namespace station
