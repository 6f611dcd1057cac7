#include "station/piece_balance_query.h"

namespace station::sql {

// With I the order item, T its order, P the product of the code and F the item's traceability
// factor (I.fator_rastreabilidade_desossa):
//
//   balance = round(pieces entered - (pieces out of P + pieces out of P's group
//                                     + pieces out in compositions), 2)
//
// pieces entered = F x (the deboning weighings of T's floor orders when T runs on a 'D' line, one
//                       piece per weighing row: of a product of P's raw-material group or not, or
//                       without a product
//                     + the carcasses of T's slaughter day (purchase orders of T's company whose
//                       slaughter date equals T's date) when T runs on an 'M' line and I's sales
//                       order goes to a destination of model 'N' with result EX or NR, or of model
//                       'S' or 'B' with result EX
//                     + the same carcasses, whatever their result, when I has no sales order, once
//                       for every home-market destination of type 'D').
//                  A sales order that leads to no destination counts no carcass.
// pieces out of P = T's stock entries of P.
// pieces out of P's group = round(F x the raw pieces of T's stock entries of the other products of
//                       P's group, 2): an entry's quantity divided by the factor of the entry's own
//                       item; a null or zero factor, or an entry without an item, keeps the quantity.
// pieces out in compositions = the largest total of T's stock entries of one product of the groups
//                       P is composed of, plus T's stock entries of the products composed of P's
//                       group. A group or product listed in several families counts once.
//
// Quantities are the stored piece counts and empty sums are 0. A null F makes the balance 0, as do
// an unknown item and an unknown product code.
//
// The tables that grow with production are only searched through their indexes: floor orders by
// order, weighings by floor order, the slaughter day's purchase orders, lots, records and
// carcasses, and stock entries by order and product (the products of a group, and of the
// composition rows, go in as a list).
QString Q_ValidarEtiqueta() {
    return QStringLiteral(
        "with item as (\n"
        "  select i.id_tabela_pcp, i.id_ordem_venda, i.fator_rastreabilidade_desossa fator,\n"
        "         t.codigo_empresa, t.data_programacao, l.tipo_processo,\n"
        "         p.sequencial_produto, p.id_grupo, d.modelo_rastreabilidade\n"
        "    from zolta_pcp.item_tabela_pcp i\n"
        "    join zolta_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp\n"
        "    join zolta_ven.produto p on p.codigo_produto = :CODIGO_PRODUTO\n"
        "    left join zolta_pcp.linha_producao l on l.id_linha_producao = t.id_linha_producao\n"
        "    left join zolta_ven.ordem_venda ov on ov.id_ordem_venda = i.id_ordem_venda\n"
        "    left join zolta_pec.destino_abate d on d.id_destino_abate = ov.id_destino_abate\n"
        "   where i.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP),\n"
        "carcacas as (\n"
        "  select b.id_ordem_venda, b.modelo_rastreabilidade, c.resultado_classificacao\n"
        "    from item b\n"
        "    join zolta_pec.ordem_compra_gado oc\n"
        "      on oc.codigo_empresa = b.codigo_empresa and oc.data_abate = b.data_programacao\n"
        "    join zolta_pec.lote_abate la on la.id_ordem_compra_gado = oc.id_ordem_compra_gado\n"
        "    join zolta_pec.registro_abate r on r.id_lote_abate = la.id_lote_abate\n"
        "    join zolta_pec.carcaca_pesagem c on c.id_registro_abate = r.id_registro_abate\n"
        "   where b.tipo_processo = 'M'),\n"
        "saidas_composicao as (\n"
        "  select sum(le.quantidade) quantidade\n"
        "    from item b\n"
        "    join zolta_pcp.lote_entrada le on le.id_tabela_pcp = b.id_tabela_pcp\n"
        "   where le.sequencial_produto in\n"
        "         (select q.sequencial_produto\n"
        "            from zolta_pcp.familia_composicao_produto f\n"
        "            join zolta_ven.produto q on q.id_grupo = f.id_grupo\n"
        "           where f.sequencial_produto = b.sequencial_produto)\n"
        "   group by le.sequencial_produto)\n"
        "select nvl(round(\n"
        "         b.fator\n"
        "         * (  (select count(*)\n"
        "                 from zolta_pcp.ordem_producao op\n"
        "                 join zolta_pec.pesagem_desossa pd\n"
        "                   on pd.id_ordem_producao = op.id_ordem_producao\n"
        "                where op.id_tabela_pcp = b.id_tabela_pcp\n"
        "                  and b.tipo_processo = 'D')\n"
        "            + (select count(*)\n"
        "                 from carcacas c\n"
        "                where (c.modelo_rastreabilidade = 'N'\n"
        "                       and c.resultado_classificacao in ('EX', 'NR'))\n"
        "                   or (c.modelo_rastreabilidade in ('S', 'B')\n"
        "                       and c.resultado_classificacao = 'EX'))\n"
        "            + (select count(*)\n"
        "                 from carcacas c\n"
        "                 join zolta_pec.destino_abate d\n"
        "                   on d.mercado_interno = 1 and d.tipo_destino = 'D'\n"
        "                where c.id_ordem_venda is null))\n"
        "       - (  (select nvl(sum(le.quantidade), 0)\n"
        "               from zolta_pcp.lote_entrada le\n"
        "              where le.id_tabela_pcp = b.id_tabela_pcp\n"
        "                and le.sequencial_produto = b.sequencial_produto)\n"
        "          + round(b.fator\n"
        "                  * (select nvl(sum(le.quantidade\n"
        "                                    / decode(nvl(io.fator_rastreabilidade_desossa, 0),\n"
        "                                             0, 1, io.fator_rastreabilidade_desossa)), 0)\n"
        "                       from zolta_pcp.lote_entrada le\n"
        "                       left join zolta_pcp.item_tabela_pcp io\n"
        "                         on io.id_item_tabela_pcp = le.id_item_tabela_pcp\n"
        "                      where le.id_tabela_pcp = b.id_tabela_pcp\n"
        "                        and le.sequencial_produto in\n"
        "                            (select q.sequencial_produto\n"
        "                               from zolta_ven.produto q\n"
        "                              where q.id_grupo = b.id_grupo\n"
        "                                and q.sequencial_produto <> b.sequencial_produto)), 2)\n"
        "          + (select nvl(max(s.quantidade), 0) from saidas_composicao s)\n"
        "          + (select nvl(sum(le.quantidade), 0)\n"
        "               from zolta_pcp.lote_entrada le\n"
        "              where le.id_tabela_pcp = b.id_tabela_pcp\n"
        "                and le.sequencial_produto in\n"
        "                    (select f.sequencial_produto\n"
        "                       from zolta_pcp.familia_composicao_produto f\n"
        "                      where f.id_grupo = b.id_grupo))),\n"
        "         2), 0) QUANTIDADE_PC_RESTANTE\n"
        "  from dual\n"
        "  left join item b on 1 = 1");
}

} // namespace station::sql
