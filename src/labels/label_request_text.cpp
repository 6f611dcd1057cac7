/*
 * Turns a label request into one line of JSON and back. Both directions run the same list of names
 * and members, visitarValores, with a different visitor: Escritor inserts the values into a JSON
 * object, and Leitor looks the names up and overwrites the members it finds. Plain members travel
 * as bare JSON values, while database values carry a kind tag so that their type survives. The
 * version stands beside the values and is checked before they are read. A text that is refused
 * ends in textoInvalido, which throws ErroEtiqueta.
 */
#include "labels/label_request_text.h"

#include "labels/label_error.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace labels {

namespace {

// The version of the text; a later program that changes a value's meaning raises it.
constexpr int kVersao = 1;
// It lives in the same JSON object as the request's values, so no member may be listed under this
// name.
const QString kChaveVersao = QStringLiteral("versao");

// Hands every value of a request to the visitor, by name: the one list both directions share.
template <typename Visitante> void visitarValores(TEtiqueta& e, Visitante& v) {
    // These names are the stored format. After a rename, a text kept earlier no longer fills that
    // member, and the reader reports nothing because an absent name just leaves the default. A
    // member added to the record travels only once it is listed here.
    v("iteracaoEtiquetas", e.iteracaoEtiquetas);
    v("geraLoteEntrada", e.geraLoteEntrada);
    v("geraProducaoAutomatica", e.geraProducaoAutomatica);
    v("validaTesteira", e.validaTesteira);
    v("seta2ViaImpressa", e.seta2ViaImpressa);
    v("idMotivoSegundaVia", e.idMotivoSegundaVia);
    v("validaPcPrdRastreabilidade", e.validaPcPrdRastreabilidade);
    v("atualizaPrateleira", e.atualizaPrateleira);
    v("usaSpoolImpressora", e.usaSpoolImpressora);
    v("imprimeTesteira", e.imprimeTesteira);
    v("utilizaRendimento", e.utilizaRendimento);
    v("OrdemProducaoGenerica", e.OrdemProducaoGenerica);
    v("retornoValidacaoTesteira", e.retornoValidacaoTesteira);
    v("qtdEtiquetas", e.qtdEtiquetas);
    v("validaQtdMinima", e.validaQtdMinima);
    v("qtdPcMinima", e.qtdPcMinima);
    v("validaQtdMaxima", e.validaQtdMaxima);
    v("qtdPcMaxima", e.qtdPcMaxima);
    v("validaPesoMinimoMaximo", e.validaPesoMinimoMaximo);
    v("pesoMinimo", e.pesoMinimo);
    v("pesoMaximo", e.pesoMaximo);
    v("ImprimePallet", e.ImprimePallet);
    v("PreEtiquetaID", e.PreEtiquetaID);
    v("PreEtiquetaQtdePecas", e.PreEtiquetaQtdePecas);
    v("PreEtiquetasLeitura", e.PreEtiquetasLeitura);
    v("idLoteEntradaGerado", e.idLoteEntradaGerado);
    v("origemProcessoLinha", e.origemProcessoLinha);
    v("operacaoProcessoTela", e.operacaoProcessoTela);
    v("sequencialProduto", e.sequencialProduto);
    v("codigoProduto", e.codigoProduto);
    v("unidadeMedidaProduto", e.unidadeMedidaProduto);
    v("tipoPrateleira", e.tipoPrateleira);
    v("portaImpressora", e.portaImpressora);
    v("qtdPC", e.qtdPC);
    v("validaTara", e.validaTara);
    v("tara", e.tara);
    v("taraEmbalagem", e.taraEmbalagem);
    v("taraCaixa", e.taraCaixa);
    v("validaPeso", e.validaPeso);
    v("pesoLiquido", e.pesoLiquido);
    v("pesoBruto", e.pesoBruto);
    v("dataProducao", e.dataProducao);
    v("dataImpressa", e.dataImpressa);
    v("validarDataValidade", e.validarDataValidade);
    v("dataValidade", e.dataValidade);
    v("dataAbate", e.dataAbate);
    v("dataCongelamento", e.dataCongelamento);
    v("sexo", e.sexo);
    v("producao", e.producao);
    v("reimpressao", e.reimpressao);
    v("reprocessamento", e.reprocessamento);
    v("reclassificacao", e.reclassificacao);
    v("tipoMovimento", e.tipoMovimento);
    v("especieMovimento", e.especieMovimento);
    v("numeroCaixa", e.numeroCaixa);
    v("codigoSif", e.codigoSif);
    v("numeroLote", e.numeroLote);
    v("idParametroLote", e.idParametroLote);
    v("idLocalProducao", e.idLocalProducao);
    v("tipoEmbalagem", e.tipoEmbalagem);
    v("idOrdemVenda", e.idOrdemVenda);
    v("idTabelaPcp", e.idTabelaPcp);
    v("idItemTabelaPcp", e.idItemTabelaPcp);
    v("idLoteAnteriorRep", e.idLoteAnteriorRep);
    v("cracha", e.cracha);
    v("idCarcacaPesagem", e.idCarcacaPesagem);
    v("idLoteEntrada", e.idLoteEntrada);
    v("banda", e.banda);
    v("idLinhaProducao", e.idLinhaProducao);
    v("codigoEmpresa", e.codigoEmpresa);
    v("validaIdiomaProduto", e.validaIdiomaProduto);
    v("idIdioma", e.idIdioma);
    v("idLayoutImpressao", e.idLayoutImpressao);
    v("idLayoutImpressaoSecundaria", e.idLayoutImpressaoSecundaria);
    v("imprimeCodigoFabricaCodBar", e.imprimeCodigoFabricaCodBar);
    v("codigoFabricaCodBar", e.codigoFabricaCodBar);
    v("sqlFixaImpressao", e.sqlFixaImpressao);
    v("codigoCliente", e.codigoCliente);
    v("codigoProdutoSimilar", e.codigoProdutoSimilar);
    v("sequencialProdutoSimilar", e.sequencialProdutoSimilar);
    v("idPallet", e.idPallet);
    v("idGancheira", e.idGancheira);
    v("atualizaLoteAbate", e.atualizaLoteAbate);
    v("nomeTerminal", e.nomeTerminal);
    v("pesoPadraoReal", e.pesoPadraoReal);
    v("utilizaProcessoProducao", e.utilizaProcessoProducao);
    v("idProcesso", e.idProcesso);
    v("agruparProcesso", e.agruparProcesso);
    v("qtdeVara", e.qtdeVara);
    v("idRecipienteIndustrial", e.idRecipienteIndustrial);
    v("taraTotalVara", e.taraTotalVara);
    v("pesoRecipiente", e.pesoRecipiente);
    v("rastreabilidade", e.rastreabilidade);
    v("etiquetaInterna", e.etiquetaInterna);
    v("atualizarQuantidadeEtiquetasInternasImpressas", e.atualizarQuantidadeEtiquetasInternasImpressas);
    v("dataBaseName", e.dataBaseName);
    v("setaImpressaoClassificacaoFinalRastreabilidade", e.setaImpressaoClassificacaoFinalRastreabilidade);
    v("codigoBarrasEtiquetaInterna", e.codigoBarrasEtiquetaInterna);
    v("idRecepcaoOrigem", e.idRecepcaoOrigem);
    v("idRastreioOrigem", e.idRastreioOrigem);
    v("etiquetaRetornoMateriaPrima", e.etiquetaRetornoMateriaPrima);
    v("pesoRetornoMateriaPrima", e.pesoRetornoMateriaPrima);
    v("qtdeEtiquetaRetorno", e.qtdeEtiquetaRetorno);
}

// A database value keeps its kind: [kind, value], whole numbers as text so that no digit is lost.
QJsonValue valorComoJson(const db::Value& valor) {
    switch (valor.kind()) {
    case db::ValueKind::Null:
        // Null is the one kind written bare instead of as a pair; Leitor tells the two forms apart
        // by their JSON type.
        return QJsonValue::Null;
    case db::ValueKind::Integer:
        // A JSON number is read back as a double, which is exact only up to 9007199254740992; one
        // more than that would come back one less.
        return QJsonArray{QStringLiteral("i"), QString::number(valor.integer())};
    case db::ValueKind::Float:
        return QJsonArray{QStringLiteral("f"), valor.floating()};
    case db::ValueKind::DateTime:
        return QJsonArray{QStringLiteral("d"), valor.dateTime().days};
    case db::ValueKind::Text:
        return QJsonArray{QStringLiteral("t"), valor.text()};
    case db::ValueKind::Blob:
        // Base64 is plain ASCII, so the Latin-1 conversion loses nothing here or on the way back.
        return QJsonArray{QStringLiteral("b"), QString::fromLatin1(valor.blob().toBase64())};
    }
    // Gives the function a result should kind() return something outside the cases above.
    return QJsonValue::Null;
}

// The overloads follow the member types of the request, and the object fills up as visitarValores
// calls them. A listed member of a new type needs an overload here and one in Leitor, whose
// references accept no converted value.
struct Escritor {
    QJsonObject objeto;
    void operator()(const char* nome, bool valor) { objeto.insert(QLatin1String(nome), valor); }
    void operator()(const char* nome, std::int32_t valor) { objeto.insert(QLatin1String(nome), valor); }
    void operator()(const char* nome, std::int16_t valor) { objeto.insert(QLatin1String(nome), valor); }
    void operator()(const char* nome, double valor) { objeto.insert(QLatin1String(nome), valor); }
    void operator()(const char* nome, const QString& valor) { objeto.insert(QLatin1String(nome), valor); }
    // Stored as the bare day count, so on reading it is the member's type, not the text, that
    // tells a date from another number.
    void operator()(const char* nome, db::DateTime valor) { objeto.insert(QLatin1String(nome), valor.days); }
    void operator()(const char* nome, const db::Value& valor) {
        objeto.insert(QLatin1String(nome), valorComoJson(valor));
    }
};

// Never returning is what lets callers use a value right after testing it. The detail is the name
// of the value at fault or the parser's message.
[[noreturn]] void textoInvalido(const QString& detalhe) {
    throw ErroEtiqueta(QCoreApplication::translate("labels", "Etiqueta guardada ilegível: %1").arg(detalhe));
}

// Keeps a reference to the JSON object, which must outlive it. Members whose name is absent are
// not touched, so the request handed in must already hold its defaults.
struct Leitor {
    const QJsonObject& objeto;

    // The value under `nome` when present and of the expected JSON type.
    template <typename Teste> std::optional<QJsonValue> campo(const char* nome, Teste doTipo) {
        const auto it = objeto.constFind(QLatin1String(nome));
        // Absence is no error: a text written before a member was listed still reads.
        if (it == objeto.constEnd())
            return std::nullopt;
        // A value that is present with the wrong type is refused instead of converted: a tara
        // stored as the text "5" throws with that name and does not become 0.
        if (!doTipo(*it))
            textoInvalido(QString::fromLatin1(nome));
        return *it;
    }
    void operator()(const char* nome, bool& valor) {
        if (const auto v = campo(nome, [](const QJsonValue& j) { return j.isBool(); }))
            valor = v->toBool();
    }
    void operator()(const char* nome, std::int32_t& valor) {
        // JSON has one number type, so isDouble also accepts whole numbers. The toInt that follows
        // gives 0 for a number with a fraction, such as 2.5.
        if (const auto v = campo(nome, [](const QJsonValue& j) { return j.isDouble(); }))
            valor = v->toInt();
    }
    void operator()(const char* nome, std::int16_t& valor) {
        // Escritor wrote this from a 16-bit member, so a text it produced fits the narrower type
        // again.
        if (const auto v = campo(nome, [](const QJsonValue& j) { return j.isDouble(); }))
            valor = static_cast<std::int16_t>(v->toInt());
    }
    void operator()(const char* nome, double& valor) {
        if (const auto v = campo(nome, [](const QJsonValue& j) { return j.isDouble(); }))
            valor = v->toDouble();
    }
    void operator()(const char* nome, QString& valor) {
        if (const auto v = campo(nome, [](const QJsonValue& j) { return j.isString(); }))
            valor = v->toString();
    }
    void operator()(const char* nome, db::DateTime& valor) {
        if (const auto v = campo(nome, [](const QJsonValue& j) { return j.isDouble(); }))
            valor = db::DateTime{v->toDouble()};
    }
    void operator()(const char* nome, db::Value& valor) {
        // The two shapes valorComoJson produces are a bare null and a pair; anything else is
        // refused in campo.
        const auto v = campo(nome, [](const QJsonValue& j) { return j.isNull() || j.isArray(); });
        if (!v)
            return;
        // A stored null overwrites the member, whereas an absent name left it alone above.
        if (v->isNull()) {
            valor = db::Value();
            return;
        }
        const QJsonArray par = v->toArray();
        // An array that does not have two elements leaves the tag empty, so it matches no branch
        // below and ends as unreadable.
        const QString tipo = par.size() == 2 ? par.at(0).toString() : QString();
        const QJsonValue conteudo = par.size() == 2 ? par.at(1) : QJsonValue();
        bool ok = true;
        // Tag and JSON type must both fit. The conversion clears ok for text such as "12x" or a
        // number beyond 64 bits, and the check after the branches then throws.
        if (tipo == u"i" && conteudo.isString())
            valor = db::Value(static_cast<std::int64_t>(conteudo.toString().toLongLong(&ok)));
        else if (tipo == u"f" && conteudo.isDouble())
            valor = db::Value(conteudo.toDouble());
        else if (tipo == u"d" && conteudo.isDouble())
            valor = db::Value(db::DateTime{conteudo.toDouble()});
        else if (tipo == u"t" && conteudo.isString())
            valor = db::Value(conteudo.toString());
        else if (tipo == u"b" && conteudo.isString())
            valor = db::Value(QByteArray::fromBase64(conteudo.toString().toLatin1()));
        else
            ok = false;
        // The member may already have been overwritten here, but the exception leaves
        // requisicaoDeTexto and the half-filled request goes with it.
        if (!ok)
            textoInvalido(QString::fromLatin1(nome));
    }
};

} // namespace

QString requisicaoComoTexto(const TEtiqueta& etiqueta) {
    // The shared list takes a request it may change, because the reader writes through it; the
    // copy lets a const request pass through the same list.
    TEtiqueta copia = etiqueta;
    Escritor escritor;
    escritor.objeto.insert(kChaveVersao, kVersao);
    visitarValores(copia, escritor);
    // Compact output has no line breaks of its own, and those inside a text are escaped, so the
    // result stays on one line.
    return QString::fromUtf8(QJsonDocument(escritor.objeto).toJson(QJsonDocument::Compact));
}

TEtiqueta requisicaoDeTexto(const QString& texto) {
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    // Valid JSON that is not an object, such as an array, is refused as well.
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        textoInvalido(erro.errorString());
    const QJsonObject objeto = documento.object();
    // A missing or non-numeric version reads as 0, which differs from 1, so such a text is refused
    // before its values are looked at.
    if (objeto.value(kChaveVersao).toInt() != kVersao)
        textoInvalido(kChaveVersao);
    TEtiqueta etiqueta;
    // The reader refers to objeto, so that has to be a named variable living until the visit ends.
    Leitor leitor{objeto};
    visitarValores(etiqueta, leitor);
    return etiqueta;
}

} // namespace labels
