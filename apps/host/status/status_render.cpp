/*
 * Turns one StatusSnapshot into UTF-8 bytes in three forms: indented JSON, metrics in the
 * Prometheus text format, and an HTML page with its style and chart inline. The renderers read no
 * live state, so outputs made from the same snapshot agree with each other. A database or cycle
 * time that was not measured comes out as null in the JSON, as a missing sample in the metrics and
 * as a dash on the page. Station texts are escaped for the format they enter: by QJsonDocument,
 * escapeLabelValue() or escapeHtml().
 */
#include "status_render.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace station_status {

namespace {

// Local time with its offset, so that readers elsewhere place it right.
QJsonValue timeValue(const QDateTime& t) {
    // A time that was never set, such as that of a measurement not yet made, becomes null instead
    // of an empty string.
    if (!t.isValid())
        return QJsonValue(QJsonValue::Null);
    const QDateTime local = t.toLocalTime();
    // Qt prints a plain local time in ISO form without any offset. Converting it to a fixed offset
    // first makes the text end in one, as in 08:00:00.000-03:00.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonValue optionalValue(const std::optional<double>& v) {
    // A zero would read as a real measurement, so an absent value stays null.
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonObject countsByCode(const QMap<QString, qint64>& byCode) {
    QJsonObject o;
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

QString number(double v) {
    // Fifteen significant digits are what a double holds reliably, so 0.85 prints as 0.85 without
    // trailing noise. QString::number ignores the locale, which keeps the decimal point the
    // metrics format needs.
    return QString::number(v, 'g', 15);
}

// One metric family: HELP and TYPE, then its samples.
class Family {
public:
    // The header goes out on construction and sample() appends to the same string, so a family's
    // samples must be written before the next Family is constructed. One that gets no sample still
    // leaves its header behind.
    Family(QString& out, const char* name, const char* type, const char* help) : m_out(out), m_name(name) {
        m_out += QStringLiteral("# HELP %1 %2\n# TYPE %1 %3\n")
                     .arg(QLatin1String(name), QLatin1String(help), QLatin1String(type));
    }
    Family& sample(const QList<std::pair<const char*, QString>>& labels, const QString& value) {
        m_out += QLatin1String(m_name);
        // Without labels the braces are left out too, giving just the name, a space and the value.
        if (!labels.isEmpty()) {
            m_out += QLatin1Char('{');
            bool first = true;
            for (const auto& [key, v] : labels) {
                if (!first)
                    m_out += QLatin1Char(',');
                first = false;
                m_out += QLatin1String(key) + QStringLiteral("=\"") + escapeLabelValue(v) + QLatin1Char('"');
            }
            m_out += QLatin1Char('}');
        }
        m_out += QLatin1Char(' ') + value + QLatin1Char('\n');
        // Lets a temporary be built and sampled in one statement; the text is already in the
        // caller's string when the temporary goes.
        return *this;
    }

private:
    // Borrowed, like the name below: both must outlive the family, which string literals do for
    // the name.
    QString& m_out;
    const char* m_name;
};

QString localTime(const QDateTime& t) {
    // The result holds only digits, separators or a dash, so the page inserts it without escaping.
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                       : QStringLiteral("—");
}

QString stateCell(bool ok, const QString& text, const QString& good = QStringLiteral("OK"),
                  const QString& bad = QStringLiteral("FALHA")) {
    // Only `text` is escaped; `good` and `bad` go in as given and must be fit for HTML. All parts
    // are filled by one arg() call, so a "%1" inside a station text stays as written instead of
    // being taken for a placeholder.
    return QStringLiteral("<span class=\"%1\">%2</span> %3")
        .arg(ok ? QStringLiteral("ok") : QStringLiteral("bad"), ok ? good : bad, escapeHtml(text));
}

// Numbers on the page as the plant's people write them.
const QLocale& pageLocale() {
    // Built once, on first use. Decimals take a comma and thousands are not grouped: 1234.5 shows
    // as 1234,5.
    static const QLocale locale = [] {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// Today's boxes per hour: one stacked bar per hour, accepted below, rejected above, the hour's
// total over it.
QString hourChart(const StatusSnapshot& s) {
    // Starting at 1 keeps the divisions below defined on a day without boxes.
    qint64 peak = 1;
    for (const auto& h : s.perHourToday)
        peak = std::max(peak, h.accepted + h.rejected);
    const int barWidth = 24, gap = 6, height = 160, axis = 18, top = 12;
    // 24 columns of 30 make a width of 720; the height is 12 + 160 + 18 = 190, with the room for
    // totals above and for hour labels below.
    const int width = 24 * (barWidth + gap);
    QString svg = QStringLiteral(
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"Caixas por hora\" "
                      "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">")
                      .arg(width)
                      .arg(top + height + axis);
    for (int hour = 0; hour < 24; ++hour) {
        const auto& h = s.perHourToday[static_cast<std::size_t>(hour)];
        const int x = hour * (barWidth + gap);
        // Heights scale to the busiest hour. With a peak of 40, 30 accepted boxes give 30 * 160 /
        // 40 = 120 and 10 rejected give 40, which fill the 160 together. The product comes first
        // because 30 / 40 is 0 in integers; rounding down keeps the stack from growing past the
        // full height.
        const int acc = static_cast<int>(h.accepted * height / peak);
        const int rej = static_cast<int>(h.rejected * height / peak);
        svg += QStringLiteral("<g><title>%1h: %2 aceitas, %3 rejeitadas</title>")
                   .arg(hour)
                   .arg(h.accepted)
                   .arg(h.rejected);
        // In SVG, y grows downward, so a bar's top is the baseline, 12 + 160 = 172, less its
        // height. In the example above the accepted bar starts at 52 and the rejected one at 12,
        // ending where the accepted one begins.
        svg += QStringLiteral("<rect class=\"acc\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>")
                   .arg(x)
                   .arg(top + height - acc)
                   .arg(barWidth)
                   .arg(acc);
        svg += QStringLiteral("<rect class=\"rej\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/></g>")
                   .arg(x)
                   .arg(top + height - acc - rej)
                   .arg(barWidth)
                   .arg(rej);
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>")
                   .arg(x + barWidth / 2)
                   .arg(top + height + axis - 4)
                   .arg(hour);
        // An empty hour keeps its axis label but shows no total. Over a full-height stack the
        // text's baseline is 12 - 3 = 9, still inside the top margin.
        if (h.accepted + h.rejected > 0)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>")
                       .arg(x + barWidth / 2)
                       .arg(top + height - acc - rej - 3)
                       .arg(h.accepted + h.rejected);
    }
    svg += QStringLiteral("</svg>");
    return svg;
}

} // namespace

// Both kinds of quote are covered, so the result fits quoted attributes as well as element text.
// The input is read once, character by character, so the ampersand of an entity just written is
// not escaped again.
QString escapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Inside label quotes a raw newline would cut the sample line in two and a raw quote would end the
// value early. The backslash is doubled so that a text ending in one cannot take the closing quote
// with it. Other characters, accented letters included, pass unchanged.
QString escapeLabelValue(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The top-level keys are written whatever the snapshot holds, with null for what is absent, so a
// reader can count on finding them. QJsonObject sorts its keys, so the order of the inserts does
// not show in the output.
QByteArray renderStatusJson(const StatusSnapshot& s) {
    QJsonObject root;
    root.insert(QStringLiteral("generatedAt"), timeValue(s.generatedAt));
    root.insert(QStringLiteral("startedAt"), timeValue(s.startedAt));
    root.insert(QStringLiteral("line"),
                QJsonObject{{QStringLiteral("id"), s.lineId}, {QStringLiteral("name"), s.lineName}});
    root.insert(QStringLiteral("supplierMode"), s.supplierMode);
    root.insert(QStringLiteral("workstation"), s.workstation);
    root.insert(QStringLiteral("equipment"), QJsonObject{{QStringLiteral("connected"), s.equipmentConnected},
                                                         {QStringLiteral("text"), s.equipmentText}});
    root.insert(QStringLiteral("printer"), QJsonObject{{QStringLiteral("reachable"), s.printerReachable},
                                                       {QStringLiteral("text"), s.printerText}});
    root.insert(QStringLiteral("database"),
                QJsonObject{{QStringLiteral("roundTripMs"), optionalValue(s.databaseRoundTripMs)},
                            {QStringLiteral("measuredAt"), timeValue(s.databaseMeasuredAt)}});
    // The text alone decides whether there was an error; a time without a text is not reported.
    root.insert(QStringLiteral("lastError"),
                s.lastError.isEmpty()
                    ? QJsonValue(QJsonValue::Null)
                    : QJsonValue(QJsonObject{{QStringLiteral("text"), s.lastError},
                                             {QStringLiteral("at"), timeValue(s.lastErrorAt)}}));
    if (s.lastBox) {
        // This is the box as boxDone() recorded it: `code` is an empty string, not null, when it
        // was accepted, and `cycleMs` is the raw value, even one that was refused as a cycle
        // sample.
        const LastBox& b = *s.lastBox;
        root.insert(QStringLiteral("lastBox"), QJsonObject{{QStringLiteral("at"), timeValue(b.at)},
                                                           {QStringLiteral("boxNumber"), b.boxNumber},
                                                           {QStringLiteral("netKg"), b.netKg},
                                                           {QStringLiteral("message"), b.message},
                                                           {QStringLiteral("accepted"), b.accepted},
                                                           {QStringLiteral("code"), b.code},
                                                           {QStringLiteral("cycleMs"), b.cycleMs}});
    } else {
        root.insert(QStringLiteral("lastBox"), QJsonValue(QJsonValue::Null));
    }
    QJsonArray hours;
    // Hours without boxes are written as zeros, so the array has 24 entries and an entry's index
    // equals its hour.
    for (int hour = 0; hour < 24; ++hour) {
        const auto& h = s.perHourToday[static_cast<std::size_t>(hour)];
        hours.append(QJsonObject{{QStringLiteral("hour"), hour},
                                 {QStringLiteral("accepted"), h.accepted},
                                 {QStringLiteral("rejected"), h.rejected}});
    }
    root.insert(QStringLiteral("today"),
                QJsonObject{{QStringLiteral("date"), s.today.toString(Qt::ISODate)},
                            {QStringLiteral("accepted"), s.acceptedToday},
                            {QStringLiteral("rejected"), s.rejectedToday},
                            {QStringLiteral("rejectedByCode"), countsByCode(s.rejectedTodayByCode)},
                            {QStringLiteral("perHour"), hours}});
    // The counts by code add up to `rejected`, because boxDone() raises both for each rejection.
    root.insert(QStringLiteral("sinceStart"),
                QJsonObject{{QStringLiteral("accepted"), s.acceptedTotal},
                            {QStringLiteral("rejected"), s.rejectedTotal},
                            {QStringLiteral("rejectedByCode"), countsByCode(s.rejectedTotalByCode)}});
    // The window comes out as 3600 seconds, while the percentiles stay in milliseconds;
    // renderMetrics() gives them in seconds.
    root.insert(QStringLiteral("cycle"),
                QJsonObject{{QStringLiteral("windowSeconds"), StatusModel::kCycleWindowMs / 1000},
                            {QStringLiteral("samples"), s.cycleSamples},
                            {QStringLiteral("p50Ms"), optionalValue(s.cycleP50Ms)},
                            {QStringLiteral("p99Ms"), optionalValue(s.cycleP99Ms)}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Durations are divided by 1000, since Prometheus names and values use seconds as the base unit: a
// cycle of 850 ms is written as 0.85.
QByteArray renderMetrics(const StatusSnapshot& s) {
    QString out;
    const auto count = [](qint64 n) { return QString::number(n); };
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };

    // The facts sit in the labels and the value stays 1, so a change of line or supplier mode
    // appears as a new series rather than a new value.
    Family(out, "station_info", "gauge", "The station's line, workstation and supplier mode (always 1).")
        .sample({{"line_id", s.lineId},
                 {"line_name", s.lineName},
                 {"workstation", s.workstation},
                 {"supplier_mode", s.supplierMode}},
                QStringLiteral("1"));
    Family(out, "station_start_time_seconds", "gauge",
           "When the station process started, seconds since the epoch.")
        .sample({}, count(s.startedAt.toSecsSinceEpoch()));

    Family total(out, "station_boxes_total", "counter",
                 "Boxes finished since start, by outcome and rejection code.");
    total.sample({{"outcome", QStringLiteral("accepted")}}, count(s.acceptedTotal));
    // Rejections are written per code with no series for their sum, so adding up the whole family
    // counts each box once. A code has no series until its first rejection.
    for (auto it = s.rejectedTotalByCode.cbegin(); it != s.rejectedTotalByCode.cend(); ++it)
        total.sample({{"outcome", QStringLiteral("rejected")}, {"code", it.key()}}, count(it.value()));

    // Declared a gauge because it drops at midnight, when rollOver() clears the day; a counter is
    // expected to fall only on a restart.
    Family today(out, "station_boxes_today", "gauge",
                 "Boxes finished today (local day), by outcome and rejection code.");
    today.sample({{"outcome", QStringLiteral("accepted")}}, count(s.acceptedToday));
    for (auto it = s.rejectedTodayByCode.cbegin(); it != s.rejectedTodayByCode.cend(); ++it)
        today.sample({{"outcome", QStringLiteral("rejected")}, {"code", it.key()}}, count(it.value()));

    Family cycle(out, "station_box_cycle_seconds", "gauge",
                 "Box cycle time over the last hour, nearest-rank quantiles.");
    // With no sample in the last hour the quantiles are left out, since a 0 would look like an
    // instant cycle. The sample count below is still written and then says 0.
    if (s.cycleP50Ms)
        cycle.sample({{"quantile", QStringLiteral("0.5")}}, number(*s.cycleP50Ms / 1000.0));
    if (s.cycleP99Ms)
        cycle.sample({{"quantile", QStringLiteral("0.99")}}, number(*s.cycleP99Ms / 1000.0));
    Family(out, "station_box_cycle_samples", "gauge", "Cycle time samples the quantiles are taken over.")
        .sample({}, count(s.cycleSamples));

    Family db(out, "station_database_round_trip_seconds", "gauge", "Last measured database round trip.");
    if (s.databaseRoundTripMs)
        db.sample({}, number(*s.databaseRoundTripMs / 1000.0));

    Family(out, "station_equipment_connected", "gauge", "1 when the line equipment is connected.")
        .sample({}, flag(s.equipmentConnected));
    Family(out, "station_printer_reachable", "gauge", "1 when the label printer is reachable.")
        .sample({}, flag(s.printerReachable));
    return out.toUtf8();
}

// The page is appended to one string from top to bottom. Station texts pass through escapeHtml(),
// directly or inside stateCell(); fixed captions, numbers and times go in as they are. A new field
// holding free text needs the same treatment.
QByteArray renderHtml(const StatusSnapshot& s) {
    // The name serves both the browser tab and the heading, so a station without one still gets a
    // readable title.
    const QString title = s.lineName.isEmpty() ? QStringLiteral("Estação") : s.lineName;
    QString h;
    // The refresh tag makes the browser load the page again every 5 seconds, so no script is
    // needed to keep it current.
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt\"><head><meta charset=\"utf-8\">"
                        "<meta http-equiv=\"refresh\" content=\"5\">"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    h += QStringLiteral("<title>%1</title>").arg(escapeHtml(title));
    h += QStringLiteral(
        "<style>body{font-family:sans-serif;margin:1em;color:#222}table{border-collapse:collapse}"
        "td,th{border:1px solid #ccc;padding:2px 8px;text-align:left}.ok{color:#1a7f37;font-weight:bold}"
        ".bad{color:#c62828;font-weight:bold}rect.acc{fill:#43a047}rect.rej{fill:#e53935}"
        "svg text{font-size:10px;text-anchor:middle;fill:#555}</style></head><body>");
    h += QStringLiteral("<h1>%1 <small>%2</small></h1>").arg(escapeHtml(title), escapeHtml(s.lineId));

    h += QStringLiteral("<h2>Estado</h2><table>");
    // Both arguments are inserted unescaped, which lets a cell hold the span from stateCell();
    // callers escape plain text themselves. One arg() call fills both, so percent signs in a value
    // are left alone.
    const auto row = [&h](const QString& caption, const QString& html) {
        h += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(caption, html);
    };
    row(QStringLiteral("Estação"), escapeHtml(s.workstation));
    row(QStringLiteral("Modo do fornecedor"), escapeHtml(s.supplierMode));
    row(QStringLiteral("Equipamento"),
        stateCell(s.equipmentConnected, s.equipmentText, QStringLiteral("Conectado"),
                  QStringLiteral("Desconectado")));
    row(QStringLiteral("Impressora"), stateCell(s.printerReachable, s.printerText,
                                                QStringLiteral("Acessível"), QStringLiteral("Inacessível")));
    row(QStringLiteral("Banco de dados"),
        s.databaseRoundTripMs
            ? QStringLiteral("%1 ms (%2)")
                  .arg(pageLocale().toString(*s.databaseRoundTripMs, 'f', 1), localTime(s.databaseMeasuredAt))
            : QStringLiteral("—"));
    row(QStringLiteral("Último erro"),
        s.lastError.isEmpty()
            ? QStringLiteral("—")
            : QStringLiteral("%1 — %2").arg(localTime(s.lastErrorAt), escapeHtml(s.lastError)));
    // The median decides for both figures because snapshot() sets the two together; value_or(0)
    // matters only for a snapshot filled some other way. A median of 1530 ms shows as 1,53 s.
    row(QStringLiteral("Ciclo p50 / p99 (última hora)"),
        s.cycleP50Ms ? QStringLiteral("%1 s / %2 s (%3 caixas)")
                           .arg(pageLocale().toString(*s.cycleP50Ms / 1000.0, 'f', 2),
                                pageLocale().toString(s.cycleP99Ms.value_or(0) / 1000.0, 'f', 2))
                           .arg(s.cycleSamples)
                     : QStringLiteral("—"));
    h += QStringLiteral("</table>");

    h += QStringLiteral("<h2>Última caixa</h2>");
    if (s.lastBox) {
        const LastBox& b = *s.lastBox;
        // The four values go into a single arg() call for the reason given at stateCell(): the box
        // number and message are free text and may contain a percent sign.
        h +=
            QStringLiteral(
                "<table><tr><th>Caixa</th><td>%1</td></tr><tr><th>Hora</th><td>%2</td></tr>"
                "<tr><th>Peso líquido</th><td>%3 kg</td></tr><tr><th>Resultado</th><td>%4</td></tr></table>")
                .arg(escapeHtml(b.boxNumber), localTime(b.at), pageLocale().toString(b.netKg, 'f', 3),
                     stateCell(b.accepted, b.message, QStringLiteral("Aceita"), QStringLiteral("Rejeitada")));
    } else {
        h += QStringLiteral("<p>—</p>");
    }

    // Chained arg() calls do no harm here, since a date and two counts cannot contain a
    // placeholder.
    h += QStringLiteral("<h2>Hoje "
                        "(%1)</h2><table><tr><th>Aceitas</th><td>%2</td></tr><tr><th>Rejeitadas</th><td>%3</"
                        "td></tr></table>")
             .arg(s.today.toString(QStringLiteral("dd/MM/yyyy")))
             .arg(s.acceptedToday)
             .arg(s.rejectedToday);
    h += QStringLiteral("<h2>Caixas por hora</h2>") + hourChart(s);

    h += QStringLiteral(
        "<h2>Rejeitadas por código</h2><table><tr><th>Código</th><th>Hoje</th><th>Desde o início</th></tr>");
    // Going through the totals covers today's codes as well, because boxDone() raises the total
    // for each rejection it counts today. For a code not seen today value() returns 0. The chained
    // arg() calls rely on rejectionCode(), whose codes cannot hold a percent sign that a later
    // call would fill.
    for (auto it = s.rejectedTotalByCode.cbegin(); it != s.rejectedTotalByCode.cend(); ++it)
        h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                 .arg(escapeHtml(it.key()))
                 .arg(s.rejectedTodayByCode.value(it.key()))
                 .arg(it.value());
    h += QStringLiteral("</table>");
    h += QStringLiteral(
             "<p><small>Desde o início: %1 aceitas, %2 rejeitadas (início %3). Atualizado %4.</small></p>")
             .arg(s.acceptedTotal)
             .arg(s.rejectedTotal)
             .arg(localTime(s.startedAt), localTime(s.generatedAt));
    h += QStringLiteral("</body></html>\n");
    // The encoding has to match the charset declared in the page's head, or accented captions
    // would be garbled.
    return h.toUtf8();
}

} // namespace station_status
