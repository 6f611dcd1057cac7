/*
 * Creates, hands out and frees the module's long-lived objects and opens its station windows.
 * CarregarModulo runs at load time or from the first entry point that needs it, and may be
 * repeated. SincronizarHost then installs the error handler and passes on the host's connection,
 * and AbrirEstacao registers each new window before showing it. LiberarModulo undoes this: windows
 * first, then label runs, the handler and the shared objects.
 */
#include "module/module_library.h"

#include "common/conventions.h"
#include "db/errors.h"
#include "dialogs/global_search.h"
#include "labels/label_generator.h"
#include "module/data_module.h"
#include "module/database_services.h"
#include "module/error_window.h"
#include "module/exception_handler.h"
#include "station/station_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <utility>
#include <vector>

namespace shell {

dialogs::TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
dialogs::TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
dialogs::TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
dialogs::TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;
TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Station windows still open; the module owns them until they close or the module is released.
std::vector<QPointer<station::TF_ProducaoAutomatizada>>& stationWindows() {
    // A window that frees itself turns its entry null; the entry stays until AbrirEstacao removes
    // it, so readers must expect nulls.
    static std::vector<QPointer<station::TF_ProducaoAutomatizada>> windows;
    return windows;
}

// Qt aborts the process when a widget is created without a QApplication; this check gives an
// exception that can be reported instead.
void requireApplication() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("O módulo precisa de uma aplicação com janelas (QApplication)");
}

// The module-wide handler: the error window, on the user-interface thread.
void showInErrorWindow(QObject* sender, const QString& message) {
    // reportException catches this and writes the message to the error output.
    if (!F_Erro)
        throw db::DatabaseError(message);
    if (QThread::currentThread() == F_Erro->thread()) {
        F_Erro->Translate(sender, message);
        return;
    }
    // On another thread the window may not be touched, so the call is queued. It runs after the
    // caller's guarded() has returned and therefore needs its own, and it checks that the window
    // still exists.
    QPointer<TF_Erro> window = F_Erro;
    QMetaObject::invokeMethod(
        F_Erro,
        [window, message] {
            guarded(nullptr, [&] {
                if (window)
                    window->Translate(nullptr, message);
            });
        },
        Qt::QueuedConnection);
}

} // namespace

// Searches from the newest entry back: with A and B opened in that order and B closed, A is
// returned.
station::TF_ProducaoAutomatizada* F_ProducaoAutomatizada() {
    auto& windows = stationWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
}

// These two are created last in CarregarModulo, so once both exist the search dialogs do too.
bool ModuloCarregado() {
    return F_Erro && DataModule_Library;
}

void CarregarModulo() {
    if (ModuloCarregado())
        return;
    requireApplication();
    // Creation order matters: LibExit frees in the same order.
    if (!F_PesquisaGlobal)
        F_PesquisaGlobal = new dialogs::TF_PesquisaGlobal;
    // Each object has its own test: if a constructor throws, the next call keeps what exists and
    // creates the rest.
    if (!F_PesquisaGlobal2)
        F_PesquisaGlobal2 = new dialogs::TF_PesquisaGlobal2;
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new dialogs::TF_PesquisaGlobal5;
    if (!F_PesquisaGlobal5Report)
        F_PesquisaGlobal5Report = new dialogs::TF_PesquisaGlobal5Report;
    if (!F_Erro)
        F_Erro = new TF_Erro;
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library;
    common::FormatSettings settings = common::formatSettings();
    settings.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    common::setFormatSettings(settings);
}

void LiberarModulo() {
    auto& windows = stationWindows();
    for (auto& window : windows)
        delete window.data();
    windows.clear();
    // Label runs the stations started may still be printing on the module's connection.
    labels::AguardarGeradores();
    // From here on a failure goes to the error output, not to the window about to be freed.
    clearApplicationExceptionHandler();
    delete std::exchange(F_PesquisaGlobal, nullptr);
    delete std::exchange(F_PesquisaGlobal2, nullptr);
    delete std::exchange(F_PesquisaGlobal5, nullptr);
    delete std::exchange(F_PesquisaGlobal5Report, nullptr);
    // The global is cleared before the destructor runs, so code reached from it finds null, not a
    // half-destroyed window.
    TF_Erro* errorWindow = F_Erro;
    F_Erro = nullptr;
    delete errorWindow;
    TDataModule_Library* dataModule = DataModule_Library;
    DataModule_Library = nullptr;
    delete dataModule;
}

void SincronizarHost(const StationHostConnection* connection) {
    CarregarModulo();
    // Installed before the connection is checked, so that the error for a null connection already
    // appears in the error window.
    setApplicationExceptionHandler(showInErrorWindow);
    if (!connection)
        throw db::DatabaseError(QStringLiteral("Conexão do aplicativo inválida"));
    DataModule_Library->SincronizarSessao(*connection);
}

void AbrirEstacao(bool modal) {
    CarregarModulo();
    auto* window = new station::TF_ProducaoAutomatizada;
    auto& windows = stationWindows();
    std::erase_if(windows, [](const auto& w) { return w.isNull(); });
    // Registered before it is shown: a modal window blocks in AbreEstacao, and must be found by
    // F_ProducaoAutomatizada and LiberarModulo meanwhile.
    windows.emplace_back(window);
    AbreEstacao(window, modal);
}

void AbreEstacao(station::TF_ProducaoAutomatizada* window, bool modal) {
    if (!modal) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showMaximized();
        return;
    }
    // Freed here in both cases, also when the window would otherwise free itself on closing.
    QPointer<station::TF_ProducaoAutomatizada> guard(window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Also covers an exception from the clock query and the early return below. If the window was
    // already deleted, the guard is null and the delete does nothing.
    auto freeWindow = qScopeGuard([&guard] { delete guard.data(); });
    const double server = DataHoraServidor().days;
    const double local = common::nowDayCount();
    // Both values count days. With the server at 100.5, a local 100.3 is refused (100.375 >
    // 100.3), while 100.4 passes. A difference of exactly 0.125 passes too.
    if (server - kDiferencaMaximaRelogio > local || server + kDiferencaMaximaRelogio < local) {
        QMessageBox box(QMessageBox::Warning,
                        QCoreApplication::translate("AbreEstacao", ".:: Advertência ::."),
                        QCoreApplication::translate(
                            "AbreEstacao", "Data/hora do servidor é muito diferente do computador local."),
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("MensagemRelogio"));
        box.exec();
        return;
    }
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    window->exec();
}

namespace {

// Loading the library into a program with its QApplication runs the set-up at once, as the host
// expects; this object comes after the module-wide references above, so they are ready.
struct LoadTimeSetUp {
    // An exception leaving a static initializer would end the process, hence guarded(). No handler
    // is installed before DBSync, so a failure here goes to the error output and the next entry
    // point that loads the module tries again.
    LoadTimeSetUp() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            guarded(nullptr, [] { CarregarModulo(); });
    }
};
const LoadTimeSetUp g_loadTimeSetUp;

} // namespace

} // namespace shell
