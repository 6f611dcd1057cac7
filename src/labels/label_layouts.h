#pragma once
// Layouts of records and fields (zolta_ven.layout_exp with novo_layout other than 1): every record
// is one line of the label, made of its fields, and the module turns the fields into one SELECT over
// the layout's data statement. Its result, record by record, is the text the printer gets: a label
// file in the workstation's code page (a fixed-width record pads its values to the field size), or,
// when a field holds hexadecimal UTF-16 text, one text sent to the port as it is.

#include "db/engine.h"

#include <QString>

namespace labels {

// One field row of a layout, as ImprimeEtiqueta reads it.
struct TCampoLayout {
    QString tipo; // "V" a column of the data statement, "U" one holding hexadecimal UTF-16, else a constant
    QString conteudo;      // the column's name as the opened data statement gives it, or the constant text
    QString formato;       // the TO_CHAR model of a number or date column
    QString tamanho;       // the field width in a fixed-width record, as text
    QString ordemRegistro; // the order of the field's record, as text: the column's alias is X + it
    bool eliminaEspacoVazio = false; // trim the value instead of padding it
    bool registroFixo = false;       // the record is fixed-width
};

// The field's column expression of the label statement, with its alias; empty when the field gives
// none (a column of a kind that has no text, such as a blob). `tipoColuna` is the kind of the
// field's column in the opened data statement; constants ignore it.
QString MontaCampoLayout(const TCampoLayout& campo, db::FieldKind tipoColuna);

// The folder the label files are written in: "ZOLTA/" in the workstation's private work folder
// (peripherals::DiretorioTrabalho), made when missing. Empty when there is none.
QString PastaArquivosEtiqueta();

} // namespace labels
