// The host launcher: opens the plant database, leaves the session rows a host leaves for the module,
// loads the module library from its own folder, hands over the connection, opens the station window
// and runs the event loop until the window closes (or for a given time), then releases the module.
// Asked for, it then sums up the production records the run wrote.
//
// With no display the program runs on the offscreen platform; nobody can then press a button, so
// the messages the module shows modally are written to the error output and answered with OK.

#include "db/database.h"
#include "db/errors.h"
#include "db/plant_schema.h"
#include "db/postgresql_engine.h"
#include "db/query.h"
#include "module/station_module.h"
#include "run_summary.h"
#include "service.h"
#include "station_lookup.h"
#include "status_feed.h"
#include "status_server.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>

namespace {

enum ExitCode {
    Ok = 0,
    ErrorReported = 1,
    DatabaseUnavailable = 2,
    ModuleUnavailable = 3,
    BadOptions = 4,
    LabelNotReprinted = 5
};

struct Options {
    QString database;
    QString company = QStringLiteral("1");
    QString language = QStringLiteral("1");
    QString workstation;
    QString user;
    bool modal = false;
    int runForSeconds = 0;
    QString line;                // the production line to select, by its id
    bool start = false;          // press the start button once the window is open
    QString screenshot;          // where to save a picture of the window before it closes
    bool summary = false;        // sum up the production records of the run once it ends
    QString reprint;             // the box number whose pending label to print again
    bool reprintPending = false; // print again every pending label of the workstation
    bool service = false;        // run until SIGTERM or SIGINT, under a service manager or not
    QString status;              // where the status page listens (address:port), if anywhere
};

void printError(const QString& text) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

bool headless() {
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The text a modal window of the module shows, for the error output.
QString shownText(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window))
        return box->text();
    if (auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
        return memo->toPlainText();
    if (auto* label = window->findChild<QLabel*>(QStringLiteral("lblMsg")))
        return label->text();
    return QString();
}

// Answers the module's modal messages when nobody is at the screen. Counts the errors shown.
class UnattendedAnswerer : public QObject {
public:
    UnattendedAnswerer() {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(100);
    }
    int errorsShown() const { return m_errors; }

private:
    void answer() {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || window->objectName() == QLatin1String("F_ProducaoAutomatizada"))
            return;
        // The error window, and the refusal of a modal station by the clock check, are failures of
        // the run; other messages are answered and the station carries on.
        const bool isError = window->objectName() == QLatin1String("F_Erro");
        m_errors += isError || window->objectName() == QLatin1String("MensagemRelogio") ? 1 : 0;
        printError(QStringLiteral("%1: %2").arg(isError ? QStringLiteral("Erro") : window->windowTitle(),
                                                shownText(window)));
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->accept();
        else
            window->close();
    }
    QTimer m_timer;
    int m_errors = 0;
};

bool parseOptions(const QApplication& app, Options& options) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Abre a estação de produção automática sobre um banco da planta."));
    parser.addHelpOption();
    const QCommandLineOption database(
        {QStringLiteral("d"), QStringLiteral("database")},
        QStringLiteral("Banco de dados da planta: um arquivo, ou a URL postgresql:// de um servidor."),
        QStringLiteral("arquivo"));
    const QCommandLineOption company({QStringLiteral("c"), QStringLiteral("company")},
                                     QStringLiteral("Empresa padrão da sessão (1)."),
                                     QStringLiteral("código"), options.company);
    const QCommandLineOption language({QStringLiteral("l"), QStringLiteral("language")},
                                      QStringLiteral("Idioma: 1 português, 2 espanhol, 3 inglês (1)."),
                                      QStringLiteral("n"), options.language);
    const QCommandLineOption workstation({QStringLiteral("w"), QStringLiteral("workstation")},
                                         QStringLiteral("Nome da estação de trabalho (variável ClientName)."),
                                         QStringLiteral("nome"));
    const QCommandLineOption user({QStringLiteral("u"), QStringLiteral("user")},
                                  QStringLiteral("Usuário do banco de dados da sessão."),
                                  QStringLiteral("usuário"));
    const QCommandLineOption modal(QStringLiteral("modal"),
                                   QStringLiteral("Abre a estação em janela modal."));
    const QCommandLineOption runFor(
        QStringLiteral("run-for"),
        QStringLiteral("Fecha a estação após estes segundos (0: quando a janela fechar)."),
        QStringLiteral("segundos"), QStringLiteral("0"));
    const QCommandLineOption line(QStringLiteral("line"),
                                  QStringLiteral("Seleciona a linha de produção com este código."),
                                  QStringLiteral("código"));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Inicia a estação assim que a janela abre."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Salva uma imagem da janela (PNG) antes de fechá-la."),
                                        QStringLiteral("arquivo"));
    const QCommandLineOption summary(
        QStringLiteral("summary"),
        QStringLiteral("Ao terminar, resume as caixas que a estação tratou nesta execução."));
    const QCommandLineOption reprint(
        QStringLiteral("reprint"),
        QStringLiteral("Reimprime a etiqueta pendente desta caixa na impressora da estação; sem --start "
                       "nem --run-for, a estação fecha quando a reimpressão termina."),
        QStringLiteral("número"));
    const QCommandLineOption reprintPending(
        QStringLiteral("reprint-pending"),
        QStringLiteral("Reimprime, uma após a outra, todas as etiquetas pendentes da estação na sua "
                       "impressora; sem --start nem --run-for, a estação fecha quando a reimpressão "
                       "termina."));
    const QCommandLineOption service(
        QStringLiteral("service"),
        QStringLiteral("Executa como serviço: até SIGTERM ou SIGINT, que param a estação depois da caixa em "
                       "andamento; avisa o gerenciador de serviços (pronto, watchdog)."));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Arquivo de configuração ([station]: database, company, language, workstation, user, "
                       "line, start); as opções da linha de comando prevalecem."),
        QStringLiteral("arquivo"));
    const QCommandLineOption status(
        QStringLiteral("status"),
        QStringLiteral("Serve a página de situação da estação (/, /status, /metrics) neste endereço:porta, "
                       "por exemplo 127.0.0.1:47180."),
        QStringLiteral("endereço:porta"));
    parser.addOptions({database, company, language, workstation, user, modal, runFor, line, start, screenshot,
                       summary, reprint, reprintPending, service, config, status});
    parser.process(app);
    // The configuration file first; what the command line gives replaces it.
    QSettings file(parser.value(config), QSettings::IniFormat);
    if (parser.isSet(config)) {
        if (file.status() != QSettings::NoError || !QFileInfo(parser.value(config)).isReadable()) {
            printError(QStringLiteral("Não foi possível ler a configuração %1").arg(parser.value(config)));
            return false;
        }
        file.beginGroup(QStringLiteral("station"));
    }
    const auto value = [&](const QCommandLineOption& option, const QString& key) {
        if (parser.isSet(option) || !parser.isSet(config))
            return parser.value(option);
        return file.value(key, parser.value(option)).toString().trimmed();
    };
    const auto flag = [&](const QCommandLineOption& option, const QString& key) {
        return parser.isSet(option) || (parser.isSet(config) && file.value(key, false).toBool());
    };
    options.database = value(database, QStringLiteral("database"));
    options.company = value(company, QStringLiteral("company"));
    options.language = value(language, QStringLiteral("language"));
    options.workstation = value(workstation, QStringLiteral("workstation"));
    options.user = value(user, QStringLiteral("user"));
    options.modal = parser.isSet(modal);
    options.line = value(line, QStringLiteral("line"));
    options.service = parser.isSet(service);
    options.status = value(status, QStringLiteral("status"));
    bool lineIsNumber = false;
    if (!options.line.isEmpty() && (options.line.toLongLong(&lineIsNumber), !lineIsNumber)) {
        printError(QStringLiteral("Código de linha inválido: %1").arg(options.line));
        return false;
    }
    options.reprint = parser.value(reprint).trimmed();
    options.reprintPending = parser.isSet(reprintPending);
    // A reprint asked on the command line is a run of its own, beside the station the service runs:
    // the configuration's start is the service's, only --start starts a line here.
    const bool reprintAsked = !options.reprint.isEmpty() || options.reprintPending;
    options.start = reprintAsked ? parser.isSet(start) : flag(start, QStringLiteral("start"));
    options.screenshot = parser.value(screenshot);
    options.summary = parser.isSet(summary);
    bool ok = false;
    options.runForSeconds = parser.value(runFor).toInt(&ok);
    if (options.service && options.runForSeconds > 0) {
        printError(QStringLiteral("Como serviço a estação roda até ser parada: --run-for não se aplica."));
        return false;
    }
    if (options.database.isEmpty() || !ok || options.runForSeconds < 0) {
        printError(QStringLiteral("Informe o banco de dados (--database) e um tempo válido (--run-for)."));
        return false;
    }
    return true;
}

// The rows a host leaves in the session table for the module, in their order.
void writeSessionRows(db::TDatabase& database, const Options& options) {
    QList<std::pair<QString, QString>> rows{{QStringLiteral("LANGUAGE"), options.language},
                                            {QStringLiteral("DEFAULT COMPANY"), options.company}};
    if (!options.user.isEmpty())
        rows.append({QStringLiteral("USER NAME"), options.user});
    database.runBlock([&] {
        db::TQuery insert(&database,
                          QStringLiteral("insert into zolta.zolta_session (name, c_value, n_value) "
                                         "values (:name, :c_value, :n_value)"));
        int order = 0;
        for (const auto& [name, value] : rows) {
            insert.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + name);
            insert.paramByName(QStringLiteral("c_value")).setAsString(value);
            insert.paramByName(QStringLiteral("n_value")).setAsInteger(++order);
            insert.execSql();
        }
    });
}

// What an operator would do at the open window: choose the line, press start. Returns false when
// the line asked for is not in the window's list or the station cannot be started.
bool operateStation(QWidget* window, const Options& options) {
    if (!options.line.isEmpty()) {
        auto* lines = window->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
        const int index = lines ? lines->findData(options.line.toLongLong()) : -1;
        if (index < 0) {
            printError(QStringLiteral("A linha %1 não está na lista da estação.").arg(options.line));
            return false;
        }
        lines->setCurrentIndex(index);
        std::printf("Linha selecionada: %s.\n", qUtf8Printable(lines->currentText()));
    }
    if (options.reprintPending) {
        auto* button = window->findChild<QPushButton*>(QStringLiteral("btnReimprimirPendentes"));
        if (!button) {
            printError(QStringLiteral("A janela da estação não oferece a reimpressão."));
            return false;
        }
        std::printf("Reimpressão pedida: %s.\n", qUtf8Printable(button->text()));
        button->click();
    } else if (!options.reprint.isEmpty()) {
        auto* number = window->findChild<QLineEdit*>(QStringLiteral("edtCaixaReimpressao"));
        auto* button = window->findChild<QPushButton*>(QStringLiteral("btnReimprimir"));
        if (!number || !button) {
            printError(QStringLiteral("A janela da estação não oferece a reimpressão."));
            return false;
        }
        number->setText(options.reprint);
        button->click();
        std::printf("Reimpressão pedida: caixa %s.\n", qUtf8Printable(options.reprint));
    }
    if (options.start) {
        auto* button = window->findChild<QPushButton*>(QStringLiteral("btnInicio"));
        if (!button || !button->isEnabled()) {
            printError(
                QStringLiteral("A estação não pode ser iniciada: falta a linha, a data ou a estação."));
            return false;
        }
        button->click();
        std::printf("Início pedido: %s.\n", qUtf8Printable(window->windowTitle()));
    }
    std::fflush(stdout);
    return true;
}

// At the end of the run: the station's last status, and its picture when asked.
void reportStation(const Options& options) {
    QWidget* window = host::stationWindow();
    if (!window)
        return;
    if (auto* status = window->findChild<QLineEdit*>(QStringLiteral("edtprogresso")))
        std::printf("Situação da estação: %s\n", qUtf8Printable(status->text()));
    std::fflush(stdout);
    if (!options.screenshot.isEmpty() && !window->grab().save(options.screenshot, "PNG"))
        printError(QStringLiteral("Não foi possível salvar a imagem em %1").arg(options.screenshot));
}

struct ModuleLibrary {
    void* handle = nullptr;
    StationDBSyncFunction dbSync = nullptr;
    StationOpenStationFunction openStation = nullptr;
    StationLibExitFunction libExit = nullptr;

    bool load(const QString& path) {
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            printError(
                QStringLiteral("Não foi possível carregar o módulo: %1").arg(QString::fromUtf8(dlerror())));
            return false;
        }
        dbSync = reinterpret_cast<StationDBSyncFunction>(dlsym(handle, "DBSync"));
        openStation =
            reinterpret_cast<StationOpenStationFunction>(dlsym(handle, "Ex_F_ProducaoAutomatizada"));
        libExit = reinterpret_cast<StationLibExitFunction>(dlsym(handle, "LibExit"));
        if (!dbSync || !openStation || !libExit) {
            printError(QStringLiteral("O módulo %1 não tem os pontos de entrada esperados").arg(path));
            dlclose(handle);
            handle = nullptr;
            return false;
        }
        return true;
    }
    void unload() {
        if (handle)
            dlclose(handle);
        handle = nullptr;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (headless() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("station_host"));
    host::logToJournalWhenThere();
    Options options;
    if (!parseOptions(app, options))
        return BadOptions;
    host::ServiceSupervisor supervisor;
    if (options.service)
        supervisor.catchStopSignals();
    // A reprint alone closes the station itself once it is over.
    const bool reprintAsked = !options.reprint.isEmpty() || options.reprintPending;
    const bool reprintOnly = reprintAsked && !options.start && options.runForSeconds == 0;
    if (options.runForSeconds == 0 && !reprintOnly && !options.service &&
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        printError(QStringLiteral("Sem tela, ninguém poderia fechar a estação: informe --run-for."));
        return BadOptions;
    }
    if (!options.workstation.isEmpty())
        qputenv("ClientName", options.workstation.toUtf8());

    db::TDatabase database(QStringLiteral("Host"));
    qint64 lastRecordBefore = 0; // the production records above it are the run's
    try {
        // A file that is not there is not made here: a plant database is created with plantdb.
        if (!db::PostgresqlEngine::isConnectionString(options.database) &&
            !QFileInfo::exists(options.database))
            throw db::DatabaseError(QStringLiteral("O arquivo %1 não existe").arg(options.database));
        database.open(options.database);
        writeSessionRows(database, options);
        if (options.summary)
            lastRecordBefore = host::lastProductionRecord(database);
    } catch (const std::exception& e) {
        printError(QStringLiteral("Banco de dados indisponível: %1").arg(QString::fromUtf8(e.what())));
        return DatabaseUnavailable;
    }

    ModuleLibrary module;
    if (!module.load(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libstation_module.so"))))
        return ModuleUnavailable;

    std::unique_ptr<UnattendedAnswerer> answerer;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        answerer = std::make_unique<UnattendedAnswerer>();
    // The operator acts once the window is up (a message shown before it runs its own loop).
    const bool operate = !options.line.isEmpty() || options.start || reprintAsked;
    bool operated = false;
    bool operationFailed = false;
    QTimer operatorTimer;
    operatorTimer.setInterval(20);
    QObject::connect(&operatorTimer, &QTimer::timeout, &app, [&] {
        // The operator acts on a window that is up and waits for nothing: a message the window put
        // up while it was being shown runs its own loop inside the show, and a window closed from
        // there would be freed under it.
        QWidget* window = host::stationWindow();
        if (!window || QApplication::activeModalWidget())
            return;
        operatorTimer.stop();
        operated = true;
        if (!operateStation(window, options)) {
            operationFailed = true;
            window->close();
        }
    });
    if (operate)
        operatorTimer.start();
    // The end of the reprint: its outcome as the window shows it, and the window closed when the
    // reprint was all the run was for.
    QTimer reprintTimer;
    reprintTimer.setInterval(50);
    QObject::connect(&reprintTimer, &QTimer::timeout, &app, [&] {
        QWidget* window = host::stationWindow();
        auto* button = window ? window->findChild<QPushButton*>(QStringLiteral("btnReimprimir")) : nullptr;
        auto* all =
            window ? window->findChild<QPushButton*>(QStringLiteral("btnReimprimirPendentes")) : nullptr;
        if (!operated || !button || !button->isEnabled() || !all || !all->isEnabled())
            return;
        reprintTimer.stop();
        if (auto* outcome = window->findChild<QLabel*>(QStringLiteral("lblReimpressao")))
            std::printf("Reimpressão: %s\n", qUtf8Printable(outcome->text()));
        std::fflush(stdout);
        if (reprintOnly)
            window->close();
    });
    if (reprintAsked)
        reprintTimer.start();
    if (options.runForSeconds > 0)
        QTimer::singleShot(options.runForSeconds * 1000, &app, [&options] {
            reportStation(options);
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("F_ProducaoAutomatizada"))
                    window->close();
        });

    const StationHostConnection connection = database.hostConnection();
    module.dbSync(nullptr, &connection, nullptr);
    std::printf("Conexão entregue ao módulo: empresa %s, idioma %s, estação %s.\n",
                qUtf8Printable(options.company), qUtf8Printable(options.language),
                qUtf8Printable(options.workstation.isEmpty() ? QStringLiteral("(nome do computador)")
                                                             : options.workstation));
    std::fflush(stdout);
    module.openStation(nullptr, options.modal);
    if (!options.modal) {
        if (QWidget* station = host::stationWindow()) {
            std::printf("Estação aberta: %s.\n", qUtf8Printable(station->windowTitle()));
            std::fflush(stdout);
            QApplication::setQuitOnLastWindowClosed(true);
            if (options.service)
                supervisor.watch(options.start);
            // The status page, read-only, served from this thread between its other events.
            std::unique_ptr<station_status::StatusModel> statusModel;
            std::unique_ptr<station_status::StatusServer> statusServer;
            std::unique_ptr<host::StatusFeed> statusFeed;
            if (!options.status.isEmpty()) {
                const qsizetype colon = options.status.lastIndexOf(QLatin1Char(':'));
                const QHostAddress address(options.status.left(colon));
                const uint port = options.status.mid(colon + 1).toUInt();
                statusModel = std::make_unique<station_status::StatusModel>();
                statusServer = std::make_unique<station_status::StatusServer>(*statusModel);
                if (colon <= 0 || address.isNull() || port == 0 || port > 65535 ||
                    !statusServer->listen(address, quint16(port))) {
                    printError(QStringLiteral("Página de situação indisponível em %1: %2")
                                   .arg(options.status, statusServer->errorString()));
                } else {
                    statusFeed = std::make_unique<host::StatusFeed>(
                        *statusModel, database,
                        options.workstation.isEmpty() ? db::defaultWorkstationName() : options.workstation);
                    statusFeed->start();
                    std::printf("Página de situação: http://%s/\n", qUtf8Printable(options.status));
                    std::fflush(stdout);
                }
            }
            app.exec();
        }
    }
    module.libExit();
    module.unload();
    if (operate && !operated) {
        printError(QStringLiteral("A janela da estação não chegou a abrir."));
        return ErrorReported;
    }
    if (operationFailed)
        return BadOptions;
    const int errors = answerer ? answerer->errorsShown() : 0;
    std::printf("Estação encerrada%s.\n",
                errors ? qPrintable(QStringLiteral(" com %1 erro(s)").arg(errors)) : "");
    // The box's label is printed when its row is gone.
    bool labelStillPending = false;
    if (reprintAsked) {
        try {
            // The box's row, or (every pending label) the workstation's rows.
            db::TQuery pending(
                &database,
                options.reprintPending
                    ? QStringLiteral("select count(*) pendentes from zolta_pcp.etiqueta_caixa_pendente "
                                     "where nome_terminal = :nome_terminal")
                    : QStringLiteral("select count(*) pendentes from zolta_pcp.etiqueta_caixa_pendente "
                                     "where numero_caixa = :numero_caixa"));
            if (options.reprintPending)
                pending.paramByName(QStringLiteral("nome_terminal"))
                    .setAsString(options.workstation.isEmpty() ? db::defaultWorkstationName()
                                                               : options.workstation.toUpper());
            else
                pending.paramByName(QStringLiteral("numero_caixa")).setAsString(options.reprint);
            pending.open();
            labelStillPending = pending.fieldByName(QStringLiteral("pendentes")).asInteger() > 0;
        } catch (const std::exception& e) {
            printError(QStringLiteral("Não foi possível confirmar a reimpressão: %1")
                           .arg(QString::fromUtf8(e.what())));
            return DatabaseUnavailable;
        }
    }
    if (options.summary) {
        try {
            const QString station =
                options.workstation.isEmpty() ? db::defaultWorkstationName() : options.workstation;
            std::printf("\n%s", qUtf8Printable(host::runSummary(database, lastRecordBefore, station)));
            std::fflush(stdout);
        } catch (const std::exception& e) {
            printError(QStringLiteral("Não foi possível ler o resumo da execução: %1")
                           .arg(QString::fromUtf8(e.what())));
            return DatabaseUnavailable;
        }
    }
    if (labelStillPending)
        return LabelNotReprinted;
    return errors ? ErrorReported : Ok;
}
