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
// The production records of the day :data_criacao (a whole day) below the key :id_limite, newest
// first, at most :linhas of them: those of line :id_linha_producao, or of every line (then
// :id_linha_producao is 0).
QString MainTable(bool todasAsLinhas);
QString Q_ParametrosPLC();

// Templates of the reading thread.
QString Q_LinhaProducao();
QString Q_InsereProducao_Automatica();
QString Q_Balanca();
QString Q_ListaBalanca();
// The pre-label of a box as line equipment names it: by its alphanumeric id (packing machines) or
// by its number (barcode readers). Run on Q_Aux.
QString Q_PreEtiquetaEquipamento(bool porIdAlfa);

// Production order resolution: the default search (the company's default order and the orders
// scheduled for the production date), the priority search, the candidate orders of the box and the
// details of the product and item the box is bound to.
QString Q_OrdemProducaoDefault();
QString Q_Prioridade_OP();
QString Q_OrdemProducao();
QString Q_DetalhesProduto();
// The tare of a box from its packaging, its order item and its product.
QString Q_Tara();
// The stock entry of an accepted box.
QString Q_InsereLoteEntrada();

// The names of the 21 query templates, in the order the thread copies them.
const QStringList& consultasDaThread();
// The statement of a template; empty for a template whose step this build does not run.
QString textoDoModelo(const QString& nome);

} // namespace station::sql
