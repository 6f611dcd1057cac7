// The entry points the host looks up by name. No exception leaves them: each runs its work through
// the module-wide handler.

#include "module/station_module.h"

#include "dialogs/global_search.h"
#include "module/exception_handler.h"
#include "module/module_library.h"

extern "C" {

void DBSync(void*, const StationHostConnection* connection, void*) {
    shell::guarded(nullptr, [connection] { shell::SincronizarHost(connection); });
}

void Ex_F_ProducaoAutomatizada(void*, bool modal) {
    shell::guarded(nullptr, [modal] { shell::AbrirEstacao(modal); });
}

void LibExit(void) {
    shell::guarded(nullptr, [] { shell::LiberarModulo(); });
}

void* StationSearchDialog(int which) {
    switch (which) {
    case 1:
        return shell::F_PesquisaGlobal;
    case 2:
        return shell::F_PesquisaGlobal2;
    case 3:
        return shell::F_PesquisaGlobal5;
    case 4:
        return shell::F_PesquisaGlobal5Report;
    default:
        return nullptr;
    }
}

} // extern "C"
