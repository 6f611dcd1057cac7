// Label layouts: choosing the primary or the secondary layout of a label, loading it, and printing
// it: a ZPL layout with the parameters the label offers to its data statement, or a layout of
// records and fields through a label file or straight to the port.

#include "labels/label_layouts.h"

#include "common/code_page.h"
#include "common/conventions.h"
#include "db/query.h"
#include "labels/label_error.h"
#include "labels/label_run.h"
#include "labels/printer_output.h"
#include "labels/zpl_parameters.h"
#include "module/database_services.h"
#include "peripherals/text_helpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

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

// The layouts a value is offered to: ZPL layouts, layouts of records and fields, or both.
enum Caminho { kZpl = 1, kLegado = 2, kAmbos = kZpl | kLegado };

// A value a label offers to its layout's data statement. The value is read only when the statement
// uses the name, so a layout costs no lookups it does not need. Layouts of records and fields know
// a shorter list, the same for every kind of label.
struct TParametroOferecido {
    const char* nome;
    TTipoDado tipo;
    Alcance alcance;
    db::Value (*valor)(const TExecucaoEtiqueta&);
    int caminhos = kAmbos;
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
     [](E e) { return db::Value(e.etiqueta.dataProducao); }, kZpl},
    {"PESO", TTipoDado::Real, Alcance::TodasEtiquetas, [](E e) { return db::Value(e.etiqueta.pesoLiquido); }},
    {"NUMERO_LOTE", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.numeroLote); }},
    {"DATA_VALIDADE", TTipoDado::DataHora, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(e.etiqueta.dataValidade); }, kZpl},
    // Layouts of records and fields get the expiry day without its time.
    {"DATA_VALIDADE", TTipoDado::DataHora, Alcance::TodasEtiquetas,
     [](E e) { return db::Value(db::DateTime{std::trunc(e.etiqueta.dataValidade.days)}); }, kLegado},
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
     [](E e) { return db::Value(e.etiqueta.rastreabilidade); }, kZpl},
    {"ID_TABELA_PCP", TTipoDado::Real, Alcance::TodasEtiquetas, [](E e) { return e.etiqueta.idTabelaPcp; },
     kZpl},
    {"ID_ITEM_TABELA_PCP", TTipoDado::Real, Alcance::TodasEtiquetas,
     [](E e) { return e.etiqueta.idItemTabelaPcp; }, kZpl},
    // Internal labels offer the asked-for label count, and the product code under EMPRESA.
    {"REPRESENTANTE", TTipoDado::Inteiro, Alcance::EtiquetasInternas,
     [](E e) { return db::Value(e.quantidadeEtiquetasInternas); }, kZpl},
    {"QUANTIDADE_ETIQUETAS", TTipoDado::Inteiro, Alcance::EtiquetasInternas,
     [](E e) { return db::Value(e.quantidadeEtiquetasInternas); }, kZpl},
    {"EMPRESA", TTipoDado::Texto, Alcance::EtiquetasInternas,
     [](E e) { return db::Value(e.etiqueta.codigoProduto); }, kZpl},
    {"CODIGO_BARRA", TTipoDado::Texto, Alcance::EtiquetasInternas,
     [](E e) { return db::Value(e.etiqueta.codigoBarrasEtiquetaInterna); }, kZpl},
};

bool ofereceNaEtiqueta(Alcance alcance, bool etiquetaInterna) {
    return alcance == Alcance::TodasEtiquetas || (alcance == Alcance::EtiquetasInternas) == etiquetaInterna;
}

// ---------------------------------------------------------------------------------------------
// Layouts of records and fields

// The value a layout of records and fields binds to a parameter of that name (letter case
// ignored), or none: a parameter it does not know stays without value, and its statement fails.
const TParametroOferecido* parametroLegado(const QString& nome) {
    for (const TParametroOferecido& oferecido : kParametrosOferecidos)
        if ((oferecido.caminhos & kLegado) &&
            nome.compare(QLatin1String(oferecido.nome), Qt::CaseInsensitive) == 0)
            return &oferecido;
    return nullptr;
}

// The column of the opened data statement a field names. Engines fold the names the statement
// leaves unquoted each its own way (the plant's original database to upper case, the server to
// lower case, the embedded engine keeps them as written), and the layout writes them as it likes:
// the column spelled exactly as the field writes it, else the one that differs only in letter case.
// A field the statement has no column for fails the label.
db::Column colunaDoCampo(const db::TQuery& dados, const QString& nome) {
    for (const db::Column& coluna : dados.columns())
        if (coluna.name == nome)
            return coluna;
    const db::TField campo = dados.fieldByName(nome);
    return db::Column{campo.fieldName(), campo.kind()};
}

// A text as an SQL literal, and a name as a quoted identifier, embedded quotes doubled.
QString literalSql(QString texto) {
    return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}
QString identificadorSql(QString nome) {
    return QLatin1Char('"') + nome.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Numbers are written with a decimal comma and a thousands dot, whatever the session's settings.
const QString kNumerosNls = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");

bool emBranco(const QString& texto) {
    return common::trimBlanksAndControls(texto).isEmpty();
}

// A box number as part of a file name: ASCII letters and digits, '-' and '_' stay, anything else
// (a path separator, a dot) becomes '_', so that the name never leaves the label folder.
QString parteDeNomeDeArquivo(const QString& texto) {
    QString parte = texto;
    for (QChar& c : parte)
        if (!(c.unicode() < 128 && c.isLetterOrNumber()) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return parte;
}

// How many times a label file name taken by an older file is replaced by a timestamped one.
constexpr int kRenomeacoesArquivo = 11;

// Creates the label file of the box exclusively, under a name no file has yet: "etiqueta_" + the box
// number, or when that is taken, that name followed by the local time "DDMMYY_HH_NN_SS". The file
// is private to the user. Throws when no name is free or the file cannot be made.
void criaArquivoEtiqueta(QFile& arquivo, const QString& pasta, const QString& numeroCaixa) {
    const QString base = pasta + QStringLiteral("etiqueta_") + parteDeNomeDeArquivo(numeroCaixa);
    QString nome = base;
    for (int renomeacoes = 0;; ++renomeacoes) {
        arquivo.setFileName(nome);
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return;
        if (renomeacoes == kRenomeacoesArquivo || !QFileInfo::exists(nome)) {
            arquivo.setFileName(QString()); // not ours: never removed
            throw ErroEtiqueta(tr("Não foi possível criar o arquivo de impressão \"%1\"!").arg(nome));
        }
        nome = base + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH_mm_ss"));
    }
}

// The label file of one label: removed when the label is over, whatever happened.
struct TArquivoTemporario {
    QFile arquivo;
    TArquivoTemporario() = default;
    TArquivoTemporario(const TArquivoTemporario&) = delete;
    TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;
    ~TArquivoTemporario() {
        arquivo.close();
        if (!arquivo.fileName().isEmpty())
            QFile::remove(arquivo.fileName());
    }
};

// The label statement's rows as the printer gets them. Every column is named X + the order of its
// record (+ "UNICODE"), and the columns of one record stand next to each other.
//   Direct: every value after the other, one text; a "UNICODE" column's hexadecimal UTF-16 decoded.
//   File: one line per record, trimmed, each ended by CR LF, in the workstation's code page. Each
//   row of the statement starts its own lines.
// A layout that writes ZPL in its constants (`zpl`) gets the columns of its data statement's fields
// (`deValor`, by column) as field data only, as a ZPL layout's values (MontaZPL), row by row.
struct TColunasDoRotulo {
    std::vector<bool> deValor;
    bool zpl = false;
};

std::vector<QString> textosDaLinha(const db::TQuery& rotulo, const std::vector<db::Value>& linha,
                                   const TColunasDoRotulo& colunasDoRotulo) {
    const std::vector<db::Column>& colunas = rotulo.columns();
    std::vector<TTrechoZPL> trechos;
    for (size_t c = 0; c < colunas.size(); ++c) {
        const QString valor = linha[c].asString();
        trechos.push_back({colunas[c].name.contains(QLatin1String("UNICODE"), Qt::CaseInsensitive)
                               ? shell::HexParaUnicode(valor.toLatin1())
                               : valor,
                           c < colunasDoRotulo.deValor.size() && colunasDoRotulo.deValor[c]});
    }
    if (colunasDoRotulo.zpl)
        return MontaZPL(trechos);
    std::vector<QString> textos;
    for (const TTrechoZPL& trecho : trechos)
        textos.push_back(trecho.texto);
    return textos;
}

QString textoDireto(const db::TQuery& rotulo, const TColunasDoRotulo& colunasDoRotulo) {
    QString texto;
    for (const std::vector<db::Value>& linha : rotulo.result().rows)
        for (const QString& parte : textosDaLinha(rotulo, linha, colunasDoRotulo))
            texto += parte;
    return texto;
}

QByteArray conteudoDoArquivo(const db::TQuery& rotulo, const TColunasDoRotulo& colunasDoRotulo) {
    QByteArray conteudo;
    const auto escreve = [&](const QString& linha) {
        conteudo += common::toCodePage1252(common::trimBlanksAndControls(linha)) + "\r\n";
    };
    const std::vector<db::Column>& colunas = rotulo.columns();
    for (const std::vector<db::Value>& linha : rotulo.result().rows) {
        const std::vector<QString> textos = textosDaLinha(rotulo, linha, colunasDoRotulo);
        QString texto;
        for (size_t c = 0; c < colunas.size(); ++c) {
            if (c > 0 && colunas[c].name != colunas[c - 1].name) {
                escreve(texto);
                texto.clear();
            }
            texto += textos[c];
        }
        escreve(texto);
    }
    return conteudo;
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
        if ((oferecido.caminhos & kZpl) && usados.contains(nome) &&
            ofereceNaEtiqueta(oferecido.alcance, etiqueta.etiquetaInterna))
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
        resultado = ImprimeEtiquetaLegado(layout, idLayout);
    }
    etiquetaImpressa = resultado;
    return resultado;
}

QString MontaCampoLayout(const TCampoLayout& campo, db::FieldKind tipoColuna) {
    const bool elimina = campo.eliminaEspacoVazio;
    const bool fixo = campo.registroFixo;
    const QString& T = campo.tamanho;
    const QString alias = QStringLiteral(" AS X") + campo.ordemRegistro;
    const bool coluna = campo.tipo == QLatin1String("V") || campo.tipo == QLatin1String("U");
    if (!coluna) {
        const QString K = literalSql(campo.conteudo);
        if (elimina)
            return QStringLiteral(" TRIM(") + K + QLatin1Char(')') + alias;
        return fixo ? QStringLiteral(" RPAD(") + K + QStringLiteral(", ") + T + QLatin1Char(')') + alias
                    : K + alias;
    }

    const QString C = identificadorSql(campo.conteudo);
    const QString F = literalSql(campo.formato);
    const QString aliasColuna =
        alias + (campo.tipo == QLatin1String("U") ? QStringLiteral("UNICODE") : QString());
    // A free record's trimmed number or date has a blank inside its TRIM( that a fixed one has not.
    const QString trim = fixo ? QStringLiteral(" TRIM(") : QStringLiteral(" TRIM( ");
    switch (tipoColuna) {
    case db::FieldKind::Integer:
    case db::FieldKind::Float: {
        const QString numero = QStringLiteral("TO_CHAR(") + C + QStringLiteral(", ") + F +
                               QStringLiteral(", ") + kNumerosNls + QLatin1Char(')');
        if (elimina)
            return trim + numero + QLatin1Char(')') + aliasColuna;
        return fixo ? QStringLiteral(" RPAD(TRIM(") + numero + QStringLiteral("), ") + T + QLatin1Char(')') +
                          aliasColuna
                    : QLatin1Char(' ') + numero + aliasColuna;
    }
    case db::FieldKind::DateTime: {
        const QString data = QStringLiteral("TO_CHAR(") + C + QStringLiteral(" , ") + F + QLatin1Char(')');
        if (elimina)
            return trim + data + QLatin1Char(')') + aliasColuna;
        return fixo ? QStringLiteral(" RPAD(") + data + QStringLiteral(", ") + T + QLatin1Char(')') +
                          aliasColuna
                    : QLatin1Char(' ') + data + aliasColuna;
    }
    case db::FieldKind::Text:
        if (elimina)
            return QStringLiteral(" TRIM(") + C + QLatin1Char(')') + aliasColuna;
        return fixo ? QStringLiteral(" RPAD(") + C + QStringLiteral(", ") + T + QLatin1Char(')') + aliasColuna
                    : QLatin1Char(' ') + C + aliasColuna;
    case db::FieldKind::Blob:
        break;
    }
    return QString();
}

QString PastaArquivosEtiqueta() {
    const QString trabalho = peripherals::DiretorioTrabalho();
    if (trabalho.isEmpty())
        return QString();
    // Inside the user's private work folder: nobody else can have put anything in its place.
    const QString pasta = trabalho + QStringLiteral("ZOLTA");
    const QByteArray nome = QFile::encodeName(pasta);
    struct stat estado {};
    if ((::mkdir(nome.constData(), 0700) != 0 && errno != EEXIST) ||
        ::lstat(nome.constData(), &estado) != 0 || !S_ISDIR(estado.st_mode) || estado.st_uid != ::geteuid())
        return QString();
    return pasta + QLatin1Char('/');
}

bool TExecucaoEtiqueta::ImprimeEtiquetaLegado(const db::TQuery& layout, double idLayout) {
    const QString id = common::numberToText(idLayout);
    Impressaodll = false;
    bool resultado = false;
    bool arquivoPronto = false; // the label file holds the label, for the printer
    TArquivoTemporario temporario;
    QFile& arquivo = temporario.arquivo;
    try {
        const QString pasta = PastaArquivosEtiqueta();
        if (pasta.isEmpty())
            throw ErroEtiqueta(tr("Não foi possível criar a pasta dos arquivos de impressão!"));
        criaArquivoEtiqueta(arquivo, pasta, etiqueta.numeroCaixa);

        if (layout.fieldByName(QStringLiteral("ATIVO")).asFloat() == 0) {
            const QString inativo =
                tr("O Layout Informado(%1) encontra-se inativo! Por favor, verifique!").arg(id);
            mostraProblema(inativo, 20);
            throw ErroEtiqueta(inativo);
        }

        // The data statement, with the values of the parameters it uses: every type first, then
        // every value.
        const bool comSqlFixa = !emBranco(etiqueta.sqlFixaImpressao);
        const QString sqlLayout = layout.fieldByName(QStringLiteral("SQL")).asString();
        db::TQuery dados(&banco(), comSqlFixa ? etiqueta.sqlFixaImpressao : sqlLayout);
        std::vector<std::pair<db::TParam*, const TParametroOferecido*>> conhecidos;
        for (db::TParam& parametro : dados.params())
            if (const TParametroOferecido* oferecido = parametroLegado(parametro.name())) {
                parametro.setDataType(tipoDoParametro(oferecido->tipo));
                conhecidos.emplace_back(&parametro, oferecido);
            }
        for (const auto& [parametro, oferecido] : conhecidos)
            parametro->setValue(oferecido->valor(*this));
        dados.open();

        // One column expression per field, in record order and then field order.
        db::TQuery campos(&banco(),
                          QStringLiteral("select r.ordem as ordem_registro, l.ID_LAYOUT_EXP_CAMPO,\n"
                                         "       l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, l.TIPO, l.FORMATO,\n"
                                         "       l.TAMANHO, l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO,\n"
                                         "       r.FIXO\n"
                                         "  from ZOLTA_VEN.LAYOUT_EXP_CAMPO l\n"
                                         "  join zolta_ven.layout_exp_registro r\n"
                                         "    on r.id_layout_exp_registro = l.id_layout_exp_registro\n"
                                         " where r.id_layout_exp = :id_layout_exp\n"
                                         " order by r.ordem, l.ordem"));
        campos.paramByName(QStringLiteral("id_layout_exp"))
            .setAsFloat(layout.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat());
        campos.open();
        QString lista;
        TColunasDoRotulo colunasDoRotulo;
        for (; !campos.eof(); campos.next()) {
            const auto valor = [&](const char* coluna) { return campos.fieldByName(QLatin1String(coluna)); };
            TCampoLayout campo;
            campo.tipo = valor("TIPO").asString();
            campo.conteudo = valor("CONTEUDO").asString();
            campo.formato = valor("FORMATO").asString();
            campo.tamanho = valor("TAMANHO").asString();
            campo.ordemRegistro = valor("ordem_registro").asString();
            campo.eliminaEspacoVazio = valor("ELIMINA_ESPACO_VAZIO").asFloat() == 1;
            campo.registroFixo = valor("FIXO").asFloat() == 1;
            const bool unicode = campo.tipo == QLatin1String("U");
            db::FieldKind tipoColuna = db::FieldKind::Text;
            if (unicode || campo.tipo == QLatin1String("V")) {
                // The label statement names the column exactly as the data statement's result does.
                const db::Column coluna = colunaDoCampo(dados, campo.conteudo);
                campo.conteudo = coluna.name;
                tipoColuna = coluna.kind;
            }
            if (unicode)
                Impressaodll = true;
            const bool deValor = unicode || campo.tipo == QLatin1String("V");
            // A constant that starts a ZPL label makes the layout a ZPL one.
            if (!deValor && campo.conteudo.contains(QLatin1String("^XA"), Qt::CaseInsensitive))
                colunasDoRotulo.zpl = true;
            const QString expressao = MontaCampoLayout(campo, tipoColuna);
            if (!expressao.isEmpty()) {
                lista += (lista.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(", \r")) + expressao;
                colunasDoRotulo.deValor.push_back(deValor);
            }
        }

        // The label statement over the data statement, with its parameters and their values. The
        // data statement is a derived table, which the server requires to be named; it closes on a
        // line of its own, so that a comment on its last line leaves it whole.
        const QString origem = comSqlFixa ? etiqueta.sqlFixaImpressao.trimmed() : sqlLayout;
        const QString sobreDados =
            QStringLiteral("   FROM (") + origem + QStringLiteral("\n) DADOS_ETIQUETA");
        db::TQuery rotulo(&banco(),
                          (lista.isEmpty() ? QStringLiteral("SELECT NULL AS LINHA") : lista) + sobreDados);
        for (db::TParam& parametro : rotulo.params())
            if (const db::TParam* dado = dados.findParam(parametro.name()); dado && dado->assigned()) {
                parametro.setDataType(dado->dataType());
                parametro.setValue(dado->value());
            }
        rotulo.open();

        if (rotulo.isEmpty()) {
            QString semDados =
                tr("Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: ").arg(id);
            for (const db::TParam& parametro : dados.params())
                semDados += parametro.name() + QStringLiteral(" = ") + parametro.value().asString() +
                            QLatin1Char('\r');
            semDados += tr("Total parametros: %1").arg(dados.params().size());
            CancelaCaixa(QStringLiteral("02-") + semDados);
            mostraProblema(semDados, 20);
        } else {
            if (!Impressaodll) {
                const QByteArray conteudo = conteudoDoArquivo(rotulo, colunasDoRotulo);
                if (arquivo.write(conteudo) != conteudo.size())
                    throw ErroEtiqueta(arquivo.errorString());
            }
            // Sending and closing show no message of their own: the label is simply not printed.
            resultado = true;
            try {
                if (Impressaodll)
                    EnviaPorta(textoDireto(rotulo, colunasDoRotulo), etiqueta.portaImpressora);
            } catch (const std::exception&) {
                resultado = false;
            }
            arquivo.close();
            resultado = resultado && arquivo.error() == QFileDevice::NoError;
            arquivoPronto = resultado && !Impressaodll;
        }
    } catch (const std::exception& erro) {
        const QString texto = QString::fromUtf8(erro.what());
        const QString mensagem =
            layout.active()
                ? tr("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r%1 - %2!\r\r%3")
                      .arg(layout.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asString(),
                           layout.fieldByName(QStringLiteral("DESCRICAO")).asString(), texto)
                : texto;
        mostraProblema(mensagem, 9);
        CancelaCaixa(QStringLiteral("03-") + mensagem);
        resultado = false;
    }
    arquivo.close();

    if (idLayout != 0) {
        // A mark the database refuses (held by another program) must not count a printed label as
        // not printed, which would print it again.
        try {
            shell::SetarDataUtilizacaoLayout(banco().databaseName(), idLayout);
        } catch (const std::exception& erro) {
            qWarning().noquote() << "layout" << id << "not marked as used:" << erro.what();
        }
    }
    // Only a label file that holds the label goes to the printer: after a failure there is nothing to
    // print, and an empty file would count as printed.
    if (arquivoPronto) {
        const int status = etiqueta.usaSpoolImpressora
                               ? ImprimeArquivoSpool(arquivo.fileName(), QString())
                               : ImprimeArquivoPorta(arquivo.fileName(), etiqueta.portaImpressora);
        resultado = status == 0;
        if (!resultado)
            CancelaCaixa(QStringLiteral("04-Falha na impressão"));
    }
    // The carcass's slaughter record is marked as printed once its label is out.
    if (resultado && etiqueta.setaImpressaoClassificacaoFinalRastreabilidade && !emBranco(etiqueta.cracha)) {
        try {
            MarcaRegistroAbate();
        } catch (const std::exception& erro) {
            qWarning().noquote() << "slaughter record of badge" << etiqueta.cracha
                                 << "not marked as printed:" << erro.what();
        }
    }
    Impressaodll = false;
    return resultado;
}

} // namespace labels
