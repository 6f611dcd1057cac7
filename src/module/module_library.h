#pragma once
// The module as a whole: what it creates when loaded, the host-session handover, the opening of
// station windows and the release before unloading. The entry points (entry_points.cpp) call these.

#include "db/host_connection.h"

namespace station {
class TF_ProducaoAutomatizada;
}

namespace dialogs {
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
} // namespace dialogs

namespace shell {

class TF_Erro;
class TDataModule_Library;

// The module-wide objects, created when the module is loaded and freed by LibExit, in this order.
// The search dialogs are there for the host's windows (see StationSearchDialogs); none of the
// module's own windows opens them.
extern dialogs::TF_PesquisaGlobal* F_PesquisaGlobal;
extern dialogs::TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern dialogs::TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern dialogs::TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;

// The station window opened last, while it exists.
station::TF_ProducaoAutomatizada* F_ProducaoAutomatizada();

// A modal station refuses to open when the server's clock and the workstation's differ by more
// than this (days; three hours).
inline constexpr double kDiferencaMaximaRelogio = 0.125;

// The load-time set-up: the search dialogs, the error window, the data module, the short date
// format. Runs when the library is loaded into a program that already has its QApplication, else at
// the first entry point. Does nothing when already done.
void CarregarModulo();
bool ModuloCarregado();
// Frees open station windows, then the load-time objects in creation order.
void LiberarModulo();

// DBSync: installs the error window as the module-wide handler and adopts the host's connection.
void SincronizarHost(const StationHostConnection* connection);
// Ex_F_ProducaoAutomatizada: a new station window, shown modal or modeless.
void AbrirEstacao(bool modal);
// Shows a station window. Modeless: at once, and it frees itself when closed. Modal: only when the
// server's clock agrees with the workstation's, then waits until it closes; freed in both cases.
void AbreEstacao(station::TF_ProducaoAutomatizada* window, bool modal);

} // namespace shell
