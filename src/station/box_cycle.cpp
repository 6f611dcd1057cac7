// The box cycle: the body of the reading loop for one reading. Every check is a step in a fixed
// order; the first that fails decides the box's error and the later ones are skipped. An accepted
// box becomes a stock entry with a production record; a rejected one gets its error record.
#include "common/conventions.h"
#include "db/database.h"
#include "labels/label_error.h"
#include "module/database_services.h"
#include "records/box_number.h"
#include "records/production_records.h"
#include "station/error_codes.h"
#include "station/pending_labels.h"
#include "station/reading_thread.h"
#include "station/supplier_modes.h"

#include <stdexcept>

namespace station {

namespace {

// Positions of the reading (0-based here).
constexpr int kInicioProduto = 0, kTamanhoProduto = 9;
constexpr int kInicioPreEtiqueta = 9, kTamanhoPreEtiqueta = 10;
constexpr int kPosicaoTemperatura = 19, kPosicaoTipoLinha = 20;
constexpr int kInicioPecas = 22, kTamanhoPecas = 2;
constexpr int kInicioPeso = 25;

const QString kCaixaGerada = QStringLiteral("Gerado Lote Entrada");
const QString kRespostaAceita = QStringLiteral("200: Transação OK");

bool somenteDigitos(const QString& texto) {
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A code of digits written without its leading zeros ("000001005" -> "1005", "000000000" -> "0").
QString semZerosAEsquerda(const QString& digitos) {
    qsizetype inicio = 0;
    while (inicio < digitos.size() - 1 && digitos.at(inicio) == u'0')
        ++inicio;
    return digitos.mid(inicio);
}

} // namespace

bool TThreadLeitura::linhaDaPreEtiquetaConhecida() const {
    return Q_LinhaProducao && Q_LinhaProducao->active() && !Q_LinhaProducao->isEmpty();
}

db::Value TThreadLeitura::linhaDaPreEtiqueta(const QString& coluna) const {
    if (!linhaDaPreEtiquetaConhecida())
        return db::Value();
    const auto campo = Q_LinhaProducao->findField(coluna);
    return campo ? campo->value() : db::Value();
}

db::Value TThreadLeitura::numeroPreEtiqueta() const {
    return somenteDigitos(FNumeroCaixa) ? db::Value(common::textToNumber(FNumeroCaixa)) : db::Value();
}

double TThreadLeitura::quantidadePecas() const {
    const QString pecas = FPecas.trimmed();
    return pecas.isEmpty() ? 0 : pecas.toDouble();
}

QString TThreadLeitura::mensagemDoTurno() const {
    return vERRO.isEmpty() ? kCaixaGerada : vERRO;
}

void TThreadLeitura::CicloCaixa() {
    const bool comLeitura = !FRetorno.isEmpty();
    // 1. Announce.
    if (comLeitura) {
        Monitoragem(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + FRetorno);
        Sincronizar();
        // 2. Remember the reading.
        if (vEsteira == kAsuan || vEsteira == kTorfresma)
            FStringAnterior = FRetorno;
    }

    // Everything the box writes (lot and pre-label, box number, stock entry, order item, production
    // record; or its error record) is one transaction, committed before its label or its answer
    // leaves the station: a process killed at any instant leaves the box whole or not at all, and a
    // failure leaves nothing of it but the failure record of the turn.
    // A database that another program keeps locked makes the box wait and try again (from its first
    // check: nothing of a failed try was kept), within the installation's stall bound. Once the
    // block is committed the box is in stock: nothing after it gives the box up.
    bool caixaJaGravada = false;
    double chaveDoErro = 0;
    aguardandoBanco(QStringLiteral("gravação da caixa"), [&] {
        LimparCaixa();
        vERRO = m_erroDaAquisicao;
        caixaJaGravada = false;
        chaveDoErro = 0;
        m_etiquetaCaixa.reset();
        m_etiquetaPendenteGravada = false;
        m_falhaEtiquetaCaixa.clear();
        try {
            shell::Data_Base().runBlock([&] {
                if (comLeitura) {
                    caixaJaGravada = VerificaLeitura();
                    if (caixaJaGravada)
                        return;
                    // 10. Product and order.
                    if (vERRO.isEmpty())
                        CarregaDadosProduto(FCodigoProduto);
                    // 11, 12. Pieces and weight; raw-material piece balance.
                    if (vERRO.isEmpty())
                        VerificaPecasEPeso();
                    if (vERRO.isEmpty())
                        VerificaSaldoPecas();
                    // 13. Separation lot and samples.
                    if (vERRO.isEmpty())
                        SeparacaoLote();
                    // 14.1-14.4. Accept: the box's records, and its label kept as pending until it
                    // is out.
                    if (vERRO.isEmpty()) {
                        GravaCaixaAceita();
                        PreparaEtiquetaCaixa(1, numero_caixa);
                    }
                }
                // 15.2. Reject: the error record.
                if (!vERRO.isEmpty())
                    chaveDoErro = GravaRegistroDoErro();
            });
        } catch (...) {
            // Nothing of the box was kept: the failure record must not name a stock entry that is
            // not there (it would also mark the pre-label as used).
            vIdLoteEntrada = 0;
            numero_caixa.clear();
            throw;
        }
    });

    if (caixaJaGravada) {
        ConfirmaCaixaJaGravada();
        return;
    }
    // 14.5-14.7. The accepted box's label and answer.
    if (vERRO.isEmpty()) {
        GeraEtiquetaCaixa(1, numero_caixa);
        if (vEsteira == kTorfresma)
            ResponderEquipamento(kRespostaAceita);
        Aguardando();
        ExecutaBotaoAtualizar();
        // A box whose label failed (ERROR_9992) stays recorded and goes on as rejected too.
        if (!vERRO.isEmpty())
            chaveDoErro = GravarOuGuardarRegistro(registroDoErro());
    }
    // 15. Reject: the error label and the answer.
    if (!vERRO.isEmpty())
        ConcluiCaixaRejeitada(chaveDoErro);
    // 16. Back to the loop.
}

void TThreadLeitura::ConfirmaCaixaJaGravada() {
    // The line sends a reading again when its answer was lost (the station was stopped or the
    // connection dropped after the box was recorded): the box is in stock, and the line is told so.
    Monitoragem(QStringLiteral("Caixa já gravada com esta leitura (lote de entrada %1): resposta repetida")
                    .arg(static_cast<qint64>(vIdLoteEntradaGravado)));
    // Its label may not have come out (the station stopped before it, or the printer failed): the
    // box sent again is the moment to print it.
    std::optional<TEtiquetaPendente> pendente;
    try {
        aguardandoBanco(QStringLiteral("etiqueta pendente"), [&] {
            pendente = EtiquetaPendenteDoLote(shell::Data_Base(), vIdLoteEntradaGravado);
            // Another printing of it under way (a reprint at the window) prints it; not twice.
            if (pendente && !ReservarEtiquetaPendente(shell::Data_Base(), pendente->idLoteEntrada)) {
                Monitoragem(QStringLiteral("Etiqueta pendente da caixa %1 já em impressão")
                                .arg(pendente->numeroCaixa));
                pendente.reset();
            }
        });
    } catch (const std::exception& erro) {
        // The box is in stock whatever became of its label: the line is answered all the same.
        Alertar(QStringLiteral("Etiqueta pendente da caixa não lida: ") + QString::fromUtf8(erro.what()));
    }
    if (pendente) {
        ImprimeEtiquetaPendente(pendente->idLoteEntrada, pendente->requisicao);
        ExecutaBotaoAtualizar();
    }
    if (vEsteira == kTorfresma)
        ResponderEquipamento(kRespostaAceita);
    Aguardando();
}

bool TThreadLeitura::VerificaLeitura() {
    // 3. Product code. A part that is not a number cannot name a product: the pre-label was not
    // read.
    const QString produto = FRetorno.mid(kInicioProduto, kTamanhoProduto);
    if (vERRO.isEmpty()) {
        FCodigoProduto = somenteDigitos(produto) ? semZerosAEsquerda(produto) : QString();
        if (FCodigoProduto.isEmpty() || FCodigoProduto == u"0")
            vERRO = ERROR_0001;
    }
    // 4. Pre-label number, kept with its zeros; not a number is no pre-label either.
    if (vERRO.isEmpty()) {
        FNumeroCaixa = FRetorno.mid(kInicioPreEtiqueta, kTamanhoPreEtiqueta);
        if (FNumeroCaixa.isEmpty() || FNumeroCaixa == u"0000000000" || !somenteDigitos(FNumeroCaixa))
            vERRO = ERROR_0001;
    }
    // 5. Pre-label already used by a stock entry. The very reading that stocked it is the line
    // sending again a box whose answer it never got: no error, and nothing more is written.
    if (vERRO.isEmpty()) {
        // Two lines reading the same pre-label at once: one box at a time gets past this check.
        const double preEtiqueta = common::textToNumber(FNumeroCaixa, 0, common::formatSettings());
        shell::Data_Base().lockUntilCommit(
            QStringLiteral("zolta_pcp.pre_etiqueta:%1").arg(static_cast<qint64>(preEtiqueta)));
        Q_Aux->close();
        Q_Aux->setSql(
            QStringLiteral(" select id_lote_entrada, string_plc from zolta_pcp.producao_automatica"));
        Q_Aux->addSql(QStringLiteral("  where id_pre_etiqueta = :id_pre_etiqueta"));
        Q_Aux->addSql(QStringLiteral("  and id_lote_entrada is not null"));
        Q_Aux->paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(preEtiqueta);
        Q_Aux->open();
        const QString gravada = records::leituraComoGravada(FRetorno);
        for (Q_Aux->first(); !Q_Aux->eof(); Q_Aux->next())
            if (Q_Aux->fieldByName(QStringLiteral("string_plc")).asString() == gravada) {
                vIdLoteEntradaGravado = Q_Aux->fieldByName(QStringLiteral("id_lote_entrada")).asFloat();
                Q_Aux->close();
                return true;
            }
        if (!Q_Aux->isEmpty())
            vERRO = ERROR_0005;
        Q_Aux->close();
    }
    // 6. Pre-label and line.
    if (vERRO.isEmpty())
        VerificaPreEtiqueta();
    // 7. Weight.
    if (vERRO.isEmpty()) {
        FTemperatura = FRetorno.mid(kPosicaoTemperatura, 1);
        FTipoLinha = FRetorno.mid(kPosicaoTipoLinha, 1);
        FPeso = FRetorno.mid(kInicioPeso);
        const qsizetype unidade = FPeso.indexOf(u'g');
        const QString gramas = unidade < 0 ? FPeso : FPeso.left(unidade) + FPeso.mid(unidade + 1);
        try {
            Peso_Gravar = common::textToNumber(gramas) / 1000;
            if (Peso_Gravar <= 0)
                vERRO = ERROR_0002;
        } catch (const common::ConversionError&) {
            Peso_Gravar = 0;
            vERRO = ERROR_0002;
        }
    }
    // 8. Pieces: an Asuan line always counts them; a count that is not a number was not read.
    if (vERRO.isEmpty()) {
        FPecas = FRetorno.mid(kInicioPecas, kTamanhoPecas);
        const QString pecas = FPecas.trimmed();
        if (vEsteira == kAsuan && (pecas.isEmpty() || pecas == u"00"))
            vERRO = ERROR_0010;
        else if (!pecas.isEmpty() && !somenteDigitos(pecas))
            vERRO = ERROR_0010;
    }
    // 9. Process, origin and warehouse.
    if (vERRO.isEmpty())
        CarregaProcessoEOrigem();
    return false;
}

void TThreadLeitura::VerificaPreEtiqueta() {
    const double preEtiqueta = common::textToNumber(FNumeroCaixa);
    Q_Aux->close();
    Q_Aux->setSql(
        QStringLiteral("select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra,\n"
                       "       pe.data_coleta_amostra, l.codigo_empresa\n"
                       "  from zolta_pcp.pre_Etiqueta pe\n"
                       "  join zolta_pcp.linha_producao l on l.id_linha_producao = pe.id_linha_producao\n"
                       " where pe.id_pre_etiqueta = :id_pre_etiqueta"));
    Q_Aux->paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(preEtiqueta);
    Q_Aux->open();
    if (Q_Aux->isEmpty()) {
        Q_Aux->close();
        vERRO = ERROR_0004;
        return;
    }
    vLinhaProducao = static_cast<int>(Q_Aux->fieldByName(QStringLiteral("id_linha_producao")).asInteger());
    vEmpresaPreEtiqueta = Q_Aux->fieldByName(QStringLiteral("codigo_empresa")).value();
    const bool amostraSemColeta = Q_Aux->fieldByName(QStringLiteral("amostra")).asString() == u"S" &&
                                  Q_Aux->fieldByName(QStringLiteral("data_coleta_amostra")).isNull();
    Q_Aux->close();

    Q_LinhaProducao->close();
    Q_LinhaProducao->paramByName(QStringLiteral("id_linha_producao")).setAsInteger(vLinhaProducao);
    Q_LinhaProducao->open();
    if (!Q_LinhaProducao->isEmpty())
        vImprimiEtiquetaErro =
            static_cast<int>(linhaDaPreEtiqueta(QStringLiteral("imprime_etiqueta_erro")).asInteger());
    else
        vERRO = ERROR_0014;
    // A sample that was not collected is the box's error even on a line that cannot take it.
    if (amostraSemColeta)
        vERRO = ERROR_0018;
}

void TThreadLeitura::CarregaProcessoEOrigem() {
    Operacao = linhaDaPreEtiqueta(QStringLiteral("Tipo_Processo")).asString();
    v_origem = Operacao;
    if (v_origem == u"D")
        Origem = QStringLiteral("P");
    else if (v_origem == u"E" || v_origem == u"M" || v_origem == u"I" || v_origem == u"T")
        Origem = v_origem;

    const double almoxarifadoDoProcesso = processo.valor(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat();
    const db::Value almoxarifadoDaLinha = linhaDaPreEtiqueta(QStringLiteral("codigo_almoxarifado_producao"));
    if (almoxarifadoDoProcesso > 0) {
        codigo_almoxarifado = almoxarifadoDoProcesso;
    } else if (!almoxarifadoDaLinha.isNull()) {
        codigo_almoxarifado = almoxarifadoDaLinha.asFloat();
    } else if (Q_OrdemProducao->active() && !Q_OrdemProducao->isEmpty()) {
        // The warehouse of the order resolved for the previous box.
        codigo_almoxarifado = Q_OrdemProducao->fieldByName(QStringLiteral("codigo_almoxarifado")).asFloat();
    } else {
        // No order resolved since the start: the warehouse of the product's material.
        codigo_almoxarifado =
            shell::BuscaValorCampo(
                QStringLiteral("ZOLTA_MAT.MATERIAL"), QStringLiteral("CODIGO_ALMOXARIFADO"),
                QStringLiteral("CODIGO_MATERIAL"),
                shell::BuscaValorCampo(QStringLiteral("ZOLTA_VEN.PRODUTO"), QStringLiteral("CODIGO_MATERIAL"),
                                       QStringLiteral("CODIGO_PRODUTO"), db::Value(FCodigoProduto)))
                .asFloat();
    }
    producao = false;
    reprocessa = false;
    reimpressao = false;
    if (utiliza_rendimento.isNull()) {
        utiliza_rendimento = shell::ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
        if (utiliza_rendimento.isNull())
            utiliza_rendimento = db::Value(0);
    }
}

void TThreadLeitura::GravaCaixaAceita() {
    Q_Aux->close();
    Q_Aux->setSql(QStringLiteral(" select zolta_pcp.sq_lote_entrada.nextval id_lote_entrada from dual"));
    Q_Aux->open();
    vIdLoteEntrada = Q_Aux->fieldByName(QStringLiteral("id_lote_entrada")).asFloat();
    Q_Aux->close();

    const db::Value tipoProducao = parametrosAtuais.valor(QStringLiteral("producao"));
    v_especieMovimento = shell::BuscaValorCampo(QStringLiteral("ZOLTA_MAT.TIPO_MOVIMENTACAO"),
                                                QStringLiteral("CODIGO_ESPECIE"),
                                                QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), tipoProducao)
                             .asString();
    Monitoragem(QStringLiteral("Gerando Numero Caixa"));
    numero_caixa = records::GeraNumeroCaixa(vLinhaProducao);
    Monitoragem(QStringLiteral("Gerado Numero Caixa:") + numero_caixa);
    // A box is never stocked without its number: its label would draw another one, and stock and
    // label would disagree. The turn fails and the box is not kept.
    if (numero_caixa.isEmpty())
        throw std::runtime_error(QStringLiteral("Não foi possível gerar o número da caixa da linha %1")
                                     .arg(vLinhaProducao)
                                     .toStdString());

    const auto& detalhes = *Q_DetalhesProduto;
    const auto daOrdem = [&](const char* nome) { return detalhes.fieldByName(QLatin1String(nome)).value(); };
    auto& insere = *Q_InsereLoteEntrada;
    const auto param = [&](const char* nome) -> db::TParam& {
        return insere.paramByName(QLatin1String(nome));
    };
    const auto numeroOuNulo = [](const db::Value& valor) {
        return valor.isNull() ? db::Value() : db::Value(valor.asFloat());
    };
    // An empty text is stored as null, as the plant's server database does.
    const auto textoOuNulo = [](const QString& texto) {
        return texto.isEmpty() ? db::Value() : db::Value(texto);
    };
    param("id_lote_entrada").setAsFloat(vIdLoteEntrada);
    param("numero_caixa").setValue(textoOuNulo(numero_caixa));
    param("data_producao").setAsDateTime(data_producao.asDateTime());
    param("sequencial_produto").setAsFloat(common::textToNumber(FSequencialProduto));
    param("peso").setAsFloat(Peso_Gravar);
    param("tipo_movimento").setValue(numeroOuNulo(tipoProducao));
    param("especie_movimento").setValue(textoOuNulo(v_especieMovimento));
    param("data_validade").setValue(data_Validade);
    param("quantidade").setAsFloat(quantidadePecas());
    param("tara_total").setAsFloat(p_tara);
    param("reprocessamento").setAsInteger(reprocessa ? 1 : 0);
    param("reimpressao").setAsInteger(reimpressao ? 1 : 0);
    param("codigo_almoxarifado").setAsFloat(codigo_almoxarifado);
    param("tara_embalagem").setAsFloat(tara_embalagem);
    param("tara_caixa").setAsFloat(peso_embalagem_externa);
    param("data_etiqueta").setAsDateTime(shell::DataHoraServidor());
    param("id_idioma").setAsFloat(idioma_padrao);
    param("data_impressa").setValue(data_impressa);
    param("sexo").setValue(textoOuNulo(sexo));
    param("origem").setValue(textoOuNulo(Origem));
    param("nome_terminal").setAsString(nomeEstacao);
    param("id_tabela_pcp")
        .setAsFloat(Q_DetalhesProduto->paramByName(QStringLiteral("ORDEM_PRODUCAO")).value().asFloat());
    param("id_item_tabela_pcp")
        .setAsFloat(Q_DetalhesProduto->paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).value().asFloat());
    param("id_parametro_lote").setAsFloat(parametro_lote);
    param("id_linha_producao").setAsInteger(vLinhaProducao);
    param("codigo_sif").setValue(parametrosAtuais.valor(QStringLiteral("sif")));
    param("id_ordem_venda").setValue(numeroOuNulo(daOrdem("id_ordem_venda")));
    param("data_abate").setValue(data_abate);
    param("peso_padrao_real").setAsFloat(vPesoPadraoReal);
    param("id_processo").setAsFloat(vIdProcesso);
    insere.execSql();

    if (vEsteira != kAsuan)
        VerificaQuantidadeProduzida();

    records::TRegistroProducaoAutomatica registro = registroDaLeitura(vLinhaProducao, kCaixaGerada);
    registro.id_tabela_pcp = db::Value(numero_op);
    records::GravarProducaoAutomatica(*Q_Aux, *Q_InsereProducao_Automatica, registro);
}

records::TRegistroProducaoAutomatica TThreadLeitura::registroDoErro() const {
    records::TRegistroProducaoAutomatica registro = registroDaLeitura(linhaDoRegistro(), vERRO);
    if (!numero_op.isEmpty())
        registro.id_tabela_pcp = db::Value(numero_op);
    // A pre-label that was not found is not named.
    if (vERRO.startsWith(ERROR_0004.left(10)))
        registro.id_pre_etiqueta = db::Value();
    return registro;
}

double TThreadLeitura::GravaRegistroDoErro() {
    return records::GravarProducaoAutomatica(*Q_Aux, *Q_InsereProducao_Automatica, registroDoErro());
}

void TThreadLeitura::ConcluiCaixaRejeitada(double chaveDoErro) {
    if (vEsteira == kAsuan || vEsteira == kTorfresma)
        FStringAnterior = FRetorno;
    // An error label names its record: none while the record waits for the database.
    if (vImprimiEtiquetaErro == 1 && chaveDoErro > 0)
        ImpressaoErro(1, QString::number(static_cast<qint64>(chaveDoErro)), idioma_padrao);
    if (vEsteira == kTorfresma)
        ResponderEquipamento(QStringLiteral("400: ") + vERRO);
    Aguardando();
    ExecutaBotaoAtualizar();
}

} // namespace station
