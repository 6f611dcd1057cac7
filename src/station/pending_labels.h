#pragma once
// Box labels the station stocked and has not seen printed (zolta_pcp.etiqueta_caixa_pendente). A box
// gets its row in its own transaction, with the label as it was asked for; the row goes once that
// label is out. A row left behind is a label to print again: the printer failed, or the station
// stopped between the box and its label.

#include "db/database.h"
#include "labels/label_record.h"

#include <QString>
#include <optional>
#include <vector>

namespace labels {
class TConclusaoGeracao;
}

namespace station {

struct TEtiquetaPendente {
    double idLoteEntrada = 0;
    QString numeroCaixa;
    int tentativas = 0; // printings tried and failed
    QString motivo;     // why the last one failed; empty before any was tried
    labels::TEtiqueta requisicao;
};

// The motive of a row whose label was asked for and not seen out yet.
QString motivoAguardandoImpressao();

// A printing of a pending label holds its row this long (in days): longer than any printing may
// take, short enough for a row whose printer died with its station to be printed again soon.
inline constexpr double kReservaEtiquetaDias = 2.0 / (24 * 60);

// Writes the box's row (inside the box's transaction), held for the box's own printing.
void GravarEtiquetaPendente(db::TDatabase& banco, double idLoteEntrada, const labels::TEtiqueta& requisicao,
                            int linha, const QString& estacao);
// Holds the row for a printing; false when another printing holds it (or the row is gone).
bool ReservarEtiquetaPendente(db::TDatabase& banco, double idLoteEntrada);
// The label is out: the row goes.
void ConcluirEtiquetaPendente(db::TDatabase& banco, double idLoteEntrada);
// A printing failed: counted, with its reason, and the row is free to print again.
void RegistrarFalhaDaEtiqueta(db::TDatabase& banco, double idLoteEntrada, const QString& motivo);
// The row of a stock entry, or of a box number (the newest box of that number); none when its label
// is not pending. Throws labels::ErroEtiqueta when the kept request cannot be read.
std::optional<TEtiquetaPendente> EtiquetaPendenteDoLote(db::TDatabase& banco, double idLoteEntrada);
std::optional<TEtiquetaPendente> EtiquetaPendenteDaCaixa(db::TDatabase& banco, const QString& numeroCaixa);
// The end of a printing of the box's label: the row goes when the label came out; otherwise the
// failure is counted with the run's own words. True when it came out.
bool RegistrarImpressao(db::TDatabase& banco, double idLoteEntrada,
                        const labels::TConclusaoGeracao& conclusao);
// Why a run that ended did not print: its problems, or a plain statement when it reported none.
QString motivoDaFalha(const labels::TConclusaoGeracao& conclusao);
// How many labels are pending: of a line (0: of every line).
int ContarEtiquetasPendentes(db::TDatabase& banco, std::int64_t linha);
// The stock entries whose labels a workstation asked for and are pending, oldest first.
std::vector<double> EtiquetasPendentesDaEstacao(db::TDatabase& banco, const QString& estacao);

} // namespace station
