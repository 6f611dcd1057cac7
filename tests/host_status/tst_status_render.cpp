// The three views of a snapshot: the JSON fields, Prometheus lines that a scraper parses (names,
// labels with escapes, values) and an HTML page that shows hostile texts as text.

#include "status_render.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace station_status;

namespace {

// Holds a character special to each view: quotes, a backslash and a line feed for JSON and for
// Prometheus labels, then <, >, & and an apostrophe for HTML. The %1 and %2 would be replaced if a
// renderer put the text in before a later QString::arg call, and the accented letters and the dash
// show an encoding slip.
const QString kHostileName = QStringLiteral("Linha \"3\" <script>alert('x')</script> & \\ %1 %2\nfim — ção");

// Builds the one filled-in snapshot that the tests start from. Its numbers agree with each other,
// and the tests repeat them as literals, so a change here has to be made in the expectations too.
StatusSnapshot sample() {
    StatusSnapshot s;
    // No time zone is given, so this is local time and the offset in the rendered text depends on
    // the machine. The tests therefore compare parsed instants, not strings.
    s.generatedAt = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
    s.startedAt = QDateTime(QDate(2026, 3, 10), QTime(6, 0));
    s.lineId = QStringLiteral("L3");
    s.lineName = QStringLiteral("Linha 3");
    s.supplierMode = QStringLiteral("integrado");
    s.workstation = QStringLiteral("EST-07");
    s.equipmentConnected = true;
    s.equipmentText = QStringLiteral("ligado");
    s.printerReachable = false;
    s.printerText = QStringLiteral("sem resposta");
    s.databaseRoundTripMs = 12.5;
    s.databaseMeasuredAt = QDateTime(QDate(2026, 3, 10), QTime(9, 29));
    s.lastError = QStringLiteral("ERROR_0020: peso fora da faixa");
    s.lastErrorAt = QDateTime(QDate(2026, 3, 10), QTime(9, 10));
    // The values go by position: time, box number, net weight, message, accepted, code and cycle
    // time in milliseconds.
    s.lastBox = LastBox{QDateTime(QDate(2026, 3, 10), QTime(9, 29, 30)),
                        QStringLiteral("000124"),
                        19.5,
                        QStringLiteral("ERROR_0020: peso fora da faixa"),
                        false,
                        QStringLiteral("ERROR_0020"),
                        1400};
    s.today = QDate(2026, 3, 10);
    s.acceptedToday = 40;
    s.rejectedToday = 3;
    // The counts by code add up to the day's rejections: 2 + 1 = 3.
    s.rejectedTodayByCode = {{QStringLiteral("ERROR_0020"), 2}, {QStringLiteral("OTHER"), 1}};
    // The index is the hour of the day and the pair is accepted, rejected. The two hours add up to
    // the day: 30 + 10 = 40 accepted and 1 + 2 = 3 rejected.
    s.perHourToday[8] = {30, 1};
    s.perHourToday[9] = {10, 2};
    s.acceptedTotal = 140;
    s.rejectedTotal = 7;
    // Since the start 5 + 2 = 7. These differ from today's counts, so a renderer that mixes up the
    // two maps fails.
    s.rejectedTotalByCode = {{QStringLiteral("ERROR_0020"), 5}, {QStringLiteral("OTHER"), 2}};
    s.cycleSamples = 43;
    // Milliseconds here and in the JSON, but seconds in the metrics.
    s.cycleP50Ms = 1250;
    s.cycleP99Ms = 4000;
    return s;
}

// One parsed line. The value stays text so that a test can ask for exactly "140" or convert it
// first, and the labels sit in a map so that their order in the line does not matter.
struct Sample {
    QString name;
    QMap<QString, QString> labels; // unescaped
    QString value;
};

// Parses the text exposition format strictly enough to catch a malformed line: returns the samples
// and fails (empty list, `error` set) on anything a scraper would reject.
QList<Sample> parseMetrics(const QString& text, QString* error, QMap<QString, QString>* types) {
    static const QRegularExpression help(QStringLiteral(R"re(^# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) .*$)re"));
    static const QRegularExpression type(QStringLiteral(
        R"re(^# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|summary|histogram|untyped)$)re"));
    // Group 3 is what stands between the braces and group 4 the value. The greedy .* runs to the
    // last brace that still leaves a space and a value, so a } inside a label value does no harm.
    // A timestamp after the value is not accepted.
    static const QRegularExpression line(
        QStringLiteral(R"re(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(.*)\})? (\S+)$)re"));
    // Matches one label at the front of the text. Inside the quotes a backslash may stand only
    // before a backslash, a quote or n, and a bare quote ends the value. The closing group
    // swallows the comma, so the next label starts right after the match.
    static const QRegularExpression label(
        QStringLiteral(R"re(^([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\\n]|\\\\|\\"|\\n)*)"(,|$))re"));
    QList<Sample> out;
    // The format wants a line feed after the last line as well. Empty text fails here too.
    if (!text.endsWith(QLatin1Char('\n'))) {
        *error = QStringLiteral("no final line feed");
        return {};
    }
    // Skipping empty parts drops the piece after the final line feed, and blank lines with it.
    for (const QString& l : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (l.startsWith(QLatin1Char('#'))) {
            // TYPE is tried first and anything else must be a HELP line, so a free comment, which
            // the format itself would allow, is an error here.
            if (const auto t = type.match(l); t.hasMatch()) {
                // A second TYPE for the same name just overwrites the first, so this parser does
                // not notice repeats; metricsParseWithExpectedValues counts them in the raw text.
                types->insert(t.captured(1), t.captured(2));
            } else if (!help.match(l).hasMatch()) {
                *error = QStringLiteral("bad comment: ") + l;
                return {};
            }
            continue;
        }
        const auto m = line.match(l);
        if (!m.hasMatch()) {
            *error = QStringLiteral("bad sample: ") + l;
            return {};
        }
        Sample s{m.captured(1), {}, m.captured(4)};
        bool ok = false;
        // Only the success flag matters here; the number itself is dropped.
        s.value.toDouble(&ok);
        if (!ok) {
            *error = QStringLiteral("bad value: ") + l;
            return {};
        }
        QString rest = m.captured(3);
        // Takes one label off the front per turn. It ends because a match is at least four
        // characters long, as in a="". A line without braces leaves the text empty and skips the
        // loop.
        while (!rest.isEmpty()) {
            const auto lm = label.match(rest);
            if (!lm.hasMatch()) {
                *error = QStringLiteral("bad labels: ") + l;
                return {};
            }
            QString v = lm.captured(2);
            QString unescaped;
            // Undoes the escapes in one pass from the left, so that each backslash is paired with
            // the character after it. For backslash, backslash, n the first two give one backslash
            // and the n stays a letter; replacing the pairs in separate passes could turn it into
            // a line feed.
            for (qsizetype i = 0; i < v.size(); ++i) {
                if (v[i] == QLatin1Char('\\')) {
                    // Stays within the text because the label pattern lets a backslash through
                    // only together with its second character.
                    ++i;
                    unescaped += v[i] == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : v[i];
                } else {
                    unescaped += v[i];
                }
            }
            s.labels.insert(lm.captured(1), unescaped);
            rest = rest.mid(lm.capturedLength());
        }
        // Names are compared whole and in order of appearance: the TYPE line must come first, and
        // a sample called x_sum is not covered by a TYPE for x.
        if (!types->contains(s.name)) {
            *error = QStringLiteral("sample before its TYPE: ") + l;
            return {};
        }
        out << s;
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after. The class has no fields and each test builds its own snapshot, so their
// order does not matter.
class TestStatusRender : public QObject {
    Q_OBJECT

private slots:
    void jsonCarriesEveryField() {
        // Malformed JSON gives an empty object here, so the first comparison below already fails.
        const QJsonObject o = QJsonDocument::fromJson(renderStatusJson(sample())).object();
        QCOMPARE(o[u"line"][u"id"].toString(), QStringLiteral("L3"));
        QCOMPARE(o[u"line"][u"name"].toString(), QStringLiteral("Linha 3"));
        QCOMPARE(o[u"supplierMode"].toString(), QStringLiteral("integrado"));
        QCOMPARE(o[u"workstation"].toString(), QStringLiteral("EST-07"));
        // The default passed to toBool is the opposite of the expected value, here and in the
        // other flag checks, so a missing field fails instead of passing by luck.
        QCOMPARE(o[u"equipment"][u"connected"].toBool(false), true);
        QCOMPARE(o[u"equipment"][u"text"].toString(), QStringLiteral("ligado"));
        QCOMPARE(o[u"printer"][u"reachable"].toBool(true), false);
        QCOMPARE(o[u"database"][u"roundTripMs"].toDouble(), 12.5);
        // Parsed back and compared as an instant, which holds in whatever time zone the test runs.
        QCOMPARE(QDateTime::fromString(o[u"database"][u"measuredAt"].toString(), Qt::ISODateWithMs),
                 QDateTime(QDate(2026, 3, 10), QTime(9, 29)));
        QCOMPARE(o[u"lastError"][u"text"].toString(), QStringLiteral("ERROR_0020: peso fora da faixa"));
        QCOMPARE(QDateTime::fromString(o[u"startedAt"].toString(), Qt::ISODateWithMs), sample().startedAt);
        QVERIFY(o[u"generatedAt"].isString());
        // Times carry their offset from UTC.
        static const QRegularExpression withOffset(
            QStringLiteral(R"re(T\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)$)re"));
        // The comparisons above cannot show a missing offset, because ISO text without one is read
        // back as local time and would still be equal. Hence this check on the text itself.
        for (const QJsonValue& t :
             {o[u"startedAt"], o[u"generatedAt"], o[u"lastError"][u"at"], o[u"lastBox"][u"at"]})
            QVERIFY2(withOffset.match(t.toString()).hasMatch(), qPrintable(t.toString()));

        const QJsonObject box = o[u"lastBox"].toObject();
        // A string, since a number would lose the leading zeros.
        QCOMPARE(box[u"boxNumber"].toString(), QStringLiteral("000124"));
        QCOMPARE(box[u"netKg"].toDouble(), 19.5);
        QCOMPARE(box[u"accepted"].toBool(true), false);
        QCOMPARE(box[u"code"].toString(), QStringLiteral("ERROR_0020"));
        QCOMPARE(box[u"cycleMs"].toDouble(), 1400.0);
        QVERIFY(box[u"message"].isString() && box[u"at"].isString());

        const QJsonObject today = o[u"today"].toObject();
        QCOMPARE(today[u"date"].toString(), QStringLiteral("2026-03-10"));
        QCOMPARE(today[u"accepted"].toInteger(), 40);
        QCOMPARE(today[u"rejected"].toInteger(), 3);
        QCOMPARE(today[u"rejectedByCode"][u"ERROR_0020"].toInteger(), 2);
        const QJsonArray hours = today[u"perHour"].toArray();
        // All hours are listed, also those without boxes. The size is checked before the array is
        // indexed.
        QCOMPARE(hours.size(), 24);
        for (int h = 0; h < 24; ++h)
            QCOMPARE(hours[h][u"hour"].toInt(), h);
        QCOMPARE(hours[8][u"accepted"].toInteger(), 30);
        QCOMPARE(hours[9][u"rejected"].toInteger(), 2);
        QCOMPARE(o[u"sinceStart"][u"accepted"].toInteger(), 140);
        QCOMPARE(o[u"sinceStart"][u"rejected"].toInteger(), 7);
        QCOMPARE(o[u"sinceStart"][u"rejectedByCode"][u"OTHER"].toInteger(), 2);
        // The snapshot has no value set for this; the window length comes from the renderer.
        QCOMPARE(o[u"cycle"][u"windowSeconds"].toInteger(), 3600);
        QCOMPARE(o[u"cycle"][u"samples"].toInt(), 43);
        QCOMPARE(o[u"cycle"][u"p50Ms"].toDouble(), 1250.0);
        QCOMPARE(o[u"cycle"][u"p99Ms"].toDouble(), 4000.0);
    }

    // Before anything happened: unknowns are null, not zero.
    void jsonOfFreshStationHasNulls() {
        // Sets only the times and the date, leaving all else at its default.
        StatusSnapshot s;
        s.startedAt = s.generatedAt = QDateTime(QDate(2026, 3, 10), QTime(6, 0));
        s.today = QDate(2026, 3, 10);
        QJsonParseError error{};
        const QJsonObject o = QJsonDocument::fromJson(renderStatusJson(s), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // isNull is false for a key that is absent, so these checks ask for the key to be there
        // with an explicit null.
        QVERIFY(o[u"lastBox"].isNull());
        QVERIFY(o[u"lastError"].isNull());
        QVERIFY(o[u"database"][u"roundTripMs"].isNull());
        QVERIFY(o[u"database"][u"measuredAt"].isNull());
        QVERIFY(o[u"cycle"][u"p50Ms"].isNull());
        QVERIFY(o[u"cycle"][u"p99Ms"].isNull());
        QCOMPARE(o[u"today"][u"perHour"].toArray().size(), 24);
    }

    void metricsParseWithExpectedValues() {
        StatusSnapshot s = sample();
        s.lineName = kHostileName;
        QString error;
        QMap<QString, QString> types;
        const QList<Sample> samples = parseMetrics(QString::fromUtf8(renderMetrics(s)), &error, &types);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // Looks up a value by name and by the full set of labels: one label too many or too few
        // gives "missing". That text converts to 0, which differs from each number expected below.
        const auto value = [&](const QString& name, const QMap<QString, QString>& labels) {
            for (const Sample& x : samples)
                if (x.name == name && x.labels == labels)
                    return x.value;
            return QStringLiteral("missing");
        };
        using L = QMap<QString, QString>;
        QCOMPARE(types.value(QStringLiteral("station_boxes_total")), QStringLiteral("counter"));
        // Accepted boxes carry no code label at all, not an empty one, or the label sets would
        // differ.
        QCOMPARE(value("station_boxes_total", L{{"outcome", "accepted"}}), QStringLiteral("140"));
        QCOMPARE(value("station_boxes_total", (L{{"outcome", "rejected"}, {"code", "ERROR_0020"}})),
                 QStringLiteral("5"));
        QCOMPARE(value("station_boxes_total", (L{{"outcome", "rejected"}, {"code", "OTHER"}})),
                 QStringLiteral("2"));
        // A gauge, since the count of a single day does not keep growing as a counter is expected
        // to.
        QCOMPARE(types.value(QStringLiteral("station_boxes_today")), QStringLiteral("gauge"));
        QCOMPARE(value("station_boxes_today", L{{"outcome", "accepted"}}), QStringLiteral("40"));
        QCOMPARE(value("station_boxes_today", (L{{"outcome", "rejected"}, {"code", "ERROR_0020"}})),
                 QStringLiteral("2"));
        // Converted to seconds: 1250 ms is 1.25 and 4000 ms is 4. In the same way the round trip
        // of 12.5 ms becomes 0.0125 below.
        QCOMPARE(value("station_box_cycle_seconds", L{{"quantile", "0.5"}}).toDouble(), 1.25);
        QCOMPARE(value("station_box_cycle_seconds", L{{"quantile", "0.99"}}).toDouble(), 4.0);
        QCOMPARE(value("station_database_round_trip_seconds", L{}).toDouble(), 0.0125);
        QCOMPARE(value("station_equipment_connected", L{}), QStringLiteral("1"));
        QCOMPARE(value("station_printer_reachable", L{}), QStringLiteral("0"));
        // The hostile name comes back intact once unescaped.
        QCOMPARE(value("station_info", (L{{"line_id", "L3"},
                                          {"line_name", kHostileName},
                                          {"workstation", "EST-07"},
                                          {"supplier_mode", "integrado"}})),
                 QStringLiteral("1"));
        // Every family announced once.
        const QString text = QString::fromUtf8(renderMetrics(s));
        // The space after the name keeps a longer name with the same beginning from being counted.
        for (auto it = types.cbegin(); it != types.cend(); ++it)
            QCOMPARE(text.count(QStringLiteral("# TYPE ") + it.key() + QLatin1Char(' ')), 1);
    }

    void metricsLeaveOutUnknownValues() {
        StatusSnapshot s;
        s.startedAt = s.generatedAt = QDateTime(QDate(2026, 3, 10), QTime(6, 0));
        QString error;
        QMap<QString, QString> types;
        const QList<Sample> samples = parseMetrics(QString::fromUtf8(renderMetrics(s)), &error, &types);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Looks at samples only, so a family without a known value may still have its HELP and
        // TYPE lines.
        for (const Sample& x : samples) {
            QVERIFY(x.name != QStringLiteral("station_box_cycle_seconds"));
            QVERIFY(x.name != QStringLiteral("station_database_round_trip_seconds"));
            QVERIFY(!x.value.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
        }
    }

    // Both columns are C++ literals, so each backslash in the text is written twice here.
    void labelValueEscapes_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Linha 3"
                               << "Linha 3";
        QTest::newRow("quote") << "a\"b"
                               << "a\\\"b";
        QTest::newRow("backslash") << "a\\b"
                                   << "a\\\\b";
        QTest::newRow("line feed") << "a\nb"
                                   << "a\\nb";
        // The raw text is three characters: a, backslash, n. It must become four and so stay
        // distinct from the escaped line feed in the row above. An escaper that handled line feeds
        // first and backslashes afterwards would double the backslash it had just added.
        QTest::newRow("backslash then n") << "a\\n"
                                          << "a\\\\n";
        QTest::newRow("utf-8 kept") << "ção — ü"
                                    << "ção — ü";
    }
    void labelValueEscapes() {
        QFETCH(QString, raw);
        QFETCH(QString, escaped);
        QCOMPARE(escapeLabelValue(raw), escaped);
    }

    void htmlShowsHostileTextsAsText() {
        StatusSnapshot s = sample();
        s.lineName = kHostileName;
        s.workstation = QStringLiteral("<img src=x onerror=alert(1)>");
        // sample() has filled lastBox, so it can be dereferenced here; in a fresh snapshot there
        // is no box.
        s.lastBox->boxNumber = QStringLiteral("</td><script>");
        s.lastError = QStringLiteral("\"><iframe>");
        const QByteArray bytes = renderHtml(s);
        const QString html = QString::fromUtf8(bytes);
        // A broken byte would be decoded to the replacement character and encoded back as other
        // bytes, so the two would differ.
        QCOMPARE(html.toUtf8(), bytes); // valid UTF-8
        // Searched without the closing bracket, so a tag with attributes is caught too. It also
        // means that the page can have no script of its own.
        QVERIFY(!html.contains(QStringLiteral("<script")));
        QVERIFY(!html.contains(QStringLiteral("<img")));
        QVERIFY(!html.contains(QStringLiteral("<iframe")));
        // The ampersand must be escaped before or together with the others, or &lt; would turn
        // into &amp;lt;. The backslash and the %1 %2 have no meaning in HTML and stay as they are.
        QVERIFY(html.contains(QStringLiteral(
            "Linha &quot;3&quot; &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; \\ %1 %2")));
        QVERIFY(html.contains(QStringLiteral("&lt;/td&gt;&lt;script&gt;")));
        // The part after the line feed is looked for separately, so the test does not fix how the
        // page writes the line feed.
        QVERIFY(html.contains(QStringLiteral("fim — ção")));
    }

    void htmlIsSelfContainedAndRefreshes() {
        const QString html = QString::fromUtf8(renderHtml(sample()));
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // The browser reloads the page every 5 seconds, with no script needed.
        QVERIFY(html.contains(QStringLiteral("<meta http-equiv=\"refresh\" content=\"5\">")));
        for (const char* caption :
             {"Caixas por hora", "Rejeitadas por código", "Última caixa", "Aceitas", "Rejeitadas"})
            QVERIFY2(html.contains(QString::fromUtf8(caption)), caption);
        QVERIFY(html.contains(QStringLiteral("<svg")));
        // The text a bar shows on hover, with the counts that sample() set for that hour.
        QVERIFY(html.contains(QStringLiteral("<title>8h: 30 aceitas, 1 rejeitadas</title>")));
        QVERIFY(html.contains(QStringLiteral("<title>9h: 10 aceitas, 2 rejeitadas</title>")));
        // Nothing loaded from elsewhere (the SVG namespace is a name, not a fetch).
        static const QRegularExpression external(QStringLiteral(R"((src|href)\s*=|url\(|@import)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Forbids src and href outright, so even a link to another page of the same server would
        // fail.
        QVERIFY(!external.match(html).hasMatch());
        // Rejections by code, today and since start, in one table row each.
        QVERIFY(html.contains(QStringLiteral("<tr><td>ERROR_0020</td><td>2</td><td>5</td></tr>")));
        // The columns are code, today and since start, matching the two maps in sample(): 1 and 2
        // for OTHER. The cells are compared with no white space between them.
        QVERIFY(html.contains(QStringLiteral("<tr><td>OTHER</td><td>1</td><td>2</td></tr>")));
    }
};

// Runs with a core application only, so no display is needed. The include below has to follow the
// class, because the generated code for Q_OBJECT needs its full definition.
QTEST_GUILESS_MAIN(TestStatusRender)
#include "tst_status_render.moc"
