// Tare, piece and weight rules of a box: the tare from its packaging, order item and product, the
// piece window, the net weight against the standard weight or the weight window, and the pieces
// still available from the raw material that entered the order.
#include "common/conventions.h"
#include "station/error_codes.h"
#include "station/reading_thread.h"

namespace station {

namespace {

double valor(const db::TQuery& consulta, const char* nome) {
    return consulta.fieldByName(QLatin1String(nome)).asFloat();
}

} // namespace

double emQuilos(double peso) {
    return common::roundHalfAwayFromZero(peso, kCasasPeso);
}

void TThreadLeitura::CalculaTara() {
    p_tara = 0;
    p_pesoCarretilha = 0;
    p_pesoGancheira = 0;
    peso_embalagem_externa = 0;
    tara_embalagem = 0;
    peso_embalagem_agregado = 0;
    taraAgregada = 0;
    Q_Tara->close();
    const auto& detalhes = *Q_DetalhesProduto;
    if (!detalhes.active() || detalhes.isEmpty())
        return;

    auto& tara = *Q_Tara;
    // A reading without pieces weighs no individual wraps.
    tara.paramByName(QStringLiteral("p_qtd_pc")).setAsFloat(quantidadePecas());
    tara.paramByName(QStringLiteral("codigo_produto"))
        .setAsString(detalhes.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
    tara.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
        .setAsFloat(Q_OrdemProducao->fieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat());
    tara.open();
    if (tara.isEmpty())
        return;

    vUtilizaEmbalagemPlastica = valor(tara, "utiliza_embalagem_plastica");
    peso_embalagem_externa = valor(tara, "PESO_EMBALAGEM");
    tara_embalagem = valor(tara, "tara_embalagem");

    // Plastic wrapping replaces part of the outer packaging's weight.
    double deducao = 0;
    if (vUtilizaEmbalagemPlastica == 1) {
        peso_embalagem_agregado = valor(tara, "peso_embalagem_plastica");
        taraAgregada = peso_embalagem_externa;
        deducao = peso_embalagem_externa - peso_embalagem_agregado;
    }
    const double taraDoItem = valor(tara, "tara_embalagem_prg");
    p_tara = (taraDoItem > 0 ? taraDoItem : valor(tara, "TARA_TOTAL")) - deducao;

    // Products hung on reel and hook.
    if (detalhes.fieldByName(QStringLiteral("tipo_classificacao")).asString() == u"CCO") {
        const double carretilhaDoProduto = valor(detalhes, "tara_carretilha");
        p_pesoCarretilha = carretilhaDoProduto > 0
                               ? carretilhaDoProduto
                               : parametrosAtuais.valor(QStringLiteral("tara_carretilha")).asFloat();
        if (valor(detalhes, "utiliza_gancheira") == 1) {
            const double gancheiraDoProduto = valor(detalhes, "tara_gancheira");
            p_pesoGancheira = gancheiraDoProduto > 0
                                  ? gancheiraDoProduto
                                  : parametrosAtuais.valor(QStringLiteral("tara_gancheira")).asFloat();
        }
    }
    p_tara += p_pesoCarretilha + p_pesoGancheira;
}

void TThreadLeitura::VerificaPecasEPeso() {
    const double pecas = quantidadePecas();
    if (vERRO.isEmpty() && pecas < peca_minima)
        vERRO = ERROR_0011;
    if (vERRO.isEmpty() && pecas > peca_maxima)
        vERRO = ERROR_0012;
    if (!vERRO.isEmpty())
        return;

    // Grams less a tare in kilograms: the difference, like the limits, is rounded past the last
    // meaningful decimal, so that a net weight equal to a limit compares as equal.
    Peso_Gravar = emQuilos(Peso_Gravar - p_tara);
    const auto& detalhes = *Q_DetalhesProduto;
    const bool pesoPadrao = valor(detalhes, "permite_peso_padrao") == 1 &&
                            detalhes.fieldByName(QStringLiteral("tipo_peso_padrao")).asString() == u"V";
    if (pesoPadrao) {
        // Stored and labelled with its standard weight; the real net weight is kept beside it.
        vPesoPadraoReal = Peso_Gravar;
        const double pesoLiquido = valor(detalhes, "peso_liquido");
        pesopadraoMinimo = emQuilos(pesoLiquido - valor(detalhes, "variacao_peso_padrao_minimo"));
        pesopadraoMaximo = emQuilos(pesoLiquido + valor(detalhes, "variacao_peso_padrao_maximo"));
        if (pesopadraoMinimo <= Peso_Gravar && Peso_Gravar <= pesopadraoMaximo)
            Peso_Gravar = pesoLiquido;
        else
            vERRO = ERROR_0015;
    } else if (Peso_Gravar < emQuilos(peso_minimo)) {
        vERRO = ERROR_0008;
    } else if (Peso_Gravar > emQuilos(peso_maximo)) {
        vERRO = ERROR_0009;
    }
}

void TThreadLeitura::VerificaSaldoPecas() {
    const QString codigo = FCodigoProduto.trimmed();
    if (codigo.isEmpty() || !utilizaControlePC)
        return;
    auto& saldo = *Q_ValidarEtiqueta;
    saldo.close();
    saldo.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(codigo);
    saldo.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP"))
        .setAsFloat(Q_DetalhesProduto->fieldByName(QStringLiteral("id_item_tabela_pcp")).asFloat());
    saldo.open();
    const double restante = saldo.isEmpty() ? 0 : valor(saldo, "QUANTIDADE_PC_RESTANTE");
    saldo.close();
    if (quantidadePecas() > restante)
        vERRO = ERROR_0017;
}

} // namespace station
