#pragma once
// The raw-material piece balance of an order item: how many pieces of a product the raw material
// entered for the item's order still allows. A box with more pieces than this balance is refused.

#include <QString>

namespace station::sql {

// Parameters :ID_ITEM_TABELA_PCP (the order item, float) and :CODIGO_PRODUTO (the product's code as
// text). Always one row with one column, QUANTIDADE_PC_RESTANTE, never null.
QString Q_ValidarEtiqueta();

} // namespace station::sql
