#pragma once
// Statements of the separation lots: the destination rules of a box's order, the current lot of a
// product or of an order and its samples, the boxes weighed into a lot, the orders of a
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
// The boxes of the lot :ID_LOTE_SEPARACAO, highest position first, each with the lot's totals
// (weight, last position, samples the station pulled, newest weighing, average box).
QString Q_PreEtiqueta();
// ID_LOTE_SEPARACAO: the newest lot of the boxes of order :id_tabela_pcp and product
// :sequencial_produto (null when none).
QString Q_LoteDaOrdem();
// The lot (and its date), weight and sample marks an earlier weighing left on :id_pre_etiqueta; no
// row when it is in no lot.
QString Q_PesagemAnterior();
// The active orders of :id_linha_producao scheduled for :data_producao with an item of
// :sequencial_produto going to :id_destino_abate whose lot is not finished, with the weight they
// still miss (RESTANTE).
QString Q_BuscaOPAtiva();
QString Q_InsereLoteSeparacao();
QString Q_AlteraPreEtiqueta();

} // namespace station::sql
