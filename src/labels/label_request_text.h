#pragma once
// A label request kept as text, so that a label the printer did not take can be printed again later,
// exactly as it was asked for, by another run of the station or another workstation.
//
// Every value of the request travels; what only makes sense inside the running program does not:
// the window parts the run updates (status bar, progress bar, datasets, confirmation panel) and the
// slaughter-lot list, which a request read back has empty.

#include "labels/label_record.h"

#include <QString>

namespace labels {

// The request as one line of JSON.
QString requisicaoComoTexto(const TEtiqueta& etiqueta);

// The request read back. Values the text does not carry keep their defaults; a text that is not a
// request kept by requisicaoComoTexto throws ErroEtiqueta.
TEtiqueta requisicaoDeTexto(const QString& texto);

} // namespace labels
