/*
 * Supplies the SQL text of the station's queries as functions that return a string with named
 * parameters. Nothing here opens a query or binds a value, so whoever uses a text must bind the
 * names that appear in it. Conditions that several queries share, such as which lines a user may
 * run or when an order may be used, are string fragments pasted between a query's own pieces, and
 * they rely on fixed table aliases and on ending in a newline. At the end, a table finds a text by
 * query name and a list names the queries each reading thread keeps copies of.
 */
#include "station/station_queries.h"

#include "station/lot_separation_queries.h"
#include "station/piece_balance_query.h"

#include <QHash>

namespace station::sql {

namespace {

// The lines the current database user may run: active, automated, of an allowed company.
const char* const kFiltroLinhasDoUsuario =
    "  join zolta_fis.empresa e on e.codigo_empresa = l.codigo_empresa\n"
    "  join zolta_pcp.usuario_linha_producao u on u.id_linha_producao = l.id_linha_producao\n"
    " where l.codigo_empresa in (select codigo_empresa from zolta.empresas_permitidas)\n"
    "   and l.ativa = 1\n"
    "   and l.utiliza_esteira_automatizada = 1\n"
    "   and u.usuario = trim(user)\n";

} // namespace

QString Q_Empresa() {
    // The two selects of the union are matched by position and the column names come from the
    // first one. A new column must go into both at the same place, with a constant or a null in
    // the 'TODAS' row.
    return QStringLiteral(
               "select 0 id_linha_producao, 1 codigo_empresa, 'TODAS' descricao,\n"
               "       null codigo_almoxarifado_producao, null FORNECEDOR_ESTEIRA_AUTOMAT,\n"
               "       1 UTILIZA_ESTEIRA_AUTOMATIZADA, null ID_LAYOUT_PRE_ETQ_PRODUTO,\n"
               "       null LAYOUT_PRE_ETQ_QUANTIDADE, null TIPO_PROCESSO, null CODIGO_FABRICA,\n"
               "       null DESATIVAR_CONTROLE_PC_PRODUZ, null PERMITE_SELECIONAR_OP,\n"
               "       null LOTE_ABATE_ETIQUETA_OP_DESTINO, null INFORMAR_QTDE_PECAS,\n"
               "       null POSSUI_ETAPAS_PRODUCAO, null LOCALIZA_OP_SAID_PROD_CODBARRA,\n"
               "       null IDENTIFICA_PRODUTO_PRODUZIR, null PERMITE_ALT_DT_IMPRES_SD_PRD,\n"
               "       null ID_LAYOUT_ETQ_ENTRADA_DESOSSA, null ID_LAYOUT_PRE_ETQ_ERRO,\n"
               "       1 IMPRIME_ETIQUETA_ERRO, 7000 timeout_pesagem, null host_automatizacao,\n"
               "       null port_automatizacao\n"
               "  from dual\n"
               "union all\n"
               "select l.id_linha_producao, l.codigo_empresa, l.descricao, l.codigo_almoxarifado_producao,\n"
               "       l.FORNECEDOR_ESTEIRA_AUTOMAT, l.UTILIZA_ESTEIRA_AUTOMATIZADA, "
               "l.ID_LAYOUT_PRE_ETQ_PRODUTO,\n"
               "       l.id_layout_pre_etq_quantidade LAYOUT_PRE_ETQ_QUANTIDADE, l.TIPO_PROCESSO, "
               "l.CODIGO_FABRICA,\n"
               "       l.DESATIVAR_CONTROLE_PC_PRODUZ, l.PERMITE_SELECIONAR_OP, "
               "l.LOTE_ABATE_ETIQUETA_OP_DESTINO,\n"
               "       l.INFORMAR_QTDE_PECAS, l.POSSUI_ETAPAS_PRODUCAO, l.LOCALIZA_OP_SAID_PROD_CODBARRA,\n"
               "       l.IDENTIFICA_PRODUTO_PRODUZIR, l.PERMITE_ALT_DT_IMPRES_SD_PRD,\n"
               "       l.ID_LAYOUT_ETQ_ENTRADA_DESOSSA, l.ID_LAYOUT_PRE_ETQ_ERRO, l.IMPRIME_ETIQUETA_ERRO,\n"
               "       l.timeout_pesagem, l.host_automatizacao, l.port_automatizacao\n"
               "  from zolta_pcp.linha_producao l\n") +
           QLatin1String(kFiltroLinhasDoUsuario) + QStringLiteral(" order by descricao");
}

// Narrows the user's permitted lines to those of a single equipment supplier and returns just what
// is needed to reach each line's equipment. It has no 'TODAS' row and no parameters, so it is
// empty when the user has no such line.
QString Q_ValidaTodasLinhasAplipack() {
    // The fragment begins with joins and ends inside the where clause. Text before it must
    // therefore stop after a from clause that gives the line table the alias l, and text after it
    // can only add "and" conditions or an order by.
    return QStringLiteral("select l.id_linha_producao, l.codigo_empresa, l.descricao, l.timeout_pesagem,\n"
                          "       l.host_automatizacao, l.port_automatizacao\n"
                          "  from zolta_pcp.linha_producao l\n") +
           QLatin1String(kFiltroLinhasDoUsuario) +
           QStringLiteral("   and l.fornecedor_esteira_automat = 'Aplipack'\n order by l.descricao");
}

// The user filter stays in force beside the key, so a line that exists but is inactive, not
// automated or not allowed to this user gives no row, exactly like an unknown key.
QString Q_LinhaProducao() {
    return QStringLiteral("select l.*\n  from zolta_pcp.linha_producao l\n") +
           QLatin1String(kFiltroLinhasDoUsuario) +
           QStringLiteral("   and l.id_linha_producao = :id_linha_producao");
}

// A company without a row in parametro_numero_etiqueta still gets its parameters, with
// formato_numero_caixa and imprime_empresa null, because that join is a left join. The join to
// empresa is an inner one, so a company missing there gives no row at all.
QString Q_Parametros() {
    // hora_transacao is the database server's clock as text, for example '05:30', fixed when the
    // query runs. It does not advance while the dataset stays open, so a decision that depends on
    // the time of day needs a fresh read. The zero-padded 24-hour form also keeps text comparison
    // in time order: '05:30' sorts before '14:00'.
    return QStringLiteral(
        "select t.*, p.formato_numero_caixa, p.imprime_empresa, e.razao_social, e.nome_fantasia, e.sif,\n"
        "       to_char(sysdate, 'HH24:MI') hora_transacao\n"
        "  from zolta_pcp.parametros t\n"
        "  join zolta_fis.empresa e on e.codigo_empresa = t.codigo_empresa\n"
        "  left join zolta_pcp.parametro_numero_etiqueta p on p.codigo_empresa = t.codigo_empresa\n"
        " where t.codigo_empresa = :codigo_empresa");
}

// Company and workstation name together select the row, so the same station name under another
// company is a different configuration. With no match the result is empty, and a TRegistro taken
// from it returns null for each column asked of it.
QString Q_ParametrosProducao() {
    return QStringLiteral("select p.*\n"
                          "  from zolta_pcp.parametro_balanca p\n"
                          " where p.codigo_empresa = :CODIGO_EMPRESA\n"
                          "   and p.estacao = :NOME_ESTACAO");
}

// Only the line's processes marked 'M' for output weighing are returned, lowest sequencia first. A
// reader that takes just the row the query opens on, as TRegistro::doAtual does right after
// opening, therefore gets the earliest such step. Without the order by, that row would be
// arbitrary.
QString Q_Processo() {
    return QStringLiteral("select p.*, lp.sequencia, lp.pesagem_saida\n"
                          "  from zolta_pcp.processo p\n"
                          "  join zolta_pcp.linha_producao_processo lp on lp.id_processo = p.id_processo\n"
                          " where lp.id_linha_producao = :ID_LINHA_PRODUCAO\n"
                          "   and lp.PESAGEM_SAIDA = 'M'\n"
                          " order by lp.SEQUENCIA");
}

// :id_limite is exclusive, which allows paging: after a page ending at key 101, binding 101
// continues from 100 down, and the first page needs a bound above the newest key. :data_criacao
// must be a date at midnight, since it is compared with a truncated one. The all-lines form still
// mentions :id_linha_producao, so both forms take the same parameters, but it returns rows only
// when 0 is bound. Gross weight is net plus tare: net 20 and entry tare 1.2 show 21.2, while a
// nonzero product tare of 1.5 replaces the entry's and shows 21.5.
QString MainTable(bool todasAsLinhas) {
    // One select in key order, so that an index on (line,) day and key serves it and a load stops
    // after :linhas rows whatever the size of the day and of the history. A record whose pre-label
    // exists is listed when it came from the station (origem_automatica = 1) and its product exists,
    // with the product and its stock entry (and why its label is pending, when it is); one whose
    // pre-label does not exist, with its own order and nothing of a stock entry.
    return QStringLiteral(
               "select pa.id_producao_automatica, to_char(pa.id_pre_etiqueta) id_pre_etiqueta,\n"
               "       pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro mensagem, le.data_etiqueta,\n"
               "       nvl(le.id_tabela_pcp, pa.id_tabela_pcp) op, le.numero_caixa,\n"
               "       le.peso + decode(nvl(pr.tara_producao, 0), 0, le.tara_total, pr.tara_producao) peso,\n"
               "       decode(nvl(pr.tara_producao, 0), 0, le.tara_total, pr.tara_producao) tara,\n"
               "       nvl(le.peso, pe.peso_liquido) peso_liquido, pr.codigo_produto,\n"
               "       pr.descricao descproduto, le.quantidade qtd_pecas, ep.motivo etiqueta_pendente\n"
               "  from zolta_pcp.producao_automatica pa\n"
               "  left join zolta_pcp.pre_etiqueta pe on pe.id_pre_etiqueta = pa.id_pre_etiqueta\n"
               "  left join zolta_ven.produto pr on pr.sequencial_produto = pe.sequencial_produto\n"
               "  left join zolta_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada\n"
               "                                     and pe.id_pre_etiqueta is not null\n"
               "  left join zolta_pcp.etiqueta_caixa_pendente ep on ep.id_lote_entrada = le.id_lote_entrada\n"
               " where trunc(pa.data_criacao) = :data_criacao\n") +
           (todasAsLinhas ? QStringLiteral("   and :id_linha_producao = 0\n")
                          : QStringLiteral("   and pa.id_linha_producao = :id_linha_producao\n")) +
           QStringLiteral("   and pa.id_producao_automatica < :id_limite\n"
                          "   and (pe.id_pre_etiqueta is null\n"
                          "        or (pr.sequencial_produto is not null and pa.origem_automatica = 1))\n"
                          " order by pa.id_producao_automatica desc\n"
                          " fetch first :linhas rows only");
}

// Reads the same table as Q_ParametrosProducao but only its plc_ columns. The workstation
// parameter is called :estacao here and :NOME_ESTACAO there, so binding code cannot be shared
// unchanged between the two.
QString Q_ParametrosPLC() {
    return QStringLiteral("select plc_comunicacao, plc_tag_server, plc_tag_identificador,\n"
                          "       plc_tag_read_item1, plc_tag_write_item1\n"
                          "  from zolta_pcp.parametro_balanca\n"
                          " where codigo_empresa = :codigo_empresa\n"
                          "   and estacao = :estacao");
}

// The caller supplies the key; the stock entry is null for a box that was not stocked.
// data_criacao, not data_producao, is the date MainTable filters by, so a record is listed under
// the server's day. Listing origem_automatica here with a null would bypass the column default,
// and records with an existing pre-label would then disappear from MainTable, which requires 1 for
// them.
QString Q_InsereProducao_Automatica() {
    // Creation time and user come from the server; origem_automatica from the column's default.
    return QStringLiteral(
        "insert into zolta_pcp.producao_automatica\n"
        "  (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, id_tabela_pcp,\n"
        "   data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro)\n"
        "values\n"
        "  (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, "
        ":id_tabela_pcp,\n"
        "   :data_producao, sysdate, user, :string_plc, :mensagem_erro)");
}

// Ports are numbered from 0 over all items of the workstation, and only afterwards are the padrao
// = 1 items kept. With COM1 not marked and COM3 marked, COM3 keeps indice 1; filtering inside
// "itens" would turn it into 0 and it would no longer match Q_ListaBalanca. Items on one port
// share one number because "portas" groups by key, and serial ports come before network scales. An
// item whose model is unknown is still returned, with nome_modelo_balanca null, thanks to the left
// join.
QString Q_Balanca() {
    // INDICE: the place of the item's port among the workstation's ports (a serial port by name,
    // a network scale by address and port), so that it names the same entry as Q_ListaBalanca.
    return QStringLiteral(
        "with itens as (\n"
        "  select pb.descricao_balanca, pb.id_balanca, pb.id_parametro_balanca_item, pb.porta, pb.ip,\n"
        "         pb.ip_porta, pb.id_parametro_balanca, pb.padrao, p.codigo_empresa,\n"
        "         coalesce(pb.porta, pb.ip || case when pb.ip_porta is null then '' else ':' || pb.ip_porta "
        "end,\n"
        "                  '') chave_porta\n"
        "    from zolta_pcp.parametro_balanca_item pb\n"
        "    join zolta_pcp.parametro_balanca p on p.id_parametro_balanca = pb.id_parametro_balanca\n"
        "   where p.codigo_empresa = :CODIGO_EMPRESA\n"
        "     and p.estacao = :NOME_ESTACAO),\n"
        "portas as (\n"
        "  select chave_porta,\n"
        "         row_number() over (order by case when min(porta) is null then 1 else 0 end, min(porta),\n"
        "                                     min(ip_porta), min(ip)) - 1 indice\n"
        "    from itens\n"
        "   group by chave_porta)\n"
        "select i.descricao_balanca, i.id_balanca, i.id_parametro_balanca_item, i.porta,\n"
        "       i.id_parametro_balanca, c.indice, i.padrao, i.codigo_empresa, b.nome_modelo_balanca\n"
        "  from itens i\n"
        "  join portas c on c.chave_porta = i.chave_porta\n"
        "  left join zolta_pcp.balanca b on b.id_balanca = i.id_balanca\n"
        " where i.padrao = 1\n"
        " order by i.id_parametro_balanca_item");
}

// Returns one row per distinct serial port, however many items use it, with the lowest item key
// standing for the group. Items without a serial port fall into a single group placed last.
QString Q_ListaBalanca() {
    // The window function and the final order by use the same expressions, so indice equals the
    // row's position counted from 0. Change them together, and keep the serial ports in the same
    // order as Q_Balanca. The order is that of text, so COM10 comes before COM2.
    return QStringLiteral(
        "select pb.porta, min(pb.id_parametro_balanca_item) id_parametro_balanca_item,\n"
        "       row_number() over (order by case when pb.porta is null then 1 else 0 end, pb.porta) - 1 "
        "indice\n"
        "  from zolta_pcp.parametro_balanca_item pb\n"
        "  join zolta_pcp.parametro_balanca p on p.id_parametro_balanca = pb.id_parametro_balanca\n"
        " where p.codigo_empresa = :CODIGO_EMPRESA\n"
        "   and p.estacao = :NOME_ESTACAO\n"
        " group by pb.porta\n"
        " order by case when pb.porta is null then 1 else 0 end, pb.porta");
}

// Finds a pre-label either by its alphanumeric identifier or by its numeric key, returning the
// same columns in both cases.
QString Q_PreEtiquetaEquipamento(bool porIdAlfa) {
    // The parameter's name changes with the flag: :vIdAlfanumerico when porIdAlfa is true,
    // :id_pre_etiqueta otherwise. The caller must bind the one that matches the flag it passed.
    return QStringLiteral(
               "select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra\n"
               "  from zolta_pcp.pre_Etiqueta pe\n") +
           (porIdAlfa ? QStringLiteral(" where pe.id_alfa = :vIdAlfanumerico")
                      : QStringLiteral(" where pe.id_pre_etiqueta = :id_pre_etiqueta"));
}

namespace {

// The order may be used: the company's control of production (the column expression `controle`)
// is off, or the order's working-hours history says it has started (with the history states the
// caller accepts). Orders without a priority come last, on every engine.
QString ordemLiberada(const char* controle, const char* situacoesHistorico) {
    // The fragment starts with "and", so it must follow an existing where condition, and it
    // expects the alias p for the company parameters and t for the order. With control 0 the order
    // passes whatever its history; with control 1 it must be 'Iniciada' and its history state in
    // the list. Where p is outer-joined the caller passes an nvl(..., 0) expression: without it a
    // company with no parameters would compare null with 0 and lose all its orders. Both arguments
    // become SQL text, quotes included, so they must be constants and not input.
    return QStringLiteral("   and (") + QLatin1String(controle) +
           QStringLiteral(
               " = 0\n"
               "        or (p.utiliza_controle_producao = 1\n"
               "            and "
               "zolta_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(t.id_tabela_pcp) "
               "= 'Iniciada'\n"
               "            and zolta_pcp.pkg_historico_horas_tabela_pcp.situacao_historico(t.id_tabela_pcp) "
               "in (") +
           QLatin1String(situacoesHistorico) + QStringLiteral(")))\n");
}

// Items of the box's product ('0' = any product) of the line's active orders, of the selected
// process (0 = any process).
const char* const kItensDaLinha =
    "  join zolta_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp\n"
    "  join zolta_ven.produto pr on pr.sequencial_produto = i.sequencial_produto\n"
    " where pr.codigo_produto = decode(:codigo_produto, '0', pr.codigo_produto, :codigo_produto)\n"
    "   and t.id_linha_producao = :id_linha_producao\n"
    "   and t.situacao = 'A'\n"
    "   and i.situacao = 'A'\n"
    "   and i.situacao not in ('C', 'P')\n"
    "   and nvl(i.id_processo, 0) = decode(:id_processo, 0, nvl(i.id_processo, 0), :id_processo)\n";

// Both halves of the union in Q_OrdemProducaoDefault use this list, which keeps their columns
// aligned. That query sorts by positions 6 and 7, the order's and the item's priority, so a new
// column belongs at the end. The order key comes back as nine-character text, 1234 as '000001234',
// and generica is 1 for an order without a programmed date.
const char* const kColunasCandidata =
    "select lpad(t.id_tabela_pcp, 9, '0') id_tabela_pcp, i.id_item_tabela_pcp,\n"
    "       decode(t.data_programacao, null, 1, 0) generica, t.id_linha_producao, i.data_etiqueta,\n"
    "       t.prioridade, i.prioridade_producao\n";

} // namespace

// Joins two sources of candidates: the company's default order, taken from its parameters, and the
// line's orders programmed for :data. In both, the order must be active on the given line and have
// an active item that fits the product and process, where '0' and 0 mean no restriction. The
// default order needs history state 'S' when production is controlled, while programmed orders
// also pass with 'A'.
QString Q_OrdemProducaoDefault() {
    // "union" rather than "union all" matters: a default order that is also programmed for :data
    // satisfies both halves with identical rows and must appear once. The sort uses column
    // positions because it applies to the combined result, where the aliases t and i no longer
    // exist.
    return QLatin1String(kColunasCandidata) +
           QStringLiteral("  from zolta_pcp.parametros p\n"
                          "  join zolta_pcp.tabela_pcp t on t.id_tabela_pcp = p.id_tabela_pcp\n") +
           QLatin1String(kItensDaLinha) + QStringLiteral("   and p.codigo_empresa = :codigo_empresa\n") +
           ordemLiberada("p.utiliza_controle_producao", "'S'") + QStringLiteral("union\n") +
           QLatin1String(kColunasCandidata) +
           QStringLiteral("  from zolta_pcp.tabela_pcp t\n"
                          "  join zolta_pcp.linha_producao lp on lp.id_linha_producao = t.id_linha_producao\n"
                          "  left join zolta_pcp.parametros p on p.codigo_empresa = lp.codigo_empresa\n") +
           QLatin1String(kItensDaLinha) + QStringLiteral("   and t.data_programacao = :data\n") +
           ordemLiberada("nvl(p.utiliza_controle_producao, 0)", "'A', 'S'") +
           QStringLiteral(" order by 6 nulls last, 7 nulls last");
}

// Unlike Q_OrdemProducaoDefault, this one takes no date, needs a real product code ('0' is no
// wildcard here) and also asks whether the order is visible in the current shift; a null answer
// counts as visible. :id_processo 0 still accepts items of any process.
QString Q_Prioridade_OP() {
    // The lowest priority numbers come first, the order's before the item's, and ties go by label
    // date. An item without a label date counts as today's, so it sorts after yesterday's items
    // and before tomorrow's.
    return QStringLiteral(
               "select lpad(t.id_tabela_pcp, 9, '0') id_tabela_pcp, i.id_item_tabela_pcp,\n"
               "       decode(t.data_programacao, null, 1, 0) generica, t.id_linha_producao, "
               "i.data_etiqueta\n"
               "  from zolta_pcp.tabela_pcp t\n"
               "  join zolta_pcp.item_tabela_pcp i on i.id_tabela_pcp = t.id_tabela_pcp\n"
               "  join zolta_ven.produto pr on pr.sequencial_produto = i.sequencial_produto\n"
               "  join zolta_pcp.linha_producao lp on lp.id_linha_producao = t.id_linha_producao\n"
               "  left join zolta_pcp.parametros p on p.codigo_empresa = lp.codigo_empresa\n"
               " where t.id_linha_producao = :id_linha_producao\n"
               "   and pr.codigo_produto = :codigo_produto\n"
               "   and t.situacao = 'A'\n"
               "   and i.situacao = 'A'\n"
               "   and nvl(i.id_processo, 0) = decode(:id_processo, 0, nvl(i.id_processo, 0), :id_processo)\n"
               "   and nvl(zolta_pcp.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp, "
               "lp.id_linha_producao, 'I'), 1) = 1\n") +
           ordemLiberada("nvl(p.utiliza_controle_producao, 0)", "'A', 'S'") +
           QStringLiteral(" order by t.prioridade nulls last, i.prioridade_producao nulls last,\n"
                          "          nvl(trunc(i.data_etiqueta), trunc(sysdate))");
}

// The candidate keys must already be in zolta.clausula_in under chave 9 when this opens; otherwise
// no order is found. The product's item is matched in the join condition, so an order lacking the
// product stays, with item key 0; moving those conditions to the where clause would drop it. When
// selection is off, the item with the lowest priority wins, then the lowest key: items 11
// (priority 2), 12 (1) and 13 (1) leave only 12. A missing priority counts as 999999999, and a
// null permite_selecionar_op as allowed.
QString Q_OrdemProducao() {
    // Every candidate order visible in the current shift, with the product's items that are not
    // concluded; a line that does not let the operator choose keeps only the order's first item.
    return QStringLiteral(
        "select t.id_tabela_pcp, nvl(it.id_item_tabela_pcp, 0) id_item_tabela_pcp, t.descricao,\n"
        "       t.prioridade, t.id_linha_producao, t.data_programacao, t.id_ordem_venda,\n"
        "       it.prioridade_producao, it.situacao, it.quantidade_produzir, it.tipo_unidade_medida,\n"
        "       (select m.codigo_almoxarifado\n"
        "          from zolta_ven.produto pm\n"
        "          join zolta_mat.material m on m.codigo_material = pm.codigo_material\n"
        "         where pm.codigo_produto = :codigo_produto) codigo_almoxarifado\n"
        "  from zolta_pcp.tabela_pcp t\n"
        "  join zolta_pcp.linha_producao lp on lp.id_linha_producao = t.id_linha_producao\n"
        "  left join zolta_pcp.item_tabela_pcp it\n"
        "         on it.id_tabela_pcp = t.id_tabela_pcp\n"
        "        and it.sequencial_produto = (select pp.sequencial_produto from zolta_ven.produto pp\n"
        "                                      where pp.codigo_produto = :codigo_produto)\n"
        "        and it.situacao <> 'C'\n"
        " where t.id_tabela_pcp in (select numero from zolta.clausula_in where chave = 9)\n"
        "   and nvl(zolta_pcp.pkg_linha_producao.visualizaOpTurno(t.id_tabela_pcp, t.id_linha_producao, "
        "'I'), 1) = 1\n"
        "   and (nvl(lp.permite_selecionar_op, 1) <> 0\n"
        "        or it.id_item_tabela_pcp is null\n"
        "        or not exists (select 1\n"
        "                         from zolta_pcp.item_tabela_pcp i2\n"
        "                        where i2.id_tabela_pcp = t.id_tabela_pcp\n"
        "                          and i2.sequencial_produto = it.sequencial_produto\n"
        "                          and i2.situacao <> 'C'\n"
        "                          and (nvl(i2.prioridade_producao, 999999999)\n"
        "                                 < nvl(it.prioridade_producao, 999999999)\n"
        "                               or (nvl(i2.prioridade_producao, 999999999)\n"
        "                                     = nvl(it.prioridade_producao, 999999999)\n"
        "                                   and i2.id_item_tabela_pcp < it.id_item_tabela_pcp))))\n"
        " order by t.prioridade nulls last, it.prioridade_producao nulls last, t.id_tabela_pcp");
}

// An item that belongs to another product or order leaves the "op" side null: the product row
// still comes back, with limits 0, unit 'U' and the product's own shelf life, provided the product
// line's origin matches :ORIGEM. The quantity to produce includes the tolerance, so 1000 with 5
// percent gives 1050. Expiry counts from the label date when calcula_validade_sobre is 'E' or
// null, else from the slaughter date: 1 March plus 30 days is 31 March. It is null when that base
// date is missing.
QString Q_DetalhesProduto() {
    // One row per product of that code and origin (the item's origin, else the product line's),
    // outer-joined with the chosen item, its order, lot parameter, sales order and destination.
    return QStringLiteral(
        "select p.sequencial_produto, p.codigo_produto, p.descricao, p.permite_peso_padrao,\n"
        "       p.tipo_peso_padrao, p.peso_liquido, p.peso_bruto, p.tipo_classificacao,\n"
        "       p.utiliza_gancheira, p.tara_gancheira, p.tara_carretilha, p.dias_congelamento,\n"
        "       p.variacao_peso_padrao_minimo, p.variacao_peso_padrao_maximo,\n"
        "       op.quantidade_produzir + op.quantidade_produzir * nvl(op.tolerancia, 0) / 100 "
        "quantidade_produzir,\n"
        "       nvl(op.qtd_minima_pecas, 0) qtd_minima_pecas, nvl(op.qtd_maxima_pecas, 0) qtd_maxima_pecas,\n"
        "       nvl(op.limite_minimo_peso, 0) limite_minimo_peso,\n"
        "       nvl(op.limite_maximo_peso, 0) limite_maximo_peso,\n"
        "       nvl(op.tara_ordem_producao, 0) tara_ordem_producao,\n"
        "       nvl(op.tipo_unidade_medida, 'U') tipo_unidade_medida,\n"
        "       nvl(op.dias_validade, p.dias_validade) dias_validade,\n"
        "       nvl(op.id_idioma, le.id_idioma) id_idioma,\n"
        "       decode(nvl(p.calcula_validade_sobre, 'E'), 'E', op.data_etiqueta, op.data_abate)\n"
        "         + nvl(op.dias_validade, p.dias_validade) data_validade,\n"
        "       nvl(op.id_ordem_venda_op, op.id_ordem_venda) id_ordem_venda, op.id_destino_abate,\n"
        "       op.operacao, op.data_producao, op.data_etiqueta, op.data_abate, op.sexo,\n"
        "       op.numero_lote, op.operacao_lote, op.id_parametro_lote, op.id_item_tabela_pcp,\n"
        "       op.id_tabela_pcp, op.id_processo, op.lote_abate_etiqueta\n"
        "  from zolta_ven.produto p\n"
        "  join zolta_ven.linha l on l.id_linha = p.id_linha\n"
        "  join zolta_mat.material m on m.codigo_material = p.codigo_material\n"
        "  left join zolta_ven.layout_exp le on le.id_layout_exp = m.id_layout_exp\n"
        "  left join (select i.*, t.operacao, t.id_ordem_venda id_ordem_venda_op, t.lote_abate_etiqueta,\n"
        "                    pl.numero_lote, pl.operacao operacao_lote, ov.id_destino_abate\n"
        "               from zolta_pcp.item_tabela_pcp i\n"
        "               join zolta_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp\n"
        "               left join zolta_pcp.parametro_lote pl on pl.id_parametro_lote = i.id_parametro_lote\n"
        "               left join zolta_ven.ordem_venda ov\n"
        "                      on ov.id_ordem_venda = nvl(t.id_ordem_venda, i.id_ordem_venda)\n"
        "              where i.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP\n"
        "                and t.id_tabela_pcp = :ORDEM_PRODUCAO) op\n"
        "         on op.sequencial_produto = p.sequencial_produto\n"
        " where p.codigo_produto = :CODIGO_PRODUTO\n"
        "   and nvl(op.origem, l.origem) = :ORIGEM");
}

// Gives the tare parts of one product for :p_qtd_pc pieces. The item is outer-joined, so with no
// matching order item each figure falls back to the product and its packaging instead of the row
// being lost.
QString Q_Tara() {
    // An order tare of 0 counts as none, and the packaging's own weight is used then.
    // tara_embalagem is the item's value when it has one, otherwise what remains of the product's
    // computed tare after peso_embalagem: 0.9 computed and 0.6 for the packaging leave 0.3. The
    // expression for peso_embalagem is repeated inside that subtraction and must stay identical,
    // or the two parts would no longer add up to 0.9. tara_total passes 0 as the order tare and so
    // ignores the item.
    return QStringLiteral(
        "select nvl(emb.utiliza_embalagem_plastica, 0) utiliza_embalagem_plastica,\n"
        "       nvl(emb.peso_embalagem_plastica, 0) peso_embalagem_plastica,\n"
        "       nvl(decode(nvl(i.tara_ordem_producao, 0), 0, emb.peso, i.tara_ordem_producao), 0) "
        "peso_embalagem,\n"
        "       nvl(i.tara_embalagem, 0) + nvl(i.tara_ordem_producao, 0) tara_embalagem_prg,\n"
        "       nvl(i.tara_embalagem,\n"
        "           zolta_ven.peso_bruto_produto(p.sequencial_produto, 0, :p_qtd_pc, 1, "
        "i.tara_ordem_producao)\n"
        "           - nvl(decode(nvl(i.tara_ordem_producao, 0), 0, emb.peso, i.tara_ordem_producao), 0)) "
        "tara_embalagem,\n"
        "       zolta_ven.peso_bruto_produto(p.sequencial_produto, 0, :p_qtd_pc, 1, 0) tara_total,\n"
        "       nvl(p.quantidade_embalagem, 0) quantidade_embalagem,\n"
        "       nvl(p.embalagem_individual, 0) embalagem_individual,\n"
        "       nvl(p.embalagem_coletiva, 0) embalagem_coletiva\n"
        "  from zolta_ven.produto p\n"
        "  left join zolta_ven.embalagem emb on emb.id_embalagem = p.id_embalagem\n"
        "  left join zolta_pcp.item_tabela_pcp i\n"
        "         on i.sequencial_produto = p.sequencial_produto\n"
        "        and i.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP\n"
        " where p.codigo_produto = :codigo_produto");
}

// Writes the stock entry of an accepted box. peso is the net weight, since MainTable adds the tare
// to it to show the gross. The key is chosen by the caller, which lets the production record refer
// to the same entry.
QString Q_InsereLoteEntrada() {
    // Columns and values pair up by position, with constants in between, so insert a new column at
    // the same place in both lists. The thread keeps the standard weight and the process key as
    // plain numbers that cannot be null, so 0 stands for absent and is stored as null: process 7
    // is stored as 7, process 0 as null. The slaughter date loses its time of day.
    return QStringLiteral(
        "insert into zolta_pcp.lote_entrada\n"
        "  (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,\n"
        "   especie_movimento, data_validade, quantidade, tipo_embalagem, tara_total, estorno,\n"
        "   segunda_via, liberado, reprocessamento, reimpressao, producao, codigo_almoxarifado,\n"
        "   tara_embalagem, tara_caixa, data_etiqueta, usuario_criacao, id_idioma, data_impressa,\n"
        "   sexo, origem, nome_terminal, id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote,\n"
        "   id_linha_producao, codigo_sif, utiliza_processo_producao, peso_recipiente, qtde_vara,\n"
        "   tara_total_vara, id_ordem_venda, data_abate, peso_padrao_real, id_processo)\n"
        "values\n"
        "  (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso, :tipo_movimento,\n"
        "   :especie_movimento, :data_validade, :quantidade, '1', :tara_total, 0,\n"
        "   0, 0, :reprocessamento, :reimpressao, 1, :codigo_almoxarifado,\n"
        "   :tara_embalagem, :tara_caixa, :data_etiqueta, user, :id_idioma, :data_impressa,\n"
        "   :sexo, :origem, :nome_terminal, :id_tabela_pcp, :id_item_tabela_pcp, :id_parametro_lote,\n"
        "   :id_linha_producao, :codigo_sif, 0, 0, 0,\n"
        "   0, :id_ordem_venda, trunc(:data_abate), decode(:peso_padrao_real, 0, null, :peso_padrao_real),\n"
        "   decode(:id_processo, 0, null, :id_processo))");
}

// The label layout of the box's order item: its own, or its reprocessing layout when asked for.
QString Q_Layout_Ordem() {
    // The same decode appears in the select and in the join; if they differed, ativo would
    // describe another layout than the one returned. Any :layout_reprocesso other than 'S', null
    // included, picks the normal layout. An item without a layout still gives a row, with
    // id_layout_exp and ativo null, whereas a product absent from the order gives none. Rows are
    // chosen by order and product, so a product with several items in the order gives several.
    return QStringLiteral(
        "select decode(:layout_reprocesso, 'S', i.id_layout_exp_reprocesso, i.id_layout_exp) id_layout_exp,\n"
        "       i.id_idioma, l.ativo\n"
        "  from zolta_pcp.item_tabela_pcp i\n"
        "  join zolta_ven.produto p on p.sequencial_produto = i.sequencial_produto\n"
        "  left join zolta_ven.layout_exp l\n"
        "    on l.id_layout_exp = decode(:layout_reprocesso, 'S', i.id_layout_exp_reprocesso, "
        "i.id_layout_exp)\n"
        " where p.codigo_produto = :codigo_produto\n"
        "   and i.id_tabela_pcp = :id_tabela_pcp");
}

// The label layout of the product's material.
QString Q_Layout() {
    // Returns the same three columns as Q_Layout_Ordem, so the result can be read the same way,
    // but the language is the layout's and not the item's. The joins are inner ones: a material
    // without a layout gives no row. An inactive layout is still returned, and ativo is left for
    // the reader to check.
    return QStringLiteral("select l.ID_LAYOUT_EXP, l.ID_IDIOMA, l.ATIVO\n"
                          "  from zolta_ven.produto p\n"
                          "  join zolta_mat.material m on m.codigo_material = p.codigo_material\n"
                          "  join zolta_ven.layout_exp l on l.id_layout_exp = m.id_layout_exp\n"
                          " where p.codigo_produto = :CODIGO_PRODUTO");
}

// Finds a query's text by its exact, case-sensitive name and returns an empty string for a name it
// does not hold. Of the names in consultasDaThread only Q_Aux has no entry, so a copy of that
// query gets no text from here.
QString textoDoModelo(const QString& nome) {
    // The table holds function pointers, not texts, so it is built once, on first use, and the SQL
    // is put together on each call. Only functions without parameters fit this type, which keeps
    // out those that take a flag, such as MainTable.
    static const QHash<QString, QString (*)()> textos{
        {QStringLiteral("Q_Balanca"), &Q_Balanca},
        {QStringLiteral("Q_ListaBalanca"), &Q_ListaBalanca},
        {QStringLiteral("Q_DetalhesProduto"), &Q_DetalhesProduto},
        {QStringLiteral("Q_OrdemProducao"), &Q_OrdemProducao},
        {QStringLiteral("Q_Prioridade_OP"), &Q_Prioridade_OP},
        {QStringLiteral("Q_OrdemProducaoDefault"), &Q_OrdemProducaoDefault},
        {QStringLiteral("Q_InsereLoteEntrada"), &Q_InsereLoteEntrada},
        {QStringLiteral("Q_Tara"), &Q_Tara},
        {QStringLiteral("Q_InsereProducao_Automatica"), &Q_InsereProducao_Automatica},
        {QStringLiteral("Q_Layout_Ordem"), &Q_Layout_Ordem},
        {QStringLiteral("Q_Layout"), &Q_Layout},
        {QStringLiteral("Q_LinhaProducao"), &Q_LinhaProducao},
        {QStringLiteral("Q_ValidarEtiqueta"), &Q_ValidarEtiqueta},
        {QStringLiteral("Q_DestinoOP"), &Q_DestinoOP},
        {QStringLiteral("Q_LoteSeparacao"), &Q_LoteSeparacao},
        {QStringLiteral("Q_PreEtiquetaQtdAmostra"), &Q_PreEtiquetaQtdAmostra},
        {QStringLiteral("Q_PreEtiqueta"), &Q_PreEtiqueta},
        {QStringLiteral("Q_BuscaOPAtiva"), &Q_BuscaOPAtiva},
        {QStringLiteral("Q_InsereLoteSeparacao"), &Q_InsereLoteSeparacao},
        {QStringLiteral("Q_AlteraPreEtiqueta"), &Q_AlteraPreEtiqueta},
    };
    // Searching with constFind keeps a missing name apart from a found one. Taking the value
    // directly would yield a null function pointer for an unknown name, and calling it would
    // crash.
    const auto texto = textos.constFind(nome);
    return texto == textos.constEnd() ? QString() : (*texto)();
}

// Names the queries of which each reading thread holds its own copy. Names and order match the
// query members declared in TThreadLeitura, whose array of copies has a fixed size of 21. A new
// query therefore needs a name here, a member and a larger array there, and an entry in
// textoDoModelo if its text is fixed.
const QStringList& consultasDaThread() {
    static const QStringList nomes{QStringLiteral("Q_Balanca"),
                                   QStringLiteral("Q_ListaBalanca"),
                                   QStringLiteral("Q_DetalhesProduto"),
                                   QStringLiteral("Q_OrdemProducao"),
                                   QStringLiteral("Q_Prioridade_OP"),
                                   QStringLiteral("Q_OrdemProducaoDefault"),
                                   QStringLiteral("Q_InsereLoteEntrada"),
                                   QStringLiteral("Q_Tara"),
                                   QStringLiteral("Q_Aux"),
                                   QStringLiteral("Q_InsereProducao_Automatica"),
                                   QStringLiteral("Q_Layout_Ordem"),
                                   QStringLiteral("Q_Layout"),
                                   QStringLiteral("Q_LinhaProducao"),
                                   QStringLiteral("Q_ValidarEtiqueta"),
                                   QStringLiteral("Q_DestinoOP"),
                                   QStringLiteral("Q_LoteSeparacao"),
                                   QStringLiteral("Q_PreEtiquetaQtdAmostra"),
                                   QStringLiteral("Q_InsereLoteSeparacao"),
                                   QStringLiteral("Q_PreEtiqueta"),
                                   QStringLiteral("Q_AlteraPreEtiqueta"),
                                   QStringLiteral("Q_BuscaOPAtiva")};
    // The reference points to a static list that is built on the first call and never changed, so
    // callers may keep it and need not copy it.
    return nomes;
}

} // namespace station::sql
