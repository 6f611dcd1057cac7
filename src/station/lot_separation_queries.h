#pragma once
// Statements of the separation lots: the destination rules of a box's order, the current lot of a
// product and its samples, the boxes weighed into the lots of a production date, the orders of a
// line that still miss weight, and the writes of a new lot and of a weighed pre-label.

#include <QString>

namespace station::sql {

// The lot and sample rules of the destination the order's item of a product goes to (through its
// sales order), with the item's quantity in kg. :id_tabela_pcp, :sequencial_produto.
QString Q_DestinoOP();
// One lot, all columns: the given :id_lote_separacao, or with 0 the newest lot (highest key) of
// :sequencial_produto on the production date :data_producao.
QString Q_LoteSeparacao();
// QTD_AMOSTRAS: the pre-labels of :id_lote_separacao marked as samples.
QString Q_PreEtiquetaQtdAmostra();
// The pre-labels weighed into the lots of the production date :DATA_PRODUCAO, newest lot and newest
// box first, with the totals of each lot over the rows the filters keep (:SEQUENCIAL_PRODUTO,
// :ID_PRE_ETIQUETA, :ID_TABELA_PCP; 0 = no filter).
QString Q_PreEtiqueta();
// The active orders of :id_linha_producao scheduled for :data_producao with an item of
// :sequencial_produto going to :id_destino_abate whose lot is not finished, with the weight they
// still miss (RESTANTE).
QString Q_BuscaOPAtiva();
QString Q_InsereLoteSeparacao();
QString Q_AlteraPreEtiqueta();

} // namespace station::sql
