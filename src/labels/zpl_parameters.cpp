/*
 * Prints labels by pairing a stored ZPL layout with the rows of a data statement.
 * ImprimeEtiquetaZPL loads the layout, picks the template for the resolution code, binds the
 * statement's parameters from the list, and for each row hands the text built by PreencheModeloZPL
 * to EnviaPorta. The list has to be filled through Add beforehand, because parameters are found by
 * name when the statement is bound. Layout and parameter checks come before the data statement is
 * opened, so an error in either leaves no label printed.
 */
#include "labels/zpl_parameters.h"

#include "common/conventions.h"
#include "db/dialect.h"
#include "db/query.h"
#include "labels/label_error.h"
#include "labels/printer_output.h"
#include "module/database_services.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>

namespace labels {

namespace {

QString tr(const char* texto) {
    return QCoreApplication::translate("labels", texto);
}

// The printer resolution filed for the workstation under the current company; "1" (203 dpi) when
// the workstation has no row.
QString resolucaoDaEstacao(db::TDatabase& banco) {
    db::TQuery consulta(&banco, QStringLiteral("select RESOLUCAO_IMPRESSORA_ZEBRA\n"
                                               "  from zolta_pcp.parametro_balanca\n"
                                               " where codigo_empresa = :codigo_empresa\n"
                                               "   and estacao = :estacao"));
    consulta.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(shell::EmpresaAtual().asInteger());
    consulta.paramByName(QStringLiteral("estacao")).setAsString(shell::NomeEstacao());
    consulta.open();
    // The "1" replaces only a missing row, not a row whose column is null. Only the first row is
    // read.
    return consulta.isEmpty() ? QStringLiteral("1") : consulta.currentValue(0).asString();
}

bool emBranco(const QString& texto) {
    return common::trimBlanksAndControls(texto).isEmpty();
}

} // namespace

// Records are held by pointer, so references from Get and GetParam stay valid while the list
// grows. A repeated name is accepted, but GetParam stops at the first record, so the later one is
// not bound.
int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> parametro) {
    m_parametros.push_back(std::move(parametro));
    return Count() - 1;
}

int TParametrosEtiquetaList::Add(const QString& nome, TTipoDado tipoDados, const db::Value& valor) {
    auto parametro = std::make_unique<TParametrosEtiqueta>();
    parametro->nome = nome;
    parametro->tipoDados = tipoDados;
    parametro->valor = valor;
    return Add(std::move(parametro));
}

TParametrosEtiqueta& TParametrosEtiquetaList::Get(int indice) const {
    // at() checks the range: with three records, 0 to 2 are valid and 3 throws std::out_of_range.
    // A negative index turns into a huge size_t and throws too.
    return *m_parametros.at(size_t(indice));
}

TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(const QString& nome) const {
    const QString procurado = nome.toUpper();
    for (const auto& parametro : m_parametros)
        if (parametro->nome.toUpper() == procurado)
            return parametro.get();
    // ImprimeEtiquetaZPL relies on this null to recognise a parameter nobody declared.
    return nullptr;
}

QString PreencheModeloZPL(const QString& modelo, const db::TQuery& dados) {
    // The names the statement writes in quotes: the plant's server keeps their spelling.
    QSet<QString> nomesEntreAspas;
    // The outer quotes are cut off and doubled quotes inside become one, so "Lote ""A""" is kept
    // as Lote "A", the form a column name has. The size test keeps a lone quote from being cut as
    // if it were a pair.
    for (const db::dialect::Token& token : db::dialect::tokenize(dados.sql())) {
        if (token.kind == db::dialect::TokenKind::QuotedIdentifier && token.text.size() >= 2)
            nomesEntreAspas.insert(token.text.mid(1, token.text.size() - 2)
                                       .replace(QStringLiteral("\"\""), QStringLiteral("\"")));
    }
    QString texto = modelo;
    const std::vector<db::Column>& colunas = dados.columns();
    for (int coluna = 0; coluna < int(colunas.size()); ++coluna) {
        // Named as the plant's server names it: a column given in quotes as it is spelled, any
        // other in upper case (the embedded engine keeps the spelling of the statement).
        const QString& nomeColuna = colunas[size_t(coluna)].name;
        // An unquoted column peso is looked for as <<PESO>>, so a template that has only <<peso>>
        // is left as it is. A column quoted as "Peso" is looked for as <<Peso>>.
        const QString nome = nomesEntreAspas.contains(nomeColuna) ? nomeColuna : nomeColuna.toUpper();
        const db::Value& valor = dados.currentValue(coluna);
        // A placeholder counts only when the template writes it exactly as the column is named;
        // once it does, every spelling of it is filled.
        const QString marcador = QStringLiteral("<<") + nome + QStringLiteral(">>");
        // The replacement works on the text filled so far. A value that itself contains the
        // placeholder of a later column is therefore filled in turn, which makes the column order
        // matter.
        if (texto.contains(marcador, Qt::CaseSensitive))
            texto.replace(marcador, valor.asString(), Qt::CaseInsensitive);
        // The plain marker cannot match inside this one, since "<<" must stand directly before the
        // column name. A template may use both forms of the same column.
        const QString marcadorUnicode = QStringLiteral("<<UNICODE ") + nome + QStringLiteral(">>");
        if (texto.contains(marcadorUnicode, Qt::CaseSensitive))
            texto.replace(marcadorUnicode, shell::HexParaUnicode(valor.asString().toLatin1()),
                          Qt::CaseInsensitive);
    }
    return texto;
}

bool TParametrosEtiquetaList::ImprimeEtiquetaZPL(const QString& porta, const QString& sqlFixa,
                                                 const QString& codigoResolucao, double idLayout) {
    db::TDatabase& banco = shell::Data_Base();
    const QString id = common::numberToText(idLayout);
    // A code given by the caller skips the workstation query altogether.
    const QString codigo = codigoResolucao.isEmpty() ? resolucaoDaEstacao(banco) : codigoResolucao;

    db::TQuery layout(&banco, QStringLiteral("select SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300dpi, "
                                             "LAYOUT_ETIQUETA_600dpi\n"
                                             "  from ZOLTA_VEN.LAYOUT_EXP\n"
                                             " where ID_LAYOUT_EXP = :ID_LAYOUT_EXP\n"
                                             "   and NOVO_LAYOUT = 1"));
    layout.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    layout.open();
    // A layout that exists but has NOVO_LAYOUT other than 1 also ends here, as not found.
    if (layout.isEmpty())
        throw ErroEtiqueta(tr("Layout Etiqueta (%1) não localizado. Por favor verifique.").arg(id));
    const QString sqlLayout = layout.fieldByName(QStringLiteral("SQL")).asString();
    const QString modelo203 = layout.fieldByName(QStringLiteral("LAYOUT_ETIQUETA")).asString();
    const QString modelo300 = layout.fieldByName(QStringLiteral("LAYOUT_ETIQUETA_300dpi")).asString();
    const QString modelo600 = layout.fieldByName(QStringLiteral("LAYOUT_ETIQUETA_600dpi")).asString();
    // The layout's own statement must be filled even when sqlFixa is going to replace it.
    if (emBranco(sqlLayout))
        throw ErroEtiqueta(
            tr("O campo Comando SQL do Layout Etiqueta (%1) está vazio. Por favor verifique.").arg(id));
    // Only the template of the chosen resolution has to be filled: code "2" passes with an empty
    // 203 dpi field as long as the 300 dpi one has text.
    if (codigo == QLatin1String("1") && emBranco(modelo203))
        throw ErroEtiqueta(
            tr("O campo Código ZPL 203 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.")
                .arg(id));
    if (codigo == QLatin1String("2") && emBranco(modelo300))
        throw ErroEtiqueta(
            tr("O campo Código ZPL 300 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.")
                .arg(id));
    if (codigo == QLatin1String("3") && emBranco(modelo600))
        throw ErroEtiqueta(
            tr("O campo Código ZPL 600 dpi do Layout Etiqueta (%1) está vazio. Por favor verifique.")
                .arg(id));

    // Any other code has no template: its labels are blank and nothing reaches the printer.
    const QString modelo = codigo == QLatin1String("1")   ? modelo203
                           : codigo == QLatin1String("2") ? modelo300
                           : codigo == QLatin1String("3") ? modelo600
                                                          : QString();

    // The layout's statement is configuration: it runs as it stands, with the values bound.
    db::TQuery dados(&banco, sqlFixa.isEmpty() ? sqlLayout : sqlFixa);
    // This first pass only checks names. It lets the binding loop dereference GetParam without a
    // null test, so both loops must look names up in the same way.
    for (const db::TParam& parametro : dados.params())
        if (!GetParam(parametro.name().toUpper()))
            throw ErroEtiqueta(
                tr("Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na "
                   "Rotina de Impressão")
                    .arg(parametro.name(), id));
    for (db::TParam& parametro : dados.params()) {
        const TParametrosEtiqueta& declarado = *GetParam(parametro.name().toUpper());
        // A failure to set the type or value is turned into a message with the parameter's name,
        // its value as text and the number of its type, for example 3 for Inteiro.
        try {
            parametro.setDataType(tipoDoParametro(declarado.tipoDados));
            parametro.setValue(declarado.valor);
        } catch (const std::exception&) {
            throw ErroEtiqueta(tr("Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3")
                                   .arg(parametro.name(), declarado.valor.asString(),
                                        QString::number(int(declarado.tipoDados))));
        }
    }

    dados.open();
    for (; !dados.eof(); dados.next()) {
        // The template is filled from the current row, so this must come before next(). If sending
        // throws, the loop ends and this row is not marked as used.
        EnviaPorta(PreencheModeloZPL(modelo, dados), porta);
        // The label is out: a mark the database refuses now (held by another program) must not
        // count it as not printed, which would print it again.
        try {
            // Runs once per label, so a statement with three rows marks the layout three times.
            shell::SetarDataUtilizacaoLayout(banco.databaseName(), idLayout);
        } catch (const std::exception& erro) {
            qWarning().noquote() << "layout" << id << "not marked as used:" << erro.what();
        }
    }
    // A statement that selects no row also gives true, with nothing sent and the layout not
    // marked.
    return true;
}

db::ParamType tipoDoParametro(TTipoDado tipo) {
    switch (tipo) {
    case TTipoDado::Texto:
        return db::ParamType::Text;
    case TTipoDado::Inteiro:
        return db::ParamType::Integer;
    case TTipoDado::Real:
        return db::ParamType::Float;
    case TTipoDado::DataHora:
        return db::ParamType::DateTime;
    }
    // Reached only by a number cast to TTipoDado that is none of its enumerators, such as 4.
    return db::ParamType::Unknown;
}

} // namespace labels
