// What a label run writes about its box: the box number, the box record with its companions
// (reprocessing of an earlier box, internal labels, the production record), the pieces per
// slaughter lot, the shelf slot, the second-copy marks, the slaughter-record marks, and the undo
// that removes the box again when its label cannot be produced.
//
// The statements run on the run's connection; sequences come through the shared database services,
// on the module's. The shelf block and the undo are atomic and commit on their own; every other
// statement stands alone, as the station's own inserts do.

#include "common/conventions.h"
#include "db/errors.h"
#include "db/query.h"
#include "labels/label_run.h"
#include "module/database_services.h"
#include "records/box_number.h"
#include "records/production_records.h"

#include <QCoreApplication>

namespace labels {

namespace {

// The message bytes are read as UTF-8, so that accented text in an exception survives.
QString textoDoErro(const std::exception& erro) {
    return QString::fromUtf8(erro.what());
}

// The plant's server stores an empty text as null; the embedded engine is made to do the same.
db::Value textoOuNulo(const QString& texto) {
    return texto.isEmpty() ? db::Value() : db::Value(texto);
}

// Null and empty text both end as null; the text is read only once null is ruled out.
db::Value textoOuNulo(const db::Value& valor) {
    return valor.isNull() ? db::Value() : textoOuNulo(valor.asString());
}

// Null passes through as null, so an absent key does not reach the database as a number. Other
// values are bound as floating point whatever type they came in.
db::Value numeroOuNulo(const db::Value& valor) {
    return valor.isNull() ? db::Value() : db::Value(valor.asFloat());
}

db::Value dataOuNulo(const db::Value& valor) {
    return valor.isNull() ? db::Value() : db::Value(valor.asDateTime());
}

// Keys and amounts whose 0 means "none".
db::Value nuloQuandoZero(double valor) {
    return valor == 0 ? db::Value() : db::Value(valor);
}

// Null and 0 both give null, while 15 stays 15. Used for optional keys, where a stored 0 would
// look like a reference.
db::Value nuloQuandoZero(const db::Value& valor) {
    const db::Value numero = numeroOuNulo(valor);
    return numero.isNull() || numero.asFloat() == 0 ? db::Value() : numero;
}

constexpr std::int32_t kFonteProblemaGravacao = 12;

// The trunc() calls drop the time of day from the production, expiry and print dates; the
// slaughter and freezing dates are stored as bound. A new column needs its placeholder at the same
// position in the values list and a matching param() line in gravaCaixa.
const QString kInsereLoteEntrada = QStringLiteral(
    "insert into zolta_pcp.lote_entrada\n"
    "  (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,\n"
    "   especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total,\n"
    "   reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma,\n"
    "   id_item_tabela_pcp, data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo,\n"
    "   codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, id_pallet, nome_terminal,\n"
    "   peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA,\n"
    "   ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE, ID_RECEPCAO_ORIGEM,\n"
    "   ID_RASTREIO_ORIGEM)\n"
    "values\n"
    "  (:id_lote_entrada, :numero_caixa, trunc(:data_producao), :sequencial_produto, :peso,\n"
    "   :tipo_movimento, :especie_movimento, :id_parametro_lote, trunc(:data_validade), :quantidade,\n"
    "   :tipo_embalagem, :tara_total, :reimpressao, :producao, :reprocessamento, :tara_embalagem,\n"
    "   :tara_caixa, :id_tabela_pcp, :id_idioma, :id_item_tabela_pcp, trunc(:data_impressa),\n"
    "   :data_abate, :id_lote_anterior, :data_congelamento, :sexo, :codigo_sif, :id_local_producao,\n"
    "   :id_linha_producao, :id_ordem_venda, :id_pallet, :nome_terminal, :peso_padrao_real,\n"
    "   :ID_PROCESSO, :AGRUPARPROCESSO, :UTILIZA_PROCESSO_PRODUCAO, :QTDE_VARA,\n"
    "   :ID_RECIPIENTE_INDUSTRIAL, :TARA_TOTAL_VARA, :PESO_RECIPIENTE, :ID_RECEPCAO_ORIGEM,\n"
    "   :ID_RASTREIO_ORIGEM)");

// The earlier box and its warehouse: the box's own, else the one of its product's material.
const QString kLoteAnterior = QStringLiteral(
    "select le.id_lote_entrada, le.sequencial_produto, le.numero_caixa, le.data_producao, le.peso,\n"
    "       le.tipo_movimento, le.especie_movimento,\n"
    "       nvl(le.codigo_almoxarifado, m.codigo_almoxarifado) codigo_almoxarifado\n"
    "  from zolta_pcp.lote_entrada le\n"
    "  left join zolta_ven.produto p on p.sequencial_produto = le.sequencial_produto\n"
    "  left join zolta_mat.material m on m.codigo_material = p.codigo_material\n"
    " where le.id_lote_entrada = :id_lote_entrada");

// The earlier box's outgoing entry in the lot ledger.
const QString kSaidaContaCorrente = QStringLiteral(
    "begin\n"
    "  zolta_pcp.pkg_conta_corrente_lote.incluir(:id_lote_entrada, null, null, null, null, null,\n"
    "    :sequencial_produto, :codigo_almoxarifado, :numero_caixa, :data_producao, :peso,\n"
    "    :id_lote_entrada, :tipo_movimento, :especie_movimento, null, 'S', 0);\n"
    "end;");

// The production record written with the box; origem_automatica 0 keeps it off the station's list.
const QString kInsereProducaoAutomatica = QStringLiteral(
    "insert into zolta_pcp.producao_automatica\n"
    "  (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao,\n"
    "   data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, origem_automatica)\n"
    "values\n"
    "  (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, :data_producao,\n"
    "   sysdate, user, :string_plc, :mensagem_erro, :id_tabela_pcp, 0)");

// The shelves of a kind: a product's own ("P"), or the loose ones ("A"), which belong to no product.
QString prateleirasDoTipo(const QString& alias) {
    // The outer brackets matter: callers append further "and" conditions, which would otherwise
    // bind to the second half of the "or" alone. A kind other than "P" or "A" matches no shelf.
    return QStringLiteral("((:tipo_prateleira = 'P' and %1.sequencial_produto = :sequencial_produto)\n"
                          "    or (:tipo_prateleira = 'A' and %1.sequencial_produto is null))")
        .arg(alias);
}

// The text ends inside its where clause, so callers continue directly with "and". The aliases are
// parameters because the same fragment appears in an outer query and in its subquery, where the
// names must differ.
QString slotsDoTipo(const QString& prateleira, const QString& slot) {
    return QStringLiteral("zolta_pcp.prateleira %1\n"
                          "  join zolta_pcp.item_prateleira %2 on %2.id_prateleira = %1.id_prateleira\n"
                          " where %3")
        .arg(prateleira, slot, prateleirasDoTipo(prateleira));
}

// A shelf is full when the last slot of its number is occupied.
QString prateleirasCheias() {
    // The last slot is the one with the highest id among the shelves of that kind and number. If
    // shelf 3 has slots 31, 32 and 33, it counts as full once 33 is occupied, even if 31 has been
    // freed since. A shelf without a number never matches the subquery and is not counted. The
    // count gives one row in every case, so it can be read without an empty check.
    return QStringLiteral("select count(*) cheias\n"
                          "  from %1\n"
                          "   and i.id_lote_entrada is not null\n"
                          "   and i.id_item_prateleira = (select max(i2.id_item_prateleira)\n"
                          "                                 from %2\n"
                          "                                  and p2.numero_prateleira = p.numero_prateleira)")
        .arg(slotsDoTipo(QStringLiteral("p"), QStringLiteral("i")),
             slotsDoTipo(QStringLiteral("p2"), QStringLiteral("i2")));
}

// Free slots in the order the box takes them, given the order ("ordem") each shelf offers.
QString slotsLivres(const QString& ordemOferecida) {
    // The order expression stands inside the outer query and may refer to its shelf "p", so it can
    // differ from shelf to shelf. The caller takes the first row only, which makes the sort the
    // actual choice: aisle, then shelf number, then slot id, with missing aisles and numbers last.
    return QStringLiteral("select i.id_item_prateleira\n"
                          "  from %1\n"
                          "   and i.id_lote_entrada is null\n"
                          "   and i.ordem = (%2)\n"
                          " order by p.corredor nulls last, p.numero_prateleira nulls last, "
                          "i.id_item_prateleira")
        .arg(slotsDoTipo(QStringLiteral("p"), QStringLiteral("i")), ordemOferecida);
}

// Some shelf is full: every shelf offers its own lowest free slot.
QString slotsComPrateleiraCheia() {
    // The subquery is tied to the outer shelf's number. If shelf 1 has its last slot taken but
    // order 2 free again, it offers 2; if shelf 2 is filled up to order 3, it offers 4. The box
    // goes to whichever comes first in the sort, so gaps are reused in this mode.
    return slotsLivres(QStringLiteral("select min(i2.ordem)\n"
                                      "                    from %1\n"
                                      "                     and p2.numero_prateleira = p.numero_prateleira\n"
                                      "                     and i2.id_lote_entrada is null")
                           .arg(slotsDoTipo(QStringLiteral("p2"), QStringLiteral("i2"))));
}

// No shelf is full: the shelves fill level by level, one past the highest occupied order. Before
// the first box the level is the lowest order there is.
QString slotsSemPrateleiraCheia() {
    // The subquery is not tied to a shelf, so one order applies to all shelves of the kind. With
    // orders 1 and 3 occupied it gives 4, and the gap at 2 waits until some shelf is full. With
    // nothing occupied and a lowest order of 1 it gives (1 - 1) + 1 = 1. With no slots at all it
    // is null and no row matches.
    return slotsLivres(
        QStringLiteral("select nvl(max(case when i2.id_lote_entrada is not null then i2.ordem end),\n"
                       "                               min(i2.ordem) - 1) + 1\n"
                       "                    from %1")
            .arg(slotsDoTipo(QStringLiteral("p2"), QStringLiteral("i2"))));
}

// Both shelf queries are built from the same fragment and therefore take these same two
// parameters, each bound once by name however often it occurs in the text.
void ligaParametrosPrateleira(db::TQuery& consulta, const TEtiqueta& etiqueta) {
    consulta.paramByName(QStringLiteral("tipo_prateleira")).setAsString(etiqueta.tipoPrateleira);
    consulta.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(etiqueta.sequencialProduto);
}

} // namespace

// Besides returning the number, this stores the factory code that comes with it for the bar code.
// When none comes back, etiqueta keeps the code it had.
QString TExecucaoEtiqueta::GeraNumeroCaixa() {
    const records::TNumeroCaixa numero = records::GeraNumeroCaixa(banco(), etiqueta.idLinhaProducao);
    if (numero.codigoFabrica)
        etiqueta.codigoFabricaCodBar = *numero.codigoFabrica;
    return numero.numero;
}

// Tells the user first and then removes the box. The code, such as "05-", goes only into the
// reason handed to CancelaCaixa, not into the message on screen. It is called from a catch block,
// and the caller rethrows afterwards.
void TExecucaoEtiqueta::desfazGravacao(const QString& codigo, const std::exception& erro) {
    const QString mensagem =
        QCoreApplication::translate("labels::TExecucaoEtiqueta", "Problemas ao gerar Etiqueta Testeira! \r") +
        textoDoErro(erro);
    mostraProblema(mensagem, kFonteProblemaGravacao);
    CancelaCaixa(codigo + mensagem);
}

// Does nothing unless the label was validated. The box goes first because the internal labels and
// the production record store its generated key. The steps do not share one transaction, so a
// failure in a later one is answered by CancelaCaixa removing the box rather than by a rollback.
void TExecucaoEtiqueta::GravaLoteEntrada() {
    if (!validouEtq)
        return;
    // Until the earlier box is marked, an undo must not restore it nor remove a ledger entry that
    // this label never wrote.
    m_anteriorPendente = etiqueta.reprocessamento == 1;
    try {
        gravaCaixa();
        if (etiqueta.reprocessamento == 1)
            reprocessaLoteAnterior();
        // From here on an undo also restores the earlier box. If reprocessaLoteAnterior fails, its
        // block has left nothing behind and the flag is still up, so the undo leaves that box
        // alone; if gravaProducaoAutomatica fails afterwards, the undo brings it back.
        m_anteriorPendente = false;
        vinculaEtiquetasInternas();
        if (etiqueta.geraProducaoAutomatica)
            gravaProducaoAutomatica();
    } catch (const std::exception& erro) {
        // The undo runs before the rethrow, so the caller learns of the failure when the box has
        // already been dealt with.
        desfazGravacao(QStringLiteral("05-"), erro);
        throw;
    }
}

void TExecucaoEtiqueta::gravaCaixa() {
    // A reference, not a copy: the key assigned to etiqueta a few lines below is the one read
    // through it when the parameters are bound.
    const TEtiqueta& e = etiqueta;
    // The key of an earlier label's box must not stay here: an undo after a failed key would
    // delete that box.
    etiqueta.idLoteEntradaGerado = db::Value();
    etiqueta.idLoteEntradaGerado =
        db::Value(shell::ProximoSequencial(QStringLiteral("zolta_pcp.sq_lote_entrada")));

    db::TQuery insere(&banco(), kInsereLoteEntrada);
    const auto param = [&](const char* nome) -> db::TParam& {
        return insere.paramByName(QLatin1String(nome));
    };
    // The binding tells how an absent value is stored. The OuNulo helpers keep it null,
    // nuloQuandoZero also turns 0 into null, and the plain setAs calls store whatever number is
    // there, 0 included.
    param("id_lote_entrada").setValue(numeroOuNulo(e.idLoteEntradaGerado));
    param("numero_caixa").setValue(textoOuNulo(e.numeroCaixa));
    // Bound with its time of day; the statement cuts it to the date.
    param("data_producao").setAsDateTime(e.dataProducao);
    param("sequencial_produto").setAsFloat(e.sequencialProduto);
    param("peso").setAsFloat(e.pesoLiquido);
    param("tipo_movimento").setAsFloat(e.tipoMovimento);
    param("especie_movimento").setValue(textoOuNulo(e.especieMovimento));
    param("id_parametro_lote").setAsFloat(e.idParametroLote);
    param("data_validade").setAsDateTime(e.dataValidade);
    param("quantidade").setAsInteger(e.qtdPC);
    param("tipo_embalagem").setValue(numeroOuNulo(e.tipoEmbalagem));
    param("tara_total").setAsFloat(e.tara);
    param("reimpressao").setAsInteger(e.reimpressao);
    param("producao").setAsInteger(e.producao);
    param("reprocessamento").setAsInteger(e.reprocessamento);
    param("tara_embalagem").setAsFloat(e.taraEmbalagem);
    param("tara_caixa").setAsFloat(e.taraCaixa);
    param("id_tabela_pcp").setValue(numeroOuNulo(e.idTabelaPcp));
    param("id_idioma").setValue(numeroOuNulo(e.idIdioma));
    param("id_item_tabela_pcp").setValue(numeroOuNulo(e.idItemTabelaPcp));
    param("data_impressa").setAsDateTime(e.dataImpressa);
    param("data_abate").setValue(dataOuNulo(e.dataAbate));
    // Links the new box to the one it reprocesses, the same key that reprocessaLoteAnterior marks
    // as cancelled.
    param("id_lote_anterior").setValue(numeroOuNulo(e.idLoteAnteriorRep));
    param("data_congelamento").setValue(dataOuNulo(e.dataCongelamento));
    param("sexo").setValue(textoOuNulo(e.sexo));
    param("codigo_sif").setValue(textoOuNulo(e.codigoSif));
    param("id_local_producao").setValue(numeroOuNulo(e.idLocalProducao));
    param("id_linha_producao").setAsFloat(e.idLinhaProducao);
    param("id_ordem_venda").setValue(numeroOuNulo(e.idOrdemVenda));
    param("id_pallet").setValue(numeroOuNulo(e.idPallet));
    param("nome_terminal").setValue(textoOuNulo(e.nomeTerminal));
    // A standard weight of 0 means none was given, so it is stored as null; the tare and container
    // weights are stored as 0 instead.
    param("peso_padrao_real").setValue(nuloQuandoZero(e.pesoPadraoReal));
    param("ID_PROCESSO").setValue(nuloQuandoZero(e.idProcesso));
    param("AGRUPARPROCESSO").setValue(textoOuNulo(e.agruparProcesso));
    param("UTILIZA_PROCESSO_PRODUCAO").setAsInteger(e.utilizaProcessoProducao ? 1 : 0);
    param("QTDE_VARA").setAsFloat(e.qtdeVara);
    param("ID_RECIPIENTE_INDUSTRIAL").setValue(nuloQuandoZero(e.idRecipienteIndustrial));
    param("TARA_TOTAL_VARA").setAsFloat(e.taraTotalVara);
    param("PESO_RECIPIENTE").setAsFloat(e.pesoRecipiente);
    param("ID_RECEPCAO_ORIGEM").setValue(nuloQuandoZero(e.idRecepcaoOrigem));
    param("ID_RASTREIO_ORIGEM").setValue(nuloQuandoZero(e.idRastreioOrigem));
    insere.execSql();
}

// The mark on the earlier box and its outgoing ledger entry are made in one block, so neither is
// left without the other. CancelaCaixa reverses both.
void TExecucaoEtiqueta::reprocessaLoteAnterior() {
    db::TDatabase& db = banco();
    db.runBlock([&] {
        db::TQuery anterior(&db, kLoteAnterior);
        anterior.paramByName(QStringLiteral("id_lote_entrada"))
            .setValue(numeroOuNulo(etiqueta.idLoteAnteriorRep));
        anterior.open();
        // An earlier box that is not found is not an error: the block ends with nothing written
        // and the new box stays.
        if (anterior.isEmpty())
            return;
        const auto campo = [&](const char* nome) {
            return anterior.fieldByName(QLatin1String(nome)).value();
        };

        db::TQuery marca(&db, QStringLiteral("update zolta_pcp.lote_entrada\n"
                                             "   set REPROCESSAMENTO = 1, CANCELADO = 1\n"
                                             " where id_lote_entrada = :id_lote_entrada"));
        marca.paramByName(QStringLiteral("id_lote_entrada")).setValue(campo("id_lote_entrada"));
        marca.execSql();

        db::TQuery saida(&db, kSaidaContaCorrente);
        // These names are at once columns of kLoteAnterior and parameters of the procedure call,
        // so one loop copies them all. The box key is used twice in the call but bound once. A
        // name changed in one statement has to change in the other and here.
        const char* const colunas[] = {"id_lote_entrada", "sequencial_produto", "codigo_almoxarifado",
                                       "numero_caixa",    "data_producao",      "peso",
                                       "tipo_movimento",  "especie_movimento"};
        for (const char* coluna : colunas)
            saida.paramByName(QLatin1String(coluna)).setValue(campo(coluna));
        saida.execSql();
    });
}

// Points the internal labels already loaded for this label at the new box. A missing or closed
// query means there are none to link.
void TExecucaoEtiqueta::vinculaEtiquetasInternas() {
    db::TQuery* internas = etiqueta.Q_EtiquetaInterna;
    if (!internas || !internas->active())
        return;
    db::TQuery vincula(&banco(), QStringLiteral("update ZOLTA_PCP.ETIQUETA_INTERNA\n"
                                                "   set ID_LOTE_ENTRADA = :id_lote_entrada\n"
                                                " where ID_ETIQUETA_INTERNA = :ID_ETIQUETA_INTERNA"));
    // The box key is the same for all rows and is bound once; only the internal label's key
    // changes inside the loop.
    vincula.paramByName(QStringLiteral("id_lote_entrada"))
        .setValue(numeroOuNulo(etiqueta.idLoteEntradaGerado));
    // Starts from the first row because the query is shared through etiqueta and may stand
    // anywhere.
    for (internas->first(); !internas->eof(); internas->next()) {
        vincula.paramByName(QStringLiteral("ID_ETIQUETA_INTERNA"))
            .setValue(internas->fieldByName(QStringLiteral("ID")).value());
        vincula.execSql();
    }
    // Closing and opening runs the query again, so that it no longer shows the rows as they were
    // before the links were written.
    internas->close();
    internas->open();
}

// Builds the record that an automatic line would have left for this box. It needs the key from
// gravaCaixa, so it can only follow it.
void TExecucaoEtiqueta::gravaProducaoAutomatica() {
    const TEtiqueta& e = etiqueta;
    records::TRegistroProducaoAutomatica registro;
    registro.id_linha_producao = db::Value(e.idLinhaProducao);
    registro.id_pre_etiqueta = db::Value(e.PreEtiquetaID);
    registro.id_lote_entrada = numeroOuNulo(e.idLoteEntradaGerado);
    registro.data_producao = db::Value(e.dataProducao);
    // The reading as the line would have sent it: pieces in two digits, the net weight in grams.
    registro.string_plc =
        db::Value(e.PreEtiquetasLeitura + QLatin1Char('%') +
                  common::formatNumber(QStringLiteral("00"), e.PreEtiquetaQtdePecas) + QLatin1Char('%') +
                  common::numberToText(e.pesoLiquido * 1000) + QLatin1Char('g'));
    // The error column carries a plain statement that the box was generated as production output;
    // it does not signal a failure here.
    registro.mensagem_erro = db::Value(QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
    registro.id_tabela_pcp = numeroOuNulo(e.idTabelaPcp);
    db::TQuery chave(&banco());
    db::TQuery insere(&banco(), kInsereProducaoAutomatica);
    records::GravarProducaoAutomatica(chave, insere, registro);
}

// Writes how many pieces each slaughter lot gave to the box, so the box must have its key by now.
// The list is taken out of etiqueta, and a second call for the same label finds none and writes
// nothing. Each lot has a block of its own; a failure in one is answered by the undo of the whole
// box.
void TExecucaoEtiqueta::GravaLoteAbate() {
    if (!validouEtq)
        return;
    // The list is handed over: it is released whatever happens to its entries.
    const std::shared_ptr<TListaLoteAbate> lista = std::exchange(etiqueta.listaLoteAbate, nullptr);
    if (!lista)
        return;
    try {
        db::TDatabase& db = banco();
        for (const TLoteAbate& lote : *lista) {
            // Drawn before the block, through the module's connection, and for each entry: when
            // the update below finds an existing row the number simply goes unused.
            const double chave =
                shell::ProximoSequencial(QStringLiteral("ZOLTA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE"));
            const db::Value caixa = numeroOuNulo(etiqueta.idLoteEntradaGerado);
            db.runBlock([&] {
                // The update is tried first so that a lot listed twice ends as one row with the
                // sum: 3 pieces and then 2 give 5, not two rows.
                db::TQuery soma(&db,
                                QStringLiteral("update zolta_pcp.lote_entrada_lote_abate\n"
                                               "   set quantidade_peca = quantidade_peca + :quantidade_peca\n"
                                               " where id_lote_entrada = :id_lote_entrada\n"
                                               "   and id_lote_abate = :id_lote_abate"));
                soma.paramByName(QStringLiteral("quantidade_peca")).setValue(lote.quantidadePeca);
                soma.paramByName(QStringLiteral("id_lote_entrada")).setValue(caixa);
                soma.paramByName(QStringLiteral("id_lote_abate")).setValue(lote.idLoteAbate);
                // Leaves only this block; the loop goes on with the next lot.
                if (soma.execSql() > 0)
                    return;
                db::TQuery insere(&db, QStringLiteral("insert into zolta_pcp.lote_entrada_lote_abate\n"
                                                      "  (quantidade_peca, id_lote_entrada_lote_abate,\n"
                                                      "   id_lote_entrada, id_lote_abate)\n"
                                                      "values\n"
                                                      "  (:quantidade_peca, :id_lote_entrada_lote_abate,\n"
                                                      "   :id_lote_entrada, :id_lote_abate)"));
                insere.paramByName(QStringLiteral("quantidade_peca")).setValue(lote.quantidadePeca);
                insere.paramByName(QStringLiteral("id_lote_entrada_lote_abate")).setAsFloat(chave);
                insere.paramByName(QStringLiteral("id_lote_entrada")).setValue(caixa);
                insere.paramByName(QStringLiteral("id_lote_abate")).setValue(lote.idLoteAbate);
                insere.execSql();
            });
        }
    } catch (const std::exception& erro) {
        desfazGravacao(QStringLiteral("06-"), erro);
        throw;
    }
}

// Puts the box in a free shelf slot. The box is looked up by its number, so its record must
// already exist. True also covers the cases with nothing to do: another shelf kind, no free slot,
// or no box with that number. False comes only after an error has led to CancelaCaixa.
bool TExecucaoEtiqueta::EnderecaPrateleira() {
    const QString& tipo = etiqueta.tipoPrateleira;
    if (tipo != QLatin1String("P") && tipo != QLatin1String("A"))
        return true;
    try {
        db::TDatabase& db = banco();
        db.runBlock([&] {
            db::TQuery cheias(&db, prateleirasCheias());
            ligaParametrosPrateleira(cheias, etiqueta);
            cheias.open();
            // One full shelf is enough to change the filling rule for all shelves of this kind.
            const bool algumaCheia = cheias.fieldByName(QStringLiteral("cheias")).asInteger() > 0;

            // Both queries return the slots best first, so only the first row is used further
            // down.
            db::TQuery livres(&db, algumaCheia ? slotsComPrateleiraCheia() : slotsSemPrateleiraCheia());
            ligaParametrosPrateleira(livres, etiqueta);
            livres.open();
            // A lack of space is not a failure: the box simply stays without a slot and the label
            // goes on.
            if (livres.isEmpty())
                return;

            db::TQuery caixa(&db, QStringLiteral("select id_lote_entrada from zolta_pcp.lote_entrada\n"
                                                 " where numero_caixa = :numero_caixa"));
            caixa.paramByName(QStringLiteral("numero_caixa")).setValue(textoOuNulo(etiqueta.numeroCaixa));
            caixa.open();
            if (caixa.isEmpty())
                return;
            // One box to a slot: a number that names several boxes cannot say which one it is.
            if (caixa.recordCount() > 1)
                throw db::DatabaseError(QCoreApplication::translate("labels::TExecucaoEtiqueta",
                                                                    "O número de caixa %1 pertence a mais de "
                                                                    "uma caixa")
                                            .arg(etiqueta.numeroCaixa));

            // The condition on an empty slot is repeated in the update, so that a slot filled
            // since the query ran is not overwritten.
            db::TQuery ocupa(&db, QStringLiteral("update zolta_pcp.item_prateleira\n"
                                                 "   set id_lote_entrada = :id_lote_entrada\n"
                                                 " where id_item_prateleira = :id_item_prateleira\n"
                                                 "   and id_lote_entrada is null"));
            ocupa.paramByName(QStringLiteral("id_lote_entrada"))
                .setValue(caixa.fieldByName(QStringLiteral("id_lote_entrada")).value());
            ocupa.paramByName(QStringLiteral("id_item_prateleira"))
                .setValue(livres.fieldByName(QStringLiteral("id_item_prateleira")).value());
            ocupa.execSql();
        });
        return true;
    } catch (const std::exception& erro) {
        // Unlike the failures of the other writing steps, this one is not rethrown: the caller
        // learns of it from the false result.
        CancelaCaixa(QStringLiteral("01-") + textoDoErro(erro));
        return false;
    }
}

// Raises the flag on the box by its number and adds a history row with the reason and the station.
// The two statements are separate, not one block.
void TExecucaoEtiqueta::MarcaSegundaVia() {
    db::TQuery marca(&banco(), QStringLiteral("update zolta_pcp.lote_entrada set segunda_via = 1\n"
                                              " where numero_caixa = :numero_caixa"));
    marca.paramByName(QStringLiteral("numero_caixa")).setValue(textoOuNulo(etiqueta.numeroCaixa));
    marca.execSql();

    db::TQuery registra(&banco(), QStringLiteral("insert into ZOLTA_PCP.SEGUNDA_VIA\n"
                                                 "  (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO)\n"
                                                 "values\n"
                                                 "  (:ID_LOTE_ENTRADA, :ID_MOTIVO_SEGUNDA_VIA, :ESTACAO)"));
    // This is the key of the box being printed again, not idLoteEntradaGerado, which belongs to a
    // box created by gravaCaixa.
    registra.paramByName(QStringLiteral("ID_LOTE_ENTRADA")).setValue(numeroOuNulo(etiqueta.idLoteEntrada));
    registra.paramByName(QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"))
        .setValue(numeroOuNulo(etiqueta.idMotivoSegundaVia));
    registra.paramByName(QStringLiteral("ESTACAO")).setValue(textoOuNulo(etiqueta.nomeTerminal));
    registra.execSql();
}

// Lowers the flag only; the history row written by MarcaSegundaVia stays.
void TExecucaoEtiqueta::DesmarcaSegundaVia() {
    db::TQuery desmarca(&banco(), QStringLiteral("update zolta_pcp.lote_entrada set segunda_via = 0\n"
                                                 " where numero_caixa = :numero_caixa"));
    desmarca.paramByName(QStringLiteral("numero_caixa")).setValue(textoOuNulo(etiqueta.numeroCaixa));
    desmarca.execSql();
}

void TExecucaoEtiqueta::MarcaRegistroAbate() {
    db::TDatabase& db = banco();
    // Updates the slaughter records of the carcass (those whose badge begins like the request's)
    // that meet the condition; the rows changed.
    const auto atualiza = [&](const QString& atribuicao, const QString& condicao) {
        // The condition is appended to the where clause as it is, so it must be empty or start
        // with "and". The base conditions keep the update to one carcass, one slaughter date and
        // one company.
        db::TQuery consulta(&db, QStringLiteral("update ZOLTA_PEC.REGISTRO_ABATE\n"
                                                "   set %1\n"
                                                " where substr(CRACHA, 1, 4) = :cracha\n"
                                                "   and DATA_ABATE = :data_abate\n"
                                                "   and CODIGO_EMPRESA = :codigo_empresa%2")
                                     .arg(atribuicao, condicao));
        // Only the first four characters identify the carcass: "1234A" and "1234B" both match
        // "1234", so its records are updated together.
        consulta.paramByName(QStringLiteral("cracha")).setAsString(etiqueta.cracha.left(4));
        consulta.paramByName(QStringLiteral("data_abate")).setValue(dataOuNulo(etiqueta.dataAbate));
        consulta.paramByName(QStringLiteral("codigo_empresa")).setValue(numeroOuNulo(etiqueta.codigoEmpresa));
        return consulta.execSql();
    };
    const QString impresso = QStringLiteral("IMPRIMIU = 1");
    // An ordinary print marks all records of the carcass as printed, with no further condition.
    if (!etiqueta.seta2ViaImpressa) {
        atualiza(impresso, QString());
        return;
    }
    // A second copy of records that were never printed is their first print.
    db.runBlock([&] {
        // The number of changed rows decides the next step. A null IMPRIMIU counts as not printed,
        // so if no record was printed before, nothing changes here and the first-print mark is set
        // instead. One printed record is enough to skip that.
        if (atualiza(QStringLiteral("SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = trim(user)"),
                     QStringLiteral("\n   and nvl(IMPRIMIU, 0) = 1")) == 0)
            atualiza(impresso, QString());
    });
}

// Takes back what was written for the label: the shelf slot, the box and the reprocessing of the
// earlier box, each only if this label's settings call for it.
void TExecucaoEtiqueta::CancelaCaixa(const QString& motivo) {
    if (m_caixaCancelada)
        return;
    // Set before the work, so a second call, for example from a caller that catches the rethrown
    // error, does nothing. The reason that counts is the first one.
    m_caixaCancelada = true;
    const TEtiqueta& e = etiqueta;
    // Reprocessing is reversed only if it was carried out. With m_anteriorPendente still true the
    // earlier box was never marked, and removing its newest ledger entry would hit one that
    // another operation wrote.
    const bool restauraAnterior = e.reprocessamento == 1 && !m_anteriorPendente;
    if (!e.atualizaPrateleira && !e.geraLoteEntrada && !restauraAnterior)
        return;

    db::TDatabase& db = banco();
    // Null when no key was obtained. In SQL a comparison with null matches no row, so the release
    // and the delete below then touch nothing.
    const db::Value caixa = numeroOuNulo(e.idLoteEntradaGerado);
    db.runBlock([&] {
        // The slot gives up the box before the box is deleted, so that no slot goes on naming a
        // box that is gone.
        if (e.atualizaPrateleira) {
            db::TQuery libera(&db,
                              QStringLiteral("update zolta_pcp.item_prateleira set id_lote_entrada = null\n"
                                             " where id_lote_entrada = :id_lote_entrada"));
            libera.paramByName(QStringLiteral("id_lote_entrada")).setValue(caixa);
            libera.execSql();
        }
        if (e.geraLoteEntrada)
            excluiCaixa(caixa, motivo);
        if (restauraAnterior) {
            const db::Value anterior = numeroOuNulo(e.idLoteAnteriorRep);
            db::TQuery restaura(&db, QStringLiteral("update zolta_pcp.lote_entrada\n"
                                                    "   set REPROCESSAMENTO = 0, CANCELADO = 0\n"
                                                    " where id_lote_entrada = :id_lote_entrada"));
            restaura.paramByName(QStringLiteral("id_lote_entrada")).setValue(anterior);
            restaura.execSql();
            // The ledger entry the reprocessing wrote: the box's newest of today.
            db::TQuery estorna(&db,
                               QStringLiteral("delete zolta_pcp.conta_corrente_lote\n"
                                              " where id_conta_corrente_lote =\n"
                                              "       (select max(c.id_conta_corrente_lote)\n"
                                              "          from zolta_pcp.conta_corrente_lote c\n"
                                              "         where c.id_lote_entrada = :id_lote_entrada\n"
                                              "           and c.data_criacao >= trunc(sysdate)\n"
                                              "           and c.data_criacao <= trunc(sysdate) + 0.99999)"));
            estorna.paramByName(QStringLiteral("id_lote_entrada")).setValue(anterior);
            estorna.execSql();
        }
    });
}

void TExecucaoEtiqueta::excluiCaixa(const db::Value& caixa, const QString& motivo) {
    // The database records why the box went while the flag is up; the flag is lowered again
    // whatever the delete does, so that no later delete on this connection is taken for an undo.
    db::TDatabase& db = banco();
    // Shared by the normal and the failure path. The functions are called through a select, so
    // opening the query is what makes the change.
    const auto baixaIndicador = [&] {
        db::TQuery baixa(
            &db, QStringLiteral("select zolta_pcp.pkg_lote_entrada.set_cancelando_impressao(0) from dual"));
        baixa.open();
    };
    try {
        // The flag and the reason have to be in place before the delete, and on the same
        // connection, because they are read while the row is being removed.
        db::TQuery sinaliza(
            &db, QStringLiteral("select zolta_pcp.pkg_lote_entrada.set_cancelando_impressao(1),\n"
                                "       zolta_pcp.pkg_lote_entrada.set_motivo_nao_impressao(:motivo)\n"
                                "  from dual"));
        sinaliza.paramByName(QStringLiteral("motivo")).setAsString(motivo);
        sinaliza.open();
        db::TQuery exclui(
            &db, QStringLiteral("delete zolta_pcp.lote_entrada where id_lote_entrada = :id_lote_entrada"));
        exclui.paramByName(QStringLiteral("id_lote_entrada")).setValue(caixa);
        exclui.execSql();
        // Inside the try on purpose: if lowering the flag fails here, the handler tries once more
        // before passing the error on.
        baixaIndicador();
    } catch (...) {
        // A second failure is swallowed here so that it cannot replace the first.
        try {
            baixaIndicador();
        } catch (...) {
            // the failure of the undo is the one to report
        }
        // Rethrows the original error, which makes the surrounding block in CancelaCaixa fail as a
        // whole: a slot already released there is not left released while the box still exists.
        throw;
    }
}

} // namespace labels
