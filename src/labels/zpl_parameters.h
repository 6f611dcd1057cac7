#pragma once
// ZPL label layouts. A layout (zolta_ven.layout_exp with novo_layout = 1) holds a ZPL template per
// printer resolution with placeholders, and a data statement that selects the label's values by
// named parameters. Every parameter the statement uses must be declared in a parameter list: its
// name, the type it is bound with and its value. ImprimeEtiquetaZPL checks and binds them, and for
// every row of the statement fills the template of the workstation's resolution and sends it to
// the printer.

#include "db/value.h"

#include <QString>
#include <memory>
#include <vector>

namespace db {
class TQuery;
enum class ParamType;
} // namespace db

namespace labels {

// The type a parameter is bound with; the numbers are those layouts and their messages use.
enum class TTipoDado : int { Texto = 1, Inteiro = 3, Real = 6, DataHora = 11 };
// The query parameter type a label parameter is bound with.
db::ParamType tipoDoParametro(TTipoDado tipo);

struct TParametrosEtiqueta {
    QString nome; // as the data statement writes it; compared without regard to case
    db::Value valor;
    TTipoDado tipoDados = TTipoDado::Texto;
};

class TParametrosEtiquetaList {
public:
    TParametrosEtiquetaList() = default;
    TParametrosEtiquetaList(TParametrosEtiquetaList&&) = default;
    TParametrosEtiquetaList& operator=(TParametrosEtiquetaList&&) = default;

    // Appends the record, which the list owns from then on; its index.
    int Add(std::unique_ptr<TParametrosEtiqueta> parametro);
    int Add(const QString& nome, TTipoDado tipoDados, const db::Value& valor);
    TParametrosEtiqueta& Get(int indice) const;
    // The first record whose name equals `nome` when both are upper-cased, or none.
    TParametrosEtiqueta* GetParam(const QString& nome) const;
    int Count() const { return int(m_parametros.size()); }

    // Prints the layout's label once per row of its data statement (the override when not empty)
    // to the port, marking the layout as used after each. An empty resolution code takes the
    // workstation's ("1" 203 dpi, "2" 300 dpi, "3" 600 dpi; "1" when the workstation has no row).
    // Works on the module's connection Data_Base. True when every row was sent; throws ErroEtiqueta
    // (or the database's error) otherwise, leaving the rows already sent printed.
    bool ImprimeEtiquetaZPL(const QString& porta, const QString& sqlFixa, const QString& codigoResolucao,
                            double idLayout);

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> m_parametros;
};

// A piece of a ZPL label: the layout's own text (its commands and fixed texts, trusted), or a value
// from outside the layout (a column of its data statement: a reading of the line, a description, a
// company name), which must reach the printer as data only.
struct TTrechoZPL {
    QString texto;
    bool valor = false;
};

// The pieces as the printer gets them, one text per piece. A value inside a field's data (after its
// ^FD or ^FV) is written under the field's hexadecimal escape (^FH): "^", "~", the field's escape
// character ("_" unless the layout's ^FH names another) and control characters become the escape
// character and two hex digits per UTF-8 byte, so a value can neither end its field or its label nor
// start a command. A field without ^FH whose values hold "^", "~" or a control character gets one
// right before its ^FD or ^FV (and its fixed text's own "_" escaped, so it prints as before); in a
// field without ^FH whose values hold none, "_" is plain text and the field goes exactly as before.
// A value outside any field's data loses "^", "~" and control characters: there the printer has no
// escape.
std::vector<QString> MontaZPL(const std::vector<TTrechoZPL>& trechos);

// The template filled from the current row: for each column in order, "<<COLUMN>>" written exactly
// as the plant's server names the column (as spelled when the statement quotes it, else in upper
// case) is replaced, in any letter case, by the column's value as text; then "<<UNICODE COLUMN>>"
// likewise by the value read as hexadecimal UTF-16. Placeholders are found in the template only
// (never in a value already filled in), and every value goes in as data only (MontaZPL).
QString PreencheModeloZPL(const QString& modelo, const db::TQuery& dados);

} // namespace labels
