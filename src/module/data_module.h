#pragma once
// The shared data module: the module's one database connection (alias Data_Base) over the host's
// handle, the translation dispatcher and the grid-text localizer, and the host-session handover.

#include "db/database.h"
#include "module/translation.h"

#include <QObject>

namespace shell {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    db::TDatabase Database1{QStringLiteral("Data_Base")};
    TLanguageDispatcher siLangDispatcher_Main;
    TGridLocalizer cxLocalizer;

    // The file of grid texts an installation may put beside the host program.
    static QString localizerFilePath();

    // Adopts the host's connection: closes every dataset and the connection, attaches the handle,
    // turns the session rows into the connection's parameters, attaches again under them and
    // activates the language the host asked for. Database errors pass to the caller.
    void SincronizarSessao(const StationHostConnection& connection);

    // The session rows the host left for the module, as name=value lines in their order; the rows
    // are deleted.
    QString CarregarParametrosSessao();

    // Runs on every attach: the module's role, the session's number and date formats, and the
    // current company from the parameter "DEFAULT COMPANY".
    void Database1AfterConnect(db::TDatabase& database);

private:
    void DataModuleCreate();
};

// "LANGUAGE" and "DEFAULT COMPANY" read from a parameter text: whole numbers, 1 when missing or not a
// number.
int idiomaDosParametros(const db::TDatabase& database);
double empresaDosParametros(const db::TDatabase& database);

} // namespace shell
