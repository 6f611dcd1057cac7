#include "station/lot_separation_queries.h"

namespace station::sql {

// The box's sales order is its order's, else its item's, as for the stock entry (Q_DetalhesProduto).
// An order with two items of the product gives the first by production priority.
QString Q_DestinoOP() {
    return QStringLiteral(
        "select d.id_destino_abate, d.sigla, d.utiliza_separacao_lote, d.qtde_maxima_kg_lote,\n"
        "       d.formatacao_lote, d.tempo_parada_lote, d.coleta_primeira_caixa_lote,\n"
        "       d.coleta_ultima_caixa_lote, d.coleta_aleatoria_caixa_lote, d.qtde_caixa_coleta_lote,\n"
        "       d.utiliza_coleta_lote, d.controle_lote_por_op, t.id_familia,\n"
        "       decode(i.tipo_unidade_medida, 'P', i.quantidade_produzir,\n"
        "              i.quantidade_produzir * p.peso_liquido) quantidade_produzir\n"
        "  from zolta_pcp.tabela_pcp t\n"
        "  join zolta_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp\n"
        "  join zolta_ven.produto p on p.sequencial_produto = i.sequencial_produto\n"
        "  join zolta_ven.ordem_venda ov on ov.id_ordem_venda = nvl(t.id_ordem_venda, i.id_ordem_venda)\n"
        "  join zolta_pec.destino_abate d on d.id_destino_abate = ov.id_destino_abate\n"
        " where t.id_tabela_pcp = :id_tabela_pcp\n"
        "   and i.sequencial_produto = :sequencial_produto\n"
        " order by i.prioridade_producao nulls last, i.id_item_tabela_pcp");
}

QString Q_LoteSeparacao() {
    return QStringLiteral("select l.*\n"
                          "  from zolta_pcp.lote_separacao l\n"
                          " where l.id_lote_separacao =\n"
                          "       case when :id_lote_separacao = 0\n"
                          "            then (select max(m.id_lote_separacao)\n"
                          "                    from zolta_pcp.lote_separacao m\n"
                          "                   where m.data_lote = :data_producao\n"
                          "                     and m.sequencial_produto = :sequencial_produto)\n"
                          "            else :id_lote_separacao end");
}

QString Q_PreEtiquetaQtdAmostra() {
    return QStringLiteral("select count(*) qtd_amostras\n"
                          "  from zolta_pcp.pre_etiqueta pe\n"
                          " where pe.id_lote_separacao = :id_lote_separacao\n"
                          "   and pe.amostra = 'S'");
}

// The boxes of one lot, newest position first, each with the lot's totals: every order weighed into
// the lot counts, so positions, weights and samples are the lot's own. Keyed by the lot, so a box
// reads only its lot's few rows however long the day or the history.
QString Q_PreEtiqueta() {
    return QStringLiteral(
        "SELECT T.ID_PRE_ETIQUETA, T.ID_LINHA_PRODUCAO, T.SEQUENCIAL_PRODUTO, T.ID_TABELA_PCP,\n"
        "       T.ID_LOTE_SEPARACAO, T.PESO_LIQUIDO, T.TARA, T.PECAS, T.DATA_CRIACAO,\n"
        "       T.SEQUENCIA_ETIQUETA, T.AMOSTRA, T.AMOSTRA_AUTOMATICA, T.USER_SEPARACAO_AMOSTRA,\n"
        "       T.DATA_SEPARACAO_AMOSTRA, T.DATA_COLETA_AMOSTRA, T.ULTIMA_ETIQUETA_LOTE,\n"
        "       S.DATA_LOTE, S.SEQUENCIA_LOTE, S.PESO_LIMITE_LOTE, S.SITUACAO,\n"
        "       SUM(T.PESO_LIQUIDO) OVER () TOTAL_PESO_LIQUIDO,\n"
        "       MAX(T.SEQUENCIA_ETIQUETA) OVER () ULTIMA_SEQUENCIA,\n"
        "       SUM(T.AMOSTRA_AUTOMATICA) OVER () TOTAL_AMOSTRA_AUTOMATICA,\n"
        "       MAX(T.DATA_CRIACAO) OVER () ULTIMA_PESAGEM,\n"
        "       ROUND(SUM(T.PESO_LIQUIDO) OVER () / COUNT(*) OVER (), 2) MEDIA_PESO_LIQUIDO\n"
        "  FROM ZOLTA_PCP.LOTE_SEPARACAO S\n"
        "  JOIN ZOLTA_PCP.PRE_ETIQUETA T ON T.ID_LOTE_SEPARACAO = S.ID_LOTE_SEPARACAO\n"
        " WHERE S.ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO\n"
        " ORDER BY T.SEQUENCIA_ETIQUETA DESC");
}

// The newest lot an order's boxes of the product went into (on any date: the caller checks the
// lot's date). Served by the index on the order, the product and the lot.
QString Q_LoteDaOrdem() {
    return QStringLiteral("select max(pe.id_lote_separacao) id_lote_separacao\n"
                          "  from zolta_pcp.pre_etiqueta pe\n"
                          " where pe.id_tabela_pcp = :id_tabela_pcp\n"
                          "   and pe.sequencial_produto = :sequencial_produto");
}

// What a pre-label already holds from an earlier weighing into a lot: the lot and weight it counts
// in, and its sample marks.
QString Q_PesagemAnterior() {
    return QStringLiteral(
        "select pe.id_lote_separacao, pe.peso_liquido, s.data_lote,\n"
        "       pe.amostra_automatica, pe.data_separacao_amostra, pe.user_separacao_amostra\n"
        "  from zolta_pcp.pre_etiqueta pe\n"
        "  join zolta_pcp.lote_separacao s on s.id_lote_separacao = pe.id_lote_separacao\n"
        " where pe.id_pre_etiqueta = :id_pre_etiqueta");
}

// One row per order, the order of highest priority first. An order the planner concluded misses
// nothing any more.
QString Q_BuscaOPAtiva() {
    return QStringLiteral(
        "select o.id_tabela_pcp, o.peso_liquido, o.qtde_maxima_kg_lote,\n"
        "       o.qtde_maxima_kg_lote - o.peso_liquido restante\n"
        "  from (select t.id_tabela_pcp, t.prioridade, d.qtde_maxima_kg_lote,\n"
        "               nvl((select sum(pe.peso_liquido)\n"
        "                      from zolta_pcp.pre_etiqueta pe\n"
        "                     where pe.id_tabela_pcp = t.id_tabela_pcp\n"
        "                       and pe.sequencial_produto = :sequencial_produto\n"
        "                       and pe.id_lote_separacao is not null), 0) peso_liquido\n"
        "          from zolta_pcp.tabela_pcp t\n"
        "          join zolta_pec.destino_abate d on d.id_destino_abate = :id_destino_abate\n"
        "         where t.id_linha_producao = :id_linha_producao\n"
        "           and t.data_programacao = :data_producao\n"
        "           and t.situacao = 'A'\n"
        "           and exists (select 1\n"
        "                         from zolta_pcp.item_tabela_pcp i\n"
        "                         join zolta_ven.ordem_venda ov\n"
        "                           on ov.id_ordem_venda = nvl(t.id_ordem_venda, i.id_ordem_venda)\n"
        "                        where i.id_tabela_pcp = t.id_tabela_pcp\n"
        "                          and i.sequencial_produto = :sequencial_produto\n"
        "                          and ov.id_destino_abate = :id_destino_abate)\n"
        "           and not exists (select 1\n"
        "                             from zolta_pcp.pre_etiqueta u\n"
        "                            where u.id_tabela_pcp = t.id_tabela_pcp\n"
        "                              and u.sequencial_produto = :sequencial_produto\n"
        "                              and u.ultima_etiqueta_lote = 1)) o\n"
        " order by o.prioridade nulls last, o.id_tabela_pcp");
}

QString Q_InsereLoteSeparacao() {
    return QStringLiteral(
        "INSERT INTO ZOLTA_PCP.LOTE_SEPARACAO\n"
        "  (ID_LOTE_SEPARACAO, CODIGO_EMPRESA, DATA_LOTE, SEQUENCIAL_PRODUTO, SEQUENCIA_LOTE,\n"
        "   PESO_LIMITE_LOTE, PESO_PRODUZIDO, TOTAL_AMOSTRAS, SITUACAO)\n"
        "VALUES\n"
        "  (:ID_LOTE_SEPARACAO, :CODIGO_EMPRESA, :DATA_LOTE, :SEQUENCIAL_PRODUTO, :SEQUENCIA_LOTE,\n"
        "   :PESO_LIMITE_LOTE, :PESO_PRODUZIDO, :TOTAL_AMOSTRAS, :SITUACAO)");
}

QString Q_AlteraPreEtiqueta() {
    return QStringLiteral("UPDATE ZOLTA_PCP.PRE_ETIQUETA\n"
                          "   SET PESO_LIQUIDO           = :PESO_LIQUIDO\n"
                          "     , TARA                   = :TARA\n"
                          "     , PECAS                  = :PECAS\n"
                          "     , ID_LOTE_SEPARACAO      = :ID_LOTE_SEPARACAO\n"
                          "     , DATA_CRIACAO           = :DATA_CRIACAO\n"
                          "     , SEQUENCIA_ETIQUETA     = :SEQUENCIA_ETIQUETA\n"
                          "     , AMOSTRA                = :AMOSTRA\n"
                          "     , AMOSTRA_AUTOMATICA     = :AMOSTRA_AUTOMATICA\n"
                          "     , USER_SEPARACAO_AMOSTRA = :USER_SEPARACAO_AMOSTRA\n"
                          "     , DATA_SEPARACAO_AMOSTRA = :DATA_SEPARACAO_AMOSTRA\n"
                          "     , ULTIMA_ETIQUETA_LOTE   = :ULTIMA_ETIQUETA_LOTE\n"
                          "     , ID_TABELA_PCP          = :ID_TABELA_PCP\n"
                          " WHERE ID_PRE_ETIQUETA = :ID_PRE_ETIQUETA");
}

} // namespace station::sql
