#include "station/station_queries.h"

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

QString Q_ValidaTodasLinhasAplipack() {
    return QStringLiteral("select l.id_linha_producao, l.codigo_empresa, l.descricao, l.timeout_pesagem,\n"
                          "       l.host_automatizacao, l.port_automatizacao\n"
                          "  from zolta_pcp.linha_producao l\n") +
           QLatin1String(kFiltroLinhasDoUsuario) +
           QStringLiteral("   and l.fornecedor_esteira_automat = 'Aplipack'\n order by l.descricao");
}

QString Q_LinhaProducao() {
    return QStringLiteral("select l.*\n  from zolta_pcp.linha_producao l\n") +
           QLatin1String(kFiltroLinhasDoUsuario) +
           QStringLiteral("   and l.id_linha_producao = :id_linha_producao");
}

QString Q_Parametros() {
    return QStringLiteral(
        "select t.*, p.formato_numero_caixa, p.imprime_empresa, e.razao_social, e.nome_fantasia, e.sif,\n"
        "       to_char(sysdate, 'HH24:MI') hora_transacao\n"
        "  from zolta_pcp.parametros t\n"
        "  join zolta_fis.empresa e on e.codigo_empresa = t.codigo_empresa\n"
        "  left join zolta_pcp.parametro_numero_etiqueta p on p.codigo_empresa = t.codigo_empresa\n"
        " where t.codigo_empresa = :codigo_empresa");
}

QString Q_ParametrosProducao() {
    return QStringLiteral("select p.*\n"
                          "  from zolta_pcp.parametro_balanca p\n"
                          " where p.codigo_empresa = :CODIGO_EMPRESA\n"
                          "   and p.estacao = :NOME_ESTACAO");
}

QString Q_Processo() {
    return QStringLiteral("select p.*, lp.sequencia, lp.pesagem_saida\n"
                          "  from zolta_pcp.processo p\n"
                          "  join zolta_pcp.linha_producao_processo lp on lp.id_processo = p.id_processo\n"
                          " where lp.id_linha_producao = :ID_LINHA_PRODUCAO\n"
                          "   and lp.PESAGEM_SAIDA = 'M'\n"
                          " order by lp.SEQUENCIA");
}

QString MainTable() {
    // The day is a range on the creation time so the index on it serves the refresh.
    return QStringLiteral(
        "select pa.id_producao_automatica, to_char(pa.id_pre_etiqueta) id_pre_etiqueta,\n"
        "       pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro mensagem, le.data_etiqueta,\n"
        "       nvl(le.id_tabela_pcp, pa.id_tabela_pcp) op, le.numero_caixa,\n"
        "       le.peso + decode(nvl(pr.tara_producao, 0), 0, le.tara_total, pr.tara_producao) peso,\n"
        "       decode(nvl(pr.tara_producao, 0), 0, le.tara_total, pr.tara_producao) tara,\n"
        "       nvl(le.peso, pe.peso_liquido) peso_liquido, pr.codigo_produto,\n"
        "       pr.descricao descproduto, le.quantidade qtd_pecas\n"
        "  from zolta_pcp.producao_automatica pa\n"
        "  join zolta_pcp.pre_etiqueta pe on pe.id_pre_etiqueta = pa.id_pre_etiqueta\n"
        "  left join zolta_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada\n"
        "  join zolta_ven.produto pr on pr.sequencial_produto = pe.sequencial_produto\n"
        " where pa.data_criacao >= :data_criacao and pa.data_criacao < :data_criacao + 1\n"
        "   and (nvl(pa.id_linha_producao, 0) = :id_linha_producao or :id_linha_producao = 0)\n"
        "   and pa.origem_automatica = 1\n"
        "union all\n"
        "select pa.id_producao_automatica, to_char(pa.id_pre_etiqueta) id_pre_etiqueta,\n"
        "       pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro mensagem, null data_etiqueta,\n"
        "       pa.id_tabela_pcp op, null numero_caixa, null peso, null tara, null peso_liquido,\n"
        "       null codigo_produto, null descproduto, null qtd_pecas\n"
        "  from zolta_pcp.producao_automatica pa\n"
        " where pa.data_criacao >= :data_criacao and pa.data_criacao < :data_criacao + 1\n"
        "   and (nvl(pa.id_linha_producao, 0) = :id_linha_producao or :id_linha_producao = 0)\n"
        "   and not exists (select 1 from zolta_pcp.pre_etiqueta pe\n"
        "                    where pe.id_pre_etiqueta = pa.id_pre_etiqueta)\n"
        " order by 1 desc");
}

QString Q_ParametrosPLC() {
    return QStringLiteral("select plc_comunicacao, plc_tag_server, plc_tag_identificador,\n"
                          "       plc_tag_read_item1, plc_tag_write_item1\n"
                          "  from zolta_pcp.parametro_balanca\n"
                          " where codigo_empresa = :codigo_empresa\n"
                          "   and estacao = :estacao");
}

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

QString Q_ListaBalanca() {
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

QString Q_PreEtiquetaEquipamento(bool porIdAlfa) {
    return QStringLiteral(
               "select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra\n"
               "  from zolta_pcp.pre_Etiqueta pe\n") +
           (porIdAlfa ? QStringLiteral(" where pe.id_alfa = :vIdAlfanumerico")
                      : QStringLiteral(" where pe.id_pre_etiqueta = :id_pre_etiqueta"));
}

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
    return nomes;
}

} // namespace station::sql
