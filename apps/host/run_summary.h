#pragma once
// What a station run did, read back from the production records it wrote: the host notes the last
// record before the station opens and, when the run ends, sums up the records written since.

#include "db/database.h"

#include <QString>

namespace host {

// The highest key of zolta_pcp.producao_automatica (0 when the table is empty).
qint64 lastProductionRecord(db::TDatabase& database);

// The summary of the production records above `afterRecord`, one item a line: the boxes read, the
// accepted ones ("Gerado Lote Entrada") with the stock entries those records link and their net
// weight, the rejected ones per error code ("ERROR_nnnn: text", the text of the code's first record),
// the failed turns (any other text) per text, the run's boxes whose label is still pending (not seen
// printed), and, when the run's boxes were weighed into separation lots, how many lots and how many
// samples were pulled from them; then, for a workstation, where its
// labels went (its label printer port). Numbers in the workstation's format.
QString runSummary(db::TDatabase& database, qint64 afterRecord, const QString& workstation = QString());

} // namespace host
