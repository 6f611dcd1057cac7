#pragma once
// What the station's status page shows: facts set by the station as they change and the boxes it
// finished, summed up for today (local calendar day) and since the process started. Fed from the
// user-interface thread and read by the status server; every member is safe to call from any thread.

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <optional>

namespace station_status {

// The text the station writes for an accepted box; any other text is a rejection.
inline constexpr char16_t kAcceptedMessage[] = u"Gerado Lote Entrada";
// Rejections whose text carries no code of the form "CODE: text".
inline constexpr char16_t kUncodedRejection[] = u"OTHER";

struct LastBox {
    QDateTime at;
    QString boxNumber;
    double netKg = 0;
    QString message;
    bool accepted = false;
    QString code; // empty when accepted
    double cycleMs = 0;
};

struct HourCount {
    qint64 accepted = 0;
    qint64 rejected = 0;
};

struct StatusSnapshot {
    QDateTime generatedAt;
    QDateTime startedAt;

    QString lineId;
    QString lineName;
    QString supplierMode;
    QString workstation;
    bool equipmentConnected = false;
    QString equipmentText;
    bool printerReachable = false;
    QString printerText;
    std::optional<double> databaseRoundTripMs; // empty until first measured
    QDateTime databaseMeasuredAt;
    QString lastError; // empty when none since start
    QDateTime lastErrorAt;

    std::optional<LastBox> lastBox;

    QDate today;
    qint64 acceptedToday = 0;
    qint64 rejectedToday = 0;
    QMap<QString, qint64> rejectedTodayByCode;
    std::array<HourCount, 24> perHourToday{}; // index = local hour of the box
    qint64 acceptedTotal = 0;
    qint64 rejectedTotal = 0;
    QMap<QString, qint64> rejectedTotalByCode;

    // Box cycle time over the last hour, nearest-rank percentiles of the kept samples.
    int cycleSamples = 0;
    std::optional<double> cycleP50Ms;
    std::optional<double> cycleP99Ms;
};

class StatusModel {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 kCycleWindowMs = 60 * 60 * 1000;
    static constexpr std::size_t kMaxCycleSamples = 10000;

    // `clock` gives the current local time; the default reads the system clock. Tests inject their own
    // to cross midnight.
    explicit StatusModel(Clock clock = {});

    void setLine(const QString& id, const QString& name);
    void setSupplierMode(const QString& mode);
    void setWorkstation(const QString& workstation);
    void setEquipment(bool connected, const QString& text);
    void setPrinter(bool reachable, const QString& text);
    void setDatabaseRoundTrip(double ms, const QDateTime& measuredAt);
    void setLastError(const QString& text, const QDateTime& at);

    // One finished box. `message` is the text the station recorded for it: kAcceptedMessage, or
    // "CODE: text" for a rejection (counted under CODE). `at` places it in today's hours; a box of an
    // earlier day only counts since start.
    void boxDone(const QDateTime& at, const QString& boxNumber, double netKg, const QString& message,
                 double cycleMs);

    StatusSnapshot snapshot() const;

    // The code a rejection counts under: the text before the first ':' when it looks like a code
    // (letters, digits, '_', '-', '.', at most 40), otherwise kUncodedRejection.
    static QString rejectionCode(const QString& message);

private:
    QDateTime now() const;
    void rollOver(const QDateTime& now) const;
    void pruneCycles(qint64 nowMs) const;

    Clock m_clock;
    mutable QMutex m_mutex;
    // Counters and facts; the cycle fields are filled on snapshot(). Mutable: a reader crossing
    // midnight starts the new day.
    mutable StatusSnapshot m_state;
    // (time the sample was taken, ms since epoch; cycle ms), oldest first
    mutable std::deque<std::pair<qint64, double>> m_cycles;
};

} // namespace station_status
