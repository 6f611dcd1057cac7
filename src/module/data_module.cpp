/*
 * Takes over the host's database session and prepares each attached connection with its role,
 * formats and company. SincronizarSessao attaches once to read the parameters the host left in a
 * table, then attaches again under them. Both attaches run Database1AfterConnect, which the
 * constructor registers beforehand. Database1's parameters are the shared state from which the
 * company and the language are read.
 */
#include "module/data_module.h"

#include "common/conventions.h"
#include "db/query.h"
#include "module/installation_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace shell {

TDataModule_Library::TDataModule_Library(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.setAfterConnect([this](db::TDatabase& database) { Database1AfterConnect(database); });
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() = default;

QString TDataModule_Library::localizerFilePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate() {
    const QString path = localizerFilePath();
    // The file is optional: when it is missing or cannot be loaded, the localizer is not
    // activated.
    if (!QFileInfo::exists(path) || !cxLocalizer.loadFromFile(path))
        return;
    cxLocalizer.setLanguageIndex(1); // the file's second language
    cxLocalizer.setActive(true);
}

void TDataModule_Library::SincronizarSessao(const StationHostConnection& connection) {
    Database1.closeDatasets();
    Database1.close();
    Database1.attachHandle(connection); // after-connect with the parameters held until now
    const QString parameters = CarregarParametrosSessao();
    Database1.close(); // the host's connection itself stays open
    // Set between close and attach so that the second after-connect sees them. With DEFAULT
    // COMPANY=5 the session is now set to company 5, while the first attach used the earlier
    // parameters.
    Database1.setParams(parameters.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    Database1.attachHandle(connection); // after-connect again, now with the host's parameters
    siLangDispatcher_Main.setActiveLanguage(idiomaDosParametros(Database1));
}

QString TDataModule_Library::CarregarParametrosSessao() {
    db::TQuery query(
        &Database1,
        QStringLiteral("select * from zolta.zolta_session where name like '*BDE*%' order by n_value"));
    query.open();
    QStringList lines;
    // A row named *BDE*LANGUAGE with c_value 2 becomes the line LANGUAGE=2.
    for (query.first(); !query.eof(); query.next())
        lines << query.fieldByName(QStringLiteral("name")).asString().remove(QStringLiteral("*BDE*")) +
                     QLatin1Char('=') + query.fieldByName(QStringLiteral("c_value")).asString();
    query.close();
    // The rows serve one handover: a second call finds none and returns an empty text unless the
    // host writes new ones.
    query.setSql(QStringLiteral("delete zolta.zolta_session where name like '*BDE*%'"));
    query.execSql();
    return lines.join(QLatin1Char('\n'));
}

void TDataModule_Library::Database1AfterConnect(db::TDatabase& database) {
    // The role comes first so that the two blocks after it run with its grants.
    database.enableRole(QString::fromLatin1(kDatabaseRole), databaseRolePassword());
    db::TQuery query(&database, QStringLiteral("BEGIN ZOLTA.SET_NLS_PARAMETERS; END;"));
    query.execSql();
    query.setSql(QStringLiteral("BEGIN ZOLTA.PKG_ZOLTA.SET_EMPRESA(:empresa); END;"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(empresaDosParametros(database));
    query.execSql();
}

int idiomaDosParametros(const db::TDatabase& database) {
    bool ok = false;
    const int language = database.paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    // " 2 " gives 2, while "1.5", "abc" and a missing entry give 1. Zero and negative numbers pass
    // unchanged.
    return ok ? language : 1;
}

double empresaDosParametros(const db::TDatabase& database) {
    return common::textToNumber(database.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed(), 1.0,
                                common::formatSettings());
}

} // namespace shell
