/*
 * Turns the production records above a given key into a printable text by running a series of
 * aggregate queries over one shared lower bound. The caller takes that bound with
 * lastProductionRecord before the station writes anything and hands it back to runSummary
 * afterwards. Each record's message text alone decides whether it counts as accepted, rejected or
 * failed; the last two are also tallied into groups that are sorted just before printing. The
 * later queries go back to the same range of keys for stock, pending labels and separation lots.
 * Nothing is written to the database, and no state is kept between calls.
 */
#include "run_summary.h"

#include "common/conventions.h"
#include "db/query.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace host {

namespace {

// Compared with the whole message, so a text that differs even by a trailing blank is counted as a
// failure.
const QString kAccepted = QStringLiteral("Gerado Lote Entrada");

// Records of one kind: a code (or a failure's text), the text shown, and how many.
struct Group {
    // Unique within a list, since add() looks it up before appending.
    QString key;
    QString text;
    int count = 0;
};

// Keeps the text given with a key's first record; later records only raise the count. The search
// is linear, which suits the few distinct messages expected per list.
void add(QList<Group>& groups, const QString& key, const QString& text) {
    for (Group& group : groups)
        if (group.key == key) {
            ++group.count;
            return;
        }
    groups.append({key, text, 1});
}

// The most frequent first; equal counts by key.
void list(QStringList& lines, QList<Group> groups) {
    // Sorts its own copy, so the caller's list keeps its order. Counts of 3 for ERROR_0020, 5 for
    // ERROR_0007 and 3 for ERROR_0011 come out as 0007, 0011, 0020.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.count != b.count ? a.count > b.count : a.key < b.key;
    });
    for (const Group& group : groups)
        lines << QStringLiteral("  %1 ... %2").arg(group.text).arg(group.count);
}

} // namespace

// max() over an empty table yields one row holding null, which coalesce turns into 0, so a row is
// there to read in either case.
qint64 lastProductionRecord(db::TDatabase& database) {
    db::TQuery query(&database, QStringLiteral("select coalesce(max(id_producao_automatica), 0) ultimo "
                                               "from zolta_pcp.producao_automatica"));
    query.open();
    return query.fieldByName(QStringLiteral("ultimo")).asInteger();
}

// The bound is exclusive: with 120, record 121 is the first one counted. The workstation selects
// only the printer line at the end and does not narrow the records.
QString runSummary(db::TDatabase& database, qint64 afterRecord, const QString& workstation) {
    // Key order matters here: it decides which record's text stands for its group.
    db::TQuery records(&database, QStringLiteral("select mensagem_erro from zolta_pcp.producao_automatica "
                                                 "where id_producao_automatica > :inicio "
                                                 "order by id_producao_automatica"));
    records.paramByName(QStringLiteral("inicio")).setAsInteger(afterRecord);
    records.open();

    // Exactly four digits, a colon and a blank are required: "ERROR_0020: x" gives the key
    // "ERROR_0020", while "ERROR_20: x" falls through to the failures.
    static const QRegularExpression kCode(QStringLiteral("^(ERROR_\\d{4}): "));
    int accepted = 0;
    int rejected = 0;
    int failed = 0;
    QList<Group> rejections;
    QList<Group> failures;
    for (; !records.eof(); records.next()) {
        const QString message = records.fieldByName(QStringLiteral("mensagem_erro")).asString();
        if (message == kAccepted) {
            ++accepted;
        } else if (const QRegularExpressionMatch code = kCode.match(message); code.hasMatch()) {
            ++rejected;
            add(rejections, code.captured(1), message);
        } else {
            ++failed;
            // Trimmed before it becomes the key, so texts differing only in outer blanks share a
            // group. Blank messages share the empty key and get a placeholder for display.
            const QString text = message.trimmed();
            add(failures, text, text.isEmpty() ? QStringLiteral("(sem mensagem)") : text);
        }
    }

    // A stock entry counts once, however many of the run's records name it.
    db::TQuery stock(&database, QStringLiteral("select count(*) caixas, coalesce(sum(le.peso), 0) peso "
                                               "from zolta_pcp.lote_entrada le "
                                               "where le.id_lote_entrada in "
                                               "(select pa.id_lote_entrada "
                                               "from zolta_pcp.producao_automatica pa "
                                               "where pa.id_producao_automatica > :inicio)"));
    stock.paramByName(QStringLiteral("inicio")).setAsInteger(afterRecord);
    stock.open();

    // Accepted records and stored boxes may differ: two accepted records linking the same stock
    // entry give 2 and 1.
    QStringList lines{QStringLiteral("== Resumo da execução =="),
                      QStringLiteral("Caixas lidas: %1").arg(records.recordCount()),
                      QStringLiteral("Aceitas: %1 (caixas gravadas: %2, %3 kg)")
                          .arg(accepted)
                          .arg(stock.fieldByName(QStringLiteral("caixas")).asInteger())
                          .arg(common::formatNumber(QStringLiteral(",0.000"),
                                                    stock.fieldByName(QStringLiteral("peso")).asFloat())),
                      QStringLiteral("Rejeitadas: %1").arg(rejected)};
    list(lines, rejections);
    // Unlike the rejected total, which is shown even at zero, this heading appears only when
    // something failed.
    if (failed > 0) {
        lines << QStringLiteral("Falhas: %1").arg(failed);
        list(lines, failures);
    }

    // The run's stocked boxes whose label is still pending (not seen printed), to print again.
    db::TQuery pending(&database, QStringLiteral("select count(*) caixas, min(ep.numero_caixa) primeira "
                                                 "from zolta_pcp.etiqueta_caixa_pendente ep "
                                                 "where ep.id_lote_entrada in "
                                                 "(select pa.id_lote_entrada "
                                                 "from zolta_pcp.producao_automatica pa "
                                                 "where pa.id_producao_automatica > :inicio)"));
    pending.paramByName(QStringLiteral("inicio")).setAsInteger(afterRecord);
    pending.open();
    // With no pending row min() is null, so the first box number is read only once the count is
    // above zero.
    if (const qint64 count = pending.fieldByName(QStringLiteral("caixas")).asInteger(); count > 0)
        lines << QStringLiteral(
                     "Etiquetas não impressas: %1 (pendentes para reimpressão, a primeira da caixa %2)")
                     .arg(count)
                     .arg(pending.fieldByName(QStringLiteral("primeira")).asString());

    // The separation lots the run's boxes were weighed into, and the boxes it pulled from them as
    // samples (ERROR_0020).
    db::TQuery lots(&database, QStringLiteral("select count(distinct pe.id_lote_separacao) lotes, "
                                              "count(distinct case when substr(pa.mensagem_erro, 1, 10) = "
                                              "'ERROR_0020' then pe.id_pre_etiqueta end) amostras "
                                              "from zolta_pcp.producao_automatica pa "
                                              "join zolta_pcp.pre_etiqueta pe "
                                              "on pe.id_pre_etiqueta = pa.id_pre_etiqueta "
                                              "where pa.id_producao_automatica > :inicio "
                                              "and pe.id_lote_separacao is not null"));
    // The case without an else gives null for other messages, and count skips nulls. Two
    // ERROR_0020 records of pre-label 7 and one accepted record of pre-label 8, all in lot 4, give
    // one lot and one sample.
    lots.paramByName(QStringLiteral("inicio")).setAsInteger(afterRecord);
    lots.open();
    if (const qint64 count = lots.fieldByName(QStringLiteral("lotes")).asInteger(); count > 0)
        lines << QStringLiteral("Lotes de separação: %1 (amostras retiradas: %2)")
                     .arg(count)
                     .arg(lots.fieldByName(QStringLiteral("amostras")).asInteger());

    if (!workstation.isEmpty()) {
        // The max() brings back one row even when no station matches, and picks a single port if
        // several rows do. Both sides are upper-cased, so the case of the name does not matter.
        db::TQuery printer(&database, QStringLiteral("select max(porta_impressora_1) porta "
                                                     "from zolta_pcp.parametro_balanca "
                                                     "where upper(estacao) = :estacao"));
        printer.paramByName(QStringLiteral("estacao")).setAsString(workstation.toUpper());
        printer.open();
        const QString port = printer.fieldByName(QStringLiteral("porta")).asString().trimmed();
        lines << QStringLiteral("Etiquetas: impressora da estação %1 em %2")
                     .arg(workstation.toUpper(), port.isEmpty() ? QStringLiteral("(sem porta)") : port);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace host
