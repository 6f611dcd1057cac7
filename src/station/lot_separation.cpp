// Separation lots and samples: a destination can ask that the boxes of a product be grouped, per
// production date, into lots of a limited weight, and that some boxes of every lot (the first, the
// last, boxes spread over the lot) be pulled from the line as samples. A sample leaves the cycle
// rejected, with its pre-label marked, and gets no stock entry. A destination can also make the lot
// the production order's own: an order is then refused weight beyond its lot, and a new order of the
// line waits until the one already started is finished.
#include "common/conventions.h"
#include "module/database_services.h"
#include "station/error_codes.h"
#include "station/lot_separation_queries.h"
#include "station/reading_thread.h"

#include <cmath>

namespace station {

namespace {

double valor(const db::TQuery& consulta, const char* nome) {
    return consulta.fieldByName(QLatin1String(nome)).asFloat();
}

int inteiro(const db::TQuery& consulta, const char* nome) {
    return static_cast<int>(consulta.fieldByName(QLatin1String(nome)).asInteger());
}

// The lot and sample rules of the box's destination (Q_DestinoOP).
struct RegrasDoDestino {
    double idDestino = 0;
    double limiteKg = 0;           // the lot's weight limit
    double pausaDias = 0;          // a pause longer than this starts a new lot
    double quantidadeProduzir = 0; // the order item's quantity, kg
    bool lotePorOrdem = false;
    bool coletaAmostras = false;
    bool coletaEspalhada = false;
    // Samples planned per lot: the first box, the last box, and the spread ones.
    int primeira = 0, ultima = 0, espalhadas = 0;

    int amostrasPlanejadas() const { return primeira + ultima + espalhadas; }
};

RegrasDoDestino regrasDe(const db::TQuery& destino) {
    RegrasDoDestino regras;
    regras.idDestino = valor(destino, "ID_DESTINO_ABATE");
    regras.limiteKg = valor(destino, "QTDE_MAXIMA_KG_LOTE");
    regras.pausaDias = valor(destino, "TEMPO_PARADA_LOTE");
    regras.quantidadeProduzir = valor(destino, "QUANTIDADE_PRODUZIR");
    regras.lotePorOrdem = valor(destino, "CONTROLE_LOTE_POR_OP") == 1;
    regras.coletaAmostras = valor(destino, "UTILIZA_COLETA_LOTE") == 1;
    regras.coletaEspalhada = valor(destino, "COLETA_ALEATORIA_CAIXA_LOTE") == 1;
    regras.primeira = inteiro(destino, "COLETA_PRIMEIRA_CAIXA_LOTE");
    regras.ultima = inteiro(destino, "COLETA_ULTIMA_CAIXA_LOTE");
    regras.espalhadas = inteiro(destino, "QTDE_CAIXA_COLETA_LOTE");
    return regras;
}

// A lot as Q_LoteSeparacao reads it; all zeros when there is none.
struct Lote {
    double id = 0;
    double limiteKg = 0;
    double pesoProduzido = 0;
    int totalAmostras = 0;
};

Lote loteDe(const db::TQuery& lotes) {
    if (lotes.isEmpty())
        return {};
    return {valor(lotes, "ID_LOTE_SEPARACAO"), valor(lotes, "PESO_LIMITE_LOTE"),
            valor(lotes, "PESO_PRODUZIDO"), inteiro(lotes, "TOTAL_AMOSTRAS")};
}

// The boxes of the current lot, as the first row of Q_PreEtiqueta gives them; all zeros without one.
struct CaixasDoLote {
    double pesoLiquido = 0;
    int ultimaSequencia = 0;
    int amostrasTiradas = 0; // pulled by the station
    double media = 0;        // the average box
    db::Value ultimaPesagem; // when the newest box was weighed
};

CaixasDoLote caixasDe(const db::TQuery& preEtiquetas) {
    if (preEtiquetas.isEmpty())
        return {};
    return {valor(preEtiquetas, "TOTAL_PESO_LIQUIDO"), inteiro(preEtiquetas, "ULTIMA_SEQUENCIA"),
            inteiro(preEtiquetas, "TOTAL_AMOSTRA_AUTOMATICA"), valor(preEtiquetas, "MEDIA_PESO_LIQUIDO"),
            preEtiquetas.fieldByName(QStringLiteral("ULTIMA_PESAGEM")).value()};
}

// Lot weights are sums of many boxes read back from the database: like a box's own weight they are
// compared at the gram's millionth, so that the binary remainders of the sums decide nothing.
int comparar(double a, double b) {
    const double x = emQuilos(a);
    const double y = emQuilos(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Spread samples divide the lot's limit into equal steps (whole kg, halves to even): the station
// pulls its k-th spread sample once the lot has produced k steps. The first and the last box sit at
// the ends, so the steps are the planned samples less one. A destination whose only sample is one
// spread sample has one step, the whole lot; one that plans no spread sample pulls none this way.
bool amostraEspalhada(const RegrasDoDestino& regras, const Lote& lote, int amostrasTiradas) {
    int passos = regras.amostrasPlanejadas() - 1;
    if (passos < 1)
        passos = regras.espalhadas;
    if (passos < 1)
        return false;
    const double passo = common::roundHalfEven(lote.limiteKg / passos);
    const int k = amostrasTiradas - regras.primeira + 1;
    const double limiar = k > 1 ? k * passo : passo;
    return common::roundHalfEven(emQuilos(lote.pesoProduzido)) >= limiar;
}

} // namespace

void TThreadLeitura::SeparacaoLote() {
    const double ordem = Q_DetalhesProduto->paramByName(QStringLiteral("ORDEM_PRODUCAO")).value().asFloat();
    const double produto = common::textToNumber(FSequencialProduto);
    const db::DateTime dia = data_producao.asDateTime();

    // The destination of the box's order and product; without lot separation nothing is written.
    auto& destino = *Q_DestinoOP;
    destino.close();
    destino.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(ordem);
    destino.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(produto);
    destino.open();
    const bool separaLotes = !destino.isEmpty() && valor(destino, "UTILIZA_SEPARACAO_LOTE") == 1;
    const RegrasDoDestino regras = separaLotes ? regrasDe(destino) : RegrasDoDestino{};
    destino.close();
    if (!separaLotes)
        return;
    // Stations weighing the product on the same date take turns from here to their commit: the
    // current lot, its positions and its weight are read and written by one at a time.
    shell::Data_Base().lockUntilCommit(QStringLiteral("zolta_pcp.lote_separacao:%1:%2")
                                           .arg(static_cast<qint64>(produto))
                                           .arg(static_cast<qint64>(std::floor(dia.days))));

    // The current lot: with a lot per order, the lot of the order's newest box, while it is a lot of
    // this date; otherwise the product's newest lot of the date, which every order of the product
    // weighs into. Then the samples marked in it and its boxes.
    auto& lotes = *Q_LoteSeparacao;
    lotes.close();
    lotes.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(produto);
    lotes.paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(0);
    lotes.paramByName(QStringLiteral("DATA_PRODUCAO")).setAsDateTime(dia);
    Lote lote;
    if (regras.lotePorOrdem) {
        const double loteDaOrdem = LoteDaOrdem(ordem, produto);
        if (loteDaOrdem != 0) {
            lotes.paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(loteDaOrdem);
            lotes.open();
            if (!lotes.isEmpty() &&
                lotes.fieldByName(QStringLiteral("DATA_LOTE")).asDateTime().days == dia.days)
                lote = loteDe(lotes);
        }
    } else {
        lotes.open();
        lote = loteDe(lotes);
    }

    auto& amostras = *Q_PreEtiquetaQtdAmostra;
    amostras.close();
    amostras.paramByName(QStringLiteral("id_lote_separacao")).setAsFloat(lote.id);
    amostras.open();
    const int amostrasDoLote = amostras.isEmpty() ? 0 : inteiro(amostras, "qtd_amostras");
    amostras.close();

    auto& preEtiquetas = *Q_PreEtiqueta;
    preEtiquetas.close();
    preEtiquetas.paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(lote.id);
    preEtiquetas.open();
    preEtiquetas.first();
    const CaixasDoLote caixas = caixasDe(preEtiquetas);
    preEtiquetas.close();

    // A lot of the order: no weight beyond it, and no start while another order still misses some.
    if (regras.lotePorOrdem) {
        if (lote.id != 0 && comparar(caixas.pesoLiquido + Peso_Gravar, regras.quantidadeProduzir) > 0)
            vERRO = ERROR_0021;
        if (vERRO.isEmpty())
            VerificaOrdensDaLinha(regras.idDestino, ordem, produto, caixas.media);
        if (!vERRO.isEmpty())
            return;
    }

    // The box opens a new lot when there is none, when the current one is full and its samples are
    // taken (a destination that takes no samples has none to wait for: its lots would never end), or
    // after a pause of the line (a destination without a pause time never starts a lot for a pause).
    const db::DateTime agora = shell::DataHoraServidor();
    const bool amostrasCompletas = !regras.coletaAmostras || lote.totalAmostras == amostrasDoLote;
    const bool lotePronto =
        comparar(caixas.pesoLiquido + Peso_Gravar, lote.limiteKg) > 0 && amostrasCompletas;
    const bool pausa = regras.pausaDias > 0 && !caixas.ultimaPesagem.isNull() &&
                       agora.days - caixas.ultimaPesagem.asDateTime().days > regras.pausaDias;
    int posicao = 1;
    int amostrasTiradas = 0;
    if (lote.id == 0 || lotePronto || pausa) {
        const double novoLote = AbreLoteSeparacao(
            lote.id, produto, regras.lotePorOrdem ? regras.quantidadeProduzir : regras.limiteKg,
            regras.amostrasPlanejadas());
        lotes.close();
        lotes.paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(novoLote);
        lotes.open();
        lote = loteDe(lotes);
    } else {
        posicao = caixas.ultimaSequencia + 1;
        amostrasTiradas = caixas.amostrasTiradas;
        // Closed once another average box would not fit; it still takes boxes until its samples are in.
        const bool semEspaco = comparar(caixas.pesoLiquido + Peso_Gravar + caixas.media, lote.limiteKg) > 0;
        Q_Aux->close();
        Q_Aux->setSql(QStringLiteral(" UPDATE ZOLTA_PCP.LOTE_SEPARACAO "));
        Q_Aux->addSql(QStringLiteral("    SET PESO_PRODUZIDO = :PESO_PRODUZIDO"));
        Q_Aux->addSql(QStringLiteral("      , SITUACAO       = :SITUACAO"));
        Q_Aux->addSql(QStringLiteral("  WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO "));
        Q_Aux->paramByName(QStringLiteral("PESO_PRODUZIDO"))
            .setAsFloat(emQuilos(lote.pesoProduzido + Peso_Gravar));
        Q_Aux->paramByName(QStringLiteral("SITUACAO"))
            .setAsString(semEspaco ? QStringLiteral("F") : QStringLiteral("A"));
        Q_Aux->paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(lote.id);
        Q_Aux->execSql();
    }
    lotes.close();

    // The pre-label keeps the sample marks an earlier weighing into a lot of the day left on it
    // (nothing when it is weighed for the first time). A pre-label weighed again (a box rejected
    // after its lot was written, read once more) leaves the lot it counted in: a lot weighs what its
    // boxes weigh.
    const double preEtiqueta = common::textToNumber(FNumeroCaixa);
    Q_Aux->close();
    Q_Aux->setSql(sql::Q_PesagemAnterior());
    Q_Aux->paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(preEtiqueta);
    Q_Aux->open();
    const bool pesadaAntes = !Q_Aux->isEmpty();
    const bool pesadaNoDia =
        pesadaAntes && Q_Aux->fieldByName(QStringLiteral("data_lote")).asDateTime().days == dia.days;
    const auto anterior = [&](const char* coluna) {
        return pesadaNoDia ? Q_Aux->fieldByName(QLatin1String(coluna)).value() : db::Value();
    };
    db::Value amostraAutomatica = anterior("amostra_automatica");
    db::Value dataSeparacao = anterior("data_separacao_amostra");
    db::Value usuarioSeparacao = anterior("user_separacao_amostra");
    const double loteAnterior = pesadaAntes ? valor(*Q_Aux, "id_lote_separacao") : 0;
    const double pesoAnterior = pesadaAntes ? valor(*Q_Aux, "peso_liquido") : 0;
    Q_Aux->close();
    if (loteAnterior != 0 && pesoAnterior != 0) {
        Q_Aux->setSql(QStringLiteral(" UPDATE ZOLTA_PCP.LOTE_SEPARACAO "));
        Q_Aux->addSql(QStringLiteral("    SET PESO_PRODUZIDO = PESO_PRODUZIDO - :PESO_ANTERIOR"));
        Q_Aux->addSql(QStringLiteral("  WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO "));
        Q_Aux->paramByName(QStringLiteral("PESO_ANTERIOR")).setAsFloat(emQuilos(pesoAnterior));
        Q_Aux->paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(loteAnterior);
        Q_Aux->execSql();
    }

    // Samples. The last box is the one that makes the lot's limit exactly, or the order's quantity.
    const bool limiteExato = comparar(lote.pesoProduzido + caixas.media, lote.limiteKg) == 0;
    const bool ordemCompleta = comparar(lote.pesoProduzido + caixas.media, regras.quantidadeProduzir) >= 0;
    bool amostra = false;
    if (regras.coletaAmostras) {
        if (regras.primeira == 1 && posicao == 1)
            amostra = true;
        else if (regras.ultima == 1 && (limiteExato || ordemCompleta))
            amostra = true;
        else if (!regras.coletaEspalhada)
            vERRO = ERROR_0018;
        else
            amostra = amostraEspalhada(regras, lote, amostrasTiradas);
    }
    if (amostra) {
        amostraAutomatica = db::Value(1);
        dataSeparacao = db::Value(agora);
        usuarioSeparacao = db::Value(shell::UsuarioBanco());
        vERRO = ERROR_0020;
    }
    // The box that ends the weighing of the order's lot: the samples counted before it are all the
    // lot plans, or it makes the order's quantity.
    const bool ultimaEtiqueta = amostrasDoLote == lote.totalAmostras || ordemCompleta;

    auto& altera = *Q_AlteraPreEtiqueta;
    const auto param = [&](const char* nome) -> db::TParam& {
        return altera.paramByName(QLatin1String(nome));
    };
    param("PESO_LIQUIDO").setAsFloat(Peso_Gravar);
    param("TARA").setAsFloat(p_tara);
    param("PECAS").setAsFloat(quantidadePecas());
    param("ID_LOTE_SEPARACAO").setAsFloat(lote.id);
    param("DATA_CRIACAO").setAsDateTime(agora);
    param("SEQUENCIA_ETIQUETA").setAsInteger(posicao);
    param("AMOSTRA").setAsString(amostra ? QStringLiteral("S") : QStringLiteral("N"));
    param("AMOSTRA_AUTOMATICA").setValue(amostraAutomatica);
    param("USER_SEPARACAO_AMOSTRA").setValue(usuarioSeparacao);
    param("DATA_SEPARACAO_AMOSTRA").setValue(dataSeparacao);
    param("ULTIMA_ETIQUETA_LOTE").setAsInteger(ultimaEtiqueta ? 1 : 0);
    param("ID_TABELA_PCP").setAsFloat(ordem);
    param("ID_PRE_ETIQUETA").setAsFloat(preEtiqueta);
    altera.execSql();
}

double TThreadLeitura::LoteDaOrdem(double ordem, double produto) {
    Q_Aux->close();
    Q_Aux->setSql(sql::Q_LoteDaOrdem());
    Q_Aux->paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(ordem);
    Q_Aux->paramByName(QStringLiteral("sequencial_produto")).setAsFloat(produto);
    Q_Aux->open();
    const double lote = Q_Aux->isEmpty() ? 0 : valor(*Q_Aux, "id_lote_separacao");
    Q_Aux->close();
    return lote;
}

void TThreadLeitura::VerificaOrdensDaLinha(double idDestino, double ordem, double produto, double media) {
    auto& ordens = *Q_BuscaOPAtiva;
    ordens.close();
    ordens.paramByName(QStringLiteral("id_destino_abate")).setAsFloat(idDestino);
    ordens.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(vLinhaProducao);
    ordens.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(produto);
    ordens.paramByName(QStringLiteral("data_producao")).setAsDateTime(data_producao.asDateTime());
    ordens.open();
    // The box's own order: what it still misses must take the box.
    if (ordens.locate(QStringLiteral("ID_TABELA_PCP"), db::Value(ordem)) &&
        comparar(valor(ordens, "RESTANTE"), Peso_Gravar) < 0)
        vERRO = ERROR_0021;
    // Another order already started that still misses more than an average box is finished first.
    for (ordens.first(); vERRO.isEmpty() && !ordens.eof(); ordens.next()) {
        const double restante = valor(ordens, "RESTANTE");
        if (comparar(restante, media) > 0 && comparar(valor(ordens, "peso_liquido"), 0) > 0 &&
            valor(ordens, "ID_TABELA_PCP") != ordem)
            vERRO = ERROR_0022_ConcluirOrdem(ordens.fieldByName(QStringLiteral("ID_TABELA_PCP")).asString(),
                                             emQuilos(restante));
    }
    ordens.close();
}

double TThreadLeitura::AbreLoteSeparacao(double loteAtual, double produto, double limiteKg, int amostras) {
    // The date's next lot number and the lot's row are one block: two stations weighing the same
    // day cannot give a number twice, and a failure leaves the current lot as it was.
    double novoLote = 0;
    shell::Data_Base().runBlock([&] {
        // Lot numbers run through the date across products: one opening of the date at a time.
        shell::Data_Base().lockUntilCommit(
            QStringLiteral("zolta_pcp.lote_separacao:%1")
                .arg(static_cast<qint64>(std::floor(data_producao.asDateTime().days))));
        Q_Aux->close();
        Q_Aux->setSql(QStringLiteral(" UPDATE ZOLTA_PCP.LOTE_SEPARACAO SET SITUACAO = 'F'"));
        Q_Aux->addSql(QStringLiteral("  WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO "));
        Q_Aux->paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setAsFloat(loteAtual);
        Q_Aux->execSql();

        Q_Aux->setSql(
            QStringLiteral(" select max(l.sequencia_lote) sequencia_lote from zolta_pcp.lote_separacao l "
                           "where l.data_lote = :data_lote"));
        Q_Aux->paramByName(QStringLiteral("data_lote")).setAsDateTime(data_producao.asDateTime());
        Q_Aux->open();
        const std::int64_t sequencia =
            Q_Aux->isEmpty() ? 0 : Q_Aux->fieldByName(QStringLiteral("sequencia_lote")).asInteger();
        Q_Aux->close();

        novoLote = shell::ProximoSequencial(QStringLiteral("ZOLTA_PCP.SQ_LOTE_SEPARACAO"));
        auto& insere = *Q_InsereLoteSeparacao;
        const auto param = [&](const char* nome) -> db::TParam& {
            return insere.paramByName(QLatin1String(nome));
        };
        param("SITUACAO").setAsString(QStringLiteral("A"));
        param("ID_LOTE_SEPARACAO").setAsFloat(novoLote);
        param("CODIGO_EMPRESA").setValue(vEmpresaPreEtiqueta);
        param("DATA_LOTE").setAsDateTime(data_producao.asDateTime());
        param("SEQUENCIAL_PRODUTO").setAsFloat(produto);
        param("SEQUENCIA_LOTE").setAsInteger(sequencia + 1);
        param("PESO_LIMITE_LOTE").setAsFloat(limiteKg);
        param("PESO_PRODUZIDO").setAsFloat(Peso_Gravar);
        param("TOTAL_AMOSTRAS").setAsInteger(amostras);
        insere.execSql();
    });
    return novoLote;
}

} // namespace station
