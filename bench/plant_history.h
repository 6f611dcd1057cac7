#pragma once
// What the box-cycle benchmarks' plant histories share, in statements both engines run as written.

#include <QString>

namespace bench {

// The two items of every past order (the orders themselves are written for each engine): the
// products of the order's line, as in the demo plant's orders of today.
inline const QString kItensPassados = QStringLiteral(
    "insert into zolta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,\n"
    "       situacao, prioridade_producao, quantidade_produzir, quantidade_produzida, tolerancia,\n"
    "       tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso,\n"
    "       limite_maximo_peso, id_idioma, id_parametro_lote, tara_ordem_producao, id_processo,\n"
    "       id_ordem_venda, id_layout_exp, id_layout_exp_reprocesso)\n"
    "select t.id_tabela_pcp * 10 + k.k, t.id_tabela_pcp,\n"
    "       case t.id_linha_producao * 10 + k.k when 11 then 1 when 12 then 2 when 21 then 3\n"
    "            when 22 then 4 when 31 then 5 when 32 then 1 when 41 then 2 else 6 end,\n"
    "       t.situacao, k.k, 400, 0, 5, 'U', 0, 30, 10, 30,\n"
    "       case t.id_linha_producao * 10 + k.k when 31 then 16 else 14 end, 1, 0, 1,\n"
    "       case t.id_linha_producao * 10 + k.k when 31 then 2 when 32 then 1 when 22 then 3 end,\n"
    "       case t.id_linha_producao * 10 + k.k when 31 then 2 else 1 end, 1\n"
    "  from zolta_pcp.tabela_pcp t, (select 1 k union all select 2 k) k\n"
    " where t.id_tabela_pcp > 100000");

} // namespace bench
