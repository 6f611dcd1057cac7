// The module as the host sees it: the library loaded at run time, its entry points looked up by
// name, the host's open connection and session rows handed over, station windows opened and the
// module released and unloaded.
#include "common/conventions.h"
#include "db/database.h"
#include "db/query.h"
#include "demo_plant.h"
#include "modal_answer.h"
#include "module/station_module.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <dlfcn.h>
#include <sqlite3.h>

namespace {

// Hidden widgets are found too, and null means none matches. The module's windows live in the
// test's own QApplication, so a null here is how the tests see that a window was freed.
QWidget* topLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            return widget;
    return nullptr;
}

// Every company the module sets on the connection, in order (seen in the statements it runs).
struct CompanyTrace {
    QList<double> companies;
    // The statement's text is taken with its bound values filled in; a placeholder would otherwise
    // be captured as it stands and turned into 0. An argument that is not a number is still
    // recorded, as 0, so the count of calls stays right.
    static int onStatement(unsigned, void* self, void* statement, void*) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static const QRegularExpression call(QStringLiteral("set_empresa\\(([^)]*)\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto match = call.match(QString::fromUtf8(sql));
        if (match.hasMatch())
            static_cast<CompanyTrace*>(self)->companies << match.captured(1).toDouble();
        // SQLite allocates the expanded text for the caller, who must give it back through
        // sqlite3_free.
        sqlite3_free(sql);
        return 0;
    }
};

} // namespace

// Qt Test runs the slots in the order they are declared, and that matters here: the library is
// loaded once, keeps its state from one test to the next and is unloaded by the last test, after
// which the three function pointers are invalid. A new test belongs before that one.
class TestModuleEntryPoints : public QObject {
    Q_OBJECT

    DemoPlant m_plant;
    std::unique_ptr<db::TDatabase> m_host;
    void* m_library = nullptr;
    StationDBSyncFunction DBSync = nullptr;
    StationOpenStationFunction Ex_F_ProducaoAutomatizada = nullptr;
    StationLibExitFunction LibExit = nullptr;

    db::Value scalar(const QString& sql) {
        const db::ResultSet r = m_host->execute(sql);
        return r.rows.empty() ? db::Value() : r.rows[0][0];
    }
    // `order` goes into n_value, which decides between two rows naming the same parameter.
    void addSessionRow(const QString& name, const QString& value, int order) {
        db::TQuery insert(m_host.get(),
                          "insert into zolta.zolta_session (name, c_value, n_value) values (:n, :v, :o)");
        insert.paramByName("n").setAsString(name);
        insert.paramByName("v").setAsString(value);
        insert.paramByName("o").setAsInteger(order);
        insert.execSql();
    }
    void handOver() {
        const StationHostConnection connection = m_host->hostConnection();
        DBSync(nullptr, &connection, nullptr);
    }
    // The error the module reported while `work` ran (its window answered), or "" when none.
    QString reportedError(const std::function<void()>& work) {
        QString shown;
        ModalAnswer answer([&](QWidget* window) {
            shown = window->objectName() + QStringLiteral(": ");
            if (auto* memo = window->findChild<QPlainTextEdit*>("Memo1"))
                shown += memo->toPlainText();
            qobject_cast<QDialog*>(window)->accept();
        });
        work();
        return shown;
    }
    // Asks the translators installed in the application that module and test share. Without a
    // translation the source text comes back, so "Fechar" stands for Portuguese and for no
    // language at all.
    static QString activeWordFor(const char* portuguese) {
        return QCoreApplication::translate("shell::TF_Erro", portuguese);
    }

private slots:
    void initTestCase() {
        m_library = dlopen(STATION_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_library, dlerror());
        DBSync = reinterpret_cast<StationDBSyncFunction>(dlsym(m_library, "DBSync"));
        Ex_F_ProducaoAutomatizada =
            reinterpret_cast<StationOpenStationFunction>(dlsym(m_library, "Ex_F_ProducaoAutomatizada"));
        LibExit = reinterpret_cast<StationLibExitFunction>(dlsym(m_library, "LibExit"));
        QVERIFY(DBSync && Ex_F_ProducaoAutomatizada && LibExit);
        // Loading ran the set-up: the error window exists, hidden, before any entry point.
        QVERIFY(topLevel("F_Erro"));
        QVERIFY(!topLevel("F_Erro")->isVisible());
    }
    // Tests cannot share the data: failedHandoverIsReported drops the session table that later
    // handovers read.
    void init() {
        m_host = std::make_unique<db::TDatabase>(QStringLiteral("Host"));
        m_host->open(m_plant.freshCopy());
    }
    void cleanup() { m_host.reset(); }

    void sessionRowsBecomeParameters_data() {
        QTest::addColumn<QStringList>("rows"); // name=value, in n_value order
        QTest::addColumn<QString>("closeWord");
        QTest::addColumn<double>("company");
        QTest::newRow("no rows") << QStringList{} << "Fechar" << 1.0;
        QTest::newRow("English, company 2")
            << QStringList{"*BDE*LANGUAGE=3", "*BDE*DEFAULT COMPANY=2"} << "Close" << 2.0;
        QTest::newRow("Spanish") << QStringList{"*BDE*LANGUAGE=2"} << "Cerrar" << 1.0;
        QTest::newRow("not numbers") << QStringList{"*BDE*LANGUAGE=inglês", "*BDE*DEFAULT COMPANY=abc"}
                                     << "Fechar" << 1.0;
        QTest::newRow("same parameter twice: the lower order wins")
            << QStringList{"*BDE*DEFAULT COMPANY=4", "*BDE*DEFAULT COMPANY=5"} << "Fechar" << 4.0;
    }
    void sessionRowsBecomeParameters() {
        QFETCH(QStringList, rows);
        QFETCH(QString, closeWord);
        QFETCH(double, company);
        // Three rows the module must pass over: no marker, marker not at the start, marker in
        // lower case. Their order 0 precedes the real rows' 1 and 2, so if the third were taken,
        // the "no rows" case would answer "Close" instead of "Fechar".
        addSessionRow("OUTRO PROGRAMA", "fica", 0);
        addSessionRow("X*BDE*LANGUAGE", "fica também", 0);
        addSessionRow("*bde*LANGUAGE", "3", 0); // the marker is upper case
        int order = 0;
        // Splits at the first "=" and numbers the rows from 1: the two company rows of the last
        // case get orders 1 and 2, so 4 must win over 5.
        for (const QString& row : rows)
            addSessionRow(row.section('=', 0, 0), row.section('=', 1), ++order);
        QCOMPARE(reportedError([&] { handOver(); }), QString());
        QCOMPARE(activeWordFor("Fechar"), closeWord);
        QCOMPARE(scalar("select zolta.pkg_zolta.get_empresa from dual").asFloat(), company);
        // The module's rows are gone, the others untouched.
        QCOMPARE(scalar("select count(*) from zolta.zolta_session where name like '*BDE*%'").asInteger(), 0);
        // The three left are the rows added first. "*bde*LANGUAGE" is one of them, so the zero
        // count above also needs a LIKE that tells upper from lower case, which is not SQLite's
        // default.
        QCOMPARE(scalar("select count(*) from zolta.zolta_session").asInteger(), 3);
    }

    void afterConnectRunsTwicePerHandover() {
        if (m_plant.server())
            QSKIP("the statements are traced through the file engine's own trace hook");
        CompanyTrace trace;
        sqlite3_trace_v2(static_cast<sqlite3*>(m_host->hostConnection().handle), SQLITE_TRACE_STMT,
                         &CompanyTrace::onStatement, &trace);
        addSessionRow("*BDE*DEFAULT COMPANY", "2", 1);
        handOver();
        addSessionRow("*BDE*DEFAULT COMPANY", "3", 1);
        handOver();
        // The callback holds a pointer to the local `trace`, so it is removed before the function
        // can end. A failing QCOMPARE returns at once, hence the checks come after this line.
        sqlite3_trace_v2(static_cast<sqlite3*>(m_host->hostConnection().handle), 0, nullptr, nullptr);
        // The earlier parameters first (the first time in this test: those of the previous test's
        // handover, company 4), then the host's.
        QCOMPARE(trace.companies.size(), 4);
        // The two handovers give [earlier, 2, 2, 3]: the second starts from the parameters the
        // first left. Entry 0 is not compared, as it depends on the test that ran before.
        QCOMPARE(trace.companies.at(1), 2.0);
        QCOMPARE(trace.companies.at(2), 2.0);
        QCOMPARE(trace.companies.at(3), 3.0);
    }

    void failedHandoverIsReported() {
        m_host->execute("drop table zolta.zolta_session");
        const QString missingTable = reportedError([&] { handOver(); });
        QVERIFY2(missingTable.startsWith(QString::fromUtf8("F_Erro: Tabela não encontrada")),
                 qPrintable(missingTable));
        const QString noConnection = reportedError([&] { DBSync(nullptr, nullptr, nullptr); });
        QVERIFY2(noConnection.startsWith("F_Erro: ") &&
                     noConnection.contains(QString::fromUtf8("Conexão do aplicativo inválida")),
                 qPrintable(noConnection));
        const StationHostConnection lost{STATION_ENGINE_SQLITE, nullptr};
        QVERIFY(!reportedError([&] { DBSync(nullptr, &lost, nullptr); }).isEmpty());
    }

    // The limit is 180 minutes in either direction, and 180 itself still opens.
    void modalOpenChecksTheServerClock_data() {
        QTest::addColumn<double>("serverAheadMinutes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("2 h 59 min ahead") << 179.0 << true;
        QTest::newRow("exactly 3 h ahead") << 180.0 << true;
        QTest::newRow("2 h 59 min behind") << -179.0 << true;
        QTest::newRow("3 h 01 min ahead") << 181.0 << false;
        QTest::newRow("3 h 01 min behind") << -181.0 << false;
    }
    void modalOpenChecksTheServerClock() {
        QFETCH(double, serverAheadMinutes);
        QFETCH(bool, opens);
        handOver();
        // The offset is in days: 179 minutes are 179/1440, about 0.1243. Seventeen significant
        // digits carry a double unchanged through the SQL text, so the 180-minute case arrives as
        // exactly 0.125.
        m_host->execute(QStringLiteral("select db_set_clock_offset(%1) from dual")
                            .arg(serverAheadMinutes / 1440.0, 0, 'g', 17));
        QString shownName, warning;
        bool maximized = false;
        ModalAnswer answer([&](QWidget* window) {
            shownName = window->objectName();
            maximized = window->isMaximized();
            if (auto* box = qobject_cast<QMessageBox*>(window))
                warning = box->text();
            window->close();
        });
        Ex_F_ProducaoAutomatizada(nullptr, true);
        if (opens) {
            QCOMPARE(shownName, QStringLiteral("F_ProducaoAutomatizada"));
            QVERIFY(maximized);
        } else {
            QCOMPARE(warning,
                     QString::fromUtf8("Data/hora do servidor é muito diferente do computador local."));
        }
        // Control has not returned to an event loop since the call, so pending deleteLater()
        // requests are carried out here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!topLevel("F_ProducaoAutomatizada")); // freed in both cases
    }

    void modelessOpenMakesNoClockCheck() {
        handOver();
        m_host->execute("select db_set_clock_offset(1) from dual");
        Ex_F_ProducaoAutomatizada(nullptr, false);
        // QPointer turns null when the window is destroyed, so the deletion can be watched without
        // touching freed memory.
        QPointer<QWidget> window = topLevel("F_ProducaoAutomatizada");
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString::fromUtf8("Produção Automática - Asuan"));
        window->close();
        QTRY_VERIFY(window.isNull()); // it frees itself when closed
    }

    void libExitFreesEverythingAndTheLibraryUnloads() {
        handOver();
        // The window is still open when LibExit runs, so the release itself has to free it.
        Ex_F_ProducaoAutomatizada(nullptr, false);
        QVERIFY(topLevel("F_ProducaoAutomatizada"));
        LibExit();
        QVERIFY(!topLevel("F_ProducaoAutomatizada"));
        QVERIFY(!topLevel("F_Erro"));
        QCOMPARE(activeWordFor("Fechar"), QStringLiteral("Fechar")); // its language went with it
        m_host.reset(); // the host closes its connection after the module is gone
        QCOMPARE(dlclose(m_library), 0);
        m_library = nullptr;
        // A 0 from dlclose does not prove the unload, as other references may remain. RTLD_NOLOAD
        // loads nothing and gives a handle only while the library is still in memory, so null is
        // the proof.
        QVERIFY2(!dlopen(STATION_MODULE_FILE, RTLD_NOW | RTLD_NOLOAD), "the module stayed loaded");
        // Nothing the module set up points into it any more.
        QCOMPARE(common::shortDateText(45000), QStringLiteral("15/03/2023"));
    }
};

QTEST_MAIN(TestModuleEntryPoints)
#include "tst_module_entry_points.moc"
