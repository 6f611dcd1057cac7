// The checks a label run makes before it records a box: pieces against the raw material that went
// into the order, the order, lot, product, pieces, tare and weight, the order item's state, the
// product's text in the label language, the production and expiry dates, yield and the balances of
// traced receptions and raw-material returns.
//
// A failed check is no error: it is shown to the operator at once, with the error sound, and the
// label stays invalid; the checks after it mostly skip. Most database errors are swallowed as the
// checks say; only the server clock and a traced origin that cannot be read end the run.

#include "labels/label_validation.h"

#include "common/conventions.h"
#include "db/query.h"
#include "labels/label_run.h"
#include "module/database_services.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cmath>

namespace labels {

namespace {

// Receives the errors that checks swallow; the operator is not shown their text.
Q_LOGGING_CATEGORY(lcValidacao, "station.labels.validation")

// The pieces still allowed for an order item of a product: the heads that went into the order
// (deboning weighings, and the carcasses of its slaughter date that suit the item's destination),
// times the item's deboning factor, less the pieces already boxed for the product, its group and
// its composition.
const QString kPecasRestantes = QStringLiteral(
    "select round(\n"
    "         ( nvl((select count(1)\n"
    "                  from zolta_pcp.ordem_producao op\n"
    "                  join zolta_pcp.linha_producao lp on lp.id_linha_producao = op.id_linha_producao\n"
    "                  join zolta_pec.pesagem_desossa pd on pd.id_ordem_producao = op.id_ordem_producao\n"
    "                 where op.id_tabela_pcp = i.id_tabela_pcp and lp.tipo_processo = 'D'), 0)\n"
    "         + nvl((select count(1)\n"
    "                  from zolta_pec.carcaca_pesagem c\n"
    "                  join zolta_pec.registro_abate ra on ra.id_registro_abate = c.id_registro_abate\n"
    "                  join zolta_pec.lote_abate la on la.id_lote_abate = ra.id_lote_abate\n"
    "                  join zolta_pec.ordem_compra_gado oc on oc.id_ordem_compra_gado = "
    "la.id_ordem_compra_gado\n"
    "                  join zolta_pec.destino_abate d\n"
    "                    on ( (i.id_ordem_venda is not null and d.id_destino_abate =\n"
    "                          (select ov.id_destino_abate from zolta_ven.ordem_venda ov\n"
    "                            where ov.id_ordem_venda = i.id_ordem_venda))\n"
    "                      or (i.id_ordem_venda is null and d.mercado_interno = 1 and d.tipo_destino = "
    "'D'))\n"
    "                 where oc.codigo_empresa = t.codigo_empresa and oc.data_abate = t.data_programacao\n"
    "                   and exists (select 1 from zolta_pcp.ordem_producao om\n"
    "                                 join zolta_pcp.linha_producao lm\n"
    "                                   on lm.id_linha_producao = om.id_linha_producao\n"
    "                                where om.id_tabela_pcp = i.id_tabela_pcp and lm.tipo_processo = 'M')\n"
    "                   and ( (d.modelo_rastreabilidade = 'N' and c.resultado_classificacao in ('EX', "
    "'NR'))\n"
    "                      or (d.modelo_rastreabilidade in ('S', 'B') and c.resultado_classificacao = "
    "'EX'))),\n"
    "               0)\n"
    "         ) * i.fator_rastreabilidade_desossa\n"
    "       - ( nvl((select sum(l.quantidade) from zolta_pcp.lote_entrada l\n"
    "                 where l.id_tabela_pcp = i.id_tabela_pcp\n"
    "                   and l.sequencial_produto = p.sequencial_produto), 0)\n"
    "         + round(nvl((select sum(case when nvl(il.fator_rastreabilidade_desossa, 1) = 0 then "
    "l.quantidade\n"
    "                                      else l.quantidade * 1.0 / nvl(il.fator_rastreabilidade_desossa, "
    "1) "
    "end)\n"
    "                        from zolta_pcp.lote_entrada l\n"
    "                        join zolta_ven.produto pl on pl.sequencial_produto = l.sequencial_produto\n"
    "                        left join zolta_pcp.item_tabela_pcp il\n"
    "                          on il.id_item_tabela_pcp = l.id_item_tabela_pcp\n"
    "                       where l.id_tabela_pcp = i.id_tabela_pcp and pl.id_grupo = p.id_grupo\n"
    "                         and pl.codigo_produto <> p.codigo_produto), 0)\n"
    "                 * i.fator_rastreabilidade_desossa, 2)\n"
    "         + nvl((select max(s.pecas) from\n"
    "                 (select sum(l.quantidade) pecas\n"
    "                    from zolta_pcp.lote_entrada l\n"
    "                    join zolta_ven.produto pl on pl.sequencial_produto = l.sequencial_produto\n"
    "                   where l.id_tabela_pcp = (select ix.id_tabela_pcp from zolta_pcp.item_tabela_pcp ix\n"
    "                                             where ix.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP)\n"
    "                     and pl.id_grupo in (select fc.id_grupo\n"
    "                                           from zolta_pcp.familia_composicao_produto fc\n"
    "                                           join zolta_ven.produto px\n"
    "                                             on px.sequencial_produto = fc.sequencial_produto\n"
    "                                          where px.codigo_produto = :CODIGO_PRODUTO)\n"
    "                   group by l.sequencial_produto) s), 0)\n"
    "         + nvl((select sum(l.quantidade) from zolta_pcp.lote_entrada l\n"
    "                 where l.id_tabela_pcp = i.id_tabela_pcp\n"
    "                   and l.sequencial_produto in (select fc.sequencial_produto\n"
    "                                                  from zolta_pcp.familia_composicao_produto fc\n"
    "                                                 where fc.id_grupo = p.id_grupo)), 0)\n"
    "         ), 2) QUANTIDADE_PC_RESTANTE\n"
    "  from zolta_pcp.item_tabela_pcp i\n"
    "  join zolta_pcp.tabela_pcp t on t.id_tabela_pcp = i.id_tabela_pcp\n"
    "  join zolta_ven.produto p on p.codigo_produto = :CODIGO_PRODUTO\n"
    " where i.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP");

// The join on the product means that an item planned for another product gives no row.
const QString kSituacaoItem =
    QStringLiteral("select i.situacao, i.quantidade_produzida\n"
                   "  from zolta_pcp.item_tabela_pcp i\n"
                   "  join zolta_ven.produto p on p.sequencial_produto = i.sequencial_produto\n"
                   " where i.id_item_tabela_pcp = :id_item_tabela_pcp\n"
                   "   and p.codigo_produto = :codigo_produto");

// What the boxes of a generic order item add up to, with the item's planned quantity and tolerance.
const QString kProduzidoItem =
    QStringLiteral("select count(1) quantidade, sum(l.peso) peso, i.situacao,\n"
                   "       i.quantidade_produzir + i.quantidade_produzir * nvl(i.tolerancia, 0) / 100.0 "
                   "quantidade_produzir\n"
                   "  from zolta_pcp.lote_entrada l\n"
                   "  join zolta_pcp.item_tabela_pcp i on i.id_item_tabela_pcp = l.id_item_tabela_pcp\n"
                   "  join zolta_ven.produto p on p.sequencial_produto = l.sequencial_produto\n"
                   " where l.id_tabela_pcp = :id_tabela_pcp\n"
                   "   and l.id_item_tabela_pcp = :id_item_tabela_pcp\n"
                   "   and p.codigo_produto = :codigo_produto\n"
                   " group by i.situacao, i.quantidade_produzir, i.tolerancia");

// Item and product must both match, so a request whose product is not the item's closes nothing.
const QString kConcluiItem = QStringLiteral("update zolta_pcp.item_tabela_pcp set situacao = 'C'\n"
                                            " where id_item_tabela_pcp = :id_item_tabela_pcp\n"
                                            "   and sequencial_produto = :sequencial_produto");

// nvl turns an empty parameter into 0 days, but a product whose company has no parameter row gives
// no row at all, and horizonteDeProducao then sets no limit.
const QString kDiasFuturos =
    QStringLiteral("select nvl(pm.dias_futuros_estoque, 0) dias_futuros_estoque\n"
                   "  from zolta_ven.produto p\n"
                   "  join zolta_mat.almoxarifado a on a.codigo_almoxarifado = p.codigo_almoxarifado\n"
                   "  join zolta_mat.parametro_materiais pm on pm.codigo_empresa = a.codigo_empresa\n"
                   " where p.codigo_produto = :codigo_produto");

// The state is worked out by a database function and comes back as text, which ordemIniciada
// compares word for word.
const QString kSituacaoOrdem = QStringLiteral(
    "select substr(zolta_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:id_tabela_pcp), "
    "1, 30) situacao from dual");

// The product reaches a raw material through its group, family and the family's raw materials.
const QString kParametroRendimento =
    QStringLiteral("select 1\n"
                   "  from zolta_ven.produto p\n"
                   "  join zolta_pcp.grupo g on g.id_grupo = p.id_grupo\n"
                   "  join zolta_pcp.familia f on f.id_familia = g.id_familia\n"
                   "  join zolta_pcp.familia_materia_prima mp on mp.id_familia = f.id_familia\n"
                   "  join zolta_mat.material m on m.codigo_material = mp.codigo_material\n"
                   "  join zolta_ven.produto pmp on pmp.codigo_material = m.codigo_material\n"
                   " where p.sequencial_produto = :sequencial_produto");

// Per production order of the order: the deboning weight of the returned product's piece type that
// went in, less the returns already entered; the largest balance first.
const QString kSaldoRetorno = QStringLiteral(
    "select op.id_ordem_producao,\n"
    "       nvl((select sum(pd.peso)\n"
    "              from zolta_pec.pesagem_desossa pd\n"
    "              join zolta_ven.produto pr on pr.sequencial_produto = pd.sequencial_produto\n"
    "             where pd.id_ordem_producao = op.id_ordem_producao\n"
    "               and pr.tipo_peca in (select ppr.tipo_peca_retorno\n"
    "                                      from zolta_pcp.parametros pa\n"
    "                                      join zolta_pcp.parametros_produto_retorno ppr\n"
    "                                        on ppr.codigo_empresa = pa.codigo_empresa\n"
    "                                     where pa.codigo_empresa = op.codigo_empresa\n"
    "                                       and ppr.sequencial_produto = :SEQUENCIAL_PRODUTO)), 0)\n"
    "     - nvl((select sum(r.peso_retorno) from zolta_pec.entrada_desossa_retorno r\n"
    "             where r.id_ordem_producao = op.id_ordem_producao), 0) SALDO_RETORNO\n"
    "  from zolta_pcp.ordem_producao op\n"
    " where op.id_tabela_pcp = :ID_TABELA_PCP\n"
    " order by SALDO_RETORNO desc");

// A box of the origin counts as received when it has a reception item, and as produced when it has
// none but has an order and no return-lot item. With 500 kg received and 320 kg produced, Saldo is
// 180. An origin with no boxes, or whose reception is marked to be ignored, gives no row.
const QString kRastreioOrigem = QStringLiteral(
    "select r.id_recepcao_produto id_ordemRecebimento, i.id_recepcao_item_rastreado, r.data_recepcao,\n"
    "       p.codigo_produto, p.descricao, p.codigo_unidade_medida,\n"
    "       nvl(sum(case when l.id_item_recepcao_produto is not null then l.peso end), 0) Recepcionado,\n"
    "       nvl(sum(case when l.id_item_recepcao_produto is null and l.id_tabela_pcp is not null\n"
    "                     and l.id_item_lote_devolucao is null then l.peso end), 0) Produzido,\n"
    "       nvl(sum(case when l.id_item_recepcao_produto is not null then l.peso end), 0)\n"
    "     - nvl(sum(case when l.id_item_recepcao_produto is null and l.id_tabela_pcp is not null\n"
    "                     and l.id_item_lote_devolucao is null then l.peso end), 0) Saldo\n"
    "  from zolta_pcp.recepcao_item_rastreado i\n"
    "  join zolta_ven.recepcao_produto r on r.id_recepcao_produto = i.id_recepcao_produto\n"
    "  join zolta_ven.produto p on p.sequencial_produto = i.sequencial_produto\n"
    "  join zolta_pcp.lote_entrada l on l.id_rastreio_origem = i.id_recepcao_item_rastreado\n"
    " where i.id_recepcao_item_rastreado = :id_recepcao_item_rastreado\n"
    "   and nvl(i.ignorar_recepcao, 0) = 0\n"
    " group by r.id_recepcao_produto, i.id_recepcao_item_rastreado, r.data_recepcao, p.codigo_produto,\n"
    "          p.descricao, p.codigo_unidade_medida");

// TValidacao is no QObject and has no tr of its own, so its messages are looked up in the "labels"
// context here.
QString tr(const char* texto) {
    return QCoreApplication::translate("labels", texto);
}

// Ids are bound as numbers; a missing one stays null.
void ligaNumero(db::TQuery& consulta, const QString& nome, const db::Value& valor) {
    // In SQL a null in an equality matches no row, so a missing id finds nothing.
    if (valor.isNull())
        consulta.paramByName(nome).setValue(db::Value());
    else
        consulta.paramByName(nome).setAsFloat(valor.asFloat());
}

QString textoDoErro(const std::exception& erro) {
    return QString::fromUtf8(erro.what());
}

// A check whose database errors do not count: the label goes on as it stands.
template <typename Verificacao> void ignorandoErros(const char* passo, Verificacao&& verificacao) {
    // A refusal made inside the check survives an exception raised after it, because the verdict
    // is kept in the run and not in the check's result.
    try {
        verificacao();
    } catch (const std::exception& erro) {
        qCInfo(lcValidacao) << passo << "skipped:" << erro.what();
    }
}

// One pass over the request of a run. The verdict is the run's validouEtq, which the checks read
// through valida and clear through reprova. Nothing here sets it back to true, so a label that
// comes in invalid stays invalid.
class TValidacao {
public:
    // The server clock is read before any check starts, so when that throws, no check has run and
    // nothing has been shown or changed.
    explicit TValidacao(TExecucaoEtiqueta& execucao)
        : m_execucao(execucao), e(execucao.etiqueta), m_banco(execucao.banco()),
          m_agora(shell::DataHoraServidor().days) {}

    void executar() {
        // Runs without asking valida, ahead of the order checks, so a box that exceeds the raw
        // material is reported before anything else about it.
        if (e.validaPcPrdRastreabilidade)
            pecasRastreaveis();
        if (valida())
            dadosDaOrdem();
        // The flag switches on the production date horizon; the expiry check that follows runs
        // whatever it holds.
        if (valida() && e.validarDataValidade)
            horizonteDeProducao();
        // The time of day counts: an expiry of 45000.0 is refused when the clock stands at
        // 45000.5, noon of that same day.
        if (valida() && e.dataValidade.days < m_agora)
            reprova(tr("Data de Validade(%1) inválida!!").arg(common::shortDateText(e.dataValidade.days)),
                    20);
        // Operation "RE" is let off the started-order check, but the yield parameter check below
        // makes no such exception and asks for producao to be 1 instead.
        if (valida() && e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D") &&
            e.operacaoProcessoTela != QLatin1String("RE"))
            ordemIniciada();
        if (valida() && e.utilizaRendimento && e.origemProcessoLinha == QLatin1String("D") && e.producao == 1)
            parametroDeRendimento();
        // Labels without a traced origin skip this check, which also spares them the query that
        // can end the run.
        if (valida() && !e.idRastreioOrigem.isNull())
            saldoDaOrigem();
        // A raw-material return needs a started order whatever its line origin or operation, so
        // the conditions above do not apply to it.
        if (valida() && e.etiquetaRetornoMateriaPrima)
            ordemIniciada();
        // The operator is told about a short return balance even after an earlier failure.
        if (e.etiquetaRetornoMateriaPrima)
            saldoDoRetorno();
    }

private:
    // Read afresh before each step, so a refusal in one check is seen by the next.
    bool valida() const { return m_execucao.validouEtq; }

    // The verdict falls before the message is shown, because showing it can wait for the operator.
    // The function returns normally, so a caller that must stop has to return by itself.
    void reprova(const QString& texto, std::int32_t tamanhoFonte) {
        m_execucao.validouEtq = false;
        m_execucao.mostraProblema(texto, tamanhoFonte);
    }

    void pecasRastreaveis() {
        double restante = 0;
        // The statement gives the pieces still allowed. With 100 heads, a factor of 2 and 150
        // pieces already counted, 50 are left: a box of 50 passes and one of 51 is refused.
        try {
            db::TQuery consulta(&m_banco, kPecasRestantes);
            consulta.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(e.codigoProduto);
            ligaNumero(consulta, QStringLiteral("ID_ITEM_TABELA_PCP"), e.idItemTabelaPcp);
            consulta.open();
            restante = consulta.currentValue(0).asFloat();
        } catch (const std::exception& erro) {
            qCInfo(lcValidacao) << "traceable pieces not read:" << erro.what();
            // An unread figure refuses the label, unlike the checks run through ignorandoErros;
            // the reason goes to the log and no message is shown.
            m_execucao.validouEtq = false;
            return;
        }
        // The message needs both the count that failed and the balance, so it is built here once
        // for the two comparisons below.
        const auto falta = [&](std::int32_t quantidade) {
            reprova(
                tr("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (%1) ultrapassou "
                   "a quantidade restante possível(%2) em Relação a Matéria Prima que Entrou na Produção!")
                    .arg(QString::number(quantidade), common::numberToText(restante)),
                18);
        };
        // A return is measured by its label count first and by its pieces only when that fits, so
        // one message at most appears. With 10 left, 12 labels are reported as 12, while 8 labels
        // of 15 pieces are reported as 15.
        if (e.etiquetaRetornoMateriaPrima && restante < e.qtdEtiquetas)
            falta(e.qtdEtiquetas);
        else if (restante < e.qtdPC)
            falta(e.qtdPC);
    }

    void dadosDaOrdem() {
        // For origin "T" the factory code is the only thing checked here, and only when the
        // barcode prints it; order, lot, pieces and weight are not looked at.
        if (e.origemProcessoLinha == QLatin1String("T")) {
            if (e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
                reprova(tr("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! "
                           "Linha código => %1")
                            .arg(common::numberToText(e.idLinhaProducao)),
                        20);
            return;
        }
        // These two operations skip the order, lot, piece and weight checks of this method, but
        // the later checks in executar still apply to them.
        if (e.operacaoProcessoTela == QLatin1String("RE") || e.operacaoProcessoTela == QLatin1String("RP"))
            return;

        // Looks a key up by itself: the column asked for is also the one searched, so a value
        // means the row exists and null means it does not. A lookup that fails also gives null,
        // and the operator is then told to supply the order or the lot.
        const auto busca = [](const char* tabela, const char* campo, const db::Value& chave) {
            try {
                return shell::BuscaValorCampo(QLatin1String(tabela), QLatin1String(campo),
                                              QLatin1String(campo), chave);
            } catch (const std::exception&) {
                return db::Value();
            }
        };
        const db::Value ordem = busca("ZOLTA_PCP.TABELA_PCP", "ID_TABELA_PCP", e.idTabelaPcp);
        const db::Value lote = busca("ZOLTA_PCP.PARAMETRO_LOTE", "Numero_Lote", db::Value(e.numeroLote));
        // From here to the piece limits the first failure leaves the method, so the operator gets
        // one message at a time, in this order.
        if (ordem.isNull())
            return reprova(tr("Ordem de Produção não informada!\rÉ necessário Informar!"), 24);
        if (lote.isNull())
            return reprova(tr("Informe o Lote!"), 35);
        // A product code made of blanks counts as missing.
        if (e.codigoProduto.trimmed().isEmpty())
            return reprova(tr("Informe o Produto!"), 35);
        if (e.qtdPC == 0)
            return reprova(tr("Informe a Quantidade de Peças!"), 35);
        // A tare of 0 passes; only a negative one is refused.
        if (e.validaTara && e.tara < 0)
            return reprova(tr("Tara inválida, não pode ser negativa!"), 30);
        // Only a weight of exactly nothing is refused here; the weight range below sees the rest.
        if (e.validaPeso && e.pesoLiquido == 0)
            return reprova(tr("Peso inválido!\rPeso 0(zerado)!"), 30);
        // Both piece limits are inclusive: with a minimum of 5 and a maximum of 10, boxes of 5 and
        // of 10 pass. Each limit has its own switch.
        if (e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
            return reprova(
                tr("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: %1 )")
                    .arg(e.qtdPcMinima),
                20);
        if (e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
            return reprova(
                tr("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: %1 )")
                    .arg(e.qtdPcMaxima),
                20);
        // From this point the steps report without leaving the method, so each later one asks
        // valida first.
        situacaoDoItem();
        // Runs only after situacaoDoItem has accepted the item, because it may change the item's
        // state. A database error here does not hold the label back.
        if (valida() && e.OrdemProducaoGenerica)
            ignorandoErros("generic order item", [this] { itemGenerico(); });
        if (valida() && e.validaIdiomaProduto)
            idiomaDoProduto();
        // The range includes its ends: for 20 to 25 kg, a weight of 20.000 passes and 19.999 is
        // refused.
        if (valida() && e.validaPesoMinimoMaximo &&
            (e.pesoLiquido > e.pesoMaximo || e.pesoLiquido < e.pesoMinimo))
            reprova(tr("Peso inválido!\rDeve estar entre %1 e %2")
                        .arg(common::formatNumber(QStringLiteral("0.000 Kg"), e.pesoMinimo),
                             common::formatNumber(QStringLiteral("0.000 Kg"), e.pesoMaximo)),
                    23);
    }

    void situacaoDoItem() {
        QString situacao;
        double produzida = 0;
        // The item's state has to be known before a box goes into it, so an error here refuses the
        // label and its text is shown, in a smaller font than the other messages.
        try {
            db::TQuery consulta(&m_banco, kSituacaoItem);
            ligaNumero(consulta, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
            consulta.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
            consulta.open();
            situacao = consulta.currentValue(0).asString();
            produzida = consulta.currentValue(1).asFloat();
        } catch (const std::exception& erro) {
            return reprova(textoDoErro(erro), 12);
        }
        // The state is judged before the produced quantity: a concluded item that also has manual
        // production is reported as concluded.
        if (situacao == QLatin1String("P"))
            reprova(tr("Item em Pausa!"), 35);
        else if (situacao == QLatin1String("C"))
            reprova(tr("Item já concluído!"), 35);
        else if (produzida > 0)
            reprova(
                tr("Operação não permitida! Já existe lançamento de produção manual para este produto %1 e "
                   "OP %2 !")
                    .arg(e.codigoProduto, e.idTabelaPcp.asString()),
                18);
    }

    // A generic order has no end of its own: its item is closed by the box that takes it past its
    // planned quantity and tolerance. That box still goes; a raw-material return does not.
    void itemGenerico() {
        db::TQuery consulta(&m_banco, kProduzidoItem);
        ligaNumero(consulta, QStringLiteral("id_tabela_pcp"), e.idTabelaPcp);
        ligaNumero(consulta, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
        consulta.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
        consulta.open();
        // The grouping gives no row while the item has no box yet, so the first box cannot close
        // it. An item in a state other than "A" is left as it is.
        if (consulta.isEmpty() ||
            consulta.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("A"))
            return;
        const bool retorno = e.etiquetaRetornoMateriaPrima;
        // The box being checked is not recorded yet, so its share is added to the sums. Unit "U"
        // counts boxes: one for this box, or the label count for a return. Any other unit adds up
        // weight, taking the return's own weight when it is one.
        const double produzido = e.unidadeMedidaProduto != QLatin1String("U")
                                     ? consulta.fieldByName(QStringLiteral("peso")).asFloat() +
                                           (retorno ? e.pesoRetornoMateriaPrima : e.pesoLiquido)
                                     : consulta.fieldByName(QStringLiteral("quantidade")).asFloat() +
                                           (retorno ? e.qtdEtiquetas : 1);
        // Reaching the limit exactly leaves the item open. A plan of 1000 with 5 percent tolerance
        // allows 1050: with 1040 boxed, 10 more keeps it open and 11 more closes it.
        if (consulta.fieldByName(QStringLiteral("quantidade_produzir")).asFloat() >= produzido)
            return;
        db::TQuery conclui(&m_banco, kConcluiItem);
        ligaNumero(conclui, QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp);
        conclui.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(e.sequencialProduto);
        // Sent for a return as well, before the return is refused below.
        conclui.execSql();
        // Reached only when the update raised nothing; otherwise ignorandoErros logs the error and
        // the label goes on.
        if (retorno)
            reprova(tr("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
    }

    void idiomaDoProduto() {
        // Stays null when the lookup fails, so an unreadable text and a missing one lead to the
        // same refusal below.
        db::Value descricao;
        try {
            // The row is found by product, and the condition at the end narrows it to the label's
            // language.
            descricao =
                shell::BuscaValorCampo(QStringLiteral("ZOLTA_VEN.PRODUTO_PCP"), QStringLiteral("DESCRICAO"),
                                       QStringLiteral("SEQUENCIAL_PRODUTO"), db::Value(e.sequencialProduto),
                                       QStringLiteral("ID_IDIOMA = ") + e.idIdioma.asString());
        } catch (const std::exception& erro) {
            qCInfo(lcValidacao) << "product text not read:" << erro.what();
        }
        if (descricao.isNull())
            reprova(tr("Idioma não cadastrado para o produto selecionado!"), 20);
    }

    void horizonteDeProducao() {
        ignorandoErros("production date horizon", [this] {
            db::TQuery consulta(&m_banco, kDiasFuturos);
            consulta.paramByName(QStringLiteral("codigo_produto")).setAsString(e.codigoProduto);
            consulta.open();
            // Without a parameter row there is no horizon to compare with, and the date is
            // accepted.
            if (consulta.isEmpty())
                return;
            const double limite = m_agora + consulta.currentValue(0).asFloat();
            // Whole days are compared. At 45000.6 with 2 days allowed the limit is 45002.6, so a
            // production time of 45002.9 passes and 45003.0 is refused. Dates in the past pass.
            if (std::floor(limite) < std::floor(e.dataProducao.days))
                reprova(tr("Data de Produção(%1) inválida!!\rA maior data possível setada nos parâmetros de "
                           "Materiais (parâmetro \"Dias Futuro Estoque\") é %2.\rAltere o parâmetro ou "
                           "modifique a data de produção na Ordem de Produção.")
                            .arg(common::shortDateText(e.dataProducao.days), common::shortDateText(limite)),
                        20);
        });
    }

    void ordemIniciada() {
        ignorandoErros("order state", [this] {
            db::TQuery consulta(&m_banco, kSituacaoOrdem);
            ligaNumero(consulta, QStringLiteral("id_tabela_pcp"), e.idTabelaPcp);
            consulta.open();
            // Any state other than this exact word refuses the label; only a database error lets
            // it through unchecked.
            if (consulta.currentValue(0).asString() != QLatin1String("Iniciada"))
                reprova(tr("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
        });
    }

    void parametroDeRendimento() {
        ignorandoErros("yield parameter", [this] {
            db::TQuery consulta(&m_banco, kParametroRendimento);
            consulta.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(e.sequencialProduto);
            consulta.open();
            // One row is enough. The joins may give several, one for each raw material product
            // they reach, and their number does not matter.
            if (consulta.isEmpty())
                reprova(tr("Rendimento ativado!!!\rProduto %1 não possui \"parâmetro de rendimento\" "
                           "cadastrado.\rProcesso abortado!")
                            .arg(e.codigoProduto.trimmed()),
                        25);
        });
    }

    // Raises when the origin cannot be read: the run ends.
    void saldoDaOrigem() {
        const TRastreioOrigem origem = BuscaRastreioOrigem(e.idRastreioOrigem.asFloat());
        // The weights compared below are in kilograms, so an origin measured in another unit is
        // not checked.
        if (origem.unidadeMedida.toUpper() != QLatin1String("KG"))
            return;
        // A return carries its weight in a field of its own, and the box's net weight is not used
        // for it.
        const double peso = e.etiquetaRetornoMateriaPrima ? e.pesoRetornoMateriaPrima : e.pesoLiquido;
        // Using up the balance exactly is allowed: with 180 kg left, 180 passes and 180.5 is
        // refused. When more was produced than received the balance is negative, and even a weight
        // of 0 is refused.
        if (peso <= origem.saldoProduzir)
            return;
        const QString padrao = QStringLiteral("#####0.00");
        reprova(tr("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: %1 Kg, Quantidade "
                   "Produzida %2 Kg. Ordem de Recebimento %3 de %4 ID. Rastreio: %5")
                    .arg(common::formatNumber(padrao, origem.pesoRecepcionado),
                         common::formatNumber(padrao, origem.pesoProduzido),
                         common::numberToText(origem.idOrdemRecebimento),
                         common::shortDateText(origem.dataRecebimento.days),
                         common::numberToText(origem.idRastreioOrigem)),
                18);
    }

    void saldoDoRetorno() {
        ignorandoErros("return balance", [this] {
            db::TQuery consulta(&m_banco, kSaldoRetorno);
            ligaNumero(consulta, QStringLiteral("ID_TABELA_PCP"), e.idTabelaPcp);
            consulta.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(e.sequencialProduto);
            consulta.open();
            // An order without production orders gives no row, and the return is then not checked.
            if (consulta.isEmpty())
                return;
            // This is the first row, which holds the largest balance. The return must fit into one
            // production order, as balances are not added up: with 30 and 20 kg available, a
            // return of 40 is refused.
            const double saldo = consulta.fieldByName(QStringLiteral("SALDO_RETORNO")).asFloat();
            // The message gives the amount that is lacking, not the amount asked for: a return of
            // 40 kg against 30 ends with 10.000 in the text.
            if (saldo - e.pesoRetornoMateriaPrima < 0)
                reprova(tr("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é "
                           "necessário que exista ao menos %1Kg lançados na Entrada da Produção !")
                            .arg(common::formatNumber(QStringLiteral("#,##0.000"),
                                                      e.pesoRetornoMateriaPrima - saldo)),
                        25);
        });
    }

    TExecucaoEtiqueta& m_execucao;
    // Refers to the run's own copy of the request, so the checks see the values the later steps
    // will record and print.
    TEtiqueta& e;
    db::TDatabase& m_banco;
    double m_agora; // the server's clock, read once per label
};

} // namespace

// Needs no label run: it works on shell::Data_Base() and not on the connection a run names, and it
// lets database errors out to its caller.
TRastreioOrigem BuscaRastreioOrigem(double idRastreioOrigem) {
    db::TQuery consulta(&shell::Data_Base(), kRastreioOrigem);
    consulta.paramByName(QStringLiteral("id_recepcao_item_rastreado")).setAsFloat(idRastreioOrigem);
    consulta.open();
    TRastreioOrigem origem;
    // No row leaves the record as constructed, with no exception, so a caller cannot tell an
    // unknown origin from one without boxes.
    if (consulta.isEmpty())
        return origem;
    // Reads from the current row by column alias, so the names passed below must match those in
    // kRastreioOrigem.
    const auto numero = [&](const char* coluna) {
        return consulta.fieldByName(QLatin1String(coluna)).asFloat();
    };
    origem.idOrdemRecebimento = numero("id_ordemRecebimento");
    origem.idRastreioOrigem = numero("id_recepcao_item_rastreado");
    origem.dataRecebimento = consulta.fieldByName(QStringLiteral("data_recepcao")).asDateTime();
    origem.pesoRecepcionado = numero("Recepcionado");
    origem.pesoProduzido = numero("Produzido");
    // Taken from the statement and not worked out here, so received, produced and balance come
    // from the same read.
    origem.saldoProduzir = numero("Saldo");
    origem.unidadeMedida = consulta.fieldByName(QStringLiteral("codigo_unidade_medida")).asString();
    return origem;
}

void TExecucaoEtiqueta::ValidaEtiqueta() {
    // The checker lives for this one call, so each label reads the clock anew, and what remains
    // afterwards is the verdict and the messages in the run.
    TValidacao(*this).executar();
}

} // namespace labels
