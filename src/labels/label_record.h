#pragma once
// The label request: one plain record with everything a label generator needs to validate a box,
// record it, print its label(s) and tell the station what happened. The station fills it for every
// accepted box and every error label and hands a copy to the generator, which works on that copy.
//
// Copying the record copies its texts and values and keeps the same object references: the
// references (window objects and datasets) stay owned by the caller and must outlive the run.
// The slaughter-lot list is shared, not copied: the generator consumes it and drops its reference.

#include "db/value.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class QProgressBar;
class QStatusBar;
class QWidget;
class QTimer;

namespace db {
class TQuery;
}

namespace labels {

// One slaughter lot whose pieces went into the box.
struct TLoteAbate {
    db::Value idLoteAbate;
    db::Value quantidadePeca;
};

using TListaLoteAbate = QList<TLoteAbate>;

// Date-times are day counts since 1899-12-30 with the time as the fraction; extended-precision
// amounts are held as doubles.
struct TEtiqueta {
    QProgressBar* BarraProgressao = nullptr;
    QStatusBar* BarraStatus = nullptr;
    db::TQuery* Q_Rastreabilidade = nullptr;
    db::TQuery* Q_Resumo = nullptr;
    db::TQuery* Q_BuscaPallet = nullptr;
    db::TQuery* Q_SaldoProducao = nullptr;
    std::int32_t iteracaoEtiquetas = 0;
    bool geraLoteEntrada = false;
    bool geraProducaoAutomatica = false;
    bool validaTesteira = false;
    bool seta2ViaImpressa = false;
    db::Value idMotivoSegundaVia;
    bool validaPcPrdRastreabilidade = false;
    bool atualizaPrateleira = false;
    bool usaSpoolImpressora = false;
    bool imprimeTesteira = false;
    bool utilizaRendimento = false;
    bool OrdemProducaoGenerica = false;
    bool retornoValidacaoTesteira = false;
    std::int32_t qtdEtiquetas = 0;
    bool validaQtdMinima = false;
    std::int32_t qtdPcMinima = 0;
    bool validaQtdMaxima = false;
    std::int32_t qtdPcMaxima = 0;
    bool validaPesoMinimoMaximo = false;
    double pesoMinimo = 0;
    double pesoMaximo = 0;
    bool ImprimePallet = false;
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    QString PreEtiquetasLeitura;
    db::Value idLoteEntradaGerado;
    QString origemProcessoLinha;
    QString operacaoProcessoTela;
    double sequencialProduto = 0;
    QString codigoProduto;
    QString unidadeMedidaProduto;
    QString tipoPrateleira;
    QString portaImpressora;
    std::int32_t qtdPC = 0;
    bool validaTara = false;
    double tara = 0;
    double taraEmbalagem = 0;
    double taraCaixa = 0;
    bool validaPeso = false;
    double pesoLiquido = 0;
    double pesoBruto = 0;
    db::DateTime dataProducao;
    db::DateTime dataImpressa;
    bool validarDataValidade = false;
    db::DateTime dataValidade;
    db::Value dataAbate;
    db::Value dataCongelamento;
    db::Value sexo;
    std::int32_t producao = 0;
    std::int32_t reimpressao = 0;
    std::int32_t reprocessamento = 0;
    std::int32_t reclassificacao = 0;
    double tipoMovimento = 0;
    QString especieMovimento;
    QString numeroCaixa;
    QString codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    db::Value idLocalProducao;
    db::Value tipoEmbalagem;
    db::Value idOrdemVenda;
    db::Value idTabelaPcp;
    db::Value idItemTabelaPcp;
    db::Value idLoteAnteriorRep;
    QString cracha;
    db::Value idCarcacaPesagem;
    db::Value idLoteEntrada;
    std::int32_t banda = 0;
    double idLinhaProducao = 0;
    db::Value codigoEmpresa;
    bool validaIdiomaProduto = false;
    db::Value idIdioma;
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;
    bool imprimeCodigoFabricaCodBar = false;
    QString codigoFabricaCodBar;
    QString sqlFixaImpressao;
    db::Value codigoCliente;
    db::Value codigoProdutoSimilar;
    db::Value sequencialProdutoSimilar;
    db::Value idPallet;
    db::Value idGancheira;
    std::int16_t atualizaLoteAbate = 0;
    QString nomeTerminal;
    // Absent (null) and empty are different: only a present list is recorded.
    std::shared_ptr<TListaLoteAbate> listaLoteAbate;
    double pesoPadraoReal = 0;
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;
    QString agruparProcesso;
    QWidget* pnlConfirmaPesagem = nullptr;
    QTimer* TimerConfirmaPesagem = nullptr;
    double qtdeVara = 0;
    double idRecipienteIndustrial = 0;
    double taraTotalVara = 0;
    double pesoRecipiente = 0;
    db::TQuery* Q_EtiquetaInterna = nullptr;
    QString rastreabilidade;
    db::TQuery* Q_ParametrosAdicionais = nullptr;
    bool etiquetaInterna = false;
    bool atualizarQuantidadeEtiquetasInternasImpressas = false;
    QString dataBaseName;
    bool setaImpressaoClassificacaoFinalRastreabilidade = false;
    QString codigoBarrasEtiquetaInterna;
    db::Value idRecepcaoOrigem;
    db::Value idRastreioOrigem;
    bool etiquetaRetornoMateriaPrima = false;
    double pesoRetornoMateriaPrima = 0;
    double qtdeEtiquetaRetorno = 0;
};

// "ISENTO" in any letter case: the box is exempt from numbering.
bool caixaIsenta(const QString& numeroCaixa);

// A label count of 0 or less produces one label.
std::int32_t quantidadeEfetiva(std::int32_t qtdEtiquetas);

// A secondary layout is used only when the whole part of its id is positive (0.7 means none).
bool temLayoutSecundario(double idLayoutImpressaoSecundaria);

} // namespace labels
