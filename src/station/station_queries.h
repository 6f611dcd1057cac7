#pragma once
// Statements of the station window's datasets and of the query templates each reading thread
// copies. A template whose statement belongs to a later step of the box cycle gets its text from
// that step's unit; the window only keeps the object the thread copies.

#include <QString>
#include <QStringList>

namespace station::sql {

QString Q_Empresa();
QString Q_ValidaTodasLinhasAplipack();
QString Q_Parametros();
QString Q_ParametrosProducao();
QString Q_Processo();
QString MainTable();
QString Q_ParametrosPLC();

// Templates of the reading thread.
QString Q_LinhaProducao();
QString Q_InsereProducao_Automatica();
QString Q_Balanca();
QString Q_ListaBalanca();
// The pre-label of a box as line equipment names it: by its alphanumeric id (packing machines) or
// by its number (barcode readers). Run on Q_Aux.
QString Q_PreEtiquetaEquipamento(bool porIdAlfa);

// The names of the 21 query templates, in the order the thread copies them.
const QStringList& consultasDaThread();

} // namespace station::sql
