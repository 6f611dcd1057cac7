// The labels the station asks for: the box label of an accepted box and the error label of a
// rejected one. Each fills a label request, starts a label generator and waits until its run has
// ended, so the next box is read only after this one's label is out.
#include "common/conventions.h"
#include "db/errors.h"
#include "labels/label_generator.h"
#include "module/database_services.h"
#include "records/production_records.h"
#include "station/error_codes.h"
#include "station/pending_labels.h"
#include "station/reading_thread.h"

#include <chrono>
#include <stdexcept>

namespace station {

namespace {

constexpr std::chrono::milliseconds kPassoEsperaGerador{10};
constexpr double kIdiomaEtiquetaErro = 14;

double tresCasas(double valor) {
    return common::roundHalfAwayFromZero(valor, 3);
}

// Waits for the end of a label run; a stop of the station ends the wait and asks the run to end
// (it then shows no more messages, so the window's close never waits on an operator).
void aguardarGerador(labels::TConclusaoGeracao& conclusao, const TThreadLeitura& thread) {
    bool terminou = false;
    while (!terminou) {
        if (thread.terminacaoSolicitada()) {
            conclusao.solicitarTermino();
            return;
        }
        terminou = conclusao.aguardarTermino(kPassoEsperaGerador);
    }
}

} // namespace

double TThreadLeitura::BuscaLayoutEtiqueta() {
    const bool detalhesAbertos = Q_DetalhesProduto->active() && !Q_DetalhesProduto->isEmpty();
    const auto daOrdem = [&](const char* coluna) {
        return detalhesAbertos ? Q_DetalhesProduto->fieldByName(QLatin1String(coluna)).value() : db::Value();
    };
    Q_Layout_Ordem->close();
    if (Operacao != u"RE") {
        const bool reprocesso =
            parametrosAtuais.valor(QStringLiteral("informar_layout_reprocesso")).asFloat() == 1 &&
            Operacao == u"RP";
        Q_Layout_Ordem->paramByName(QStringLiteral("layout_reprocesso"))
            .setAsString(reprocesso ? QStringLiteral("S") : QStringLiteral("N"));
        Q_Layout_Ordem->paramByName(QStringLiteral("codigo_produto")).setValue(daOrdem("CODIGO_PRODUTO"));
        Q_Layout_Ordem->paramByName(QStringLiteral("id_tabela_pcp")).setValue(daOrdem("id_tabela_pcp"));
        Q_Layout_Ordem->open();
    }
    if (Q_Layout_Ordem->isEmpty()) {
        Q_Layout->close();
        Q_Layout->paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(daOrdem("CODIGO_PRODUTO"));
        Q_Layout->open();
        if (Q_Layout->isEmpty() || Q_Layout->fieldByName(QStringLiteral("Ativo")).asFloat() == 0)
            return 0;
        return Q_Layout->fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
    }
    return Q_Layout_Ordem->fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat();
}

labels::TEtiqueta TThreadLeitura::MontaEtiquetaCaixa(int quantidade, const QString& numero) {
    labels::TEtiqueta etq;
    etq.imprimeTesteira = true;
    etq.qtdEtiquetas = quantidade;
    etq.numeroCaixa = numero;
    etq.imprimeCodigoFabricaCodBar = parametrosAtuais.valor(QStringLiteral("imprime_empresa")).asFloat() == 1;
    etq.codigoFabricaCodBar = linhaDaPreEtiqueta(QStringLiteral("codigo_fabrica")).asString();
    etq.dataProducao = data_producao.asDateTime();
    etq.dataImpressa = p_data;
    etq.OrdemProducaoGenerica = generica == 0;
    etq.utilizaRendimento = utiliza_rendimento.asFloat() == 1;
    etq.origemProcessoLinha = v_origem;
    etq.operacaoProcessoTela = Operacao;
    etq.numeroLote = common::textToNumber(numero_lote, 0, common::formatSettings());
    validaPesoMinimoMaximo = false;
    etq.pesoLiquido = Peso_Gravar;
    etq.pesoPadraoReal = vPesoPadraoReal;
    etq.pesoBruto = Peso_Gravar + taraAgregada;

    const auto& detalhes = *Q_DetalhesProduto;
    const auto coluna = [&](const char* nome) { return detalhes.fieldByName(QLatin1String(nome)).value(); };
    const auto colunaSeHouver = [&](const char* nome) {
        const auto campo = detalhes.findField(QLatin1String(nome));
        return campo ? campo->value() : db::Value();
    };
    etq.qtdPcMinima = static_cast<std::int32_t>(coluna("qtd_minima_pecas").asInteger());
    etq.qtdPcMaxima = static_cast<std::int32_t>(coluna("qtd_maxima_pecas").asInteger());
    etq.unidadeMedidaProduto = coluna("tipo_unidade_medida").asString();
    etq.idIdioma = db::Value(idioma_padrao);
    etq.idLayoutImpressao = BuscaLayoutEtiqueta();
    etq.portaImpressora = parametrosProducao.valor(QStringLiteral("PORTA_IMPRESSORA_1")).asString();
    etq.pesoMinimo = peso_minimo;
    etq.pesoMaximo = peso_maximo;
    etq.codigoSif = parametrosAtuais.valor(QStringLiteral("sif")).asString();
    etq.idParametroLote = parametro_lote;
    etq.tipoEmbalagem = db::Value(1);

    // Movement: reprocessing and reclassification lots move stock under their own species.
    etq.tipoMovimento = tipo_movimento;
    const QString especieReprocesso = QStringLiteral("REP"), especieReclassificacao = QStringLiteral("RCL");
    if (operacao_lote == u"RP") {
        etq.especieMovimento = especieReprocesso;
        if (const db::Value tipo = parametrosAtuais.valor(QStringLiteral("REPROCESSAMENTO")); !tipo.isNull())
            etq.tipoMovimento = tipo.asFloat();
    } else if (operacao_lote == u"RC") {
        etq.especieMovimento = especieReclassificacao;
        if (const db::Value tipo = parametrosAtuais.valor(QStringLiteral("RECLASSIFICACAO")); !tipo.isNull())
            etq.tipoMovimento = tipo.asFloat();
    } else {
        etq.especieMovimento = v_especieMovimento;
    }

    // The label's tare leaves out the reel and the hanger and puts back the packaging that
    // plastic wrapping replaced.
    double tara = tresCasas(tresCasas(p_tara) - tresCasas(p_pesoCarretilha));
    tara = tresCasas(tara - tresCasas(p_pesoGancheira));
    tara = tresCasas(tara - tresCasas(peso_embalagem_agregado));
    etq.tara = tara + tresCasas(taraAgregada);
    etq.taraEmbalagem = tara_embalagem;
    etq.taraCaixa = peso_embalagem_externa;
    etq.idLinhaProducao = vLinhaProducao;
    etq.dataValidade = data_Validade.asDateTime();

    const bool comDadosDoAnimal = Operacao != u"RE" && Origem != u"T";
    if (comDadosDoAnimal) {
        if (const db::Value abate = coluna("data_abate"); !abate.isNull())
            etq.dataAbate = abate;
        if (const double dias = coluna("dias_congelamento").asFloat(); dias > 0)
            etq.dataCongelamento = db::Value(db::DateTime{p_data.days + dias});
        etq.sexo = db::Value(coluna("sexo").asString());
    }
    etq.idOrdemVenda = colunaSeHouver("ID_ORDEM_VENDA");
    etq.idTabelaPcp = colunaSeHouver("ID_TABELA_PCP");
    etq.idItemTabelaPcp = colunaSeHouver("ID_ITEM_TABELA_PCP");
    etq.sequencialProduto = coluna("sequencial_produto").asFloat();
    etq.codigoProduto = coluna("codigo_produto").asString();
    etq.validaPcPrdRastreabilidade = utilizaControlePC;
    etq.nomeTerminal = nomeEstacao;
    etq.idProcesso = processo.valor(QStringLiteral("ID_PROCESSO")).asFloat();
    etq.agruparProcesso = processo.valor(QStringLiteral("AGRUPAR")).asString();
    etq.utilizaProcessoProducao = processo.valor(QStringLiteral("POSSUI_PROCESSO_IRMAO")).asFloat() > 1;
    // The pieces of the box travel with the label too, so a layout can print them.
    etq.qtdPC = static_cast<std::int32_t>(quantidadePecas());

    return etq;
}

void TThreadLeitura::PreparaEtiquetaCaixa(int quantidade, const QString& numero) {
    if (FCodigoProduto.trimmed().isEmpty())
        return;
    // Each in its own savepoint: a request that cannot be built, or a pending row that cannot be
    // kept (a plant database without the table), leaves the box as it is.
    try {
        shell::Data_Base().runBlock([&] { m_etiquetaCaixa = MontaEtiquetaCaixa(quantidade, numero); });
    } catch (const db::DatabaseUnavailableError&) {
        throw;
    } catch (const std::exception& erro) {
        m_etiquetaCaixa.reset();
        m_falhaEtiquetaCaixa = QString::fromUtf8(erro.what());
        return;
    }
    try {
        shell::Data_Base().runBlock([&] {
            GravarEtiquetaPendente(shell::Data_Base(), vIdLoteEntrada, *m_etiquetaCaixa, vLinhaProducao,
                                   nomeEstacao);
        });
        m_etiquetaPendenteGravada = true;
    } catch (const db::DatabaseUnavailableError&) {
        throw;
    } catch (const std::exception& erro) {
        Alertar(QStringLiteral("Etiqueta da caixa %1 não registrada como pendente: %2")
                    .arg(numero, QString::fromUtf8(erro.what())));
    }
}

void TThreadLeitura::GeraEtiquetaCaixa(int /*quantidade*/, const QString& /*numero*/) {
    if (FCodigoProduto.trimmed().isEmpty())
        return;
    try {
        // The request was built, and kept as the box's pending label, with the box.
        if (!m_etiquetaCaixa)
            throw std::runtime_error(m_falhaEtiquetaCaixa.toStdString());
        Monitoragem(QStringLiteral("Inicio TGeraEtiquetaTesteira.CriarEtq(etq)"));
        std::shared_ptr<labels::TConclusaoGeracao> conclusao;
        try {
            conclusao = labels::TGeraEtiquetaTesteira::CriarEtq(*m_etiquetaCaixa, false,
                                                                labels::TAvisosGeracao::SemEspera);
        } catch (const std::exception& erro) {
            Monitoragem(QStringLiteral("Falha ao iniciar a etiqueta da caixa: ") +
                        QString::fromUtf8(erro.what()));
        }
        Monitoragem(QStringLiteral("Fim TGeraEtiquetaTesteira.CriarEtq(etq)"));
        // A run that did not start leaves nothing to wait for: the label failed.
        if (!conclusao)
            throw std::runtime_error("no label generator to wait for");
        aguardarGerador(*conclusao, *this);
        if (m_etiquetaPendenteGravada)
            ConcluiEtiquetaPendente(vIdLoteEntrada, numero_caixa, *conclusao);
        else if (!conclusao->retornoValidacaoTesteira())
            Alertar(QStringLiteral("Etiqueta da caixa %1 não impressa: %2")
                        .arg(numero_caixa, motivoDaFalha(*conclusao)));
    } catch (const std::exception& erro) {
        Monitoragem(QStringLiteral("Falha na etiqueta da caixa: ") + QString::fromUtf8(erro.what()));
        vERRO = ERROR_9992;
        records::TRegistroProducaoAutomatica registro = registroDaLeitura(vLinhaProducao, ERROR_9992);
        registro.id_tabela_pcp = db::Value(numero_op);
        GravarOuGuardarRegistro(registro);
    }
}

void TThreadLeitura::ConcluiEtiquetaPendente(double idLoteEntrada, const QString& numeroCaixa,
                                             const labels::TConclusaoGeracao& conclusao) {
    // A stop cut the wait short: whether the label came out is not known, and the row stays.
    if (!conclusao.FprocessoTerminado()) {
        Alertar(QStringLiteral("Etiqueta da caixa %1 sem confirmação de impressão: fica pendente")
                    .arg(numeroCaixa));
        return;
    }
    bool impressa = false;
    try {
        aguardandoBanco(QStringLiteral("etiqueta pendente"),
                        [&] { impressa = RegistrarImpressao(shell::Data_Base(), idLoteEntrada, conclusao); });
    } catch (const std::exception& erro) {
        // The box is in stock; its row stays as it was, and a reprint may print it once more.
        Alertar(QStringLiteral("Resultado da etiqueta da caixa %1 não registrado: %2")
                    .arg(numeroCaixa, QString::fromUtf8(erro.what())));
        return;
    }
    if (!impressa)
        AlertarEtiquetaPendente(numeroCaixa, motivoDaFalha(conclusao));
}

void TThreadLeitura::AlertarEtiquetaPendente(const QString& numeroCaixa, const QString& motivo) const {
    Alertar(QStringLiteral("Etiqueta da caixa %1 não impressa, fica pendente para reimpressão: %2")
                .arg(numeroCaixa, motivo));
}

bool TThreadLeitura::ImprimeEtiquetaPendente(double idLoteEntrada, labels::TEtiqueta requisicao) {
    // Printed where this station prints now.
    requisicao.portaImpressora = parametrosProducao.valor(QStringLiteral("PORTA_IMPRESSORA_1")).asString();
    Monitoragem(QStringLiteral("Imprimindo a etiqueta pendente da caixa ") + requisicao.numeroCaixa);
    try {
        const auto conclusao =
            labels::TGeraEtiquetaTesteira::CriarEtq(requisicao, false, labels::TAvisosGeracao::SemEspera);
        aguardarGerador(*conclusao, *this);
        ConcluiEtiquetaPendente(idLoteEntrada, requisicao.numeroCaixa, *conclusao);
        return conclusao->FprocessoTerminado() && conclusao->retornoValidacaoTesteira();
    } catch (const std::exception& erro) {
        AlertarEtiquetaPendente(requisicao.numeroCaixa, QString::fromUtf8(erro.what()));
        return false;
    }
}

bool TThreadLeitura::ImpressaoErro(int qtd, const QString& NumeroCaixa, double idioma) {
    try {
        labels::TEtiqueta etq;
        etq.imprimeTesteira = true;
        etq.usaSpoolImpressora = true;
        etq.qtdEtiquetas = qtd;
        etq.numeroCaixa = NumeroCaixa;
        etq.portaImpressora =
            parametrosProducao.valor(QStringLiteral("PORTA_IMPRESSORA_1")).asString().trimmed();
        // The line of the box's pre-label; while no line was ever found, the window's line, as for
        // the error record itself.
        const QString colunaLayout = QStringLiteral("ID_LAYOUT_PRE_ETQ_ERRO");
        etq.idLayoutImpressao = (linhaDaPreEtiquetaConhecida() ? linhaDaPreEtiqueta(colunaLayout)
                                                               : linhaSelecionada.valor(colunaLayout))
                                    .asFloat();
        // A line without an error layout (the fixed choice of every line has none) prints no error
        // label: asking for one would only put up a message that holds the line.
        if (etq.idLayoutImpressao == 0) {
            Alertar(
                QStringLiteral("Etiqueta de erro %1 não impressa: a linha não tem layout de etiqueta de erro")
                    .arg(NumeroCaixa));
            return false;
        }
        etq.idLayoutImpressaoSecundaria = 0;
        etq.codigoEmpresa = shell::EmpresaAtual();
        etq.idIdioma = db::Value(idioma != 0 ? idioma : kIdiomaEtiquetaErro);
        etq.atualizaLoteAbate = 0;
        etq.dataBaseName = QStringLiteral("data_base");
        etq.nomeTerminal = nomeEstacao;
        const auto conclusao =
            labels::TGeraEtiquetaTesteira::CriarEtq(etq, false, labels::TAvisosGeracao::SemEspera);
        aguardarGerador(*conclusao, *this);
        const bool impressa = conclusao->FprocessoTerminado() && conclusao->retornoValidacaoTesteira();
        if (!impressa && conclusao->FprocessoTerminado())
            Alertar(QStringLiteral("Etiqueta de erro %1 não impressa: %2")
                        .arg(NumeroCaixa, motivoDaFalha(*conclusao)));
        return impressa;
    } catch (const std::exception& erro) {
        Alertar(QStringLiteral("Falha na etiqueta de erro: ") + QString::fromUtf8(erro.what()));
        return false;
    }
}

} // namespace station
