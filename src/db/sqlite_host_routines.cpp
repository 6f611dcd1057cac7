#include "db/errors.h"
#include "db/sqlite_connection_state.h"

namespace db {

void registerSqliteHostRoutines(sqlite3* handle, SqliteConnectionState* state) {
    using Args = const std::vector<Value>&;
    registerSqliteFunction(handle, "zolta__set_nls_parameters", 0, false, [](Args) { return Value(); });
    registerSqliteFunction(handle, "zolta__pkg_zolta__set_empresa", 1, false, [state](Args a) {
        state->setPackageVariable(QStringLiteral("zolta.pkg_zolta.empresa"), a[0]);
        return Value();
    });
    registerSqliteFunction(handle, "zolta__pkg_zolta__get_empresa", 0, false,
                           [state](Args) { return state->packageVariable(QStringLiteral("zolta.pkg_zolta.empresa")); });
}

} // namespace db
