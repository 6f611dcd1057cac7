// Label layouts: choosing the primary or the secondary layout of a label, loading it, and printing
// a ZPL layout with the parameters the label offers to its data statement.

#include "common/conventions.h"
#include "db/query.h"
#include "labels/label_error.h"
#include "labels/label_run.h"
#include "labels/zpl_parameters.h"
#include "module/database_services.h"

#include <QCoreApplication>
#include <QSet>

namespace labels {

namespace {

QString tr(const char* texto) {
    return QCoreApplication::translate("labels", texto);
}

// The company printed on a label: its line's, or the request's when the line gives none.
db::Value empresaDaEtiqueta(const TEtiqueta& etq) {
    if (etq.idLinhaProducao != 0) {
        const db::Value empresa = shell::BuscaValorCampo(
            QStringLiteral("ZOLTA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
            QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(etq.idLinhaProducao));
        if (!empresa.isNull())
            return empresa;
    }
    return etq.codigoEmpresa;
}

enum class Alcance { TodasEtiquetas, EtiquetasNormais, EtiquetasInternas };

// A value a label offers to its layout's data statement. The value is read only when the statement
// uses the name, so a layout costs no lookups it does not need.
struct TParametroOferecido {
    const char* nome;
    TTipoDado tipo;
    Alcance alcance;
    db::Value (*valor)(const TExecucaoEtiqueta&);
};

using E = const TExecucaoEtiqueta&;
const TParametroOferecido kParametrosOferecidos[] = {
    {"ID_LOTE_ENTRADA", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return e.etiqueta.idLoteEntrada; }},
    {"NUMERO_CAIXA", TTipoDado::Texto, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.numeroCaixa); }},
    {"ID_IDIOMA", TTipoDado::Real, Alcance::TodasEtiquetas, [](E e) { return e.etiqueta.idIdioma; }},
    {"MAQUINA", TTipoDado::Texto, Alcance::TodasEtiquetas,
     [](E) {
         return shell::BuscaValorCampo(
             QStringLiteral("ZOLTA_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
             QStringLiteral("upper(ESTACAO)"), db::Value(shell::NomeEstacao().toUpper()));
     }},
    {"DATA_IMPRESSA", TTipoDado::DataHora, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.dataImpressa); }},
    {"DATA_PRODUCAO", TTipoDado::DataHora, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.dataProducao); }},
    {"DATA", TTipoDado::DataHora, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.dataProducao); }},
    {"PESO", TTipoDado::Real, Alcance::TodasEtiquetas, [](E e) { return db::Value(e.etiqueta.pesoLiquido); }},
    {"NUMERO_LOTE", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.numeroLote); }},
    {"DATA_VALIDADE", TTipoDado::DataHora, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.dataValidade); }},
    {"QUANTIDADE", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(double(e.etiqueta.qtdPC)); }},
    {"CODIGO_PRODUTO", TTipoDado::Texto, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.codigoProduto); }},
    {"TARA_CAIXA", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.taraCaixa); }},
    {"TARA_EMBALAGEM", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.taraEmbalagem); }},
    {"PESO_BRUTO", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.pesoBruto); }},
    {"PESO_LIQUIDO", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.pesoLiquido); }},
    {"SEQUENCIAL_PRODUTO", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.sequencialProduto); }},
    {"CODIGO_EMPRESA", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return empresaDaEtiqueta(e.etiqueta); }},
    {"EMPRESA", TTipoDado::Real, Alcance::EtiquetasNormais,
     [](E e) { return empresaDaEtiqueta(e.etiqueta); }},
    {"CLIENTE", TTipoDado::Real, Alcance::TodasEtiquetas, [](E e) { return e.etiqueta.codigoCliente; }},
    {"CODIGO_FABRICA", TTipoDado::Texto, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.codigoFabricaCodBar); }},
    {"PRODUTO_SIMILAR", TTipoDado::Texto, Alcance::TodasEtiquetas,
     [](E e) { return e.etiqueta.codigoProdutoSimilar; }},
    {"SEQUENCIAL_PRODUTO_SIMILAR", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return e.etiqueta.sequencialProdutoSimilar; }},
    {"ID_CARCACA_PESAGEM", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return e.etiqueta.idCarcacaPesagem; }},
    {"CRACHA", TTipoDado::Texto, Alcance::TodasEtiquetas, [](E e) { return db::Value(e.etiqueta.cracha); }},
    {"DATA_ABATE", TTipoDado::DataHora, Alcance::TodasEtiquetas, [](E e) { return e.etiqueta.dataAbate; }},
    {"EMPRESA_CONECTADA", TTipoDado::Real, Alcance::TodasEtiquetas, [](E) { return shell::EmpresaAtual(); }},
    {"ID_PALLET", TTipoDado::Real, Alcance::TodasEtiquetas, [](E e) { return e.etiqueta.idPallet; }},
    {"ID_GANCHEIRA", TTipoDado::Real, Alcance::TodasEtiquetas, [](E e) { return e.etiqueta.idGancheira; }},
    {"BANDA", TTipoDado::Inteiro, Alcance::TodasEtiquetas, [](E e) { return db::Value(e.etiqueta.banda); }},
    {"RASTREABILIDADE", TTipoDado::Texto, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.rastreabilidade); }},
    {"ID_TABELA_PCP", TTipoDado::Real, Alcance::TodasEtiquetas, [](E e) { return e.etiqueta.idTabelaPcp; }},
    {"ID_ITEM_TABELA_PCP", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return e.etiqueta.idItemTabelaPcp; }},
    // Internal labels offer the asked-for label count, and the product code under EMPRESA.
    {"REPRESENTANTE", TTipoDado::Inteiro, Alcance::EtiquetasInternas,
     [](E e) { return db::Value(e.quantidadeEtiquetasInternas); }},
    {"QUANTIDADE_ETIQUETAS", TTipoDado::Inteiro, Alcance::EtiquetasInternas,
     [](E e) { return db::Value(e.quantidadeEtiquetasInternas); }},
    {"EMPRESA", TTipoDado::Texto, Alcance::EtiquetasInternas,
     [](E e) { return db::Value(e.etiqueta.codigoProduto); }},
    {"CODIGO_BARRA", TTipoDado::Texto, Alcance::EtiquetasInternas,
     [](E e) { return db::Value(e.etiqueta.codigoBarrasEtiquetaInterna); }},
};

bool ofereceNaEtiqueta(Alcance alcance, bool etiquetaInterna) {
    return alcance == Alcance::TodasEtiquetas || (alcance == Alcance::EtiquetasInternas) == etiquetaInterna;
}

} // namespace

TParametrosEtiquetaList TExecucaoEtiqueta::ParametrosDoLayout(const QString& sqlLayout) const {
    QSet<QString> usados;
    db::TQuery preparada(nullptr, sqlLayout);
    for (const db::TParam& parametro : preparada.params())
        usados.insert(parametro.name().toUpper());

    TParametrosEtiquetaList parametros;
    for (const TParametroOferecido& oferecido : kParametrosOferecidos) {
        const QString nome = QLatin1String(oferecido.nome);
        if (usados.contains(nome) && ofereceNaEtiqueta(oferecido.alcance, etiqueta.etiquetaInterna))
            parametros.Add(nome, oferecido.tipo, oferecido.valor(*this));
    }
    if (db::TQuery* adicionais = etiqueta.Q_ParametrosAdicionais) {
        for (adicionais->first(); !adicionais->eof(); adicionais->next())
            parametros.Add(adicionais->fieldByName(QStringLiteral("parametro")).asString(), TTipoDado::Texto,
                           adicionais->fieldByName(QStringLiteral("valor")).value());
    }
    return parametros;
}

bool TExecucaoEtiqueta::ImprimeEtiqueta(bool secundaria) {
    double idLayout = etiqueta.idLayoutImpressao;
    if (secundaria) {
        if (!temLayoutSecundario(etiqueta.idLayoutImpressaoSecundaria))
            return true; // nothing to print; etiquetaImpressa stays as the primary layout left it
        idLayout = etiqueta.idLayoutImpressaoSecundaria;
    }

    db::TQuery layout(&banco(), QStringLiteral("select L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, "
                                               "L.TIPO, L.ID_IDIOMA, L.SQL, L.ATIVO,\n"
                                               "       NVL(L.NOVO_LAYOUT, 0) AS NOVO_LAYOUT\n"
                                               "  from ZOLTA_VEN.LAYOUT_EXP L\n"
                                               " where L.ID_LAYOUT_EXP = :ID_LAYOUT"));
    layout.paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(idLayout);
    layout.open();
    if (layout.isEmpty()) {
        const QString mensagem =
            tr("Verifique a existência do Layout Informado(%1)!").arg(common::numberToText(idLayout));
        mostraProblema(mensagem, 20);
        throw ErroEtiqueta(mensagem); // ends the run
    }

    bool resultado = false;
    if (layout.fieldByName(QStringLiteral("NOVO_LAYOUT")).asInteger() == 1) {
        try {
            TParametrosEtiquetaList parametros =
                ParametrosDoLayout(layout.fieldByName(QStringLiteral("SQL")).asString());
            resultado = parametros.ImprimeEtiquetaZPL(etiqueta.portaImpressora, etiqueta.sqlFixaImpressao,
                                                      QString(), idLayout);
        } catch (const std::exception& falha) {
            // The label is not printed; the box stays recorded.
            mostraProblema(QString::fromUtf8(falha.what()), 20);
            resultado = false;
        }
    } else {
        // Layouts of records and fields are printed by the legacy path, which this station does not
        // offer yet: the operator is told, and the label counts as not printed.
        mostraProblema(
            tr("O Layout de Etiqueta (%1) é um layout de registros e campos, cuja impressão ainda não "
               "está disponível nesta estação. Use um layout ZPL ou verifique o layout informado.")
                .arg(common::numberToText(idLayout)),
            20);
        resultado = false;
    }
    etiquetaImpressa = resultado;
    return resultado;
}

} // namespace labels
