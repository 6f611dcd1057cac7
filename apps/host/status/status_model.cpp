/*
 * Keeps one running summary of the station behind a mutex: setters overwrite facts, boxDone() adds
 * a finished box to the counters and cycle samples, and snapshot() hands out a copy. No timer
 * watches for midnight or ageing samples; rollOver() and pruneCycles() catch up on both when a box
 * arrives or a reader asks, and they expect the mutex to be held. Percentiles are worked out for
 * each snapshot, outside the lock.
 */
#include "status_model.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace station_status {

namespace {

// Nearest rank: the smallest sample with at least p of the samples at or below it.
double nearestRank(const std::vector<double>& sorted, double p) {
    const auto n = sorted.size();
    // For 10 samples, p 0.50 gives rank 5 and p 0.99 gives ceil(9.9) = 10, the largest. `sorted`
    // must not be empty, as a clamp to 1..0 is undefined.
    auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(n)));
    rank = std::clamp<std::size_t>(rank, 1, n);
    return sorted[rank - 1];
}

} // namespace

StatusModel::StatusModel(Clock clock) : m_clock(std::move(clock)) {
    // Calling an empty std::function throws, so the fallback has to be in place before the first
    // now().
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    const QDateTime start = now();
    m_state.startedAt = start;
    m_state.today = start.date();
}

QDateTime StatusModel::now() const {
    return m_clock().toLocalTime();
}

void StatusModel::rollOver(const QDateTime& now) const {
    const QDate day = now.date();
    // A change of date in either direction resets, so a clock set back does too. Totals since
    // start and the last box stay.
    if (day == m_state.today)
        return;
    auto& s = m_state;
    s.today = day;
    s.acceptedToday = 0;
    s.rejectedToday = 0;
    s.rejectedTodayByCode.clear();
    s.perHourToday.fill(HourCount{});
}

void StatusModel::pruneCycles(qint64 nowMs) const {
    // A sample exactly one hour old is already out.
    while (!m_cycles.empty() && m_cycles.front().first <= nowMs - kCycleWindowMs)
        m_cycles.pop_front();
    while (m_cycles.size() > kMaxCycleSamples)
        m_cycles.pop_front();
}

void StatusModel::setLine(const QString& id, const QString& name) {
    QMutexLocker lock(&m_mutex);
    m_state.lineId = id;
    m_state.lineName = name;
}

void StatusModel::setSupplierMode(const QString& mode) {
    QMutexLocker lock(&m_mutex);
    m_state.supplierMode = mode;
}

void StatusModel::setWorkstation(const QString& workstation) {
    QMutexLocker lock(&m_mutex);
    m_state.workstation = workstation;
}

void StatusModel::setEquipment(bool connected, const QString& text) {
    QMutexLocker lock(&m_mutex);
    // Flag and text change under one lock, so a snapshot cannot pair a new flag with an old text.
    m_state.equipmentConnected = connected;
    m_state.equipmentText = text;
}

void StatusModel::setPrinter(bool reachable, const QString& text) {
    QMutexLocker lock(&m_mutex);
    m_state.printerReachable = reachable;
    m_state.printerText = text;
}

void StatusModel::setDatabaseRoundTrip(double ms, const QDateTime& measuredAt) {
    QMutexLocker lock(&m_mutex);
    m_state.databaseRoundTripMs = ms;
    m_state.databaseMeasuredAt = measuredAt;
}

void StatusModel::setLastError(const QString& text, const QDateTime& at) {
    QMutexLocker lock(&m_mutex);
    m_state.lastError = text;
    m_state.lastErrorAt = at;
}

QString StatusModel::rejectionCode(const QString& message) {
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_.\\-]{1,40}$"));
    const qsizetype colon = message.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString::fromUtf16(kUncodedRejection);
    const QString head = message.left(colon).trimmed();
    // "E12: peso" gives E12; "Falha geral: x" has a space before the colon and counts as OTHER,
    // which keeps whole sentences from becoming counter keys.
    return code.match(head).hasMatch() ? head : QString::fromUtf16(kUncodedRejection);
}

void StatusModel::boxDone(const QDateTime& at, const QString& boxNumber, double netKg, const QString& message,
                          double cycleMs) {
    const QDateTime current = now();
    const QDateTime when = at.isValid() ? at.toLocalTime() : current;
    const bool accepted = message.trimmed() == QStringView(kAcceptedMessage);
    const QString code = accepted ? QString() : rejectionCode(message);

    QMutexLocker lock(&m_mutex);
    // Rolled to the clock's day, not the box's, so a late box from yesterday cannot bring
    // yesterday back.
    rollOver(current);
    auto& s = m_state;
    s.lastBox = LastBox{when, boxNumber, netKg, message, accepted, code, cycleMs};
    if (accepted) {
        ++s.acceptedTotal;
    } else {
        ++s.rejectedTotal;
        ++s.rejectedTotalByCode[code];
    }
    if (when.date() == s.today) {
        auto& hour = s.perHourToday[static_cast<std::size_t>(when.time().hour())];
        if (accepted) {
            ++s.acceptedToday;
            ++hour.accepted;
        } else {
            ++s.rejectedToday;
            ++s.rejectedTodayByCode[code];
            ++hour.rejected;
        }
    }
    // A cycle time that is not a number or negative is a fault upstream, not a sample.
    if (std::isfinite(cycleMs) && cycleMs >= 0) {
        // Stamped with the clock rather than `at`: pruning works from the front and relies on the
        // oldest coming first.
        m_cycles.emplace_back(current.toMSecsSinceEpoch(), cycleMs);
        pruneCycles(current.toMSecsSinceEpoch());
    }
}

StatusSnapshot StatusModel::snapshot() const {
    const QDateTime current = now();
    QMutexLocker lock(&m_mutex);
    rollOver(current);
    pruneCycles(current.toMSecsSinceEpoch());
    StatusSnapshot out = m_state;
    out.generatedAt = current;
    std::vector<double> cycles;
    cycles.reserve(m_cycles.size());
    for (const auto& [t, ms] : m_cycles)
        cycles.push_back(ms);
    // The sort works on the copy, so writers need not wait for it.
    lock.unlock();

    out.cycleSamples = static_cast<int>(cycles.size());
    if (!cycles.empty()) {
        std::sort(cycles.begin(), cycles.end());
        out.cycleP50Ms = nearestRank(cycles, 0.50);
        out.cycleP99Ms = nearestRank(cycles, 0.99);
    }
    return out;
}

} // namespace station_status
