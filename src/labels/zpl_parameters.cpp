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
#include <algorithm>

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

namespace {

constexpr char16_t kEscapePadrao = u'_';

// Characters a printer acts on wherever they stand: the format and control prefixes, and control
// characters (C0, DEL and C1), which some printers act on.
bool ehComando(QChar c) {
    const char16_t u = c.unicode();
    return c == u'^' || c == u'~' || u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool temComando(const QString& texto) {
    return std::any_of(texto.begin(), texto.end(), ehComando);
}

// Under ^FH the field's escape character is one of them too.
bool precisaEscape(QChar c, QChar escape) {
    return ehComando(c) || c == escape;
}

// The text as field data under ^FH with that escape character: each character that needs it as the
// escape character and two hex digits for every byte of its UTF-8 form (the bytes the printer would
// have got). A text that needs nothing comes back as it is.
QString comEscape(const QString& texto, QChar escape) {
    QString saida;
    saida.reserve(texto.size());
    for (QChar c : texto) {
        if (!precisaEscape(c, escape)) {
            saida += c;
            continue;
        }
        for (const char byte : QString(c).toUtf8())
            saida += escape + QStringLiteral("%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return saida;
}

// A value outside any field's data (a command's parameter, a comment): no escape exists there, so
// whatever could start a command or act on the printer is left out.
QString semComandos(QString texto) {
    texto.removeIf(ehComando);
    return texto;
}

// The data of one ^FD or ^FV of the layout: the escape character its field declared with ^FH (if
// any), and whether a value put into it has a character the printer would act on (without ^FH the
// escape character is plain text, and a field whose values have none of those needs no ^FH).
struct TDadosDoCampo {
    bool temFH = false;
    QChar escape = kEscapePadrao;
    bool precisaFH = false;
};

// A part of the label once the layout's text is read as commands.
struct TParte {
    enum Papel { Comando, InicioDeDados, TextoDosDados, Valor };
    size_t trecho;
    QString texto;
    Papel papel;
    int dados; // index of the field data it stands in, -1 outside any
};

// The escape character a "^FH" names with the character that follows it: none given (another
// command, a line break, the end) means the default.
QChar escapeDoFH(const QString& texto, qsizetype depois) {
    if (depois >= texto.size())
        return kEscapePadrao;
    const QChar c = texto.at(depois);
    return c == u'^' || c == u'~' || c.isSpace() || c.unicode() < 0x20 ? QChar(kEscapePadrao) : c;
}

} // namespace

std::vector<QString> MontaZPL(const std::vector<TTrechoZPL>& trechos) {
    // First the layout's commands: where each field's data starts and ends, and which ^FH it has.
    // A field's data runs from its ^FD or ^FV to the next format prefix; a ^FH holds until ^FS.
    std::vector<TParte> partes;
    std::vector<TDadosDoCampo> dados;
    int dadosAtuais = -1;
    bool campoComFH = false;
    QChar escapeDoCampo = kEscapePadrao;
    for (size_t t = 0; t < trechos.size(); ++t) {
        const QString& texto = trechos[t].texto;
        if (trechos[t].valor) {
            if (dadosAtuais >= 0)
                dados[size_t(dadosAtuais)].precisaFH |= temComando(texto);
            partes.push_back({t, texto, TParte::Valor, dadosAtuais});
            continue;
        }
        qsizetype inicio = 0;
        const auto fechaTexto = [&](qsizetype fim) {
            if (fim > inicio)
                partes.push_back({t, texto.mid(inicio, fim - inicio),
                                  dadosAtuais >= 0 ? TParte::TextoDosDados : TParte::Comando, dadosAtuais});
            inicio = fim;
        };
        for (qsizetype i = 0; i < texto.size(); ++i) {
            if (texto.at(i) != u'^')
                continue;
            fechaTexto(i);
            const QString comando = texto.mid(i + 1, 2).toUpper();
            dadosAtuais = -1;
            TParte::Papel papel = TParte::Comando;
            if (comando == QLatin1String("FH")) {
                campoComFH = true;
                escapeDoCampo = escapeDoFH(texto, i + 3);
            } else if (comando == QLatin1String("FS")) {
                campoComFH = false;
                escapeDoCampo = kEscapePadrao;
            } else if (comando == QLatin1String("FD") || comando == QLatin1String("FV")) {
                dados.push_back({campoComFH, escapeDoCampo, false});
                dadosAtuais = int(dados.size()) - 1;
                papel = TParte::InicioDeDados;
            }
            const qsizetype fim = std::min(i + 3, texto.size());
            partes.push_back({t, texto.mid(i, fim - i), papel, dadosAtuais});
            inicio = fim;
            i = fim - 1;
        }
        fechaTexto(texto.size());
    }

    // Then the label: a field that needs the escape and has none gets ^FH before its ^FD, and its
    // own text's "_" is escaped so that it prints as before.
    std::vector<QString> saida(trechos.size());
    for (const TParte& parte : partes) {
        QString& destino = saida[parte.trecho];
        if (parte.dados < 0) {
            destino += parte.papel == TParte::Valor ? semComandos(parte.texto) : parte.texto;
            continue;
        }
        const TDadosDoCampo& campo = dados[size_t(parte.dados)];
        const bool acrescentaFH = campo.precisaFH && !campo.temFH;
        switch (parte.papel) {
        case TParte::InicioDeDados:
            if (acrescentaFH)
                destino += QStringLiteral("^FH");
            destino += parte.texto;
            break;
        case TParte::TextoDosDados:
            destino += acrescentaFH
                           ? QString(parte.texto).replace(QChar(kEscapePadrao), QStringLiteral("_5F"))
                           : parte.texto;
            break;
        case TParte::Valor:
            destino += campo.temFH || acrescentaFH ? comEscape(parte.texto, campo.escape) : parte.texto;
            break;
        case TParte::Comando:
            destino += parte.texto;
            break;
        }
    }
    return saida;
}

QString PreencheModeloZPL(const QString& modelo, const db::TQuery& dados) {
    // The names the statement writes in quotes: the plant's server keeps their spelling.
    QSet<QString> nomesEntreAspas;
    for (const db::dialect::Token& token : db::dialect::tokenize(dados.sql())) {
        if (token.kind == db::dialect::TokenKind::QuotedIdentifier && token.text.size() >= 2)
            nomesEntreAspas.insert(token.text.mid(1, token.text.size() - 2)
                                       .replace(QStringLiteral("\"\""), QStringLiteral("\"")));
    }
    // Where each placeholder stands in the template and the value it takes. A placeholder counts
    // only when the template writes it exactly as the column is named; once it does, every spelling
    // of it is filled, except where an earlier column's placeholder already stands.
    struct TMarcador {
        qsizetype inicio;
        qsizetype tamanho;
        QString valor;
    };
    std::vector<TMarcador> marcadores;
    const auto marca = [&](const QString& marcador, const QString& valor) {
        if (!modelo.contains(marcador, Qt::CaseSensitive))
            return;
        for (qsizetype p = modelo.indexOf(marcador, 0, Qt::CaseInsensitive); p >= 0;) {
            const bool livre = std::none_of(marcadores.begin(), marcadores.end(), [&](const TMarcador& m) {
                return p < m.inicio + m.tamanho && m.inicio < p + marcador.size();
            });
            if (livre)
                marcadores.push_back({p, marcador.size(), valor});
            p = modelo.indexOf(marcador, p + (livre ? marcador.size() : 1), Qt::CaseInsensitive);
        }
    };
    const std::vector<db::Column>& colunas = dados.columns();
    for (int coluna = 0; coluna < int(colunas.size()); ++coluna) {
        // Named as the plant's server names it: a column given in quotes as it is spelled, any
        // other in upper case (the embedded engine keeps the spelling of the statement).
        const QString& nomeColuna = colunas[size_t(coluna)].name;
        const QString nome = nomesEntreAspas.contains(nomeColuna) ? nomeColuna : nomeColuna.toUpper();
        const QString valor = dados.currentValue(coluna).asString();
        marca(QStringLiteral("<<") + nome + QStringLiteral(">>"), valor);
        marca(QStringLiteral("<<UNICODE ") + nome + QStringLiteral(">>"),
              shell::HexParaUnicode(valor.toLatin1()));
    }
    std::sort(marcadores.begin(), marcadores.end(),
              [](const TMarcador& a, const TMarcador& b) { return a.inicio < b.inicio; });

    std::vector<TTrechoZPL> trechos;
    qsizetype fim = 0;
    for (const TMarcador& m : marcadores) {
        trechos.push_back({modelo.mid(fim, m.inicio - fim), false});
        trechos.push_back({m.valor, true});
        fim = m.inicio + m.tamanho;
    }
    trechos.push_back({modelo.mid(fim), false});
    QString texto;
    for (const QString& parte : MontaZPL(trechos))
        texto += parte;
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
