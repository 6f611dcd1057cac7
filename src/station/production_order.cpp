// Production order resolution: which order item a box belongs to, the details of its product and
// item, its dates, and the closing of an item once its quantity is produced.
#include "common/conventions.h"
#include "module/database_services.h"
#include "station/error_codes.h"
#include "station/reading_thread.h"
#include "station/station_queries.h"
#include "station/supplier_modes.h"

#include <cmath>

namespace station {

namespace {

// While Operacao holds this value, a box keeps the order search of the box before it, takes no lot
// parameter, and has its expiry counted in days even when the item carries a fixed date.
const QString kReprocesso = QStringLiteral("RE");

// The key of the candidate-order list in zolta.clausula_in.
constexpr int kChaveOrdensCandidatas = 9;

// Judges only the current row, so a query with several rows must stand on the wanted one first. A
// closed query, an empty one, a null key and a key of 0 all count as no order.
bool semOrdem(const db::TQuery& ordens) {
    if (!ordens.active() || ordens.isEmpty())
        return true;
    const db::Value ordem = ordens.fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
    return ordem.isNull() || ordem.asFloat() == 0;
}

// A search can return a row whose key is null, so having a row is not enough. Unlike semOrdem, a
// key of 0 passes here and is refused only later, once the order itself is read.
bool encontrouOrdem(const db::TQuery& busca) {
    return busca.active() && !busca.isEmpty() && !busca.fieldByName(QStringLiteral("id_tabela_pcp")).isNull();
}

db::Value campo(const db::TQuery& consulta, const char* nome) {
    return consulta.fieldByName(QLatin1String(nome)).value();
}

} // namespace

// Worked out once per box and kept until LimparCaixa resets it, so the order search and the box's
// dates agree even if the day turns in between. It also refreshes parametrosAtuais and reuses
// Q_Aux, so no caller may still be reading a result from Q_Aux.
db::DateTime TThreadLeitura::diaDeProducao() {
    if (m_diaDeProducao)
        return *m_diaDeProducao;
    // The server's clock and the company's parameters as they are now (the time of day is part of
    // the parameters' row).
    Q_Aux->close();
    Q_Aux->setSql(sql::Q_Parametros());
    Q_Aux->paramByName(QStringLiteral("codigo_empresa"))
        .setValue(linhaSelecionada.valor(QStringLiteral("CODIGO_EMPRESA")));
    Q_Aux->open();
    // Without a row the parameters read earlier stay in force, and the comparison below uses their
    // time.
    if (!Q_Aux->isEmpty())
        parametrosAtuais = TRegistro::doAtual(*Q_Aux);
    Q_Aux->close();

    const QString inicioDoDia = parametrosAtuais.valor(QStringLiteral("hora_inicio_dia")).asString();
    const QString horaAtual = parametrosAtuais.valor(QStringLiteral("hora_transacao")).asString();
    // The whole part of the day count is the date; the fraction, the time of day, is dropped so
    // that subtracting 1 gives exactly the day before.
    const double hoje = std::floor(shell::DataHoraServidor().days);
    // The times are compared as text, which orders them correctly only while both are written
    // alike with leading zeros. With a start of "05:00", a box at "04:30" belongs to yesterday and
    // one at "05:00" to today. An empty start means the calendar day.
    const bool diaAindaNaoComecou = !inicioDoDia.isEmpty() && horaAtual < inicioDoDia;
    m_diaDeProducao = db::DateTime{diaAindaNaoComecou ? hoje - 1 : hoje};
    return *m_diaDeProducao;
}

// Finds the candidate orders in up to three searches (the default order, the priority by line and
// process, the priority with the trimmed code), then loads Q_OrdemProducao from them and leaves it
// on its first row. Failure is reported through vERRO, not by a return value.
void TThreadLeitura::SelecionaOrdemProducao(const QString& codigo) {
    if (Operacao == kReprocesso)
        return; // the previous box's orders stay
    Q_Prioridade_OP->close();
    Q_OrdemProducaoDefault->close();

    const db::Value idProcesso = db::Value(processo.valor(QStringLiteral("ID_PROCESSO")).asFloat());
    auto& padrao = *Q_OrdemProducaoDefault;
    padrao.paramByName(QStringLiteral("codigo_empresa"))
        .setValue(linhaSelecionada.valor(QStringLiteral("CODIGO_EMPRESA")));
    // If either code is empty the search runs with "0" instead of an empty text. The searches
    // further down use FCodigoProduto, not the argument.
    padrao.paramByName(QStringLiteral("codigo_produto"))
        .setAsString(FCodigoProduto.isEmpty() || codigo.isEmpty() ? QStringLiteral("0") : codigo);
    padrao.paramByName(QStringLiteral("data")).setAsDateTime(diaDeProducao());
    padrao.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(vLinhaProducao);
    padrao.paramByName(QStringLiteral("id_processo")).setValue(idProcesso);
    padrao.open();

    db::TQuery* candidatas = nullptr;
    // A default order is not enough on its own: a pre-label of process type "I" goes to the
    // priority search even when one was found.
    if (encontrouOrdem(padrao) && linhaDaPreEtiqueta(QStringLiteral("tipo_processo")).asString() != u"I") {
        generica = campo(padrao, "generica").asFloat();
        candidatas = &padrao;
    } else {
        auto& prioridade = *Q_Prioridade_OP;
        prioridade.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(vLinhaProducao);
        prioridade.paramByName(QStringLiteral("codigo_produto")).setAsString(FCodigoProduto);
        prioridade.paramByName(QStringLiteral("id_processo")).setValue(idProcesso);
        prioridade.open();
        if (encontrouOrdem(prioridade))
            generica = campo(prioridade, "generica").asFloat();
        else
            BuscaOrdemPrioridade();
        candidatas = &prioridade;
    }

    // The candidate list and the orders read from it are one step: no other statement of the
    // connection may see or change the list in between.
    shell::Data_Base().runBlock([&] {
        // The list outlives the box, so it is emptied first; otherwise the orders of an earlier
        // box would still be candidates for this one.
        shell::LimpaClausulaIn(kChaveOrdensCandidatas);
        // Walks the stored rows directly, so the query's current row does not move. With no
        // candidates the list stays empty.
        for (const auto& linha : candidatas->result().rows) {
            const db::Value ordem =
                linha.at(static_cast<std::size_t>(candidatas->columnIndex(QStringLiteral("id_tabela_pcp"))));
            if (!ordem.isNull())
                shell::InsereClausulaIn(kChaveOrdensCandidatas, db::Value(ordem.asFloat()));
        }
        // The candidates reach this query through the list and not through a parameter, so it has
        // to be closed and opened again after the list is filled.
        Q_OrdemProducao->close();
        Q_OrdemProducao->paramByName(QStringLiteral("codigo_produto")).setAsString(FCodigoProduto);
        Q_OrdemProducao->open();
    });
    // semOrdem here and CarregaDadosProduto afterwards read the current row, so the first row is
    // the order the box gets.
    Q_OrdemProducao->first();
    if (semOrdem(*Q_OrdemProducao))
        vERRO = ERROR_0006;
}

// Repeats the priority search with the surrounding blanks removed from the product code. The line
// and process parameters are those SelecionaOrdemProducao has just set, so it depends on being
// called from there. The query stays open because the caller takes its rows as the candidates.
void TThreadLeitura::BuscaOrdemPrioridade() {
    auto& prioridade = *Q_Prioridade_OP;
    prioridade.close();
    prioridade.paramByName(QStringLiteral("codigo_produto")).setAsString(FCodigoProduto.trimmed());
    prioridade.open();
    if (encontrouOrdem(prioridade))
        generica = campo(prioridade, "generica").asFloat();
}

// Selects the order, opens its details and derives limits, dates, expiry, tare and piece control
// from them. Each early return on an error leaves the later fields as they were, so vERRO must be
// checked before they are used. An empty or "0" code returns without touching anything.
void TThreadLeitura::CarregaDadosProduto(const QString& codigo) {
    if (codigo.isEmpty() || codigo == u"0")
        return;
    SelecionaOrdemProducao(codigo);
    auto& detalhes = *Q_DetalhesProduto;
    detalhes.close();
    if (semOrdem(*Q_OrdemProducao)) {
        // The details stay closed on this path, which CarregaDatas recognises and answers with its
        // own default dates.
        detalhes.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setAsFloat(0);
        vERRO = ERROR_0006;
        return;
    }

    const db::Value ordem = campo(*Q_OrdemProducao, "ID_TABELA_PCP");
    detalhes.paramByName(QStringLiteral("ORDEM_PRODUCAO")).setAsFloat(ordem.asFloat());
    detalhes.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
        .setAsFloat(campo(*Q_OrdemProducao, "ID_ITEM_TABELA_PCP").asFloat());
    detalhes.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigo);
    detalhes.paramByName(QStringLiteral("ORIGEM")).setAsString(Origem);
    // Passing through an integer keeps all the digits: formatted directly as a floating-point
    // number, 1234567 would become "1.23457e+06".
    numero_op = QString::number(static_cast<qint64>(ordem.asFloat()));
    // Drops whatever error was set before this point, so a refusal that must last has to be
    // decided after it.
    vERRO.clear();
    detalhes.open();

    // A product without details for the line's origin cannot be stored: the box is rejected as
    // having no order for it.
    if (detalhes.isEmpty()) {
        vERRO = ERROR_0006;
        return;
    }

    // The item's state as it is now: it may have been concluded since the search.
    Q_Aux->close();
    Q_Aux->setSql(QStringLiteral("select i.situacao, i.quantidade_produzida, i.id_processo\n"
                                 "  from zolta_pcp.item_tabela_pcp i\n"
                                 "  join zolta_ven.produto p on p.sequencial_produto = i.sequencial_produto\n"
                                 " where i.id_item_tabela_pcp = :id_item_tabela_pcp"));
    const db::Value item = campo(detalhes, "id_item_tabela_pcp");
    // A null key matches no row, so the item then counts as not concluded and vIdProcesso becomes
    // 0.
    if (item.isNull())
        Q_Aux->paramByName(QStringLiteral("id_item_tabela_pcp")).setValue(db::Value());
    else
        Q_Aux->paramByName(QStringLiteral("id_item_tabela_pcp")).setAsInteger(item.asInteger());
    Q_Aux->open();
    const QString situacaoItem = Q_Aux->isEmpty() ? QString() : campo(*Q_Aux, "situacao").asString();
    vIdProcesso = Q_Aux->isEmpty() ? 0 : campo(*Q_Aux, "id_processo").asFloat();
    Q_Aux->close();
    // "C" is the state VerificaQuantidadeProduzida writes, so once an item is closed its next box
    // is refused here.
    if (situacaoItem == u"C") {
        vERRO = ERROR_0016;
        return;
    }

    idioma_padrao = campo(detalhes, "id_idioma").asFloat();
    FSequencialProduto = campo(detalhes, "sequencial_produto").asString();

    // Lot parameter of the item.
    if (Operacao != kReprocesso && v_origem != u"T" && !campo(detalhes, "id_parametro_lote").isNull()) {
        parametro_lote = campo(detalhes, "id_parametro_lote").asFloat();
        operacao_lote = campo(detalhes, "operacao_lote").asString();
        numero_lote = campo(detalhes, "numero_lote").asString();
    }
    // Limits: the item's, else around the product's gross weight.
    const double limiteMaximo = campo(detalhes, "limite_maximo_peso").asFloat();
    const double limiteMinimo = campo(detalhes, "limite_minimo_peso").asFloat();
    const double pesoBruto = campo(detalhes, "peso_bruto").asFloat();
    // Each limit falls back separately. With a gross weight of 10 and no limits the range is 7 to
    // 17; with only a maximum of 12 it is 7 to 12.
    peso_maximo = limiteMaximo > 0 ? limiteMaximo : pesoBruto * 1.7;
    peso_minimo = limiteMinimo > 0 ? limiteMinimo : pesoBruto * 0.7;
    peca_minima = campo(detalhes, "qtd_minima_pecas").asFloat();
    peca_maxima = campo(detalhes, "qtd_maxima_pecas").asFloat();

    // Must come before the expiry, which is counted from the p_data set there.
    CarregaDatas();

    // Expiry.
    const double diasValidade = campo(detalhes, "dias_validade").asFloat();
    const db::Value validade = campo(detalhes, "data_validade");
    // This case is tested first so that a fixed expiry date on the item is ignored: a production
    // day plus 30 days of validity gives the expiry, whatever date the item holds.
    if (Operacao == kReprocesso || Origem == u"T") {
        data_Validade = db::Value(db::DateTime{p_data.days + diasValidade});
    } else if (!validade.isNull()) {
        data_Validade = db::Value(validade.asDateTime());
    } else if (diasValidade > 0) {
        data_Validade = db::Value(db::DateTime{p_data.days + diasValidade});
    } else {
        // Last resort, when the item gives neither a date nor a positive number of days: the days
        // registered for the product itself.
        const double diasDoProduto =
            shell::BuscaValorCampo(QStringLiteral("ZOLTA_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
                                   QStringLiteral("CODIGO_PRODUTO"), db::Value(codigo))
                .asFloat();
        data_Validade = db::Value(db::DateTime{p_data.days + diasDoProduto});
    }
    sexo = campo(detalhes, "sexo").asString();

    CalculaTara();

    // Piece control from the destination of the sales order, else the internal market's.
    utilizaControlePC = false;
    if (campo(detalhes, "OPERACAO").asString() == u"P") {
        try {
            const db::Value ordemVenda = campo(detalhes, "id_ordem_venda");
            Q_Aux->close();
            if (!ordemVenda.isNull()) {
                Q_Aux->setSql(QStringLiteral("select d.utiliza_controle_peca\n"
                                             "  from zolta_ven.ordem_venda ov\n"
                                             "  join zolta_pec.destino_abate d on d.id_destino_abate = "
                                             "ov.id_destino_abate\n"
                                             " where ov.id_ordem_venda = :id_ordem_venda"));
                Q_Aux->paramByName(QStringLiteral("id_ordem_venda")).setAsFloat(ordemVenda.asFloat());
            } else {
                Q_Aux->setSql(QStringLiteral("select d.utiliza_controle_peca\n"
                                             "  from zolta_pec.destino_abate d\n"
                                             " where d.mercado_interno = 1\n"
                                             "   and d.tipo_destino = 'D'"));
            }
            Q_Aux->open();
            // Three conditions must hold together: a destination was found, its flag is 1, and the
            // pre-label does not switch the control off.
            utilizaControlePC =
                !Q_Aux->isEmpty() && campo(*Q_Aux, "utiliza_controle_peca").asFloat() == 1 &&
                linhaDaPreEtiqueta(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ")).asFloat() == 0;
            Q_Aux->close();
        } catch (const std::exception&) {
            // Without a readable destination the pieces are not controlled.
            utilizaControlePC = false;
        }
    }
}

// Each date comes from the order's details when they hold one, and otherwise from the production
// day or the server's clock. It therefore has to run after the details are opened.
void TThreadLeitura::CarregaDatas() {
    tipo_movimento = parametrosAtuais.valor(QStringLiteral("producao")).asFloat();
    const auto& detalhes = *Q_DetalhesProduto;
    // With the details closed or empty every lookup yields null, so the same fallbacks serve a box
    // without an order.
    const bool aberta = detalhes.active() && !detalhes.isEmpty();
    const auto daOrdem = [&](const char* nome) { return aberta ? campo(detalhes, nome) : db::Value(); };

    data_producao = db::Value(diaDeProducao());
    const db::Value producaoDaOrdem = daOrdem("data_producao");
    if (!producaoDaOrdem.isNull())
        data_producao = db::Value(producaoDaOrdem.asDateTime());

    const db::Value abateDaOrdem = daOrdem("DATA_ABATE");
    // The fallback here keeps the time of day, whereas the production date falls back to a whole
    // day.
    data_abate =
        abateDaOrdem.isNull() ? db::Value(shell::DataHoraServidor()) : db::Value(abateDaOrdem.asDateTime());

    const db::Value etiquetaDaOrdem = daOrdem("data_etiqueta");
    if (!etiquetaDaOrdem.isNull())
        data_impressa = db::Value(etiquetaDaOrdem.asDateTime());
    else if (!producaoDaOrdem.isNull())
        data_impressa = db::Value(producaoDaOrdem.asDateTime());
    else
        data_impressa = data_producao;
    p_data = data_producao.asDateTime();
}

// Adds up the item's stored entries afresh instead of trusting the total kept on the item, and
// closes the item when the target is met. A box counts only if its entry is already stored when
// this runs.
void TThreadLeitura::VerificaQuantidadeProduzida() {
    const auto& detalhes = *Q_DetalhesProduto;
    // For unit "U" each entry counts as one; otherwise the weights are summed and rounded to 6
    // decimals, so that a sum such as 99.99999999 still meets a target of 100.
    const bool emUnidades = campo(detalhes, "tipo_unidade_medida").asString() == u"U";
    const db::Value item = campo(detalhes, "id_item_tabela_pcp");
    if (item.isNull())
        return; // a box of an order without an item of its product closes nothing

    Q_Aux->close();
    // A null target is read as 0, which any produced quantity meets, even none.
    Q_Aux->setSql(QStringLiteral("select nvl(i.quantidade_produzir, 0) quantidade_produzir,"));
    if (emUnidades)
        Q_Aux->addSql(QStringLiteral("       (SELECT count(1) FROM zolta_pcp.lote_entrada l"));
    else
        Q_Aux->addSql(
            QStringLiteral("       (SELECT round(nvl(sum(l.peso), 0), 6) FROM zolta_pcp.lote_entrada l"));
    Q_Aux->addSql(QStringLiteral("         where l.id_item_tabela_pcp = i.id_item_tabela_pcp"));
    Q_Aux->addSql(QStringLiteral("           and l.producao = 1) quantidade_produzida"));
    Q_Aux->addSql(QStringLiteral("  from zolta_pcp.item_tabela_pcp i"));
    Q_Aux->addSql(
        QStringLiteral("  join zolta_ven.produto p on p.sequencial_produto = i.sequencial_produto"));
    Q_Aux->addSql(QStringLiteral(" where i.id_item_tabela_pcp = :id_item_tabela_pcp"));
    // If the item is not of the box's product no row comes back, and nothing is closed.
    Q_Aux->addSql(QStringLiteral("   and p.codigo_produto = :codigo_produto"));
    Q_Aux->paramByName(QStringLiteral("id_item_tabela_pcp")).setAsInteger(item.asInteger());
    Q_Aux->paramByName(QStringLiteral("codigo_produto")).setAsString(FCodigoProduto);
    Q_Aux->open();
    // Equality is enough: with 100 to produce, 99.5 leaves the item open, while 100 or more closes
    // it.
    const bool atingida = !Q_Aux->isEmpty() && !(campo(*Q_Aux, "quantidade_produzir").asFloat() >
                                                 campo(*Q_Aux, "quantidade_produzida").asFloat());
    Q_Aux->close();
    if (!atingida)
        return;

    // Writing "C" again over a closed item changes nothing, so later calls for the same item do no
    // harm.
    Q_Aux->setSql(QStringLiteral("update zolta_pcp.item_tabela_pcp"));
    Q_Aux->addSql(QStringLiteral("    set situacao = 'C' "));
    Q_Aux->addSql(QStringLiteral("  where id_item_tabela_pcp = :id_item_tabela_pcp"));
    Q_Aux->addSql(QStringLiteral("    and sequencial_produto = :sequencial_produto"));
    Q_Aux->paramByName(QStringLiteral("id_item_tabela_pcp")).setAsInteger(item.asInteger());
    Q_Aux->paramByName(QStringLiteral("sequencial_produto"))
        .setAsInteger(campo(detalhes, "sequencial_produto").asInteger());
    Q_Aux->execSql();
}

} // namespace station
