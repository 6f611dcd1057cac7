/*
 * Fills a StatusModel by polling the station's window and its database. Each second look() reads
 * widgets and dynamic properties by name, notes a change of line, hooks up the reading thread and
 * judges whether it is alive; a slower timer runs probeDatabase(), which times a query and derives
 * the printer's state from its result. Finished boxes come in between through caixaConcluida, and
 * warnings through a process-wide message handler that start() installs and the destructor takes
 * out again.
 */
#include "status_feed.h"

#include "station_lookup.h"

#include "db/database.h"
#include "db/query.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <QWidget>

namespace host {

namespace {

// The model the message handler reports warnings to, while a feed runs.
station_status::StatusModel* g_warningsTo = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The station's own warnings; the platform's notes on its windows are no error of the line.
    const bool station = context.category && qstrncmp(context.category, "station.", 8) == 0;
    if (g_warningsTo && station && type >= QtWarningMsg)
        g_warningsTo->setLastError(message, QDateTime::currentDateTime());
    // Passed on whether or not it was recorded, so that installing this handler takes nothing out
    // of the log.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

} // namespace

StatusFeed::StatusFeed(station_status::StatusModel& model, db::TDatabase& database, QString workstation)
    : m_model(model), m_database(database), m_workstation(std::move(workstation)) {
    connect(&m_look, &QTimer::timeout, this, [this] { look(); });
    connect(&m_probe, &QTimer::timeout, this, [this] { probeDatabase(); });
}

// Only the feed whose model is registered puts the old handler back; one that was never started
// leaves the handler alone.
StatusFeed::~StatusFeed() {
    if (g_warningsTo == &m_model) {
        qInstallMessageHandler(g_previousHandler);
        g_warningsTo = nullptr;
    }
}

// The handler goes in before the first look and probe, so warnings they raise are recorded too.
// Both run once right away, or the page would stay empty until the timers first fire.
void StatusFeed::start() {
    m_model.setWorkstation(m_workstation);
    g_warningsTo = &m_model;
    g_previousHandler = qInstallMessageHandler(recordWarning);
    m_look.start(kLookMs);
    m_probe.start(kProbeMs);
    look();
    probeDatabase();
}

void StatusFeed::caixaConcluida(const QString& numeroCaixa, double pesoKg, const QString& mensagem,
                                double duracaoMs) {
    m_model.boxDone(QDateTime::currentDateTime(), numeroCaixa, pesoKg, mensagem, duracaoMs);
}

void StatusFeed::look() {
    QWidget* window = stationWindow();
    if (!window) {
        m_model.setEquipment(false, tr("Estação fechada"));
        return;
    }
    if (auto* lines = window->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"))) {
        const QString id = lines->currentData().toString();
        // The query runs only when the line changes, not each second. m_lineId is set before it,
        // so a failing query is reported once and not tried again until another line is chosen.
        if (id != m_lineId) {
            m_lineId = id;
            m_model.setLine(id, lines->currentText());
            try {
                db::TQuery supplier(&m_database, QStringLiteral("select fornecedor_esteira_automat\n"
                                                                "  from zolta_pcp.linha_producao\n"
                                                                " where id_linha_producao = :linha"));
                supplier.paramByName(QStringLiteral("linha")).setAsString(id);
                supplier.open();
                m_model.setSupplierMode(
                    supplier.isEmpty()
                        ? QString()
                        : supplier.fieldByName(QStringLiteral("fornecedor_esteira_automat")).asString());
            } catch (const std::exception& e) {
                m_model.setLastError(QString::fromUtf8(e.what()), QDateTime::currentDateTime());
            }
        }
    }
    // The line's reading thread: its boxes feed the page.
    QThread* thread = readingThread(window);
    // Connecting the same thread twice would count each of its boxes twice. The QPointer turns
    // null when the thread object is deleted, so a later thread is always seen as new.
    if (thread && thread != m_thread) {
        m_thread = thread;
        connect(thread, SIGNAL(caixaConcluida(QString, double, QString, double)), this,
                SLOT(caixaConcluida(QString, double, QString, double)));
    }
    const auto* status = window->findChild<QLineEdit*>(QStringLiteral("edtprogresso"));
    const QString text = status ? status->text() : QString();
    // A thread without the "batimento" property reads as 0 and so counts as silent. A beat 4000 ms
    // old is alive, one 5001 ms old is not.
    const bool alive =
        thread &&
        QDateTime::currentMSecsSinceEpoch() - thread->property("batimento").toLongLong() <= kSilentMs;
    m_model.setEquipment(window->property("emExecucao").toBool() && alive, text);
}

void StatusFeed::probeDatabase() {
    // One statement a person would want anyway: the labels left pending. Its time is the round trip.
    QElapsedTimer clock;
    clock.start();
    try {
        db::TQuery pending(&m_database, QStringLiteral("select count(*) pendentes, max(motivo) motivo\n"
                                                       "  from zolta_pcp.etiqueta_caixa_pendente\n"
                                                       " where nome_terminal = :estacao"));
        pending.paramByName(QStringLiteral("estacao")).setAsString(m_workstation);
        pending.open();
        // Taken as soon as the statement has opened, before the fields are read: 12,500,000 ns is
        // stored as 12.5 ms.
        m_model.setDatabaseRoundTrip(double(clock.nsecsElapsed()) / 1e6, QDateTime::currentDateTime());
        // An aggregate without grouping always returns one row, so no empty check is needed. The
        // printer itself is not asked: zero pending labels counts as reachable, and with several
        // pending only the greatest reason is shown.
        const qint64 count = pending.fieldByName(QStringLiteral("pendentes")).asInteger();
        m_model.setPrinter(count == 0,
                           count == 0 ? tr("Nenhuma etiqueta pendente")
                                      : tr("%1 etiqueta(s) pendente(s): %2")
                                            .arg(count)
                                            .arg(pending.fieldByName(QStringLiteral("motivo")).asString()));
    } catch (const std::exception& e) {
        // The last round trip and printer state stay as they were when the statement fails.
        m_model.setLastError(QString::fromUtf8(e.what()), QDateTime::currentDateTime());
    }
}

} // namespace host
