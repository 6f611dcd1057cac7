#pragma once
// The three views of a status snapshot the status server serves.

#include "status_model.h"

#include <QByteArray>
#include <QString>

namespace station_status {

// GET /status, one JSON object (times ISO 8601 with offset, null when unknown):
//   generatedAt, startedAt
//   line            {id, name}
//   supplierMode, workstation
//   equipment       {connected: bool, text}
//   printer         {reachable: bool, text}
//   database        {roundTripMs: number|null, measuredAt}
//   lastError       {text, at} | null
//   lastBox         {at, boxNumber, netKg, message, accepted: bool, code, cycleMs} | null
//   today           {date: "yyyy-MM-dd", accepted, rejected, rejectedByCode: {code: count},
//                    perHour: [24 x {hour, accepted, rejected}]}
//   sinceStart      {accepted, rejected, rejectedByCode: {code: count}}
//   cycle           {windowSeconds, samples, p50Ms: number|null, p99Ms: number|null}
QByteArray renderStatusJson(const StatusSnapshot& s);

// GET /metrics, Prometheus text exposition format 0.0.4. Values not known yet (no cycle samples, no
// database measurement) are left out rather than written as NaN.
QByteArray renderMetrics(const StatusSnapshot& s);

// GET /, a self-contained page (no external resources) that reloads itself every 5 s.
QByteArray renderHtml(const StatusSnapshot& s);

QString escapeHtml(const QString& text);
// A label value: backslash, double quote and line feed escaped.
QString escapeLabelValue(const QString& text);

} // namespace station_status
