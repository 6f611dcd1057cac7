/*
 * Tracks a box's label in one table row from the stocking of the box until the label is out.
 * GravarEtiquetaPendente inserts the row already held, and a later printing has to win it through
 * ReservarEtiquetaPendente. Either way the run ends in RegistrarImpressao, which deletes the row
 * or counts the failure and lifts the hold. The hold is just a time in reservada_ate, set and
 * compared with the database's clock, so stations need not agree on theirs.
 */
#include "station/pending_labels.h"

#include "db/query.h"
#include "labels/label_generator.h"
#include "labels/label_request_text.h"

#include <QCoreApplication>

namespace station {

namespace {

// Shared head of the two lookups, which append their own where clause after its closing line
// break. The columns must stay in step with the fields primeira reads by name.
const QString kColunas =
    QStringLiteral("select id_lote_entrada, numero_caixa, tentativas, motivo, requisicao\n"
                   "  from zolta_pcp.etiqueta_caixa_pendente\n");

// Takes the first row only, so when several can match, the caller's order by decides which one.
// Parameters must be set before the call, as it opens the query itself.
std::optional<TEtiquetaPendente> primeira(db::TQuery& consulta) {
    consulta.open();
    if (consulta.isEmpty())
        return std::nullopt;
    TEtiquetaPendente pendente;
    pendente.idLoteEntrada = consulta.fieldByName(QStringLiteral("id_lote_entrada")).asFloat();
    pendente.numeroCaixa = consulta.fieldByName(QStringLiteral("numero_caixa")).asString();
    pendente.tentativas = static_cast<int>(consulta.fieldByName(QStringLiteral("tentativas")).asInteger());
    pendente.motivo = consulta.fieldByName(QStringLiteral("motivo")).asString();
    // A request that cannot be read leaves here as an exception, so the caller gets no record at
    // all, not even the box number and motive already filled in.
    pendente.requisicao =
        labels::requisicaoDeTexto(consulta.fieldByName(QStringLiteral("requisicao")).asString());
    return pendente;
}

} // namespace

// Translated at each call. GravarEtiquetaPendente stores the resulting text, so rows already
// written keep the language they were written in.
QString motivoAguardandoImpressao() {
    return QCoreApplication::translate("station", "Aguardando impressão");
}

void GravarEtiquetaPendente(db::TDatabase& banco, double idLoteEntrada, const labels::TEtiqueta& requisicao,
                            int linha, const QString& estacao) {
    // tentativas is not listed, so it starts at the column's default, which must not be null for
    // the later "tentativas + 1" to count. The hold is added in days: a row written at 10:00:00 is
    // held until 10:02:00.
    db::TQuery insere(&banco, QStringLiteral("insert into zolta_pcp.etiqueta_caixa_pendente\n"
                                             "  (id_lote_entrada, numero_caixa, id_linha_producao, "
                                             "nome_terminal, motivo, requisicao, reservada_ate)\n"
                                             "values (:id_lote_entrada, :numero_caixa, :id_linha_producao, "
                                             ":nome_terminal, :motivo, :requisicao, sysdate + :reserva)"));
    insere.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    insere.paramByName(QStringLiteral("numero_caixa")).setAsString(requisicao.numeroCaixa);
    insere.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(linha);
    insere.paramByName(QStringLiteral("nome_terminal")).setAsString(estacao);
    insere.paramByName(QStringLiteral("motivo")).setAsString(motivoAguardandoImpressao());
    insere.paramByName(QStringLiteral("requisicao")).setAsString(labels::requisicaoComoTexto(requisicao));
    insere.paramByName(QStringLiteral("reserva")).setAsFloat(kReservaEtiquetaDias);
    insere.execSql();
}

// Test and hold are one update, so of two stations trying together only one changes the row and
// the other gets 0 rows. With a hold until 10:02:00, a try at 10:01:00 returns false and one at
// 10:02:01 returns true. A null reservada_ate, left by a failed printing, is free at once.
bool ReservarEtiquetaPendente(db::TDatabase& banco, double idLoteEntrada) {
    db::TQuery reserva(&banco, QStringLiteral("update zolta_pcp.etiqueta_caixa_pendente\n"
                                              "   set reservada_ate = sysdate + :reserva\n"
                                              " where id_lote_entrada = :id_lote_entrada\n"
                                              "   and (reservada_ate is null or reservada_ate < sysdate)"));
    reserva.paramByName(QStringLiteral("reserva")).setAsFloat(kReservaEtiquetaDias);
    reserva.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    return reserva.execSql() == 1;
}

// Deletes whatever the state of the hold; repeating it on a row already gone changes nothing.
void ConcluirEtiquetaPendente(db::TDatabase& banco, double idLoteEntrada) {
    db::TQuery exclui(&banco, QStringLiteral("delete from zolta_pcp.etiqueta_caixa_pendente\n"
                                             " where id_lote_entrada = :id_lote_entrada"));
    exclui.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    exclui.execSql();
}

void RegistrarFalhaDaEtiqueta(db::TDatabase& banco, double idLoteEntrada, const QString& motivo) {
    // The count is raised inside the statement, not from a value read earlier, so no failure is
    // lost between stations. Clearing reservada_ate spares the next try the wait for the hold to
    // run out.
    db::TQuery altera(&banco, QStringLiteral("update zolta_pcp.etiqueta_caixa_pendente\n"
                                             "   set tentativas = tentativas + 1, motivo = :motivo, "
                                             "reservada_ate = null\n"
                                             " where id_lote_entrada = :id_lote_entrada"));
    // motivoDaFalha joins every problem without a limit, so the text is cut here to 1000
    // characters.
    altera.paramByName(QStringLiteral("motivo")).setAsString(motivo.left(1000));
    altera.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    altera.execSql();
}

std::optional<TEtiquetaPendente> EtiquetaPendenteDoLote(db::TDatabase& banco, double idLoteEntrada) {
    db::TQuery consulta(&banco, kColunas + QStringLiteral(" where id_lote_entrada = :id_lote_entrada"));
    consulta.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(idLoteEntrada);
    return primeira(consulta);
}

std::optional<TEtiquetaPendente> EtiquetaPendenteDaCaixa(db::TDatabase& banco, const QString& numeroCaixa) {
    // The same box number may stand in several rows; with entries 700 and 950, the descending
    // order makes primeira return 950.
    db::TQuery consulta(&banco, kColunas + QStringLiteral(" where numero_caixa = :numero_caixa\n"
                                                          " order by id_lote_entrada desc"));
    consulta.paramByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa.trimmed());
    return primeira(consulta);
}

QString motivoDaFalha(const labels::TConclusaoGeracao& conclusao) {
    const QStringList problemas = conclusao.problemas();
    if (problemas.isEmpty())
        return QCoreApplication::translate("station", "Etiqueta não impressa");
    QStringList linhas;
    for (const QString& problema : problemas)
        linhas << problema.simplified();
    return linhas.join(QStringLiteral(" / "));
}

bool RegistrarImpressao(db::TDatabase& banco, double idLoteEntrada,
                        const labels::TConclusaoGeracao& conclusao) {
    // Both conditions are needed: a run that finished but failed the validation keeps its row and
    // counts as a failed try.
    const bool impressa = conclusao.FprocessoTerminado() && conclusao.retornoValidacaoTesteira();
    if (impressa)
        ConcluirEtiquetaPendente(banco, idLoteEntrada);
    else
        RegistrarFalhaDaEtiqueta(banco, idLoteEntrada, motivoDaFalha(conclusao));
    return impressa;
}

int ContarEtiquetasPendentes(db::TDatabase& banco, std::int64_t linha) {
    // Zero switches the line filter off. Rows held by a printing in progress are counted too, and
    // count(*) yields a row even when nothing is pending, so the field can be read without an
    // empty check.
    db::TQuery consulta(&banco, QStringLiteral("select count(*) pendentes\n"
                                               "  from zolta_pcp.etiqueta_caixa_pendente\n"
                                               " where (:id_linha_producao = 0 or id_linha_producao = "
                                               ":id_linha_producao)"));
    consulta.paramByName(QStringLiteral("id_linha_producao")).setAsInteger(linha);
    consulta.open();
    return static_cast<int>(consulta.fieldByName(QStringLiteral("pendentes")).asInteger());
}

// Held rows are listed as well, so each entry still has to be won with ReservarEtiquetaPendente
// before it is printed. The keys are copied out first, which lets the caller delete or change rows
// while going through them.
std::vector<double> EtiquetasPendentesDaEstacao(db::TDatabase& banco, const QString& estacao) {
    db::TQuery consulta(&banco, QStringLiteral("select id_lote_entrada\n"
                                               "  from zolta_pcp.etiqueta_caixa_pendente\n"
                                               " where nome_terminal = :nome_terminal\n"
                                               " order by id_lote_entrada"));
    consulta.paramByName(QStringLiteral("nome_terminal")).setAsString(estacao);
    consulta.open();
    std::vector<double> lotes;
    for (consulta.first(); !consulta.eof(); consulta.next())
        lotes.push_back(consulta.fieldByName(QStringLiteral("id_lote_entrada")).asFloat());
    return lotes;
}

} // namespace station
